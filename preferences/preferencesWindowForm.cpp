// The preferences window's form: every control in its order with its place, text and
// state, and the connection of its events. Each control gets its design before its
// handler is connected, so nothing the form sets reaches a handler.
#include "preferences/preferencesWindow.h"

#include "controls/animation/NSWindowCloseAnimation.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "kit/ui/KIVLaunchOnLogin.h"
#include "preferences/preferencesToolbar.h"

#include <QApplication>
#include <QFont>

#include <algorithm>
#include <cmath>

namespace {

// Builds the preferences window's controls on the three pages of a page panel, then sets the
// keyboard order, then connects the event handlers. Every control passes through
// placePreferenceControl, which applies one preferencesDesign: bounds, lock flags, tool tip,
// enabled state, an optional small font, label wrapping and alignment, and last of all visibility.
// A design is written either as four numbers (left, top, width, height) or with named fields. Any
// field left out keeps the default declared here, so a control is visible, enabled, left-aligned,
// single-line and in the normal font unless its design says otherwise. Hidden height markers
// placed here are read back when pages switch, to size the window.
struct preferencesDesign {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Applied after every other setting, so a control is shown or hidden only once its bounds,
    // font and text layout are in place.
    bool visible = true;
    bool enabled = true;
    QString toolTip = {};
    bool smallFont = false;
    // Only the horizontal part is given here; for labels placePreferenceControl adds the vertical
    // part from multiLine, and other controls ignore it.
    Qt::Alignment alignment = Qt::AlignLeft;
    // Makes a label wrap its text and align to the top; a single-line label is centred vertically
    // instead.
    bool multiLine = false;
};

// The small system font is to the system font as 11 points to 13.
QFont preferencesSmallSystemFont()
{
    // Scales whichever size the application font carries: a font set in points reports no pixel
    // size, and one set in pixels reports no point size, so at most one branch applies. For
    // example, 13 points become 11, and 12 pixels become 10.15, rounded to 10.
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 11 / 13);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * 11.0 / 13))));
    // If neither size is positive, the font comes back unscaled.
    return font;
}

// Works for any control type that offers widget(), setBounds and setLocks, and hands the same
// pointer back so the call can be assigned straight to a member.
template <class C>
C* placePreferenceControl(C* control, const QString& name, const preferencesDesign& design)
{
    QWidget& widget = control->widget();
    widget.setObjectName(name);
    control->setBounds(design.left, design.top, design.width, design.height);
    // Every control placed here gets these same lock flags; only the page panel sets all four.
    control->setLocks(true, true, false, false);
    // An empty tool tip, the default, leaves the control with none.
    widget.setToolTip(design.toolTip);
    widget.setEnabled(design.enabled);
    if (design.smallFont)
        widget.setFont(preferencesSmallSystemFont());
    // Wrapping and alignment touch only widgets that are labels, so a button's or check box's
    // design ignores multiLine and alignment.
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        label->setWordWrap(design.multiLine);
        label->setAlignment(design.alignment | (design.multiLine ? Qt::AlignTop : Qt::AlignVCenter));
    }
    widget.setVisible(design.visible);
    return control;
}

// Creates the control on the given page and sets its caption before the design is applied; the
// label and button helpers below follow the same pattern.
fw::CheckBox* preferencesCheckBox(QWidget* page, const QString& name, const QString& caption,
                                  const preferencesDesign& design)
{
    auto* box = new fw::CheckBox(page);
    box->setText(caption);
    return placePreferenceControl(box, name, design);
}

fw::Label* preferencesLabel(QWidget* page, const QString& name, const QString& text, const preferencesDesign& design)
{
    auto* label = new fw::Label(page);
    label->setText(text);
    return placePreferenceControl(label, name, design);
}

fw::PushButton* preferencesButton(QWidget* page, const QString& name, const QString& caption,
                                  const preferencesDesign& design)
{
    auto* button = new fw::PushButton(page);
    button->setText(caption);
    return placePreferenceControl(button, name, design);
}

// Built on first use and kept afterwards. Entry n - 1 names notification row n, so the eight
// entries must stay in the order of the grid rows and of the mask table those rows use.
const QStringList& notificationRowLabels()
{
    static const QStringList labels = {
        QStringLiteral("Bluetooth Ache"),    QStringLiteral("Did Not Sleep"), QStringLiteral("Excessive Insomnia"),
        QStringLiteral("Insta Wake"),        QStringLiteral("Long Insomnia"), QStringLiteral("Thermal Emergency"),
        QStringLiteral("Unkown Wake"),       QStringLiteral("Unusual Insomnia"),
    };
    return labels;
}

}

void preferencesWindow::CreateControls()
{
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);

    // The toolbar is created first because its handler, connected at the end of this method, reads
    // mtoolie for its items.
    mtoolie = new preferencesToolbar(this);
    setToolbar(mtoolie);
    // Fixed width; the height is the program's alone (each page's), never the user's.
    setFixedWidth(kContentWidth);
    // The starting height leaves 330 units below the content origin, the same 330 the page panel
    // is given, until a page switch resizes the window to that page's marker.
    resize(kContentWidth, contentOrigin().y() + 330);

    mPagePanel1 = new preferencesPagePanel(this, 3);
    mPagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    mPagePanel1->setBounds(0, 0, 500, 330);
    // All four lock flags are set here, unlike every control on the pages.
    mPagePanel1->setLocks(true, true, true, true);
    QWidget* general = &mPagePanel1->page(kPageGeneral);
    QWidget* history = &mPagePanel1->page(kPageSleepHistory);
    QWidget* notices = &mPagePanel1->page(kPageNotifications);

    // A brace list of four numbers fills left, top, width and height in that order; every other
    // design field keeps its default.
    maquaPinStripes = preferencesCheckBox(general, QStringLiteral("aquaPinStripes"),
                                          QStringLiteral("Kelvane interface enhancements"), {130, 20, 300, 20});
    // The bullet lines are written with carriage returns; the label is multi-line, so its three
    // lines wrap within 329 units and sit at the top of their 57-unit area.
    mLabel1 = preferencesLabel(general, QStringLiteral("Label1"),
                               QStringLiteral("\u2022 Disables Desktop Tinting for active window.\r"
                                              "\u2022 Adds Mac OS X Pinstripes to windows.\r"
                                              "\u2022 Add rule lines to multi-line text areas."),
                               {.left = 151, .top = 42, .width = 329, .height = 57, .multiLine = true});
    // A carriage return is a line end to the reader; Qt breaks lines at line feeds.
    mLabel1->QLabel::setText(mLabel1->text().replace(QLatin1Char('\r'), QLatin1Char('\n')));
    munknownWakes = preferencesCheckBox(history, QStringLiteral("unknownWakes"),
                                        QStringLiteral("Notify me of Unknown wakes"), {146, 20, 207, 20});
    mLabel2 = preferencesLabel(
        history, QStringLiteral("Label2"),
        QStringLiteral("Allows you to manually add a note recording your action to the sleep event."),
        {.left = 168, .top = 42, .width = 276, .height = 40, .multiLine = true});
    mstatusHandlerShowIcon = preferencesCheckBox(general, QStringLiteral("statusHandlerShowIcon"),
                                                 QStringLiteral("Show Nocturo in menu bar"), {130, 111, 240, 20});
    // Created disabled, and nothing in this method enables it.
    mstatusHandlerHideDockIcon =
        preferencesCheckBox(general, QStringLiteral("statusHandlerHideDockIcon"),
                            QStringLiteral("Hide dock icon on switching away"), {.left = 150, .top = 134, .width = 300, .height = 20, .enabled = false});
    mstatusHandlerHideWindows =
        preferencesCheckBox(general, QStringLiteral("statusHandlerHideWindows"),
                            QStringLiteral("Hide windows on switching away"), {.left = 150, .top = 159, .width = 300, .height = 20, .enabled = false});
    // One marker per page, in page order, with its top. pageHeight adds 8 to a marker's top, so
    // the general page asks for 322 and the history page for 170.
    const std::array<QWidget*, 3> markerPages = {general, history, notices};
    const std::array<int, 3> markerTops = {314, 162, 318};
    // This loop makes only markers 0 and 1. Marker 2 belongs to the notifications page and is made
    // after that page's grid, with its own top of 318.
    for (int index = 0; index < 2; ++index)
        mpanelHeightIndicator[std::size_t(index)] = placePreferenceControl(
            new panelHeightIndicator(markerPages[std::size_t(index)], index), QStringLiteral("panelHeightIndicator"),
            {.left = 218, .top = markerTops[std::size_t(index)], .width = 64, .height = 4, .visible = false});
    // Hidden by its design and never shown here, yet it is still part of the general page's tab
    // chain.
    mexperimentalFeatures =
        preferencesCheckBox(general, QStringLiteral("experimentalFeatures"), QStringLiteral("Enable Experimental Features"),
                            {.left = 130, .top = 285, .width = 300, .height = 20, .visible = false});
    // Not made by a helper: its text is set directly, then the same placement applies.
    mKIVLaunchOnLogin1 = new KIVLaunchOnLogin(general);
    mKIVLaunchOnLogin1->setText(QStringLiteral("Launch Nocturo on Login to Mac"));
    placePreferenceControl(mKIVLaunchOnLogin1, QStringLiteral("KIVLaunchOnLogin1"), {130, 191, 300, 20});
    mfindAutomatedWakes =
        preferencesButton(history, QStringLiteral("findAutomatedWakes"), QStringLiteral("Update records"), {162, 130, 177, 20});
    // Placed above the update button, at top 98 against 130.
    mnewSessionButton =
        preferencesButton(history, QStringLiteral("newSessionButton"), QStringLiteral("Start a new Session..."), {162, 98, 177, 20});
    mignoreAdminWarning = preferencesCheckBox(
        general, QStringLiteral("ignoreAdminWarning"), QStringLiteral("Ignore Admin warning on launch"),
        {.left = 130, .top = 223, .width = 300, .height = 20,
         .toolTip = QStringLiteral("On systems where you may not want to run Nocturo on an administrator account, but "
                                   "would still like basic diagnosis. This option allows the warning to be disabled.")});

    // Eight rows, 24 units apart, starting at 74, so row 1 sits at 74 and row 8 at 242. Each row
    // holds a right-aligned name ending at 271, an AC box at 303 and a battery box at 364. Every
    // row's controls are made with the row number and stored at index row - 1.
    for (int row = 1; row <= 8; ++row) {
        const int top = 74 + 24 * (row - 1);
        auto* ac = placePreferenceControl(new ACValue(notices, row), QStringLiteral("ACValue"), {303, top, 30, 20});
        mACValue[std::size_t(row - 1)] = ac;
        auto* label = new tLabel(notices, row);
        label->setText(notificationRowLabels().at(row - 1));
        mtLabel[std::size_t(row - 1)] = placePreferenceControl(
            label, QStringLiteral("tLabel"), {.left = 94, .top = top, .width = 177, .height = 20, .alignment = Qt::AlignRight});
        auto* battery = placePreferenceControl(new batteryValue(notices, row), QStringLiteral("batteryValue"), {364, top, 30, 20});
        mbatteryValue[std::size_t(row - 1)] = battery;
    }
    // Headings are tLabels too, stored after the eight row names: indexes 9, 10 and 11 go into
    // slots 8, 9 and 10, so mtLabel needs at least eleven slots.
    const auto heading = [this, notices](int index, const QString& text, const preferencesDesign& design) {
        auto* label = new tLabel(notices, index);
        label->setText(text);
        mtLabel[std::size_t(index - 1)] = placePreferenceControl(label, QStringLiteral("tLabel"), design);
    };
    heading(9, QStringLiteral("Notify when the following sleep issues are discovered"),
            {.left = 20, .top = 20, .width = 460, .height = 20, .alignment = Qt::AlignHCenter});
    // Set in the small font and centred over 283 to 343, the span that holds the AC boxes at 303
    // to 333.
    heading(10, QStringLiteral("AC Power"),
            {.left = 283, .top = 54, .width = 60, .height = 20, .smallFont = true, .alignment = Qt::AlignHCenter});
    // Likewise centred over 345 to 405, which holds the battery boxes at 364 to 394.
    heading(11, QStringLiteral("Battery"),
            {.left = 345, .top = 54, .width = 60, .height = 20, .smallFont = true, .alignment = Qt::AlignHCenter});
    mconfigureNotifications = preferencesButton(notices, QStringLiteral("configureNotifications"),
                                                QStringLiteral("System Notification Options..."), {141, 286, 211, 20});
    // The notifications marker at 318 gives that page a height of 326.
    mpanelHeightIndicator[2] = placePreferenceControl(new panelHeightIndicator(notices, 2), QStringLiteral("panelHeightIndicator"),
                                                      {.left = 218, .top = 318, .width = 64, .height = 4, .visible = false});
    msonomaIsAPOS = preferencesCheckBox(
        general, QStringLiteral("sonomaIsAPOS"), QStringLiteral("Alternative message receiving (14.4.x)"),
        {.left = 130, .top = 253, .width = 300, .height = 20,
         .toolTip = QStringLiteral("For some customers running macOS Sonoma 14.4.x, Nocturo is unable to receive "
                                   "messages, if that happens, use this option to attempt an alternative.")});

    // Named but not placed: neither of these two objects gets a design.
    mcloseAnimation = new NSWindowCloseAnimation(this);
    mcloseAnimation->setObjectName(QStringLiteral("closeAnimation"));
    mNCWBM = new NCWindowBackgroundManager(this);
    mNCWBM->setObjectName(QStringLiteral("NCWBM"));
    mcontentCacheCanvas1 = new contentCacheCanvas(this);
    // Placed at top -151 with a height of 100, entirely above the content, until a page switch
    // moves it over the page panel to show the old page's picture.
    placePreferenceControl(mcontentCacheCanvas1, QStringLiteral("contentCacheCanvas1"), {13, -151, 100, 100});
    // It never takes focus and lets clicks pass to the controls beneath it, since during a slide
    // it lies over them.
    mcontentCacheCanvas1->setFocusPolicy(Qt::NoFocus);
    mcontentCacheCanvas1->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Keyboard focus, page by page.
    const auto chain = [](std::initializer_list<QWidget*> order) {
        // Links each control to the next in the list; a list of n controls makes n - 1 links, and
        // a single control makes none.
        QWidget* previous = nullptr;
        for (QWidget* each : order) {
            if (previous)
                QWidget::setTabOrder(previous, each);
            previous = each;
        }
    };
    // The general page's tab order follows this list, which puts the launch-on-login box after
    // experimental features even though it sits higher on the page.
    chain({maquaPinStripes, mstatusHandlerShowIcon, mstatusHandlerHideDockIcon, mstatusHandlerHideWindows,
           mexperimentalFeatures, mKIVLaunchOnLogin1, mignoreAdminWarning, msonomaIsAPOS});
    chain({munknownWakes, mfindAutomatedWakes, mnewSessionButton});
    // The notification grid tabs across each row, AC box then battery box, and ends on the options
    // button: 17 controls and 16 links.
    std::vector<QWidget*> grid;
    for (std::size_t row = 0; row < 8; ++row) {
        grid.push_back(mACValue[row]);
        grid.push_back(mbatteryValue[row]);
    }
    grid.push_back(mconfigureNotifications);
    for (std::size_t index = 1; index < grid.size(); ++index)
        QWidget::setTabOrder(grid[index - 1], grid[index]);

    // The events, now that every control has its design.
    maquaPinStripes->OpenHandler = [this] { aquaPinStripes_Open(); };
    maquaPinStripes->ActionHandler = [this] { aquaPinStripes_Action(); };
    // Each handler calls the window method named after its control; open handlers are set on just
    // the four controls that have an open method.
    munknownWakes->OpenHandler = [this] { unknownWakes_Open(); };
    munknownWakes->ActionHandler = [this] { unknownWakes_Action(); };
    mstatusHandlerShowIcon->ActionHandler = [this] { statusHandlerShowIcon_Action(); };
    mstatusHandlerHideDockIcon->ActionHandler = [this] { statusHandlerHideDockIcon_Action(); };
    mstatusHandlerHideWindows->ActionHandler = [this] { statusHandlerHideWindows_Action(); };
    mexperimentalFeatures->ActionHandler = [this] { experimentalFeatures_Action(); };
    mfindAutomatedWakes->ActionHandler = [this] { findAutomatedWakes_Action(); };
    mnewSessionButton->ActionHandler = [this] { newSessionButton_Action(); };
    mignoreAdminWarning->OpenHandler = [this] { ignoreAdminWarning_Open(); };
    mignoreAdminWarning->ActionHandler = [this] { ignoreAdminWarning_Action(); };
    // All AC boxes share one window method, and all battery boxes another, so each lambda captures
    // its own box and passes it in. The box's intTag then tells the method which mask to flip.
    for (std::size_t row = 0; row < 8; ++row) {
        ACValue* ac = mACValue[row];
        ac->ActionHandler = [this, ac] { ACValue_Action(*ac); };
        batteryValue* battery = mbatteryValue[row];
        battery->ActionHandler = [this, battery] { batteryValue_Action(*battery); };
    }
    mconfigureNotifications->ActionHandler = [this] { configureNotifications_Action(); };
    msonomaIsAPOS->OpenHandler = [this] { sonomaIsAPOS_Open(); };
    msonomaIsAPOS->ActionHandler = [this] { sonomaIsAPOS_Action(); };
    // The toolbar reports a clicked item by name. Every item whose name matches is handed to
    // toolie_Action, so two items with the same name would both run, and an unknown name runs
    // nothing.
    mtoolie->ActionHandler = [this](const QString& name) {
        for (int index = 0; index < mtoolie->Count(); ++index)
            if (mtoolie->ItemName(index) == name)
                toolie_Action(mtoolie->Item(index));
    };
}
