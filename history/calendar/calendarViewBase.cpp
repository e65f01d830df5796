/*
 * Holds the calendar view's shared state: six display and filter preferences and four lists of
 * chart items. It answers lookups by row id and by point, keeps the single selected item and fills
 * fourteen daily totals into the overview data. Open registers the view as its own canvas
 * delegate, loads the preferences from the user defaults and then calls Event_Open; Close
 * unregisters it. The setters write each preference straight back. Changes are passed on through
 * the Event_ hooks: updateIcons, invalidateItem, selectionChanged. Most delegate callbacks do
 * nothing, but an appearance change triggers updateIcons.
 */
#include "history/calendar/calendarViewBase.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "kit/KIVLocalizedText.h"
#include "kit/KIVSystem.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/items/ui/shChartLabel.h"

#include <cmath>
#include <stdexcept>

namespace {

const QString kCalendarKeyIgnoreAutomatedWakes = QStringLiteral("nocturo.calendarView.ignoreAutomatedWakes");
const QString kCalendarKeyIgnoreNotificationWakes = QStringLiteral("nocturo.calendarView.ignoreNotificationWakes");
const QString kCalendarKeyIgnoreNocturoUpdates = QStringLiteral("nocturo.calendarView.ignoreNocturoUpdates");
const QString kCalendarKeyShowBatteryAsmAh = QStringLiteral("nocturo.calendarView.showBatteryAsmAh");
const QString kCalendarKeyShowBluetoothScreenWakes = QStringLiteral("nocturo.calendarView.showBluetoothScreenWakes");
const QString kCalendarKeyVerticalOrderNewestFirst = QStringLiteral("nocturo.calendarView.verticalOrderNewestFirst");

// Uses the Foundation bridge's standard defaults when that pointer is set, and otherwise the
// UserDefaults shared instance.
ns::UserDefaults& calendarUserDefaults()
{
    if (Foundation::NSUserDefaults_standard)
        return *Foundation::NSUserDefaults_standard;
    return *ns::UserDefaults::standardUserDefaults();
}

// Two preferences are kept in the defaults only while they are on.
void writeCalendarPreferenceRemovingFalse(bool value, const QString& key)
{
    // An off value removes the key instead of storing false, so no key is left behind for it.
    if (value)
        calendarUserDefaults().setBool(true, key);
    else
        calendarUserDefaults().removeObjectForKey(key);
}

// A linear scan that returns the first match in list order. Null entries are skipped, and the
// result is nullptr when nothing matches.
template <class List>
std::shared_ptr<shChartTimedItem> firstCalendarItemWithRowID(const List& list, qint64 rowid)
{
    for (const auto& item : list)
        if (item && item->rowid == rowid)
            return item;
    return nullptr;
}

}

calendarViewBase::calendarViewBase(QWidget* parent) : fw::ContainerControl(parent) {}

calendarViewBase::~calendarViewBase() = default;

void calendarViewBase::Open()
{
    // The view is both the container and its delegate, so the gesture, drawing and appearance
    // callbacks below reach this object. Close undoes the registration.
    HostCanvasDelegates::registerDelegateForContainerControl(this, this);
    const ns::UserDefaults& defaults = calendarUserDefaults();
    mignoreAutomatedWakes = defaults.boolForKey(kCalendarKeyIgnoreAutomatedWakes);
    mignoreNotificationWakes = defaults.boolForKey(kCalendarKeyIgnoreNotificationWakes);
    mignoreNocturoUpdates = defaults.boolForKey(kCalendarKeyIgnoreNocturoUpdates);
    mshowBatteryAsmAh = defaults.boolForKey(kCalendarKeyShowBatteryAsmAh);
    mshowBluetoothScreenWakes = defaults.boolForKey(kCalendarKeyShowBluetoothScreenWakes);
    mverticalOrderNewestFirst = defaults.boolForKey(kCalendarKeyVerticalOrderNewestFirst);
    // Called last, so the handler already sees the preferences loaded above.
    Event_Open();
}

void calendarViewBase::Close()
{
    HostCanvasDelegates::unregisterContainerControl(this);
}

bool calendarViewBase::hasItems() const
{
    return !screenOff.empty() || !darkWakes.empty() || !itemsOfInterest.empty() || !notes.empty();
}

void calendarViewBase::reset()
{
    // Only the four item lists are emptied. The selection, the column lookups and the overview
    // data stay as they were.
    darkWakes.clear();
    screenOff.clear();
    itemsOfInterest.clear();
    notes.clear();
}

std::shared_ptr<shChartTimedItem> calendarViewBase::findTimedItemViaRowID(qint64 rowid) const
{
    // Lists are searched in the order darkWakes, itemsOfInterest, screenOff, notes. A row id found
    // in more than one list resolves to the earliest of them.
    if (auto item = firstCalendarItemWithRowID(darkWakes, rowid))
        return item;
    if (auto item = firstCalendarItemWithRowID(itemsOfInterest, rowid))
        return item;
    if (auto item = firstCalendarItemWithRowID(screenOff, rowid))
        return item;
    return firstCalendarItemWithRowID(notes, rowid);
}

void calendarViewBase::calculateDailyAverages()
{
    // Without overview data nothing is written. Without an end date, all fourteen days are still
    // reset to zero.
    if (!overviewData)
        return;
    constexpr int kDays = 14;
    QList<aggregatedDataObject::Pair>& days = overviewData->dailyAverages;
    // The totals are reset on every call, so calling it again recounts instead of adding to the
    // previous totals.
    days = QList<aggregatedDataObject::Pair>(kDays, {0.0, 0.0});
    if (!calendarEndDate)
        return;
    // The period begins at 03:00 on the day before its first whole day, which is not counted.
    const double firstDay = std::floor(calendarEndDate->TotalSeconds() / 86400) + 1;
    const auto dayIndex = [firstDay](const shChartGroupRect& rect) { return qint64(rect.dayInTime - firstDay); };
    for (const auto& group : screenOff) {
        for (const shChartGroupRect& rect : group->rects) {
            const qint64 index = dayIndex(rect);
            if (index >= 0 && index < kDays)
                days[index] = {days[index].first.toDouble() + rect.duration, 0.0};
        }
    }
    // Every dark wake counts once, whichever list holds it; a flagged screen-off session,
    // kept among the items of interest, counts on neither side.
    const auto addDarkWakes = [&](const std::vector<std::shared_ptr<shChartGroup>>& groups, bool passOverSessions) {
        for (const auto& group : groups) {
            // The dynamic_cast picks out screen events by their type; others in that list still
            // count as dark wakes.
            if (passOverSessions && dynamic_cast<const shChartScreenEvent*>(group.get()))
                continue;
            for (const shChartGroupRect& rect : group->rects) {
                const qint64 index = dayIndex(rect);
                if (index >= 0 && index < kDays)
                    days[index] = {days[index].first, days[index].second.toDouble() + rect.duration};
            }
        }
    };
    addDarkWakes(darkWakes, false);
    addDarkWakes(itemsOfInterest, true);
}

std::shared_ptr<shChartTimedItem> calendarViewBase::findTimedItemAt(double x, double y) const
{
    // With no columns this is -1, so no quotient passes the range check.
    const qint64 highestIndex = static_cast<qint64>(columnLookups.size()) - 1;
    // Example: a dayWidth of 40 and an x of 95 give floor(2.375) = 2, so column 2. An x of -1
    // gives -1, out of range. A dayWidth of 0 with a positive x gives infinity, which is not
    // finite.
    const double quotient = std::floor(x / dayWidth);
    // A quotient beyond the integers (0 / 0, or no width yet) lies in no column.
    const bool inRange = std::isfinite(quotient) && quotient >= 0 && quotient <= static_cast<double>(highestIndex);
    if (!inRange) {
        if (KIV::useDetailedLogging) {
            // A finite column is logged as a whole number, and an infinite or NaN one in the
            // default form.
            const QString column = std::isfinite(quotient) ? QString::number(quotient, 'f', 0) : QString::number(quotient);
            KIV::log(QStringLiteral("calendarViewBase.findTimedItemAt out of bounds: ") + column + QStringLiteral(" / ")
                     + QString::number(highestIndex));
        }
        return nullptr;
    }
    try {
        // at() throws std::out_of_range for a bad index, which the catch turns into nullptr.
        // Within the column, the first timed item whose shape contains the point wins. Entries
        // that are not timed items are passed over.
        for (const auto& entry : columnLookups.at(static_cast<size_t>(quotient))) {
            auto timed = std::dynamic_pointer_cast<shChartTimedItem>(entry);
            if (timed && timed->isWithIn(x, y))
                return timed;
        }
    } catch (const std::out_of_range&) {
        return nullptr;
    }
    return nullptr;
}

void calendarViewBase::updateIcons()
{
    // The flag is set before the hook, so the handler sees that the icons need updating.
    iconsNeedUpdating = true;
    Event_updateIcons();
}

void calendarViewBase::setSelectedItem(std::shared_ptr<shChartTimedItem> item)
{
    // The old item loses its selected bit and is redrawn before the pointer is dropped. A local
    // copy keeps a reference to it while the handler runs.
    if (mSelectedItem) {
        mSelectedItem->status &= ~kStatusSelected;
        const std::shared_ptr<shChartTimedItem> previous = mSelectedItem;
        Event_invalidateItem(*previous);
        mSelectedItem.reset();
    }
    // Passing the already selected item deselects and then reselects it, with two invalidations.
    // Passing nullptr also clears the highlight path. Event_selectionChanged fires on every call,
    // either way.
    mSelectedItem = std::move(item);
    if (!mSelectedItem) {
        selectedItemHighlightPath.reset();
    } else {
        mSelectedItem->status |= kStatusSelected;
        selectedItemHighlightPath = mSelectedItem->highlightPath();
        Event_invalidateItem(*mSelectedItem);
    }
    Event_selectionChanged();
}

QString calendarViewBase::displayDateTime(const fw::Date& date)
{
    // The chart items word their times the same way.
    return chartDisplayDateTime(date);
}

QString calendarViewBase::kDateYesterdayCaption(const QString& language)
{
    return KIV::localizedText("calendarViewBase.kDateYesterdayCaption", "Yesterday", language);
}

QString calendarViewBase::kDateTodayCaption(const QString& language)
{
    return KIV::localizedText("calendarViewBase.kDateTodayCaption", "Today", language);
}

QString calendarViewBase::kCaptionMidday(const QString& language)
{
    return KIV::localizedText("calendarViewBase.kCaptionMidday", "Midday", language);
}

QString calendarViewBase::kCaptionMidnight(const QString& language)
{
    return KIV::localizedText("calendarViewBase.kCaptionMidnight", "Midnight", language);
}

void calendarViewBase::setIgnoreAutomatedWakes(bool value)
{
    // These four setters store false explicitly. Only the Bluetooth and vertical-order settings
    // remove their key instead.
    mignoreAutomatedWakes = value;
    calendarUserDefaults().setBool(value, kCalendarKeyIgnoreAutomatedWakes);
}

void calendarViewBase::setIgnoreNotificationWakes(bool value)
{
    mignoreNotificationWakes = value;
    calendarUserDefaults().setBool(value, kCalendarKeyIgnoreNotificationWakes);
}

void calendarViewBase::setIgnoreNocturoUpdates(bool value)
{
    mignoreNocturoUpdates = value;
    calendarUserDefaults().setBool(value, kCalendarKeyIgnoreNocturoUpdates);
}

void calendarViewBase::setShowBatteryAsmAh(bool value)
{
    mshowBatteryAsmAh = value;
    calendarUserDefaults().setBool(value, kCalendarKeyShowBatteryAsmAh);
}

void calendarViewBase::setShowBluetoothScreenWakes(bool value)
{
    mshowBluetoothScreenWakes = value;
    writeCalendarPreferenceRemovingFalse(value, kCalendarKeyShowBluetoothScreenWakes);
}

void calendarViewBase::setVerticalOrderNewestFirst(bool value)
{
    mverticalOrderNewestFirst = value;
    writeCalendarPreferenceRemovingFalse(value, kCalendarKeyVerticalOrderNewestFirst);
}

// The gesture callbacks ignore their arguments and change nothing.
void calendarViewBase::gesture_rotate(QWidget* view, QNativeGestureEvent* event)
{
    (void)view;
    (void)event;
}

void calendarViewBase::gesture_magnify(QWidget* view, QNativeGestureEvent* event)
{
    (void)view;
    (void)event;
}

void calendarViewBase::gesture_smartMagnify(QWidget* view, QNativeGestureEvent* event)
{
    (void)view;
    (void)event;
}

bool calendarViewBase::drawFocusRingMask(QWidget* view, QPainter& context)
{
    (void)view;
    (void)context;
    // Answers false for every view.
    return false;
}

bool calendarViewBase::disableBoundsClipping(QWidget* view)
{
    (void)view;
    return false;
}

void calendarViewBase::viewDidChangeEffectiveAppearance(QWidget* view)
{
    (void)view;
    // A change of appearance marks the icons for updating, so they can be drawn again for the
    // light or dark appearance.
    updateIcons();
}

void calendarViewBase::viewDidChangeBackingProperties(QWidget* view)
{
    (void)view;
}
