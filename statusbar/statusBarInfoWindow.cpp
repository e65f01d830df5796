/*
 * Builds and runs the status popover. The constructor sizes the window, and createControls places
 * every label and button, the rating gauge, the one-second timer and the list, wiring each
 * control's handlers to member functions. Open fills the window with the last sleep, the title
 * layout, the settings warnings and the first list fill, then subscribes to new-record notices and
 * starts the timer, whose ticks refresh the list until cancelClose stops it. Paint draws the
 * rounded panel behind the list, and a press on an inactive application's popover brings the
 * application forward through the current statusBarHandler.
 */
#include "statusbar/statusBarInfoWindow.h"

#include "statusbar/applicationActivation.h"
#include "statusbar/statusBarHandler.h"
#include "statusbar/statusPopoverTexts.h"

#include "bridge/HostValue.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsSystem.h"
#include "fw/Timer.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "kit/KIVLocalizedText.h"
#include "kit/ui/KIVAppearance.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>

namespace {

// Starts from the application font, and a pointSize of 0 or less keeps its size; bold is always
// set to the given value, so false also clears a bold base font.
QFont statusPopoverSystemFont(double pointSize = 0, bool bold = false)
{
    QFont font = QGuiApplication::font();
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// The gauge's small system font, bold as asked.
QFont statusPopoverSmallFont(bool bold = false)
{
    QFont font = sleepRankingGauge::smallSystemFont();
    font.setBold(bold);
    return font;
}

// Every label is 20 pixels high, and its text cannot be selected.
fw::Label* statusPopoverLabel(QWidget* parent, const char* name, int left, int top, int width, const QFont& font,
                              const QString& text)
{
    auto* label = new fw::Label(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBounds(left, top, width, 20);
    label->setFont(font);
    label->setText(text);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// Buttons share one size, 120 by 20.
fw::PushButton* statusPopoverButton(QWidget* parent, const char* name, int left, int top, const QString& caption,
                                    bool enabled)
{
    auto* button = new fw::PushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setBounds(left, top, 120, 20);
    button->setText(caption);
    button->setEnabled(enabled);
    return button;
}

// Reads a key of the main bundle's info dictionary as text through ns::hostValue.
QString infoDictionaryText(const char* key)
{
    const ns::Object* value = ns::Bundle::mainBundle()->objectForInfoDictionaryKey(QString::fromLatin1(key));
    return ns::hostValue(value).toString();
}

}

statusBarInfoWindow::statusBarInfoWindow(QWidget* parent) : KLPopover(parent)
{
    // The background is not filled automatically; Paint draws the list panel itself.
    resize(kWidth, kHeight);
    setAutoFillBackground(false);
    createControls();
}

statusBarInfoWindow::~statusBarInfoWindow() = default;

void statusBarInfoWindow::createControls()
{
    // Both title texts and positions set here are provisional: the version text comes from
    // applicationVersion_Open, and Open moves both labels.
    appName_ = statusPopoverLabel(this, "appName", 20, 20, 100, statusPopoverSystemFont(15, true),
                                  QStringLiteral("Nocturo"));
    applicationVersion_ = statusPopoverLabel(this, "applicationVersion", 104, 21, 176, statusPopoverSmallFont(),
                                             QStringLiteral("1.0.2 Alpha 3 (65)"));
    applicationVersion_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    applicationVersion_->OpenHandler = [this] { applicationVersion_Open(); };

    // Starts disabled and is the popover's default button.
    showNocturo_ = statusPopoverButton(this, "showNocturo", 160, 172, QStringLiteral("Show all Sleeps"), false);
    showNocturo_->setDefault(true);
    showNocturo_->ActionHandler = [this] { showNocturo_Action(); };
    showNocturo_->OpenHandler = [this] { showNocturo_Open(); };

    // Both event labels show the no-data caption until displayLastSleep gives them the newest
    // sleep.
    labelEventDuration_ = statusPopoverLabel(this, "labelEventDuration", 152, 70, 128, statusPopoverSmallFont(true),
                                             sleepRankingGauge::kCaptionNoSleepData());
    labelEventDuration_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelEventDuration_->setLocks(false, true, true, false);
    labelEventDate_ = statusPopoverLabel(this, "labelEventDate", 20, 70, 128, statusPopoverSmallFont(true),
                                         sleepRankingGauge::kCaptionNoSleepData());
    labelWakeReason_ =
        statusPopoverLabel(this, "labelWakeReason", 20, 146, 260, statusPopoverSmallFont(), QStringLiteral("Woke by"));
    labelWakeReason_->setLocks(true, true, true, false);

    rankingGauge1_ = new sleepRankingGauge(this);
    rankingGauge1_->setObjectName(QStringLiteral("rankingGauge1"));
    rankingGauge1_->setBounds(20, 93, 260, 50);
    rankingGauge1_->setLocks(true, true, true, false);
    // The gauge starts at rank 0 with no reason.
    rankingGauge1_->setRanking(0);
    rankingGauge1_->setReason(QString());

    labelLastSleep_ =
        statusPopoverLabel(this, "labelLastSleep", 20, 48, 128, statusPopoverSystemFont(), QStringLiteral("Last Sleep"));
    labelLastSleep_->setLocks(true, true, true, false);
    moreInfoButton_ = statusPopoverButton(this, "moreInfoButton", 20, 172, QStringLiteral("Last Sleep Info"), false);
    moreInfoButton_->ActionHandler = [this] { moreInfoButton_Action(); };
    labelPreventingIdleSleep_ = statusPopoverLabel(this, "labelPreventingIdleSleep", 20, 216, 260,
                                                   statusPopoverSystemFont(), QStringLiteral("Preventing Idle Sleep"));
    labelPreventingIdleSleep_->setLocks(true, true, true, false);
    // Sleep Check is the only one of the three buttons enabled from the start.
    buttonSleepCheck_ = statusPopoverButton(this, "buttonSleepCheck", 20, 361, QStringLiteral("Sleep Check"), true);
    buttonSleepCheck_->ActionHandler = [this] { buttonSleepCheck_Action(); };

    // Made with a 1000 ms period but left off until Open sets it to repeat.
    updateTimer_ = std::make_unique<fw::Timer>();
    updateTimer_->setPeriod(1000);
    updateTimer_->setActionHandler([this](fw::Timer&) { updateTimer_Action(); });

    simpleList_ = new KIVSimpleList(this);
    simpleList_->setObjectName(QStringLiteral("simpleList"));
    simpleList_->setBounds(20, 239, 260, 108);
    simpleList_->setAttribute(Qt::WA_TranslucentBackground);
    simpleList_->setFocusPolicy(Qt::NoFocus);
    simpleList_->cellHeight = 20;
    // No animation and 20-pixel cells until simpleList_Open sets the insets, the icon size and a
    // duration of 10.
    simpleList_->animationDuration = 0;
    // The list's drawing and animation callbacks forward to the members with the same suffix and,
    // like the other handlers, capture this.
    simpleList_->drawEmptyCell = [this](KIVSimpleList& list, fw::Graphics& g, qint64 index,
                                        KIVSimpleList::cellContainer cell, double textX, double baseline) {
        simpleList_drawEmptyCell(list, g, index, cell, textX, baseline);
    };
    simpleList_->animationsComplete = [this](KIVSimpleList& list, const QVariantList& tags, bool& relayout) {
        simpleList_animationsComplete(list, tags, relayout);
    };
    simpleList_->drawCell = [this](KIVSimpleList& list, fw::Graphics& g, qint64 index,
                                   KIVSimpleList::cellContainer cell, const QVariant& value, double textX,
                                   double baseline) { simpleList_drawCell(list, g, index, cell, value, textX, baseline); };
    simpleList_->OpenHandler = [this] { simpleList_Open(); };
}

void statusBarInfoWindow::Open()
{
    // The window is set invisible before its contents are filled and laid out.
    setVisible(false);
    displayLastSleep();

    // The title labels take their preferred widths, and titleLayout places both from those widths
    // and the window width.
    const statusPopoverTexts::titlePlacement title = statusPopoverTexts::titleLayout(
        width(), appName_->sizeHint().width(), applicationVersion_->sizeHint().width());
    appName_->setWidth(appName_->sizeHint().width());
    applicationVersion_->setWidth(applicationVersion_->sizeHint().width());
    appName_->setLeft(title.nameLeft);
    applicationVersion_->setLeft(title.versionLeft);

    // The settings rows are added before UpdateSleepCheck(true) does the list's first fill.
    addSettingsWarnings();
    UpdateSleepCheck(true);
    // New records reach displayLastSleep through notificationReceived; the timer is switched on
    // only here, after the first fill.
    klNotificationCenter::listen(this, {kAddedRecordsNotification});
    updateTimer_->setRunMode(fw::Timer::RunModes::Multiple);
}

void statusBarInfoWindow::applicationVersion_Open()
{
    // The short version and build number from the bundle's info dictionary, joined by
    // statusPopoverTexts::versionText.
    applicationVersion_->setText(
        statusPopoverTexts::versionText(infoDictionaryText("CFBundleShortVersionString"), infoDictionaryText("CFBundleVersion")));
    showVersionInTertiaryColour();
}

void statusBarInfoWindow::showVersionInTertiaryColour()
{
    QPalette palette = applicationVersion_->palette();
    // Semi-transparent white (alpha 64 of 255) on a dark appearance, semi-transparent black (alpha
    // 66) otherwise.
    palette.setColor(QPalette::WindowText, drawsDark() ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 66));
    applicationVersion_->setPalette(palette);
}

void statusBarInfoWindow::changeEvent(QEvent* event)
{
    KLPopover::changeEvent(event);
    // The appearance changed: the tertiary colour is the new appearance's.
    if (event->type() == QEvent::PaletteChange && applicationVersion_)
        showVersionInTertiaryColour();
}

void statusBarInfoWindow::simpleList_Open()
{
    // Runs when the list opens and overrides the construction values: inner insets, an animation
    // duration of 10, and the 16 by 16 icon size that each row's drawing uses.
    simpleList_->insets = Foundation::NSEdgeInsets(4, 6, 4, 4);
    simpleList_->animationDuration = 10;
    simpleList_->cellHeight = 20;
    listIconRect.size = Foundation::NSSize(16, 16);
}

void statusBarInfoWindow::updateTimer_Action()
{
    // Each tick refreshes the list as a later update, not as a first fill.
    UpdateSleepCheck(false);
}

void statusBarInfoWindow::notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2)
{
    (void)value1;
    (void)value2;
    // Only the added-records notice is handled; both values are ignored.
    if (name == kAddedRecordsNotification)
        displayLastSleep();
}

bool statusBarInfoWindow::drawsDark() const
{
    return KIV::isDark(*this);
}

QColor statusBarInfoWindow::textColor() const
{
    // The window text colour of the active palette group.
    return palette().color(QPalette::Active, QPalette::WindowText);
}

void statusBarInfoWindow::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)areas;
    // Once the list is gone, no panel is drawn.
    if (!simpleList_)
        return;
    const bool dark = drawsDark();
    const QRect panel = simpleList_->geometry();
    // The panel takes the list's own rectangle: it is filled in the base colour at transparency 50
    // with 12-pixel corners, then outlined opaquely in a grey that follows the appearance.
    g.setTransparency(50);
    g.setDrawingColor(fw::Color::fromQColor(palette().color(QPalette::Active, QPalette::Base)));
    g.FillRoundRect(panel.x(), panel.y(), panel.width(), panel.height(), 12, 12);
    g.setTransparency(0);
    g.setDrawingColor(fw::Color::fromQColor(dark ? QColor(60, 60, 60) : QColor(230, 230, 230)));
    g.DrawRoundRect(panel.x(), panel.y(), panel.width(), panel.height(), 12, 12);
}

bool statusBarInfoWindow::Event_MouseDown(int x, int y)
{
    (void)x;
    (void)y;
    // The application is activated only while it is inactive and a status bar handler exists.
    if (!applicationActivation::current().isActive())
        if (statusBarHandler* handler = statusBarHandler::current())
            handler->applicationActivate();
    // Returning false leaves the press unhandled here; mousePressEvent still passes it on to
    // KLPopover.
    return false;
}

void statusBarInfoWindow::mousePressEvent(QMouseEvent* event)
{
    // Hands the press position to Event_MouseDown before the popover's own handling.
    const QPoint at = event->position().toPoint();
    Event_MouseDown(at.x(), at.y());
    KLPopover::mousePressEvent(event);
}

bool statusBarInfoWindow::cancelClose(bool appQuitting)
{
    (void)appQuitting;
    // Runs as the popover closes: list animations stop and the timer goes off, so no refresh ticks
    // on a closed popover; returning false lets the close go on.
    if (simpleList_)
        simpleList_->cancelAnimations();
    updateTimer_->setRunMode(fw::Timer::RunModes::Off);
    return false;
}

QString statusBarInfoWindow::kCaptionLastSleepIsCorrupted(const QString& language)
{
    // Localized under its own key, with the English text passed alongside.
    return KIV::localizedText("statusBarInfoWindow.kCaptionLastSleepIsCorrupted", "Last sleep is corrupted", language);
}

QString statusBarInfoWindow::kCaptionWokenBy(const QString& language)
{
    return KIV::localizedText("statusBarInfoWindow.kCaptionWokenBy", "Woken by", language);
}
