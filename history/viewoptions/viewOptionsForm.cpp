// The stored form of the view options window: its properties and its controls in their
// creation order.
#include "history/viewoptions/viewOptions.h"

#include "fw/ui/Canvas.h"
#include "fw/ui/Label.h"

namespace {

// Every option control is 20 points high, in the small system font.
constexpr int kViewOptionsRowHeight = 20;

// Sets a control's geometry from window coordinates and a width, always at the 20-point row
// height; a control whose parent is the window itself is placed as given.
void placeViewOption(QWidget& control, QWidget& parent, int left, int top, int width)
{
    // Places are window coordinates: a control inside a canvas sits relative to it.
    const QPoint origin = parent.isWindow() ? QPoint() : parent.pos();
    // Example: the "Bottom Up" radio inside the canvas at window point (20, 142), asked for left
    // 124 and top 142, gets the local geometry (104, 0, 90, 20).
    control.setGeometry(left - origin.x(), top - origin.y(), width, kViewOptionsRowHeight);
}

}

// The fw::Control base is given this same object as its QWidget, and the index tells this button
// apart from the others that share its object name.
viewOptions::radioMember::radioMember(QWidget* parent, int index)
    : QRadioButton(parent), fw::Control(static_cast<QWidget&>(*this)), index(index)
{
}

// The index tells this check box apart from the others of the same object name.
viewOptions::checkMember::checkMember(QWidget* parent, int index) : fw::CheckBox(parent), index(index) {}

viewOptions::viewOptions()
{
    setWindowTitle(QStringLiteral("View Options"));
    // The window cannot be resized, so the fixed control positions below always fit inside 234 by
    // 430.
    setFixedSize(234, 430);
    // Floating: stays above the program's document windows.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // Closing deletes the window, so nothing may use a pointer to it after it has been closed.
    setAttribute(Qt::WA_DeleteOnClose, true);
    _CreateControls0();
}

void viewOptions::_CreateControls0()
{
    // Every canvas spans the full 194-point control width and takes no keyboard focus, so tabbing
    // goes straight to its radio buttons.
    auto canvas = [this](const char* name, int left, int top) {
        auto* made = new fw::Canvas(this);
        made->setObjectName(QString::fromLatin1(name));
        placeViewOption(*made, *this, left, top, 194);
        made->setFocusPolicy(Qt::NoFocus);
        return made;
    };
    // A radio button is positioned relative to its canvas, and a click calls the member handler
    // with that same button, which can then read its index.
    auto radio = [this](QWidget* parent, const char* name, int index, const char* caption, int left, int top, int width,
                        void (viewOptions::*handler)(radioMember&)) {
        auto* made = new radioMember(parent, index);
        made->setObjectName(QString::fromLatin1(name));
        made->setText(QString::fromUtf8(caption));
        placeViewOption(*made, *parent, left, top, width);
        // Because the connection is tied to this window, it ends when the window is deleted.
        connect(made, &QRadioButton::clicked, this, [this, made, handler] { (this->*handler)(*made); });
        return made;
    };
    // Check boxes always sit directly in the window at left 20 and full width, and they report
    // through ActionHandler rather than a Qt signal.
    auto check = [this](const char* name, int index, const char* caption, int top,
                        void (viewOptions::*handler)(checkMember&)) {
        auto* made = new checkMember(this, index);
        made->setObjectName(QString::fromLatin1(name));
        made->setText(QString::fromUtf8(caption));
        placeViewOption(*made, *this, 20, top, 194);
        made->ActionHandler = [this, made, handler] { (this->*handler)(*made); };
        return made;
    };
    // All group titles share the object name "groupTitle" and are told apart only by their "index"
    // property; the bold font is derived from the label's own font.
    auto title = [this](int index, const char* caption, int top) {
        auto* made = new fw::Label(this);
        made->setObjectName(QStringLiteral("groupTitle"));
        made->setProperty("index", index);
        made->setText(QString::fromUtf8(caption));
        QFont bold = made->font();
        bold.setBold(true);
        made->setFont(bold);
        placeViewOption(*made, *this, 20, top, 194);
        return made;
    };

    // Radio buttons are exclusive only among siblings with the same parent, so each canvas forms
    // one choice group and keeps it separate from the other two.
    fw::Canvas* order = canvas("Canvas1", 20, 142);
    radio(order, "calendarVerticalOrder", 0, "Top Down", 20, 142, 100, &viewOptions::calendarVerticalOrder_Action);
    radio(order, "calendarVerticalOrder", 1, "Bottom Up", 124, 142, 90, &viewOptions::calendarVerticalOrder_Action);
    fw::Canvas* mode = canvas("calendarPeriodModeGroup", 20, 117);
    // Creation order does not follow the indices: "Rolling" is index 1 but is made before index 0,
    // so handlers must go by the index and not by position.
    radio(mode, "calendarPeriodMode", 1, "Rolling", 124, 117, 90, &viewOptions::calendarPeriodMode_Action);
    radio(mode, "calendarPeriodMode", 0, "Week based", 20, 117, 89, &viewOptions::calendarPeriodMode_Action);
    // Several check boxes share the name "calendarOptions" and differ only in index; top values
    // put them in screen order regardless of the order they are created in.
    check("calendarOptions", 0, "Automated Wakes", 199, &viewOptions::calendarOptions_Action);
    title(0, "Calendar Layout", 67);
    check("calendarOptions", 1, "Notification Wakes", 249, &viewOptions::calendarOptions_Action);
    check("calendarOptions", 2, "Nocturo && macOS updates", 274, &viewOptions::calendarOptions_Action);
    title(1, "Sidebar", 306);
    check("infoPanelOptions", 0, "Show all activity", 331, &viewOptions::infoPanelOptions_Action);
    check("infoPanelOptions", 1, "Use \xEF\xA3\xBF labels for things", 379, &viewOptions::infoPanelOptions_Action);
    // Top 35 places this box directly under the "Overall" title at top 10, the first group on
    // screen.
    check("infoPanelOptions", 2, "Battery as mAh instead of %", 35, &viewOptions::infoPanelOptions_Action);
    title(2, "Overall", 10);
    check("calendarOptions", 4, "Bluetooth Wakes", 224, &viewOptions::calendarOptions_Action);
    // The manager is a child of the window, so the window owns it and deletes it along with
    // itself.
    auto* manager = new NCWindowBackgroundManager(this);
    manager->setObjectName(QStringLiteral("NCWBM"));
    title(3, "Show Calendar Notes", 174);
    fw::Canvas* period = canvas("calenderPeriodGroup", 20, 92);
    radio(period, "calendarVisiblePeriod", 0, "Only 7 Days", 20, 92, 100, &viewOptions::calendarVisiblePeriod_Action);
    radio(period, "calendarVisiblePeriod", 1, "14 Days", 124, 92, 82, &viewOptions::calendarVisiblePeriod_Action);
    check("infoPanelOptions", 3, "Hide Power Management Items", 356, &viewOptions::infoPanelOptions_Action);

    // Keyboard order from top to bottom, as the groups stand on screen.
    QWidget* previous = nullptr;
    // The controls were created out of screen order, so tabbing is chained explicitly from the top
    // control down to the bottom one.
    for (QWidget* next : std::initializer_list<QWidget*>{
             infoPanelOptions(2), calendarVisiblePeriod(0), calendarVisiblePeriod(1), calendarPeriodMode(0),
             calendarPeriodMode(1), calendarVerticalOrder(0), calendarVerticalOrder(1), calendarOptions(0),
             calendarOptions(4), calendarOptions(1), calendarOptions(2), infoPanelOptions(0), infoPanelOptions(3),
             infoPanelOptions(1)}) {
        // The first control has no predecessor, so each later control is linked after the one
        // before it.
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
}
