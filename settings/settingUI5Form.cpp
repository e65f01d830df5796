// The power settings editor: the form: every control in its order, its design, and the
// connection of its events. Each control is made, registered in its array, given its
// caption and its design-time properties, and only then connected to the editor's
// handler, so nothing the form sets (a box it ticks, the minutes "5", the selected
// segment) reaches a handler.
#include "settings/settingUI5.h"

#include "controls/dressing/contentCacheCanvas.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/SegmentedButton.h"
#include "fw/ui/SystemFonts.h"
#include "tracking/recordedsettings/settingsText.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace {

// A control's design-time properties. Positions are window coordinates, also for the
// controls inside controlHolder. Labels are single-line and left-aligned unless told
// otherwise; every control is visible, enabled and locked to the left and top.
struct settingUI5Design {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Read back by chainFormTabOrder. Indexes only order siblings of the same parent, and equal
    // indexes keep creation order.
    int tabIndex = 0;
    bool visible = true;
    QString toolTip = {};
    // The font is replaced only when smallFont or bold is set; otherwise the widget keeps the font
    // it inherits.
    bool smallFont = false;
    bool bold = false;
    bool rightAligned = false;
    // For labels this turns on word wrap and top alignment; single-line labels are centred
    // vertically.
    bool multiLine = false;
    bool lockLeft = true;
    bool lockTop = true;
    bool lockRight = false;
    bool lockBottom = false;
};

// The property under which a control keeps its place in its parent's tab order.
constexpr const char* kFormTabIndexProperty = "TabIndex";

// Every design property goes onto the widget here: name, bounds, locks, tab index, tooltip, font,
// label layout and visibility. An empty tooltip clears any earlier one.
void applyFormDesign(fw::Control& control, const char* name, const settingUI5Design& design)
{
    QWidget& widget = control.widget();
    // All controls of one kind share a name, so every option box is named "sleepValue".
    widget.setObjectName(QLatin1String(name));
    control.setBounds(design.left, design.top, design.width, design.height);
    control.setLocks(design.lockLeft, design.lockTop, design.lockRight, design.lockBottom);
    // Stored as a dynamic property so the tab order can be built from the widget tree alone; only
    // widgets passed through here join it.
    widget.setProperty(kFormTabIndexProperty, design.tabIndex);
    widget.setToolTip(design.toolTip);
    if (design.smallFont || design.bold) {
        // Example: smallFont with bold gives the small system font in bold, while bold alone gives
        // the application font in bold.
        QFont font = design.smallFont ? fw::smallSystemFont() : QApplication::font();
        font.setBold(design.bold);
        widget.setFont(font);
    }
    // Only QLabel-based widgets use rightAligned and multiLine; for other controls those fields
    // have no effect.
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        label->setWordWrap(design.multiLine);
        const Qt::Alignment vertical = design.multiLine ? Qt::AlignTop : Qt::AlignVCenter;
        label->setAlignment((design.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | vertical);
    }
    widget.setVisible(design.visible);
}

// A control that only shows something: it never takes the focus.
void takesNoFocus(QWidget& widget)
{
    // Used for the canvases and the source selector, which Tab passes over; appendTabStops may
    // still reach widgets inside them.
    widget.setFocusPolicy(Qt::NoFocus);
}

// Adds the widgets that Tab reaches in `widget`, in their own focus order: the widget
// itself, or the inner controls of one that takes no focus (a file field's button).
void appendTabStops(QWidget& widget, std::vector<QWidget*>& chain)
{
    // A widget that takes Tab itself is one stop, and its inner widgets are not added.
    if (widget.focusPolicy() & Qt::TabFocus) {
        chain.push_back(&widget);
        return;
    }
    // Walks the focus chain from the widget until it reaches a widget outside it or returns to the
    // start, adding each inner widget that takes Tab, such as a file field's button when the field
    // itself does not.
    for (QWidget* each = widget.nextInFocusChain(); each != &widget; each = each->nextInFocusChain()) {
        if (!widget.isAncestorOf(each))
            break;
        if (each->focusPolicy() & Qt::TabFocus)
            chain.push_back(each);
    }
}

// The tab stops among the children of `parent` that carry a tab index, in the order of
// their indexes; `expand` stands for its own children at its place.
void chainFormTabOrder(QWidget& parent, QWidget* expand, std::vector<QWidget*>& chain)
{
    // Only children given a tab index by applyFormDesign are ordered; all others are left out of
    // the chain.
    std::vector<std::pair<int, QWidget*>> ordered;
    for (QObject* child : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->property(kFormTabIndexProperty).isValid())
            ordered.emplace_back(widget->property(kFormTabIndexProperty).toInt(), widget);
    }
    // stable_sort keeps creation order among equal indexes.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, widget] : ordered) {
        (void)index;
        // The expanded widget's own children are ordered in its place; the nested call passes
        // null, so nothing deeper is expanded.
        if (widget == expand)
            chainFormTabOrder(*widget, nullptr, chain);
        else
            appendTabStops(*widget, chain);
    }
}

// Tooltip of the "Turn display off after" title.
const QString kOptionTitleDisplaySleepToolTip =
    QStringLiteral("Use the fields on the right to set how long before the screen goes to sleep, when the Mac is left "
                   "idle.\n\nA value of \"0\" disables idle sleep.");

// The option boxes' tooltips by index; empty where a box has none.
QString sleepValueToolTip(qint64 index)
{
    // Boxes 3, 9 and 10 fall to the default case and get an empty tooltip.
    switch (index) {
    case 0:
        return QStringLiteral(
            "Nocturo will disable Wi-Fi before the Mac falls asleep and re-active on on wake. This will interfer with "
            "network operations and Apple's services if Wi-Fi is how the Mac is conencted to the internet.");
    case 1:
        return QStringLiteral("Nocturo will disable Bluetooth right before sleep and re-enable it upon wake. This will "
                              "prevent Bluetooth keyboards, mice and other devices from waking the Mac.");
    case 2:
        return QStringLiteral("Nocturo will Pause \uF8FF Music right before sleep, allowing the Mac to sleep if you're "
                              "no longer there. Unfortunately \uF8FF Music must be manually resumed after Sleep as "
                              "Apple prohibit Nocturo from doing it for you.");
    case 4:
        return QStringLiteral("Causes the Mac to prioritize networking operations instead of sleeping, ideal for "
                              "server situations.");
    case 5:
        return QStringLiteral("When enabled the Mac will not sleep if a remote user is using this Mac. Ideal for "
                              "server situations.");
    case 6:
        return QStringLiteral(
            "When disabled, this option tells the Mac to no longer wake for \"Maintenance\" task. This option is "
            "unreliable on MX Macs, and often needs to be accomplanied with \"Disable Wi-Fi during Sleep\". Even "
            "then, we've had reports of some M1 Macs continuing to wake up.");
    case 7:
        return QStringLiteral("Cause the Mac once every couple of hours to tickle any active network operations.");
    case 8:
        return QStringLiteral("Allows the Mac to be woken remotely via a special network command. This is also known "
                              "as \"Wake On Lan\" or \"WoL\", \"Wake on Magic Packet\", or \"WOMP\".");
    case 11:
        return QStringLiteral("When enabled, this option tells your Mac to wait 68 years before performing background "
                              "task during sleep.");
    default:
        return {};
    }
}

// Where each option box stands, its tab index and whether the form ticks it.
struct sleepValuePlace {
    // Window coordinate of the box's top edge; every box shares left 178, width 260 and height 20.
    int top;
    int tabIndex;
    // Whether the form ticks the box at creation, before its handler is connected.
    bool ticked;
};

sleepValuePlace sleepValueDesignPlace(qint64 index)
{
    // One entry per box index 0 to 11, so the index must stay in that range; index 2 gives top
    // 537, tab index 35, ticked.
    static const sleepValuePlace places[] = {
        {154, 11, false}, {327, 26, false}, {537, 35, true},  {104, 6, false}, {254, 20, false}, {279, 23, true},
        {376, 30, true},  {179, 14, true},  {204, 17, true},  {562, 37, true}, {587, 38, false}, {433, 45, false},
    };
    return places[index];
}

}

void settingUI5::CreateControls()
{
    // Every control must exist before the tab order is built below.
    _CreateControls0();
    _CreateControls1();

    // Tab runs through the settings rows in their tab order, then the buttons below.
    std::vector<QWidget*> chain;
    // The window's children are ordered with controlHolder_ (tab index 2) expanded in place. The
    // source selector at 1 adds only inner widgets that take Tab, the rows come next, then help,
    // restore, cancel and save at 3 to 6.
    chainFormTabOrder(*this, controlHolder_, chain);
    // Links each stop to the next; with fewer than two stops no link is made.
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    // The default and cancel buttons answer Return and Escape anywhere in the editor.
    auto* saveKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    // Parented to the editor, the shortcuts live as long as it does; Return and the keypad's Enter
    // both press Save.
    auto* enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    auto* cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    const auto pressSave = [this] {
        // Checking enabled and visible keeps the shortcuts from pressing a button the user could
        // not press.
        if (button_saveSettings_->isEnabled() && button_saveSettings_->isVisible())
            button_saveSettings_->click();
    };
    connect(saveKey, &QShortcut::activated, this, pressSave);
    connect(enterKey, &QShortcut::activated, this, pressSave);
    connect(cancelKey, &QShortcut::activated, this, [this] {
        if (button_cancel_->isEnabled() && button_cancel_->isVisible())
            button_cancel_->click();
    });
}

void settingUI5::_CreateControls0()
{
    // All settings rows are children of this canvas. The save, cancel, restore and help buttons,
    // the selector and the cache canvas belong to the window itself.
    controlHolder_ = new fw::Canvas(this);
    applyFormDesign(*controlHolder_, "controlHolder",
                    {.left = 0, .top = 56, .width = 660, .height = 647, .tabIndex = 2, .lockTop = false,
                     .lockBottom = true});
    // Not filled, so the window's background shows through.
    controlHolder_->setAutoFillBackground(false);
    // The canvas takes no focus, but chainFormTabOrder expands it so its rows still get Tab.
    takesNoFocus(*controlHolder_);
    QWidget* holder = controlHolder_;

    // Registers the label in warningLabels_ before its design is applied. Every call below passes
    // visible false, so each label starts hidden until sleepValue_Action shows it.
    const auto makeWarningLabel = [&](qint64 index, const QString& text, const settingUI5Design& design) {
        auto* label = new settingUI5Controls::warningLabel(holder, index);
        warningLabels_.push_back(label);
        label->setText(text);
        applyFormDesign(*label, "warningLabel", design);
    };

    // Arguments are index, left, top, size and tab index. Wells start hidden and stand beside
    // their warning labels, e.g. well 4 at 450, 181 beside label 3.
    addIconWell(4, 450, 181, 16, 15);
    addIconWell(2, 448, 105, 20, 7);
    addIconWell(0, 178, 80, 20, 4);
    // Boxes are made out of index order: their places come from sleepValueDesignPlace by index,
    // while sleepValues_ receives them in creation order.
    addSleepValue(10, settingsText::WakeOnACChange());
    addSleepValue(9, settingsText::ProximityDarkWake());
    addSleepValue(8, settingsText::WakeOnLAN());
    addSleepValue(7, settingsText::TCPKeepAlivePref());
    addSleepValue(3, QStringLiteral("Stay awake when display is off"));

    {
        // This text stays until displaySleepTimer_TextChange replaces it with the default or
        // warning text.
        auto* info = new settingUI5Controls::infoLabel(holder, 0);
        infoLabels_.push_back(info);
        info->setText(QStringLiteral("\u26A0\uFE0F This Mac won't sleep, the values for battery and charger are 0."));
        applyFormDesign(*info, "infoLabel",
                        {.left = 198, .top = 83, .width = 405, .height = 16, .tabIndex = 5, .smallFont = true,
                         .multiLine = true});
        // Like every handler in the form, this one is connected only after the design is applied.
        info->OpenHandler = [this, info] { infoLabel_Open(*info); };
    }

    // Arguments are index, text, top and tab index; headers are bold and right-aligned, at left 60
    // and 100 wide.
    addCollectionHeader(2, QStringLiteral("Bluetooth"), 327, 25);
    addCollectionHeader(0, QStringLiteral("Screen"), 58, 0);

    {
        auto* title = new settingUI5Controls::optionTitle(holder, 0);
        optionTitles_.push_back(title);
        title->setText(QStringLiteral("Turn display off after"));
        applyFormDesign(*title, "optionTitle",
                        {.left = 178, .top = 58, .width = 224, .height = 20, .tabIndex = 1,
                         .toolTip = kOptionTitleDisplaySleepToolTip});
    }

    // Label 1 stands beside box 3 and is shown while that box is ticked, together with icon well 2
    // on the same row.
    makeWarningLabel(1, kCaptionPreventsSleep(),
                     {.left = 470, .top = 105, .width = 170, .height = 20, .tabIndex = 8, .visible = false,
                      .toolTip = QStringLiteral("Mac won't sleep with value of 0"), .smallFont = true, .bold = true});
    // Label 3 shares top 179 with box 7 and is shown while that box is unticked.
    makeWarningLabel(3, kCaptionBreaksFindMy(),
                     {.left = 470, .top = 179, .width = 170, .height = 20, .tabIndex = 16, .visible = false,
                      .smallFont = true});

    // Placed on the row of option title 10, at top 229.
    notificationsButton_ = new fw::PushButton(holder);
    notificationsButton_->setText(QStringLiteral("Settings..."));
    applyFormDesign(*notificationsButton_, "notificationsButton",
                    {.left = 451, .top = 229, .width = 100, .height = 20, .tabIndex = 19});
    notificationsButton_->ActionHandler = [this] { notificationsButton_Action(*notificationsButton_); };

    {
        auto* title = new settingUI5Controls::optionTitle(holder, 10);
        optionTitles_.push_back(title);
        title->setText(settingsText::dndDisplaySleep());
        applyFormDesign(*title, "optionTitle", {.left = 201, .top = 229, .width = 224, .height = 20, .tabIndex = 18});
    }

    // The wake script row sits at the bottom. Its field is cleared before its handlers are
    // connected, so the clearing reaches no handler.
    scriptsWakeField_ = new KLFileSelector(holder);
    scriptsWakeField_->placeholder = QStringLiteral("Shell Script file to run when Mac wakes");
    applyFormDesign(*scriptsWakeField_, "scriptsWakeField",
                    {.left = 288, .top = 661, .width = 260, .height = 22, .tabIndex = 44, .smallFont = true});
    scriptsWakeField_->setFilePath(QString());
    {
        KLFileSelector* field = scriptsWakeField_;
        // The handler's result is returned to the field and decides whether the drop is taken.
        field->acceptDroppedFileHandler = [this, field](const QFileInfo& file) {
            return scriptsWakeField_acceptDroppedFile(*field, file);
        };
        field->actionMenuCreateHandler = [this, field](fw::MenuItem*& menu) {
            scriptsWakeField_actionMenuCreate(*field, menu);
        };
        field->actionMenuSelectedHandler = [this, field](fw::MenuItem& item) {
            scriptsWakeField_actionMenuSelected(*field, item);
        };
        field->OpenHandler = [this, field] { scriptsWakeField_Open(*field); };
        field->fileChangedHandler = [this, field] { scriptsWakeField_fileChanged(*field); };
    }

    {
        // Index 1 is the wake row, which displayPowerSettings pairs with the wake key. The form
        // ticks it, but displayPowerSettings resets it from the script data.
        auto* box = new settingUI5Controls::scriptEnabled(holder, 1);
        scriptEnableds_.push_back(box);
        box->setText(QStringLiteral("Wake Script"));
        applyFormDesign(*box, "scriptEnabled",
                        {.left = 178, .top = 662, .width = 110, .height = 20, .tabIndex = 43,
                         .toolTip = QStringLiteral("The Shell Script to run when the Mac wakes from Sleep.")});
        box->setValue(true);
        box->ActionHandler = [this, box] { scriptEnabled_Action(*box); };
    }

    addCollectionHeader(3, QStringLiteral("Networking"), 153, 10);
    // Label 0 stands beside box 0 at top 154 with icon well 1, and is shown while the box is
    // ticked.
    makeWarningLabel(0, kCaptionBreaksFindMy(),
                     {.left = 469, .top = 154, .width = 170, .height = 20, .tabIndex = 13, .visible = false,
                      .toolTip = QStringLiteral("Disables \"Find My Mac\""), .smallFont = true});
    addSleepValue(0, kCaptionDisableWifiduringsleep());
    addIconWell(1, 449, 156, 16, 12);
    addSleepValue(1, kCaptionDisableBluetoothDuringSleep());
    addSleepValue(5, settingsText::TTYSPreventSleep());
    addSleepValue(4, settingsText::PrioritizeNetworkReachabilityOverSleep());
    addIconWell(3, 447, 255, 20, 21);
    // Label 2 sits beside box 4 (top 254) with icon well 3, and is shown while the
    // network-priority box is ticked.
    makeWarningLabel(2, kCaptionPreventsSleep(),
                     {.left = 469, .top = 255, .width = 170, .height = 20, .tabIndex = 22, .visible = false,
                      .toolTip = QStringLiteral("Mac won't sleep when enabled"), .smallFont = true, .bold = true});
    addCollectionHeader(4, QStringLiteral("Maintenance"), 375, 28);
    // Box 2 shares top 537 with the "Other options" header and the authorize button.
    addSleepValue(2, kCaptionPauseAppleMusic());
}

void settingUI5::_CreateControls1()
{
    QWidget* holder = controlHolder_;

    // Sits on the Music box's row, to its right.
    button_appleMusicAuthorize_ = new fw::PushButton(holder);
    button_appleMusicAuthorize_->setText(kAuthorizeCaption());
    applyFormDesign(*button_appleMusicAuthorize_, "button_appleMusicAuthorize",
                    {.left = 449, .top = 537, .width = 100, .height = 20, .tabIndex = 36});
    button_appleMusicAuthorize_->ActionHandler = [this] {
        button_appleMusicAuthorize_Action(*button_appleMusicAuthorize_);
    };

    addCollectionHeader(5, QStringLiteral("Other options"), 537, 34);

    // The sleep script row, 26 above the wake row; like that row, it is cleared before any handler
    // is connected.
    scriptsSleepField_ = new KLFileSelector(holder);
    scriptsSleepField_->placeholder = QStringLiteral("Shell Script file to run when going to sleep");
    applyFormDesign(*scriptsSleepField_, "scriptsSleepField",
                    {.left = 288, .top = 635, .width = 260, .height = 22, .tabIndex = 42, .smallFont = true});
    scriptsSleepField_->setFilePath(QString());
    {
        KLFileSelector* field = scriptsSleepField_;
        field->acceptDroppedFileHandler = [this, field](const QFileInfo& file) {
            return scriptsSleepField_acceptDroppedFile(*field, file);
        };
        field->actionMenuCreateHandler = [this, field](fw::MenuItem*& menu) {
            scriptsSleepField_actionMenuCreate(*field, menu);
        };
        field->actionMenuSelectedHandler = [this, field](fw::MenuItem& item) {
            scriptsSleepField_actionMenuSelected(*field, item);
        };
        field->OpenHandler = [this, field] { scriptsSleepField_Open(*field); };
        field->fileChangedHandler = [this, field] { scriptsSleepField_fileChanged(*field); };
    }

    {
        // Index 0 is the sleep row, which displayPowerSettings pairs with the sleep key.
        auto* box = new settingUI5Controls::scriptEnabled(holder, 0);
        scriptEnableds_.push_back(box);
        box->setText(QStringLiteral("Sleep Script"));
        applyFormDesign(*box, "scriptEnabled",
                        {.left = 178, .top = 636, .width = 110, .height = 20, .tabIndex = 41,
                         .toolTip = QStringLiteral("The shell script to run just before the Mac goes to sleep.")});
        box->setValue(true);
        box->ActionHandler = [this, box] { scriptEnabled_Action(*box); };
    }

    addCollectionHeader(7, QStringLiteral("Shell Scripts"), 636, 40);

    // Each separator spans the holder from 20 to 640 at height 4; separators are made for indexes
    // 0, 1, 2, 3 and 5.
    const auto makePanelSep = [&](qint64 index, int top, int tabIndex) {
        auto* separator = new settingUI5Controls::panelSep(holder, index);
        panelSeps_.push_back(separator);
        applyFormDesign(*separator, "panelSep",
                        {.left = 20, .top = top, .width = 620, .height = 4, .tabIndex = tabIndex});
    };
    makePanelSep(0, 137, 9);
    makePanelSep(1, 311, 24);
    makePanelSep(2, 359, 27);
    makePanelSep(3, 521, 33);
    makePanelSep(5, 619, 39);

    // Creation order affects only sleepValues_ and the order of equal tab indexes.
    addSleepValue(6, settingsText::DarkWakeBackgroundTasks());

    {
        // Two wrapped lines under the maintenance box, with icon well 5 to its left.
        auto* info = new settingUI5Controls::infoLabel(holder, 1);
        infoLabels_.push_back(info);
        info->setText(kWakeForMaintenanceDescriptionLong());
        applyFormDesign(*info, "infoLabel",
                        {.left = 199, .top = 401, .width = 405, .height = 34, .tabIndex = 32, .smallFont = true,
                         .multiLine = true});
        info->OpenHandler = [this, info] { infoLabel_Open(*info); };
    }
    addIconWell(5, 177, 398, 20, 31);

    // Box 11 sits at top 433; displayPowerSettings enables it only when bit 1 of the API check is
    // set.
    addSleepValue(11, settingsText::backgroundTaskDelayCaption());

    displaySleepTimer_ = new fw::TextField(holder);
    // The "5" is set before the change handler is connected, so it neither updates the info label
    // nor stores anything.
    displaySleepTimer_->setText(QStringLiteral("5"));
    displaySleepTimer_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    displaySleepTimer_->setFrame(true);
    // Placed on one row between the "Turn display off after" title and the "Mins" unit.
    applyFormDesign(*displaySleepTimer_, "displaySleepTimer",
                    {.left = 314, .top = 58, .width = 47, .height = 22, .tabIndex = 2});
    // From here on, every edit of the minutes runs displaySleepTimer_TextChange.
    displaySleepTimer_->TextChangeHandler = [this] { displaySleepTimer_TextChange(*displaySleepTimer_); };

    {
        auto* unit = new settingUI5Controls::valueIndicator(holder, 0);
        valueIndicators_.push_back(unit);
        unit->setText(QStringLiteral("Mins"));
        applyFormDesign(*unit, "valueIndicator", {.left = 373, .top = 60, .width = 45, .height = 20, .tabIndex = 3});
    }

    smartPowerNapDescription_ = new fw::Label(holder);
    smartPowerNapDescription_->setText(QStringLiteral(
        "Smart Power Nap causes the computer to wake once an hour. It is seperate to \"Wake for Maintenance\"."));
    applyFormDesign(*smartPowerNapDescription_, "smartPowerNapDescription",
                    {.left = 202, .top = 483, .width = 402, .height = 34, .tabIndex = 46, .smallFont = true,
                     .multiLine = true});
    smartPowerNapDescription_->OpenHandler = [this] { smartPowerNapDescription_Open(*smartPowerNapDescription_); };

    smartPowerNap_ = new fw::CheckBox(holder);
    smartPowerNap_->setText(QStringLiteral("Smart Power Nap"));
    applyFormDesign(*smartPowerNap_, "smartPowerNap",
                    {.left = 178, .top = 459, .width = 324, .height = 20, .tabIndex = 47});
    // Unticked before its handler is connected.
    smartPowerNap_->setValue(false);
    smartPowerNap_->ActionHandler = [this] { smartPowerNap_Action(*smartPowerNap_); };

    smartPowerNapRequires_ = new fw::Label(holder);
    smartPowerNapRequires_->setText(QStringLiteral("Available on macOS 14 or newer"));
    applyFormDesign(*smartPowerNapRequires_, "smartPowerNapRequires",
                    {.left = 450, .top = 459, .width = 181, .height = 20, .tabIndex = 48, .visible = false,
                     .smallFont = true});

    // Parented to the window rather than the holder, so it stays outside controlHolder_.
    button_saveSettings_ = new fw::PushButton(this);
    button_saveSettings_->setText(QStringLiteral("Save"));
    applyFormDesign(*button_saveSettings_, "button_saveSettings",
                    {.left = 560, .top = 715, .width = 80, .height = 20, .tabIndex = 6, .lockLeft = false,
                     .lockTop = false, .lockRight = true, .lockBottom = true});
    // Default button; Return is also handled by the shortcut made in CreateControls.
    button_saveSettings_->setDefault(true);
    button_saveSettings_->ActionHandler = [this] { button_saveSettings_Action(*button_saveSettings_); };

    button_cancel_ = new fw::PushButton(this);
    button_cancel_->setText(QStringLiteral("Cancel"));
    applyFormDesign(*button_cancel_, "button_cancel",
                    {.left = 468, .top = 715, .width = 80, .height = 20, .tabIndex = 5, .lockLeft = false,
                     .lockTop = false, .lockRight = true, .lockBottom = true});
    button_cancel_->ActionHandler = [this] { button_cancel_Action(*button_cancel_); };

    button_revertToDefaults_ = new fw::PushButton(this);
    button_revertToDefaults_->setText(QStringLiteral("Restore Defaults"));
    applyFormDesign(*button_revertToDefaults_, "button_revertToDefaults",
                    {.left = 62, .top = 715, .width = 140, .height = 20, .tabIndex = 4, .lockTop = false,
                     .lockBottom = true});
    button_revertToDefaults_->ActionHandler = [this] { button_revertToDefaults_Action(*button_revertToDefaults_); };

    // The help button has no caption of its own: it shows the desktop's help icon, or a
    // question mark where the desktop has none.
    button_showHelp_ = new fw::PushButton(this);
    button_showHelp_->setText(QString());
    // help-contextual is tried first and help-browser second; a null icon means the theme has
    // neither.
    if (const QIcon help = QIcon::fromTheme(QStringLiteral("help-contextual"), QIcon::fromTheme(QStringLiteral("help-browser")));
        !help.isNull())
        button_showHelp_->setIcon(help);
    else
        button_showHelp_->QPushButton::setText(QStringLiteral("?"));
    applyFormDesign(*button_showHelp_, "button_showHelp",
                    {.left = 20, .top = 713, .width = 30, .height = 25, .tabIndex = 3, .lockTop = false,
                     .lockBottom = true});
    button_showHelp_->ActionHandler = [this] { button_showHelp_Action(*button_showHelp_); };

    // Placed on the window above the holder; only one segment can be selected at a time.
    sourceSelector_ = new fw::SegmentedButton(this);
    applyFormDesign(*sourceSelector_, "sourceSelector",
                    {.left = 180, .top = 20, .width = 300, .height = 24, .tabIndex = 1});
    takesNoFocus(*sourceSelector_);
    sourceSelector_->SelectionStyle = fw::SegmentedButton::SelectOne;
    sourceSelector_->ButtonStyle = 0;
    // The adapter segment is created selected, which displayPowerSettings reads to show the
    // charger settings first.
    sourceSelector_->AddSegment({kCaptionPowerAdaptor(), 150, true});
    sourceSelector_->AddSegment({kCaptionBattery(), 150, false});
    // Resizes both segments once they exist.
    sourceSelector_->ResizeSegmentsToFit();
    sourceSelector_->OpenHandler = [this] { sourceSelector_Open(*sourceSelector_); };
    // The index of the pressed segment is passed on to sourceSelector_Pressed.
    sourceSelector_->PressedHandler = [this](int segment) { sourceSelector_Pressed(*sourceSelector_, segment); };

    contentCacheCanvas1_ = new contentCacheCanvas(this);
    // At -66, -161 with size 100, its right edge is at 34 and its bottom at -61, so it lies wholly
    // above the window's top edge.
    applyFormDesign(*contentCacheCanvas1_, "contentCacheCanvas1",
                    {.left = -66, .top = -161, .width = 100, .height = 100, .tabIndex = 0});
    contentCacheCanvas1_->setAutoFillBackground(false);
    // Not filled and never focused.
    takesNoFocus(*contentCacheCanvas1_);
}

void settingUI5::addIconWell(qint64 index, int left, int top, int size, int tabIndex)
{
    // Square, because the size serves as both width and height; hidden until a warning shows it.
    auto* well = new settingUI5Controls::iconWell(controlHolder_, index);
    iconWells_.push_back(well);
    applyFormDesign(*well, "iconWell",
                    {.left = left, .top = top, .width = size, .height = size, .tabIndex = tabIndex, .visible = false});
    well->OpenHandler = [this, well] { iconWell_Open(*well); };
}

void settingUI5::addSleepValue(qint64 index, const QString& caption)
{
    // Registered in sleepValues_ before its design, then ticked from the table before its handler
    // is connected, so the initial tick stores nothing.
    auto* box = new settingUI5Controls::sleepValue(controlHolder_, index);
    sleepValues_.push_back(box);
    box->setText(caption);
    const sleepValuePlace place = sleepValueDesignPlace(index);
    applyFormDesign(*box, "sleepValue",
                    {.left = 178, .top = place.top, .width = 260, .height = 20, .tabIndex = place.tabIndex,
                     .toolTip = sleepValueToolTip(index)});
    box->setValue(place.ticked);
    box->ActionHandler = [this, box] { sleepValue_Action(*box); };
}

void settingUI5::addCollectionHeader(qint64 index, const QString& text, int top, int tabIndex)
{
    // Headers get no handler; they only title their group.
    auto* header = new settingUI5Controls::collectionHeader(controlHolder_, index);
    collectionHeaders_.push_back(header);
    header->setText(text);
    applyFormDesign(*header, "collectionHeader",
                    {.left = 60, .top = top, .width = 100, .height = 20, .tabIndex = tabIndex, .bold = true,
                     .rightAligned = true});
}
