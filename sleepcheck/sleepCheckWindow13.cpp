/*
 * Builds the sleep check window and keeps it current. _CreateControls0 makes the three setting
 * rows, the two group titles, the Test box, the Close and Help buttons, and a scroll view whose
 * document, the flex view, is attached only in Open. Open registers the window with
 * NSWindowDelegates and runs updateSettings and updateList once; after that, a one-second timer
 * calls updateList(true) while the window is visible and is switched off while it is hidden. The
 * Test box holds a power assertion in this program's own name through a token that
 * setSleepPreventionToken releases on uncheck, on Close and on destruction. cleanedUpNameMessage
 * runs an owner through sleepCheckOwnerNames.
 */
#include "sleepcheck/sleepCheckWindow13.h"

#include "controls/dressing/NCWindowBackgroundManager.h"
#include "controls/integration/NSScrollView.h"
#include "controls/lists/KIVFlexView.h"
#include "fw/ui/CheckBox.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/Separator.h"
#include "help/helpBook.h"
#include "kit/KIVSystem.h"
#include "platform/Services.h"
#include "sleepcheck/sleepCheckOwnerNames.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Width taken by a scroller that sits beside the content rather than over it: in a 540-wide scroll
// view the page becomes 525 wide.
constexpr qint64 kLegacyScrollerWidth = 15;
// The type and the name given to the assertion the Test box creates.
const char kTestAssertionType[] = "PreventUserIdleDisplaySleep";
const char kTestAssertionName[] = "We be a testing this er thingamejig";

// The list's frame from macOS 12 on: a one-point line in the separator colour with
// rounded corners, drawn over the scroll view and letting the pointer through.
class sleepCheckListBorder : public QWidget {
public:
    // Lives as a child of the scroll view and follows its size through an event filter. It is
    // raised above the scroll view's other children when it is made.
    explicit sleepCheckListBorder(QWidget* scrollView) : QWidget(scrollView)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        scrollView->installEventFilter(this);
        setGeometry(scrollView->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget*>(watched)->rect());
        // Returning false lets the scroll view handle its own resize as usual.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor separator = palette().color(QPalette::WindowText);
        // The line is the window text colour at 16 percent opacity.
        separator.setAlphaF(0.16);
        painter.setPen(QPen(separator, 1));
        QPainterPath outline;
        // Inset by half a pixel so the one-pixel line lies on pixel centres instead of being split
        // over two, with 8-point corners.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.drawPath(outline);
    }
};

} // namespace

sleepCheckWindow13::sleepCheckWindow13(QWidget* parent) : fw::Window(parent)
{
    // Layout sizes the window before any control exists; CreateControls then places the controls
    // at fixed coordinates.
    Layout();
    CreateControls();
}

sleepCheckWindow13::~sleepCheckWindow13()
{
    // A window that goes without closing still lets go of the Mac.
    setSleepPreventionToken(0);
}

void sleepCheckWindow13::Layout()
{
    setWindowTitle(QStringLiteral("Untitled"));
    // Equal minimum and maximum widths fix the width at kWidth; only the height can change,
    // between kMinimumHeight and kMaximumHeight.
    setMinimumSize(kWidth, kMinimumHeight);
    setMaximumSize(kWidth, kMaximumHeight);
    resize(kWidth, kHeight);
    setAutoFillBackground(false);
}

void sleepCheckWindow13::CreateControls()
{
    _CreateControls0();
}

void sleepCheckWindow13::_CreateControls0()
{
    using namespace sleepCheckWindow13Controls;

    mTimer1 = std::make_unique<_wrapper_Timer1>();
    mTimer1->_SetWindow(this);
    mTimer1->setEnabled(true);
    // One call of Timer1_Action per second, repeating until the run mode is changed.
    mTimer1->setPeriod(1000);
    mTimer1->setRunMode(fw::Timer::RunModes::Multiple);
    mTimer1->setActionHandler([this](fw::Timer& timer) { Timer1_Action(timer); });

    auto* testBox = new fw::CheckBox(this);
    testBox->setObjectName(QStringLiteral("preventSleepCheckBox"));
    testBox->setBounds(62, 460, 61, 20);
    testBox->setLocks(true, false, false, true);
    testBox->setText(QStringLiteral("Test"));
    // The small system font: 11/13 of the system font.
    QFont small = testBox->font();
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead: 13
    // pixels become 11. std::max keeps the size at 1 pixel or more.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 11 / 13);
    else
        small.setPixelSize(std::max(1, small.pixelSize() * 11 / 13));
    testBox->setFont(small);
    testBox->setValue(false);
    testBox->ActionHandler = [this, testBox] { preventSleepCheckBox_Action(*testBox); };
    mpreventSleepCheckBox = testBox;

    // Every row starts at x 20, 540 wide and 26 high, not fixable and marked not valid.
    const auto makeRow = [this](const char* name, int top) {
        auto* row = new settingRowInstance(this);
        row->setObjectName(QString::fromLatin1(name));
        row->_SetWindow(this);
        row->setBounds(20, top, 540, 26);
        row->setLocks(true, true, true, false);
        row->setIsFixable(false);
        row->setIsValid(false);
        return row;
    };
    // The index is passed to the title itself and is also its slot in mgroupTitle.
    const auto makeTitle = [this](qint64 index, int top, const char* text) {
        auto* title = new sleepCheckWindow13Controls::groupTitle(this, index);
        title->setObjectName(QStringLiteral("groupTitle"));
        title->_SetWindow(this);
        title->setBounds(20, top, 540, 20);
        title->setLocks(true, true, true, false);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setText(QString::fromLatin1(text));
        return title;
    };

    // Rows sit 27 points apart (52, 79, 106), leaving one point of space between 26-point rows.
    auto* network = makeRow("networkPreference", 52);
    network->fixThis = [this, network] { networkPreference_fixThis(*network); };
    mnetworkPreference = network;

    mgroupTitle[0] = makeTitle(0, 20, "Settings Preventing Idle Sleep");

    auto* display = makeRow("displayTimer", 79);
    display->fixThis = [this, display] { displayTimer_fixThis(*display); };
    // Only the display row gets an OpenHandler.
    display->OpenHandler = [this, display] { displayTimer_Open(*display); };
    mdisplayTimer = display;

    auto* system = makeRow("systemSleepTimer", 106);
    system->fixThis = [this, system] { systemSleepTimer_fixThis(*system); };
    msystemSleepTimer = system;

    mgroupTitle[1] = makeTitle(1, 160, "Applications Preventing Idle sleep");

    auto* close = new fw::PushButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setBounds(480, 460, 80, 20);
    close->setLocks(false, false, true, true);
    close->setText(QStringLiteral("Close"));
    close->ActionHandler = [this, close] { closeButton_Action(*close); };
    mcloseButton = close;

    auto* help = new fw::PushButton(this);
    help->setObjectName(QStringLiteral("helpButton"));
    help->setBounds(20, 458, 30, 25);
    help->setLocks(true, false, false, true);
    // The desktop has no help-button style: a round button showing "?".
    help->setText(QStringLiteral("?"));
    // A 22-point square with an 11-point corner radius draws as a circle.
    help->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 11px;"
                                       " background: palette(button); min-width: 22px; max-width: 22px;"
                                       " min-height: 22px; max-height: 22px; font-weight: bold; }"));
    help->ActionHandler = [this, help] { helpButton_Action(*help); };
    mhelpButton = help;

    auto* scroller = new NSScrollView(this);
    scroller->setObjectName(QStringLiteral("scrollie"));
    scroller->setBounds(20, 192, 540, 256);
    scroller->setLocks(true, true, true, true);
    scroller->setHasVerticalScroller(true);
    scroller->setHasHorizontalScroller(false);
    // No background and no border yet; scrollie_Open picks the frame by system version.
    scroller->setDrawsBackground(false);
    scroller->setBorder(NSScrollView::NSNoBorder);
    scroller->setAutomaticallyAdjustsContentInsets(false);
    scroller->liveScrollingViaTrackpad = true;
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->OpenHandler = [this, scroller] { scrollie_Open(*scroller); };
    scroller->scrollerStyleChanged = [this, scroller] { scrollie_scrollerStyleChanged(*scroller); };
    mscrollie = scroller;

    // Made outside the window; Open makes it the scroll view's document.
    auto* list = new KIVFlexView(this);
    list->setObjectName(QStringLiteral("page"));
    list->setBounds(624, 17, 540, 100);
    list->setLocks(true, true, false, false);
    list->contentHeight = 0;
    mpage = list;

    auto* manager = new NCWindowBackgroundManager(this);
    manager->setObjectName(QStringLiteral("NCWBM"));
    mNCWBM = manager;

    auto* separator = new fw::Separator(this);
    separator->setObjectName(QStringLiteral("Separator1"));
    separator->setBounds(20, 144, 540, 4);
    separator->setLocks(true, true, false, false);
    mSeparator1 = separator;

    // Tab moves through network, display, system sleep, Test, Close and Help, in that order.
    setTabOrder(network, display);
    setTabOrder(display, system);
    setTabOrder(system, testBox);
    setTabOrder(testBox, close);
    setTabOrder(close, help);
}

// ---- Accessors ----

fw::Timer& sleepCheckWindow13::Timer1() { return *mTimer1; }
fw::CheckBox& sleepCheckWindow13::preventSleepCheckBox() const { return *mpreventSleepCheckBox; }
sleepCheckSettingPreventingSleep& sleepCheckWindow13::networkPreference() const { return *mnetworkPreference; }
sleepCheckSettingPreventingSleep& sleepCheckWindow13::displayTimer() const { return *mdisplayTimer; }
sleepCheckSettingPreventingSleep& sleepCheckWindow13::systemSleepTimer() const { return *msystemSleepTimer; }
fw::PushButton& sleepCheckWindow13::closeButton() const { return *mcloseButton; }
fw::PushButton& sleepCheckWindow13::helpButton() const { return *mhelpButton; }
NSScrollView& sleepCheckWindow13::scrollie() const { return *mscrollie; }
KIVFlexView& sleepCheckWindow13::page() const { return *mpage; }
NCWindowBackgroundManager& sleepCheckWindow13::NCWBM() const { return *mNCWBM; }
fw::Separator& sleepCheckWindow13::Separator1() const { return *mSeparator1; }

fw::Label* sleepCheckWindow13::groupTitle(qint64 index) const
{
    // Any index other than 0 or 1 gives null.
    return index == 0 || index == 1 ? mgroupTitle[index].data() : nullptr;
}

// ---- Window events ----

void sleepCheckWindow13::Open()
{
    // The delegates are set up, and this window registered, before anything else in Open.
    NSWindowDelegates::init();
    NSWindowDelegates::registerDelegateForWindow(this, this);
    page().setVisible(true);
    // The flex view made in _CreateControls0 becomes the scroll view's document here, not when it
    // is created.
    scrollie().setDocumentView(&page());
    updateSettings();
    updateList(false);
    // Set only after the first update of the settings and the list has run.
    isOpen_ = true;
}

void sleepCheckWindow13::Activate()
{
    // Activation refreshes only the settings; the list is left to the timer.
    updateSettings();
    update();
}

void sleepCheckWindow13::Paint(fw::Graphics& g, const fw::PaintAreas&)
{
    // A mode of zero or below draws nothing here.
    if (NCWindowBackgroundManager::mode > 0)
        NCWBM().drawWindowBackground(*this, g);
}

bool sleepCheckWindow13::KeyDown(const QString& key)
{
    // Carriage return (13), ETX (3) and escape (27) each press Close, and the key is consumed; any
    // other key is passed on.
    if (key == QChar(13) || key == QChar(3) || key == QChar(27)) {
        closeButton().click();
        return true;
    }
    return false;
}

void sleepCheckWindow13::Close()
{
    // Releases the Test assertion. The destructor then finds a zero token and releases nothing a
    // second time.
    setSleepPreventionToken(0);
    isOpen_ = false;
}

// ---- Handlers ----

void sleepCheckWindow13::Timer1_Action(fw::Timer&)
{
    // Each tick refreshes the list with true, as the Test box does after it changes the assertion.
    updateList(true);
}

void sleepCheckWindow13::closeButton_Action(fw::PushButton&)
{
    close();
}

void sleepCheckWindow13::helpButton_Action(fw::PushButton&)
{
    help::showPage(kHelpPage);
}

void sleepCheckWindow13::scrollie_Open(NSScrollView& sender)
{
    if (KIV::operatingSystemIsAtLeastVersion(12, 0, 0)) {
        // From macOS 12 on, the border widget is parented to the scroll view, which owns it and
        // deletes it along with itself.
        new sleepCheckListBorder(&sender);
    } else {
        sender.setDrawsBackground(true);
        sender.setBorder(NSScrollView::NSBezelBorder);
    }
}

void sleepCheckWindow13::scrollie_scrollerStyleChanged(NSScrollView& sender)
{
    // Overlay scrollers draw over the content, so the page takes the full width; otherwise the
    // page gives up kLegacyScrollerWidth.
    page().setWidth(NSScrollView::overlaysContent() ? sender.Width() : sender.Width() - int(kLegacyScrollerWidth));
}

// ---- Visibility ----

qint64 sleepCheckWindow13::occlusionState() const
{
    return NSWindowDelegates::isVisibleOnScreen(*this) ? kOcclusionVisible : kOcclusionHidden;
}

void sleepCheckWindow13::NSWindow_didChangeOcclusionState(quintptr)
{
    // Whole values: any other combination of bits leaves the timer as it is.
    const qint64 state = occlusionState();
    // Visible restarts the repeating timer and hidden switches it off, so a hidden window stops
    // refreshing its list.
    if (state == kOcclusionVisible)
        Timer1().setRunMode(fw::Timer::RunModes::Multiple);
    else if (state == kOcclusionHidden)
        Timer1().setRunMode(fw::Timer::RunModes::Off);
}

// ---- The "Test" box ----

void sleepCheckWindow13::preventSleepCheckBox_Action(fw::CheckBox& sender)
{
    // When checked, an assertion of kTestAssertionType is created under this process's ID and
    // name. Its token replaces any token held before, which releases that earlier one.
    if (sender.Value()) {
        QVariantMap description;
        description.insert(QStringLiteral("AssertPID"), QCoreApplication::applicationPid());
        description.insert(QStringLiteral("Process Name"), QCoreApplication::applicationName());
        description.insert(QStringLiteral("AssertType"), QString::fromLatin1(kTestAssertionType));
        description.insert(QStringLiteral("AssertName"), QString::fromLatin1(kTestAssertionName));
        setSleepPreventionToken(platform::assertions().createAssertion(description));
    } else {
        setSleepPreventionToken(0);
    }
    // Refreshes the list at once, so the change shows without waiting for the next tick.
    updateList(true);
}

void sleepCheckWindow13::setSleepPreventionToken(qint64 token)
{
    // Zero means no assertion is held, so only a nonzero token is released, and setting 0 twice is
    // harmless.
    if (msleepPreventionToken != 0)
        platform::assertions().releaseAssertion(msleepPreventionToken);
    msleepPreventionToken = token;
}

// ---- Owner names ----

void sleepCheckWindow13::cleanedUpNameMessage(QString& name, QString& message, ns::Ref<ns::Image>& icon)
{
    icon = nullptr;
    // name and message are in-out: the raw values go in and the cleaned ones replace them. icon
    // receives the owner's icon, else its fallback.
    const sleepCheckOwnerNames::Owner owner = sleepCheckOwnerNames::clean(name, message);
    name = owner.name;
    message = owner.message;
    icon = sleepCheckOwnerNames::iconOf(owner);
}
