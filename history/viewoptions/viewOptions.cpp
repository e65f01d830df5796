/*
 * Binds the preferences window's controls to shared settings of the calendar, the info panel and
 * the wake-reason rows. Controls come in arrays, and member finds each one by object name and
 * index. Open copies each setting into its control while the updating flag is set. Each _Action
 * handler writes its setting back and posts one of the window's notifications, with the control
 * attached. Close saves the frame as "x y width height" under a user-defaults key, and Open reads
 * it back.
 */
#include "history/viewoptions/viewOptions.h"

#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/Label.h"
#include "history/calendar/calendarViewBase.h"
#include "history/calendar/calendarViewLTR.h"
#include "history/infopanel/Infopanel.h"
#include "history/rows/wakeReasonNaming.h"
#include "kit/ui/KIVControls.h"

#include <QScreen>

namespace {

// The system keeps an autosaved frame under this key: "x y width height".
QString viewOptionsFrameKey()
{
    return QStringLiteral("NSWindow Frame ") + viewOptions::kFrameAutosaveName;
}

}

viewOptions* viewOptions::implicitWindow()
{
    return fw::Window::implicitInstance<viewOptions>();
}

// Searches every child with that object name: labels keep their index in a dynamic "index"
// property, array members in their const index field. Returns nullptr when no child has that
// index, so each name and index asked for here must exist as a child.
template <class T>
T* viewOptions::member(const QString& name, int index) const
{
    for (T* found : findChildren<T*>(name)) {
        if constexpr (std::is_same_v<T, fw::Label>) {
            if (found->property("index").toInt() == index)
                return found;
        } else if (found->index == index) {
            return found;
        }
    }
    return nullptr;
}

fw::Canvas* viewOptions::Canvas1() const { return findChild<fw::Canvas*>(QStringLiteral("Canvas1")); }
fw::Canvas* viewOptions::calendarPeriodModeGroup() const
{
    return findChild<fw::Canvas*>(QStringLiteral("calendarPeriodModeGroup"));
}
fw::Canvas* viewOptions::calenderPeriodGroup() const
{
    return findChild<fw::Canvas*>(QStringLiteral("calenderPeriodGroup"));
}
viewOptions::radioMember* viewOptions::calendarVerticalOrder(int index) const
{
    return member<radioMember>(QStringLiteral("calendarVerticalOrder"), index);
}
viewOptions::radioMember* viewOptions::calendarPeriodMode(int index) const
{
    return member<radioMember>(QStringLiteral("calendarPeriodMode"), index);
}
viewOptions::radioMember* viewOptions::calendarVisiblePeriod(int index) const
{
    return member<radioMember>(QStringLiteral("calendarVisiblePeriod"), index);
}
viewOptions::checkMember* viewOptions::calendarOptions(int index) const
{
    return member<checkMember>(QStringLiteral("calendarOptions"), index);
}
viewOptions::checkMember* viewOptions::infoPanelOptions(int index) const
{
    return member<checkMember>(QStringLiteral("infoPanelOptions"), index);
}
fw::Label* viewOptions::groupTitle(int index) const { return member<fw::Label>(QStringLiteral("groupTitle"), index); }
NCWindowBackgroundManager* viewOptions::NCWBM() const
{
    return findChild<NCWindowBackgroundManager*>(QStringLiteral("NCWBM"));
}

void viewOptions::Open()
{
    // The frame the user left the window at; a frame lower than the window's minimum is
    // raised to it.
    const QStringList frame = Foundation::NSUserDefaults_standard
                                  ? Foundation::NSUserDefaults_standard->stringForKey(viewOptionsFrameKey()).split(u' ')
                                  : QStringList();
    // Only the saved position is used; a frame without exactly four fields centres the window on
    // its screen at its current size.
    if (frame.size() == 4)
        move(frame[0].toInt(), frame[1].toInt());
    else if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    if (height() < minimumHeight())
        resize(width(), minimumHeight());

    // Only the listed indices are made small; calendarOptions is used at 0, 1, 2 and 4 throughout
    // this file.
    for (int index : {0, 1, 2, 4})
        KIV::setControlSize(calendarOptions(index), KIV::NSControlSizeSmall);
    for (int index : {0, 1, 2, 3})
        KIV::setControlSize(infoPanelOptions(index), KIV::NSControlSizeSmall);
    for (int index : {0, 1}) {
        KIV::setControlSize(calendarVisiblePeriod(index), KIV::NSControlSizeSmall);
        KIV::setControlSize(calendarPeriodMode(index), KIV::NSControlSizeSmall);
        KIV::setControlSize(calendarVerticalOrder(index), KIV::NSControlSizeSmall);
    }

    // While updating is true every _Action handler returns at once, so the values set here are
    // neither stored again nor announced.
    updating = true;
    infoPanelOptions(2)->setValue(calendarViewBase::showBatteryAsmAh());
    // Each radio pair is set on both members: index 1 stands for the rolling view, 14 days and
    // newest first, index 0 for the opposite.
    calendarPeriodMode(0)->setChecked(!calendarViewLTR::isRollingView());
    calendarPeriodMode(1)->setChecked(calendarViewLTR::isRollingView());
    calendarVisiblePeriod(0)->setChecked(!calendarViewLTR::show14Days());
    calendarVisiblePeriod(1)->setChecked(calendarViewLTR::show14Days());
    calendarVerticalOrder(0)->setChecked(!calendarViewBase::verticalOrderNewestFirst());
    calendarVerticalOrder(1)->setChecked(calendarViewBase::verticalOrderNewestFirst());
    // These three boxes show the inverse of the ignore settings: checked means those wakes are not
    // ignored.
    calendarOptions(0)->setValue(!calendarViewBase::ignoreAutomatedWakes());
    calendarOptions(1)->setValue(!calendarViewBase::ignoreNotificationWakes());
    calendarOptions(2)->setValue(!calendarViewBase::ignoreNocturoUpdates());
    calendarOptions(4)->setValue(calendarViewBase::showBluetoothScreenWakes());
    infoPanelOptions(0)->setValue(Infopanel::showAllAssertions());
    infoPanelOptions(1)->setValue(infoPanelWakeReasonView::showOriginalReasons);
    // The fourth info-panel option is usable only while showing all assertions is off, the same
    // rule infoPanelOptions_Action keeps for index 0.
    infoPanelOptions(3)->setEnabled(!infoPanelOptions(0)->Value());
    updating = false;
}

void viewOptions::Close()
{
    // Without standard user defaults the frame is not saved, and the next Open centres the window.
    if (!Foundation::NSUserDefaults_standard)
        return;
    const QString frame = QStringLiteral("%1 %2 %3 %4").arg(x()).arg(y()).arg(width()).arg(height());
    Foundation::NSUserDefaults_standard->setObject(ns::make<ns::String>(frame).get(), viewOptionsFrameKey());
}

void viewOptions::post(const QString& name, QObject* control)
{
    // The control travels as a QVariant in send's third argument; the second is left empty.
    klNotificationCenter::send(name, QVariant(), QVariant::fromValue(control));
}

void viewOptions::calendarVisiblePeriod_Action(radioMember& member)
{
    if (updating)
        return;
    // Only member 1 turns the setting on; any other index turns it off.
    calendarViewLTR::setShow14Days(member.index == 1);
    post(kViewModeChanged, &member);
}

void viewOptions::calendarPeriodMode_Action(radioMember& member)
{
    if (updating)
        return;
    calendarViewLTR::setIsRollingView(member.index == 1);
    post(kViewModeChanged, &member);
}

void viewOptions::calendarVerticalOrder_Action(radioMember& member)
{
    if (updating)
        return;
    calendarViewBase::setVerticalOrderNewestFirst(member.index == 1);
    post(kViewModeChanged, &member);
}

void viewOptions::calendarOptions_Action(checkMember& member)
{
    if (updating)
        return;
    // Unchecking options 0 to 2 sets the matching ignore flag, while option 4 is stored as it is;
    // any other index stores nothing but still posts the refresh.
    switch (member.index) {
    case 0:
        calendarViewBase::setIgnoreAutomatedWakes(!member.Value());
        break;
    case 1:
        calendarViewBase::setIgnoreNotificationWakes(!member.Value());
        break;
    case 2:
        calendarViewBase::setIgnoreNocturoUpdates(!member.Value());
        break;
    case 4:
        calendarViewBase::setShowBluetoothScreenWakes(member.Value());
        break;
    default:
        break;
    }
    post(kCalendarNeedsRefreshing, &member);
}

void viewOptions::infoPanelOptions_Action(checkMember& member)
{
    if (updating)
        return;
    switch (member.index) {
    case 0:
        Infopanel::setShowAllAssertions(member.Value());
        post(kSidebarUpdateSelectedItem, &member);
        infoPanelOptions(3)->setEnabled(!member.Value());
        break;
    case 1:
        // setShowOriginalReasons stores the choice and sends its own notification; this post
        // additionally asks the calendar to refresh.
        wakeReasonNaming::setShowOriginalReasons(member.Value());
        post(kCalendarNeedsRefreshing, &member);
        break;
    case 2:
        calendarViewBase::setShowBatteryAsmAh(member.Value());
        post(kCalendarNeedsRefreshing, &member);
        break;
    case 3:
        // Set directly on the static field, with no setter and nothing stored; like index 0, it
        // asks the sidebar to update its selected item.
        Infopanel::hidePowerManagement = member.Value();
        post(kSidebarUpdateSelectedItem, &member);
        break;
    default:
        break;
    }
}

void viewOptions::Paint(fw::Graphics& g, const fw::PaintAreas&)
{
    // The background is drawn only when the manager's mode is above 0 and the window has an NCWBM
    // child; NCWBM() searches the children at each call.
    if (NCWindowBackgroundManager::mode > 0 && NCWBM())
        NCWBM()->drawWindowBackground(*this, g);
}
