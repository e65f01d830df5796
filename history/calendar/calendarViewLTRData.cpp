// Loading the calendar's period: the period's bounds, its rows, the chart items made from
// them and the period's statistics.
#include "history/calendar/calendarViewLTR.h"
#include "history/rows/infoPanelWakeReasonView.h"

#include "bridge/Foundation.h"
#include "fw/Database.h"
#include "fw/Format.h"
#include "fw/Text.h"
#include "kit/KIVSystem.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/nocturoDatabase.h"
#include "tracking/sleepTrackerDatabase.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The line end of overview texts; their readers split on the same text.
const QString kOverviewLineEnd = QStringLiteral("\n");

const QString kPeriodColumnsFull = QStringLiteral(
    "SELECT events.rowid, events.startTotalSeconds, events.type, events.value, events.options, sessions.UUID, "
    "sessions.endTotalSeconds, sessions.powerSourceMixed, sessions.powerSourceBefore, sleepSessions.wakeReason, "
    "sleepSessions.darkWakeCount, sleepSessions.darkWakeTotalTime, sleepSessions.wakeReasonDiscovered, "
    "sleepSessions.mAhAfter, sleepSessions.mAhBefore, sleepSessions.mAhCapacity, sleepSessions.sleepReason ");
const QString kPeriodColumnsWithoutSleepReason = QStringLiteral(
    "SELECT events.rowid, events.startTotalSeconds, events.type, events.value, events.options, sessions.UUID, "
    "sessions.endTotalSeconds, sessions.powerSourceMixed, sessions.powerSourceBefore, sleepSessions.wakeReason, "
    "sleepSessions.darkWakeCount, sleepSessions.darkWakeTotalTime, sleepSessions.wakeReasonDiscovered, "
    "sleepSessions.mAhAfter, sleepSessions.mAhBefore, sleepSessions.mAhCapacity ");
const QString kPeriodColumnsAll = QStringLiteral("SELECT events.rowid, events.*, sessions.*, sleepSessions.* ");
const QString kPeriodJoins = QStringLiteral(
    "FROM events LEFT JOIN sessions ON events.sessionUUID = sessions.UUID LEFT JOIN sleepSessions on "
    "events.sessionUUID = sleepSessions.UUID WHERE ");

// The columns a history file of this version has: the classified wake reason came with
// version 8, the sleep reason with 10.
QString periodStatementHead(qint64 dataVersion)
{
    if (dataVersion >= 10)
        return kPeriodColumnsFull + kPeriodJoins;
    if (dataVersion >= 8)
        return kPeriodColumnsWithoutSleepReason + kPeriodJoins;
    return kPeriodColumnsAll + kPeriodJoins;
}

// The first column of a one-value select; no row or NULL reads 0.
double periodNewestValue(nocturoDatabase& database, const QString& sql)
{
    fw::RowSet rows = database.SelectSQL(sql);
    const double value = rows.AfterLastRow() ? 0 : rows.ColumnAt(0).DoubleValue();
    rows.Close();
    return value;
}

// Turns the whole seconds stored in a row into a date.
fw::Date periodDateAt(qint64 totalSeconds)
{
    fw::Date date;
    date.setTotalSeconds(static_cast<double>(totalSeconds));
    return date;
}

}

// Loads the period that ends on the day of the newest recorded moment and starts 14 days before
// it. It then rebuilds every chart item from the rows after the period's start, collects the
// counts of the type 5 event values, and keeps the previous selection where its rowid still
// exists. It throws std::logic_error when no history database is set.
void calendarViewLTR::showLast14Days()
{
    if (!database)
        throw std::logic_error("calendarViewLTR.showLast14Days without a history database");
    // The newest moment is the later of the newest event start and the newest session end. A sleep
    // still running at its last event is therefore covered up to its end.
    const double newestStart =
        periodNewestValue(*database, QStringLiteral("SELECT max( events.startTotalSeconds) FROM events"));
    const double newestEnd = periodNewestValue(*database, QStringLiteral("SELECT max( endTotalSeconds) FROM sessions"));

    // If neither query finds a positive value, last stays a default-constructed fw::Date.
    fw::Date last;
    if (newestEnd > newestStart)
        last.setTotalSeconds(newestEnd);
    else if (newestStart > 0)
        last.setTotalSeconds(newestStart);
    last.setHour(23);
    last.setMinute(59);
    last.setSecond(59);
    calendarStartDate = last;

    fw::Date first = last;
    // For example, a last moment on the 20th at 23:59:59 gives a first moment on the 6th at
    // 03:00:00.
    first.setDay(first.Day() - 14);
    first.setHour(3);
    first.setMinute(0);
    first.setSecond(0);
    calendarEndDate = first;

    recalibrateDayRange();

    // The period's bounds are bound, never written into the statement.
    aggregatedDataObject range;
    // Only the period's first second is given, so the condition is built from the start alone. Its
    // text follows the "WHERE " of the head and must end with a space, because "ORDER BY" is
    // appended to it directly.
    range.setSQLSelectTimeRange(first.TotalSeconds());
    fw::RowSet rows = database->SelectSQL(periodStatementHead(database->dataVersion) + range.SQLSelectTimeRange
                                              + QStringLiteral("ORDER BY startTotalSeconds ASC"),
                                          range.SQLSelectTimeRangeValues);

    // displayRecords only appends to the item lists, so reset runs before it.
    reset();
    // The icons are made once, on the first load. noteIconMac being null is the sign that
    // makeIcons has not run yet.
    if (noteIconMac.isNull())
        makeIcons();
    displayRecords(rows);
    rows.Close();

    // The bound is rounded to whole seconds. Only events starting strictly after it are counted.
    const qint64 firstSecond = std::llround(first.TotalSeconds());
    fw::RowSet reasons = database->SelectSQL(
        QStringLiteral("SELECT COUNT(*) TotalCount, events.value FROM events WHERE events.type = '5' and "
                       "events.startTotalSeconds > ? GROUP BY events.value ORDER BY TotalCount DESC;"),
        firstSecond);
    // Rows arrive largest count first, so the list keeps that order. Empty values and "Preparing
    // to Sleep" are left out, and each remaining value is stored as a (count, value) pair.
    for (auto& row : reasons) {
        const QString reason = row.Column(QStringLiteral("value")).StringValue();
        if (reason.isEmpty() || fw::eq(reason, QStringLiteral("Preparing to Sleep")))
            continue;
        overviewData->insomniaWakeReasons.append(
            {QVariant(row.Column(QStringLiteral("TotalCount")).IntegerValue()), QVariant(reason)});
    }
    reasons.Close();

    // This must follow displayRecords, which replaces overviewData with a new object; set earlier,
    // the range would be lost.
    overviewData->SQLSelectTimeRange = range.SQLSelectTimeRange;
    overviewData->SQLSelectTimeRangeValues = range.SQLSelectTimeRangeValues;

    // The selection made before the reload is looked up again by its rowid among the new items.
    if (const auto previous = selectedItem())
        setSelectedItem(findTimedItemViaRowID(previous->rowid));
}

// Walks the rows once, oldest start first, and turns each into chart items by its type. A sleep's
// duration and item are carried to the dark wake rows that follow it. After the loop, the new
// statistics object becomes overviewData, the average insomnia share and its radius are worked
// out, and the wake-reason groups are ranked by size.
void calendarViewLTR::displayRecords(fw::RowSet& rows)
{
    auto data = std::make_shared<aggregatedDataObject>();
    wakeReasonDictionary wakeReasonGroups;
    // The first rowid lowers the minimum and raises the maximum. With no rows the minimum stays
    // above the maximum, so the stepping loops of Event_KeyDown find nothing.
    rowIDMinimum = 100000000;
    rowIDMaximum = 0;

    // These hold the latest sleep across rows. A dark wake row reads the duration and item of the
    // sleep that started before it.
    double sessionDuration = 0;
    std::shared_ptr<shChartScreenEvent> screenEvent;
    qint64 insomniaSessionCount = 0;
    // The minimum starts at 1 and the maximum at 0, so the first counted share sets both.
    double insomniaFractionMinimum = 1.0;
    double insomniaFractionMaximum = 0;
    std::shared_ptr<shChartNote> wakeNote;
    std::shared_ptr<screenItemCollection> wakeReasonGroup;

    for (auto& row : rows) {
        double insomniaFraction = 0;
        QString overview;
        QString wakeReason;
        qint64 mAhChange = 0;

        const fw::Date startDate = periodDateAt(row.Column(QStringLiteral("startTotalSeconds")).IntegerValue());
        const qint64 endSeconds = row.Column(QStringLiteral("endTotalSeconds")).IntegerValue();
        std::optional<fw::Date> endDate;
        double duration = 0;
        // An end second of 0 leaves endDate empty and the duration at 0; such rows are treated as
        // having no end.
        if (endSeconds != 0) {
            endDate = periodDateAt(endSeconds);
            duration = endDate->TotalSeconds() - startDate.TotalSeconds();
        }
        const qint64 rowid = row.Column(QStringLiteral("rowid")).IntegerValue();
        rowIDMinimum = std::min(rowIDMinimum, rowid);
        rowIDMaximum = std::max(rowIDMaximum, rowid);

        switch (row.Column(QStringLiteral("type")).IntegerValue()) {
        case sleepTrackerDatabase::kTypeScreen: {
            if (row.Column(QStringLiteral("value")).IntegerValue() == 1)
                break;  // the wake row of a sleep drawn from its start row
            // A sleep without an end is not drawn; an error note at its start stands in for it.
            if (!endDate) {
                notes.push_back(std::make_shared<shChartNote>(
                    QStringLiteral("Screen event ") + row.Column(QStringLiteral("UUID")).StringValue()
                        + QStringLiteral(" / ") + QString::number(rowid)
                        + QStringLiteral(" is corrupted and is missing it's end date and time. Please contact Kelvane."),
                    startDate, rowid, sleepTrackerDatabase::kTypeError, noteIconError));
                break;
            }
            displayScreenEvent(sessionDuration, duration, *data, row, insomniaFraction, insomniaSessionCount,
                               insomniaFractionMinimum, insomniaFractionMaximum, overview, wakeReason, wakeNote,
                               mAhChange, screenEvent, wakeReasonGroups, wakeReasonGroup, startDate, *endDate);
            break;
        }
        case sleepTrackerDatabase::kTypeDarkWake: {
            // A dark wake without an end is skipped without a note.
            if (!endDate)
                break;
            const QString reason = row.Column(QStringLiteral("value")).StringValue();
            // The title decides the list the item goes to: the insomnia title goes to darkWakes,
            // every other title to itemsOfInterest. The latest sleep item is passed along with it.
            const QString title = shChartDarkWake::titleFor(duration, sessionDuration, reason);
            auto item = std::make_shared<shChartDarkWake>(title, startDate, *endDate, rowid, QString(), screenEvent);
            if (title == shChartDarkWake::kIdentifierInsomnia())
                darkWakes.push_back(item);
            else
                itemsOfInterest.push_back(item);
            // Bit 0 of options marks a thermal emergency. Its note is placed at the dark wake's
            // end.
            if ((row.Column(QStringLiteral("options")).IntegerValue() & 1) == 1)
                notes.push_back(std::make_shared<shChartNote>(
                    QStringLiteral("Computer got too hot during insomnia, had to go back to sleep."), *endDate, rowid,
                    sleepTrackerDatabase::kTypeThermalEmergency, noteIconCaution));
            break;
        }
        case sleepTrackerDatabase::kTypeMacOSChanged:
        case sleepTrackerDatabase::kTypeSettingsChanged:
        case sleepTrackerDatabase::kTypeApplicationUpdated:
        case sleepTrackerDatabase::kTypeUserNote:
        case sleepTrackerDatabase::kTypeThermalEmergency:
        case sleepTrackerDatabase::kTypeError: {
            // The type is read again to pick the icon. kTypeError keeps noteIconError through the
            // default branch.
            const qint64 type = row.Column(QStringLiteral("type")).IntegerValue();
            const bool isUpdate = type == sleepTrackerDatabase::kTypeMacOSChanged
                                  || type == sleepTrackerDatabase::kTypeApplicationUpdated;
            // macOS and application update notes are dropped while ignoreNocturoUpdates is set;
            // the other four types always show.
            if (isUpdate && ignoreNocturoUpdates())
                break;
            const QImage* icon = &noteIconError;
            switch (type) {
            case sleepTrackerDatabase::kTypeMacOSChanged: icon = &noteIconMac; break;
            case sleepTrackerDatabase::kTypeSettingsChanged: icon = &noteIconSettings; break;
            case sleepTrackerDatabase::kTypeApplicationUpdated: icon = &noteIconNocturo; break;
            case sleepTrackerDatabase::kTypeUserNote: icon = &noteUserCreated; break;
            case sleepTrackerDatabase::kTypeThermalEmergency: icon = &noteIconCaution; break;
            default: break;
            }
            notes.push_back(std::make_shared<shChartNote>(row.Column(QStringLiteral("value")).StringValue(), startDate,
                                                          rowid, type, *icon));
            // Only notes from these types are marked editable; error and wake notes are not.
            notes.back()->editable = true;
            break;
        }
        default:
            break;  // battery, power source, sleep, another Mac, Bluetooth: not drawn
        }
    }

    // data is shared, so the average and ranking written below still reach overviewData.
    overviewData = data;
    // The field holds the sum of the counted shares until here. For shares 0.10 and 0.30, the sum
    // 0.40 over 2 sleeps gives 0.20, and the radius is min(0.10, 0.10) = 0.10. For shares 0.05,
    // 0.10 and 0.30, the average is 0.15 and the radius is min(0.10, 0.15) = 0.10, the distance to
    // the nearer extreme.
    if (data->wakeupTimeAveragePercent > 0) {
        if (insomniaSessionCount > 0)
            data->wakeupTimeAveragePercent /= static_cast<double>(insomniaSessionCount);
        const double average = data->wakeupTimeAveragePercent;
        data->wakeupTimeAverageRadius =
            std::min(std::abs(insomniaFractionMinimum - average), std::abs(insomniaFractionMaximum - average));
    }
    // Most sleeps first; a stable sort keeps reasons of equal count in the order they came.
    std::vector<std::pair<QString, std::shared_ptr<screenItemCollection>>> ranked(wakeReasonGroups.begin(),
                                                                                  wakeReasonGroups.end());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second->size() > b.second->size(); });
    // Each entry pairs the reason with a copy of its collection taken into the QVariant.
    for (const auto& [name, collection] : ranked)
        data->screenWakeReasons.append({QVariant(name), QVariant::fromValue(*collection)});
}

// Turns one sleep row into a sleep item. It adds the row to the period's totals, works out its
// dark-wake rate and insomnia share, and builds its overview text from the power, insomnia,
// wake-reason and sleep-reason lines. It picks at most one wake note, files the item by its title,
// and adds it to the group of its wake reason. sessionDuration, screenEvent and wakeNote are
// written back for the rows that follow.
void calendarViewLTR::displayScreenEvent(double& sessionDuration, double duration, aggregatedDataObject& data,
                                         fw::RowSet& row, double& insomniaFraction, qint64& insomniaSessionCount,
                                         double& insomniaFractionMinimum, double& insomniaFractionMaximum,
                                         QString& overview, QString& wakeReason, std::shared_ptr<shChartNote>& wakeNote,
                                         qint64& mAhChange, std::shared_ptr<shChartScreenEvent>& screenEvent,
                                         wakeReasonDictionary& wakeReasonGroups,
                                         std::shared_ptr<screenItemCollection>& wakeReasonGroup,
                                         const fw::Date& startDate, const fw::Date& endDate)
{
    const auto text = [&row](const char* column) { return row.Column(QString::fromLatin1(column)).StringValue(); };
    const auto integer = [&row](const char* column) { return row.Column(QString::fromLatin1(column)).IntegerValue(); };
    // Without a database the version reads 0, so the wake reason is classified from the raw text
    // and log.
    const qint64 dataVersion = database ? database->dataVersion : 0;

    // Cleared so that a note of the previous sleep is not attached to this one.
    wakeNote = nullptr;
    sessionDuration = duration;

    const qint64 storedDarkWakeCount = integer("darkWakeCount");
    const double darkWakeTotalTime = row.Column(QStringLiteral("darkWakeTotalTime")).DoubleValue();
    data.screenOffTimeTotal += duration;
    data.wakeUpsTotalCount += storedDarkWakeCount;

    // A sleep shorter than an hour counts as one hour.
    const double divisor = std::max(duration, 3600.0);
    // A negative stored count is read as 0 for the rate and the text.
    const qint64 darkWakeCount = std::max<qint64>(storedDarkWakeCount, 0);
    // For example, 6 dark wakes in a 7200 s sleep give 3.0 per hour. In an 1800 s sleep the
    // divisor is 3600, so they give 6.0.
    const double wakesPerHour = static_cast<double>(darkWakeCount) / divisor * 3600;
    // For example, 900 s awake in a 7200 s sleep gives a share of 0.125.
    const double share = darkWakeTotalTime / divisor;
    insomniaFraction = share;

    // Only sleeps over an hour with some dark-wake time, less than the whole sleep, count toward
    // the average and its extremes. For these the divisor equals the duration.
    if (darkWakeTotalTime / duration > 0 && duration > darkWakeTotalTime && duration > 3600) {
        data.wakeupTimeAveragePercent += share;
        insomniaSessionCount += 1;
        insomniaFractionMinimum = std::min(insomniaFractionMinimum, share);
        insomniaFractionMaximum = std::max(insomniaFractionMaximum, share);
    }

    QString batteryText;
    // Power lines are made only for MacBooks; a mixed-power sleep gets no charge figures.
    if (isMacBook) {
        if (row.Column(QStringLiteral("powerSourceMixed")).BooleanValue()) {
            batteryText = QStringLiteral("Power: Mixed") + kOverviewLineEnd;
        } else {
            const QString source = text("powerSourceBefore");
            batteryText = QStringLiteral("Power: ") + source + kOverviewLineEnd;
            // The charge change is computed only for sleeps on battery. From 4000 to 3700 mAh over
            // 7200 s, the change is -300 with -150 per hour; with a capacity of 5000 these are
            // -0.06 and -0.03 of the capacity.
            if (fw::eq(source, QStringLiteral("Battery Power"))) {
                mAhChange = integer("mAhAfter") - integer("mAhBefore");
                const double change = static_cast<double>(mAhChange);
                const double perHour = change / divisor * 3600;
                const qint64 capacity = integer("mAhCapacity");
                QString value;
                // Without a capacity no share can be told, so the change shows in mAh.
                if (showBatteryAsmAh() || capacity <= 0)
                    value = fw::Format(change, QStringLiteral("+###,###,##0")) + QStringLiteral(" mAh (")
                            + fw::Format(perHour, QStringLiteral("+###,###,##0.00"));
                else
                    value = fw::Format(change / double(capacity), QStringLiteral("+0.0%")) + QStringLiteral(" (")
                            + fw::Format(perHour / double(capacity), QStringLiteral("+0.0%"));
                batteryText += QStringLiteral("Battery: ") + value + QStringLiteral(" per hour).") + kOverviewLineEnd;
            }
        }
    }

    // This share is taken over the real duration, not the divisor. 900 s awake in an 1800 s sleep
    // shows 50.0% here, while share holds 0.25.
    const QString timeShare =
        (darkWakeTotalTime == 0 || duration == 0)
            ? QStringLiteral(" (0.0%)")
            : QStringLiteral(" (") + fw::Format(darkWakeTotalTime / duration, QStringLiteral("0.0%")) + QStringLiteral(")");
    // The insomnia count line, then a line with the dark-wake time and its share.
    overview = batteryText + QStringLiteral("Insomnia: ") + fw::Format(double(darkWakeCount), QStringLiteral("###,###,##0"))
               + QStringLiteral(" count (") + fw::Format(wakesPerHour, QStringLiteral("0.0"))
               + QStringLiteral(" per hour).") + kOverviewLineEnd + QStringLiteral(": ")
               + Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
                   darkWakeTotalTime, Foundation::NSDateComponentsFormatterUnitsStyleShort, false, false)
               + timeShare;

    // The raw text is kept for the fallback below and for the original-reasons preference.
    const QString rawReason = text("wakeReason");
    // From version 8 the classified reason is stored with the row; before that it is worked out
    // here. An empty result falls back to the raw text.
    wakeReason = dataVersion >= 8 ? text("wakeReasonDiscovered")
                                  : shChartScreenEvent::discoverWakeReason_jun22(rawReason, text("log"));
    if (wakeReason.isEmpty())
        wakeReason = rawReason;

    const qint64 options = integer("options");
    // Bit 1 of options marks an automated wake, unless automated wakes are ignored. The reason is
    // then tested in this order: notification, AC Adaptor, Wifi, Siri, and otherwise unclear.
    const bool automated = !ignoreAutomatedWakes() && (options & 2) == 2;
    const QString acAdaptor = QStringLiteral("AC Adaptor");
    // Wake notes sit at the sleep's end, the moment of waking, and carry the sleep row's rowid.
    const auto makeNote = [&](const QString& message, qint64 type, const QImage& icon) {
        return std::make_shared<shChartNote>(message, endDate, integer("rowid"), type, icon);
    };
    if (automated) {
        if (fw::eq(wakeReason, shChartDarkWake::kIdentifierNotificationWake())) {
            if (!ignoreNotificationWakes())
                wakeNote = makeNote(QStringLiteral("Woke the Mac up to display a notification on the screen."),
                                    sleepTrackerDatabase::kTypeNotificationWake, noteIconWakeNotification);
        } else if (fw::eq(wakeReason, acAdaptor)) {
            wakeNote = makeNote(QStringLiteral("Woke the Mac up because the AC Adaptor was connected and to play a sound."),
                                sleepTrackerDatabase::kTypeChargerWake, noteIconWakeForACAdaptor);
        } else if (fw::InStr(wakeReason, QStringLiteral("Wifi")) > 0) {
            wakeNote = makeNote(QStringLiteral("Mac woke up because of Wi-Fi activity"),
                                sleepTrackerDatabase::kTypeAutomatedWake, noteIconWakeAutomated);
        } else if (fw::InStr(wakeReason, shChartScreenEvent::kWakeReasonSiri()) > 0) {
            wakeNote = makeNote(QStringLiteral("Your Mac beleived it heard \"Hey Siri\", causing it to wake."),
                                sleepTrackerDatabase::kTypeSiriWake, noteIconWakeAutomated);
        } else {
            wakeNote = makeNote(QStringLiteral("Reason for wake unclear"), sleepTrackerDatabase::kTypeAutomatedWake,
                                noteIconWakeAutomated);
        }
    } else if (fw::InStr(wakeReason, shChartScreenEvent::kWakeReasonBluetooth()) > 0 && showBluetoothScreenWakes()) {
        // Listed at once and belonging to no sleep.
        notes.push_back(makeNote(QStringLiteral("Your Mac woke because a Bluetooth device connected to it"),
                                 sleepTrackerDatabase::kTypeBluetooth, noteIconBluetoothWake));
    } else if (fw::eq(wakeReason, acAdaptor)) {
        // A wake that is not automated and comes from the AC Adaptor gets a note without the sound
        // text.
        wakeNote = makeNote(QStringLiteral("Woke the Mac up because the AC Adaptor was connected"),
                            sleepTrackerDatabase::kTypeChargerWake, noteIconWakeForACAdaptor);
    }

    // The wake-reason rows' preference: the system's own text instead of the classified one.
    if (infoPanelWakeReasonView::showOriginalReasons)
        wakeReason = rawReason;
    // Applied after the preference, so an empty raw reason also reads "Unknown".
    if (wakeReason.isEmpty())
        wakeReason = QStringLiteral("Unknown");

    overview += kOverviewLineEnd + QStringLiteral("Woken by: ") + wakeReason;
    // Only version 10 rows select the sleep reason column.
    if (dataVersion >= 10) {
        const QString sleepReason = text("sleepReason");
        if (!sleepReason.isEmpty())
            overview += kOverviewLineEnd + QStringLiteral("Sleep by: ") + sleepReason;
    }

    // The title, from the sleep's duration and dark-wake count, decides between screenOff and
    // itemsOfInterest.
    const QString title = shChartScreenEvent::titleFor(sessionDuration, darkWakeCount);
    screenEvent = std::make_shared<shChartScreenEvent>(title, startDate, endDate, integer("rowid"), overview);
    if (title == shChartScreenEvent::kIdentifierScreenOff())
        screenOff.push_back(screenEvent);
    else
        itemsOfInterest.push_back(screenEvent);

    // The share is stored as a fraction, such as 0.125, not as a percentage.
    screenEvent->insomniaPercent = share;
    screenEvent->wakeReason = wakeReason;
    screenEvent->batteryInfo = batteryText;
    screenEvent->UUID = text("UUID");

    // Reasons are matched with fw::eq. A new reason opens a group at the end, and that order of
    // first appearance breaks ties in the ranking.
    const auto found = std::find_if(wakeReasonGroups.begin(), wakeReasonGroups.end(),
                                    [&wakeReason](const auto& entry) { return fw::eq(entry.first, wakeReason); });
    if (found != wakeReasonGroups.end()) {
        wakeReasonGroup = found->second;
    } else {
        wakeReasonGroup = std::make_shared<screenItemCollection>();
        wakeReasonGroups.emplace_back(wakeReason, wakeReasonGroup);
    }
    wakeReasonGroup->append(screenEvent);

    // The wake note is tied to this sleep through parent and only then listed.
    if (wakeNote) {
        wakeNote->parent = screenEvent;
        notes.push_back(wakeNote);
    }
}
