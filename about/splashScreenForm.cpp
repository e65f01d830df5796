// The welcome window's form: the buttons, the seven pages with their texts, the legend
// of the calendar page, the zoom layers, the slide's snapshot canvas and the background
// manager, created in that order so that later controls lie above earlier ones.
#include "about/splashScreen.h"

#include "bridge/AppKit.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "fw/ui/SystemFonts.h"
#include "history/calendar/calendarSystemColors.h"
#include "kit/KIVLocalizedText.h"
#include "kit/ui/KIVAppearance.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace {

// The five text styles styleWelcomeLabel knows; each one picks a font and an alignment, and only
// description turns on word wrap.
enum class welcomeText { plain, description, title, subtitle, small };

// Where a control goes on its parent, in pixels from the parent's top-left corner. The brace lists
// in CreateControls fill it in member order, so {40, 20, 500, 39, true} means left 40, top 20,
// width 500, height 39, with the right edge locked.
struct welcomeDesign {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Window edges the control keeps its distance to, besides left and top.
    bool lockRight = false;
};

// Names, places and locks a freshly made control and hands the same pointer back, so a control can
// be created and stored in one expression. Left and top are always locked and the bottom never is;
// only lockRight comes from the design.
template <class C>
C* placeWelcomeControl(C* control, const QString& name, const welcomeDesign& design)
{
    control->widget().setObjectName(name);
    control->setBounds(design.left, design.top, design.width, design.height);
    control->setLocks(true, true, design.lockRight, false);
    return control;
}

// Starts from the application font every time, so a restyled label loses any earlier font change;
// the small style replaces that font with the small system font instead.
void styleWelcomeLabel(fw::Label& label, welcomeText kind)
{
    QFont font = QApplication::font();
    switch (kind) {
    // Worked example: a 13-point font becomes 30 points and a 14-point one about 32.3. A font
    // sized in pixels uses integer arithmetic instead, so 16 pixels become 480 / 13 = 36, and max
    // keeps the result at 1 or more.
    case welcomeText::title:
        // 30 points where the system font has 13, as the small font has 11.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 30 / 13);
        else
            font.setPixelSize(std::max(1, font.pixelSize() * 30 / 13));
        label.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    case welcomeText::subtitle:
        font.setItalic(true);
        label.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    case welcomeText::small:
        font = fw::smallSystemFont();
        label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case welcomeText::description:
        label.setWordWrap(true);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    case welcomeText::plain:
        label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    label.setFont(font);
}

// Makes the label a child of the page, so Qt deletes it along with that page. The text is set
// before the style and the style before the placement.
fw::Label* welcomeLabel(QWidget* page, const QString& name, const QString& text, welcomeText kind,
                        const welcomeDesign& design)
{
    auto* label = new fw::Label(page);
    label->setText(text);
    styleWelcomeLabel(*label, kind);
    return placeWelcomeControl(label, name, design);
}

fw::ImageWell* welcomeWell(QWidget* page, const QString& name, const welcomeDesign& design)
{
    return placeWelcomeControl(new fw::ImageWell(page), name, design);
}

// Buttons are given the window, not a page, as parent, so they belong to no page and stay in view
// whichever page is showing.
fw::PushButton* welcomeButton(QWidget* parent, const QString& name, const QString& caption, const welcomeDesign& design)
{
    auto* button = new fw::PushButton(parent);
    button->setText(caption);
    return placeWelcomeControl(button, name, design);
}

// The page texts: a blank line between paragraphs, a line break after each bullet line.
const QString kIntroDescription = QStringLiteral(
    "Leave Nocturo running and continue using your Mac.\n\n"
    "While the display is off, Nocturo tracks when this Mac wakes, for how long, and which apps want to do things. "
    "If Nocturo discovers a problem, it posts a notification (make sure these are allowed).\n\n"
    "Didn't receive any notifications? Simply check Nocturo to see what has been going on while the Mac should be "
    "asleep.");
const QString kCalendarDescription = QStringLiteral(
    "Sleep data is presented in a familiar calendar form, making it easy to see when the display was off, when "
    "insomnia occured, when the Mac woke, Notifications during sleep, changes to your Mac, and any notes that were "
    "added to help narrow down sleeping problem causes.\n\n"
    "The calendar also supports zooming.");
const QString kSidebarDescription = QStringLiteral(
    "When an item is selected in the calendar, details are show in the sidebar.\n\n"
    "These include:\n"
    "\u2022 Date and time of the event\n"
    "\u2022 The event duration\n"
    "\u2022 Battery consumption\n"
    "\u2022 Comparison with all Insomnia\n"
    "\u2022 Suggested solutions\n"
    "\u2022 Potential Software causes\n"
    "\u2022 Connected devices\n"
    "\u2022 System sleep settings.\n\n"
    "The information is designed to help either understand the cause of the problem, or to create a log of what "
    "changed between sleeps to help isolate the potential cause.");
const QString kSleepCheckDescription = QStringLiteral(
    "Sleep Check was designed to quickly help identify system settings or applications that are preventing the Mac "
    "from falling asleep on its own.\n\n"
    "Some system settings can be fixed directly in the Sleep Check, while applications will need to be manually "
    "stopped.");
const QString kSettingsDescription = QStringLiteral(
    "Customize various sleep settings, either to help isolate the cause of issues, or to disable unwanted "
    "functionality in favor of more battery life.\n\n"
    "When disabling a setting may lead to undesired sideeffects (such as disabling Find My Mac while the Mac is "
    "asleep), Nocturo will provide warning.");
const QString kOverviewDescription = QStringLiteral(
    "Shows aggregated data from the Sleep History, such as the following:\n\n"
    "\u2022 Recorded screen off time\n"
    "\u2022 Number of insomnia wakes\n"
    "\u2022 Insomnia wakes per hour\n"
    "\u2022 Insomnia time per hour\n"
    "\u2022 Daily insomnia time\n"
    "\u2022 Potential problems\n"
    "\u2022 Insomnia reasons\n"
    "\u2022 Screen wake reasons\n\n"
    "Clicking on Potential problems, Insomnia reasons or Screen wake reasons, will list when they occured and allows "
    "selection of an instance.");
const QString kThankYouDescription = QStringLiteral(
    "We'd like to thank you for taking your time to try our Nocturo.\n\n"
    "We hope that Nocturo will help you discover and resolve any sleeping problems that this Mac may be suffering "
    "from.\n\n"
    "We've spent a lot of time crafting Nocturo, not just trying to make it easy to use, but deciding when something "
    "is a problem, deciphering potential causes, testing possible solutions, making suggestions and providing the "
    "options which should help resolve problems.\n\n"
    "Mahalo\n"
    "The Nocturo team at Kelvane");

// A system colour by name in the appearance the widget draws in; the separator's own
// shade where the calendar's table has none.
QColor welcomeSystemColor(const QString& name, const QWidget& widget)
{
    // Separator and grid colours are built here as white on dark and black on light, both at alpha
    // 26 of 255, about 10 %. Every other name goes to the calendar's colour table with the same
    // dark flag.
    const bool dark = KIV::isDark(widget);
    if (name == QLatin1String("separatorColor") || name == QLatin1String("gridColor"))
        return dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
    return calendarSystemColors::named(name, dark);
}

}

// ---- legend symbols

splashScreen::lengendSymbol::lengendSymbol(QWidget* parent, int index) : QWidget(parent), fw::Control(static_cast<QWidget&>(*this)), index_(index)
{
}

// An empty name yields an invalid QColor, which paintEvent treats as no border. Otherwise the
// colour is looked up again at each call, with the appearance the widget has at that moment.
QColor splashScreen::lengendSymbol::borderColor() const
{
    return borderColorName.isEmpty() ? QColor() : welcomeSystemColor(borderColorName, *this);
}

// Same rule as borderColor: without a fill name there is no fill pass.
QColor splashScreen::lengendSymbol::fillColor() const
{
    return fillColorName.isEmpty() ? QColor() : welcomeSystemColor(fillColorName, *this);
}

void splashScreen::lengendSymbol::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the border width is taken off each side so that a stroke centred on the path stays
    // inside the widget. For a 10 × 10 symbol with a 1-pixel border the box runs from 0.5 to 9.5,
    // and the stroke covers 0 to 10.
    const double inset = borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, cornerRadius, cornerRadius);
    // The fill is drawn first so the border lies over its edge. Each pass is skipped when its
    // colour is invalid, and the border also when its width is 0.
    if (const QColor fill = fillColor(); fill.isValid())
        painter.fillPath(path, fill);
    if (borderWidth > 0 && borderColor().isValid())
        painter.strokePath(path, QPen(borderColor(), borderWidth));
}

// Gives each legend symbol its look: a 1-pixel border with 4-pixel corners and a fill chosen by
// index, in the same order as the legend rows. Index 0 goes with Display Off, 1 with Insomnia and
// 2 with Potential Problem.
void splashScreen::lengendSymbol_Open(lengendSymbol& sender)
{
    sender.borderWidth = 1.0;
    sender.cornerRadius = 4.0;
    // The separator colour, or the grid colour on systems that have none.
    sender.borderColorName = AppKit::NSColor_seperatorColorToUse ? AppKit::NSColor_seperatorColorToUse->catalogName()
                                                                 : QStringLiteral("separatorColor");
    // An index outside 0 to 2 leaves fillColorName as it was.
    switch (sender.index()) {
    case 0:
        sender.fillColorName = QStringLiteral("secondaryLabelColor");
        break;
    case 1:
        sender.fillColorName = QStringLiteral("systemOrangeColor");
        break;
    case 2:
        sender.fillColorName = QStringLiteral("systemRedColor");
        break;
    default:
        break;
    }
    // Changing the names does not repaint anything; update schedules the repaint so the new
    // colours show.
    sender.update();
}

// ---- the window

QString splashScreen::kCaptionTitle(const QString& language)
{
    // The window's only localized text, looked up by key in the given language; the second
    // argument is the default text.
    return KIV::localizedText("splashScreen.kCaptionTitle", "Welcome to Nocturo", language);
}

splashScreen::splashScreen()
{
    CreateControls();
}

splashScreen::~splashScreen() = default;

void splashScreen::CreateControls()
{
    // The window opens at its minimum size, 580 × 480, which matches the coordinates used
    // throughout the form; 32000 leaves the maximum practically open.
    setWindowTitle(QStringLiteral("Untitled"));
    resize(580, 480);
    setMinimumSize(580, 480);
    setMaximumSize(32000, 32000);

    // The buttons sit in the strip below the 441-pixel page panel, with Close at the left and Prev
    // and Next at the right. Prev starts out disabled.
    mprevButton = welcomeButton(this, QStringLiteral("prevButton"), QStringLiteral("\u2190 Prev"), {388, 440, 80, 20});
    // Unlike every other control, Prev and Next are locked to the right and bottom edges and not
    // to the left or top, so they follow the lower-right corner when the window is resized.
    mprevButton->setLocks(false, false, true, true);
    mprevButton->setEnabled(false);
    mskipButton = welcomeButton(this, QStringLiteral("skipButton"), QStringLiteral("Close"), {20, 440, 80, 20});
    mnextButton = welcomeButton(this, QStringLiteral("nextButton"), QStringLiteral("Next \u2192"), {480, 440, 80, 20});
    mnextButton->setLocks(false, false, true, true);
    // Next is the default button, so Return presses it. With autoDefault off on all three buttons,
    // focusing another button does not make that button the default.
    mnextButton->setDefault(true);
    mnextButton->setAutoDefault(false);
    mprevButton->setAutoDefault(false);
    mskipButton->setAutoDefault(false);

    // The page panel fills the window above the button strip, 580 × 441, and is locked to the
    // right edge as well. It takes no focus, so keyboard focus stays with the buttons.
    mPagePanel1 = placeWelcomeControl(new splashScreenPagePanel(this, kPageCount), QStringLiteral("PagePanel1"),
                                      {0, 0, 580, 441, true});
    mPagePanel1->setFocusPolicy(Qt::NoFocus);
    mPagePanel1->fitPages();
    // Page indices are fixed here: 0 intro, 1 calendar, 2 sidebar, 3 sleep check, 4 settings, 5
    // overview, 6 thank you. Each control below is parented to the page its variable names.
    QWidget* intro = &mPagePanel1->page(0);
    QWidget* calendar = &mPagePanel1->page(1);
    QWidget* sidebar = &mPagePanel1->page(2);
    QWidget* sleepCheck = &mPagePanel1->page(3);
    QWidget* settings = &mPagePanel1->page(4);
    QWidget* overview = &mPagePanel1->page(5);
    QWidget* thankYou = &mPagePanel1->page(6);

    // On each page the controls are created in the order listed, so a later one lies above an
    // earlier one wherever they overlap.
    mintroDescription = welcomeLabel(intro, QStringLiteral("introDescription"), kIntroDescription,
                                     welcomeText::description, {40, 255, 500, 155, true});
    // The title is the one text that does not come from the form.
    mintroTitle = welcomeLabel(intro, QStringLiteral("introTitle"), kCaptionTitle(), welcomeText::title,
                               {40, 170, 500, 39, true});
    // The icon well is 128 × 128 and centred: (580 − 128) / 2 = 226. Its picture comes from
    // introAppIcon_Open through the handler wired at the end of this method.
    mintroAppIcon = welcomeWell(intro, QStringLiteral("introAppIcon"), {226, 40, 128, 128});
    mintroSubTitle = welcomeLabel(intro, QStringLiteral("introSubTitle"),
                                  QStringLiteral("Diagnose and solve Mac sleeping troubles"), welcomeText::subtitle,
                                  {40, 210, 500, 20, true});

    // The legend strip is 300 wide and centred on the 580-wide page: (580 − 300) / 2 = 140.
    mlegendPanel = placeWelcomeControl(new fw::Canvas(calendar), QStringLiteral("legendPanel"), {140, 390, 300, 20});
    mlegendPanel->setFocusPolicy(Qt::NoFocus);
    mlegendPanel->setDrawsFocusRing(false);
    struct legendRow {
        int symbolLeft;
        int labelLeft;
        int labelWidth;
        const char* text;
    };
    // Row i goes with the symbol and the label created with index i, and lengendSymbol_Open picks
    // the fill colour by that same index. Reordering these rows therefore also changes which
    // colour each text is shown with.
    static constexpr std::array<legendRow, 3> rows = {legendRow{153, 170, 70, "Display Off"},
                                                      legendRow{246, 263, 60, "Insomnia"},
                                                      legendRow{326, 344, 95, "Potential Problem"}};
    // Both lambdas store into the fixed-size member arrays at their index. Each of 0, 1 and 2 must
    // be made once before the handler loop at the end reads mlengendSymbol.
    const auto makeSymbol = [this](int index) {
        mlengendSymbol[std::size_t(index)] = placeWelcomeControl(new lengendSymbol(mlegendPanel, index),
                                                                 QStringLiteral("lengendSymbol"),
                                                                 {rows[std::size_t(index)].symbolLeft, 394, 10, 10});
    };
    const auto makeLabel = [this](int index) {
        const legendRow& row = rows[std::size_t(index)];
        auto* label = new legendLabel(mlegendPanel, index);
        label->setText(QString::fromLatin1(row.text));
        // Legend labels use the small system font and are left-aligned and vertically centred in
        // their 20-pixel rows.
        styleWelcomeLabel(*label, welcomeText::small);
        mlegendLabel[std::size_t(index)] =
            placeWelcomeControl(label, QStringLiteral("legendLabel"), {row.labelLeft, 390, row.labelWidth, 20});
    };
    // The interleaved order only decides which control lies above which; every position comes from
    // rows.
    makeSymbol(0);
    makeLabel(0);
    makeLabel(1);
    makeSymbol(1);
    makeSymbol(2);
    makeLabel(2);

    mcalendarViewTitle = welcomeLabel(calendar, QStringLiteral("calendarViewTitle"), QStringLiteral("Sleep History"),
                                      welcomeText::title, {40, 20, 500, 39, true});
    mcalendarDescription = welcomeLabel(calendar, QStringLiteral("calendarDescription"), kCalendarDescription,
                                        welcomeText::description, {40, 280, 500, 121, true});
    // The screenshot is 391 wide at left 95, which leaves 95 pixels on the left and 94 on the
    // right.
    mcalendarScreenShot = welcomeWell(calendar, QStringLiteral("calendarScreenShot"), {95, 57, 391, 228});
    // The sidebar and overview pages share one layout: a 213 × 350 screenshot from 40 to 253, and
    // beside it a 275-wide description from 265 to 540.
    msidebarTitle = welcomeLabel(sidebar, QStringLiteral("sidebarTitle"), QStringLiteral("Sidebar"), welcomeText::title,
                                 {40, 20, 500, 39, true});
    msidebarDescription = welcomeLabel(sidebar, QStringLiteral("sidebarDescription"), kSidebarDescription,
                                       welcomeText::description, {265, 71, 275, 350, true});
    msideBarscreenshot = welcomeWell(sidebar, QStringLiteral("sideBarscreenshot"), {40, 68, 213, 350});
    msleepCheckTitle = welcomeLabel(sleepCheck, QStringLiteral("sleepCheckTitle"), QStringLiteral("Sleep Check"),
                                    welcomeText::title, {40, 20, 500, 39, true});
    msleepCheckDescription = welcomeLabel(sleepCheck, QStringLiteral("sleepCheckDescription"), kSleepCheckDescription,
                                          welcomeText::description, {40, 311, 500, 121, true});
    // The sleep check and settings screenshots are also centred: (580 − 270) / 2 = 155, and 267
    // wide at 156.
    msleepCheckScreenShot = welcomeWell(sleepCheck, QStringLiteral("sleepCheckScreenShot"), {155, 71, 270, 228});
    msettingsTitle = welcomeLabel(settings, QStringLiteral("settingsTitle"), QStringLiteral("Settings"),
                                  welcomeText::title, {40, 20, 500, 39, true});
    msettingsDescription = welcomeLabel(settings, QStringLiteral("settingsDescription"), kSettingsDescription,
                                        welcomeText::description, {40, 311, 500, 121, true});
    msettingsScreenshot = welcomeWell(settings, QStringLiteral("settingsScreenshot"), {156, 71, 267, 228});
    moverviewDescription = welcomeLabel(overview, QStringLiteral("overviewDescription"), kOverviewDescription,
                                        welcomeText::description, {265, 71, 275, 350, true});
    moverviewScreenshot = welcomeWell(overview, QStringLiteral("overviewScreenshot"), {40, 68, 213, 350});
    moverViewTitle = welcomeLabel(overview, QStringLiteral("overViewTitle"), QStringLiteral("Overview"),
                                  welcomeText::title, {40, 20, 500, 39, true});
    mthankyouDescription = welcomeLabel(thankYou, QStringLiteral("thankyouDescription"), kThankYouDescription,
                                        welcomeText::description, {40, 139, 500, 273, true});
    mthankYouTitle = welcomeLabel(thankYou, QStringLiteral("thankYouTitle"), QStringLiteral("Thank You"),
                                  welcomeText::title, {40, 88, 500, 39, true});

    // Three layers on the intro page start as 25 × 25 squares along a diagonal, at 20, 40 and 60.
    // Because they are created after the icon well, they lie above it, and they ignore the mouse
    // so that clicks reach the controls beneath.
    for (int index = 0; index < 3; ++index) {
        auto* layer = new zLayer(intro, index);
        layer->setFocusPolicy(Qt::NoFocus);
        layer->setDrawsFocusRing(false);
        layer->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The brightening pass stays off until an animation step sets overlay.
        layer->overlay = 0;
        const int at = 20 + 20 * index;
        mzLayer[std::size_t(index)] = placeWelcomeControl(layer, QStringLiteral("zLayer"), {at, at, 25, 25});
    }

    // At negative coordinates the 100 × 100 snapshot canvas lies up and to the left of the visible
    // area, so it is never seen. It takes neither focus nor mouse input.
    mcontentCacheCanvas1 = placeWelcomeControl(new contentCacheCanvas(this), QStringLiteral("contentCacheCanvas1"),
                                               {-124, -137, 100, 100});
    mcontentCacheCanvas1->setFocusPolicy(Qt::NoFocus);
    mcontentCacheCanvas1->setDrawsFocusRing(false);
    mcontentCacheCanvas1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The background manager gets only a parent and a name; unlike the controls above, it is not
    // placed.
    mNCWBM = new NCWindowBackgroundManager(this);
    mNCWBM->setObjectName(QStringLiteral("NCWBM"));

    // The events, now that every control has its design.
    mprevButton->ActionHandler = [this] { prevButton_Action(*mprevButton); };
    mskipButton->ActionHandler = [this] { skipButton_Action(*mskipButton); };
    mnextButton->ActionHandler = [this] { nextButton_Action(*mnextButton); };
    mPagePanel1->ChangeHandler = [this] { PagePanel1_Change(*mPagePanel1); };
    mintroAppIcon->OpenHandler = [this] { introAppIcon_Open(*mintroAppIcon); };
    // Each handler captures its own symbol pointer by value, so every symbol is wired to itself.
    // The loop reads all three slots of mlengendSymbol, which the legend code above has filled.
    for (lengendSymbol* symbol : mlengendSymbol)
        symbol->OpenHandler = [this, symbol] { lengendSymbol_Open(*symbol); };
}
