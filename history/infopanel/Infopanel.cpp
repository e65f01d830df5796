/*
 * Builds the info panel's child controls in code, wires their handlers and stacks them vertically
 * for the record shown. The constructor places a read-only, transparent header text area, the
 * canvas that holds the list rows, the insomnia gauge and a hidden suggestions button at design
 * coordinates. updateLayout then stacks the rows, shows the gauge only for screen-off and
 * dark-wake records, shows the button only when the record has a help page of its own, and sets
 * the panel's height from the result. The show-all-assertions flag is one static for every panel,
 * read from user defaults on Open and written back whenever it is set. The caption texts return
 * English whatever language is asked for.
 */
#include "history/infopanel/Infopanel.h"

#include "bridge/Foundation.h"
#include "bridge/nsCollections.h"
#include "bridge/nsUserDefaults.h"
#include "controls/gauges/KLGaugeInsomnia.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/TextArea.h"
#include "history/rows/infoPanelInfoListItem.h"
#include "kit/KIVValues.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QApplication>
#include <QTextDocument>
#include <QWheelEvent>

namespace {

const QString kInfopanelShowAllAssertionsKey = QStringLiteral("infoPanel.showAllAssertions");

ns::UserDefaults& infopanelDefaults()
{
    // Prefers the Foundation bridge's standard defaults when that pointer is set, and otherwise
    // asks ns::UserDefaults for its standard one.
    return Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                               : *ns::UserDefaults::standardUserDefaults();
}

}

Infopanel::Infopanel(QWidget* parent) : fw::ContainerControl(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Only the width lasts: updateLayout replaces the height with that of the content.
    resize(300, 300);

    textArea_ = new fw::TextArea(this);
    textArea_->setObjectName(QStringLiteral("TextArea1"));
    textArea_->QWidget::setGeometry(23, 10, 259, 143);
    textArea_->setLocks(true, true, true, false);
    textArea_->setReadOnly(true);
    // The header only displays text: no interaction, focus, scroll bars, rich text or document
    // margin.
    textArea_->setTextInteractionFlags(Qt::NoTextInteraction);
    textArea_->setFrameShape(QFrame::NoFrame);
    textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setFocusPolicy(Qt::NoFocus);
    textArea_->setAcceptRichText(false);
    textArea_->document()->setDocumentMargin(0);
    textArea_->OpenHandler = [this] { TextArea1_Open(); };
    // With its scroll bars off, the viewport's wheel events are forwarded instead of being kept by
    // the text area.
    forwardWheelToEnclosingView(*textArea_->viewport(), *this);
    // Transparent at once, so that a panel shown before Open looks the same.
    TextArea1_Open();

    listGroup_ = new fw::Canvas(this);
    listGroup_->setObjectName(QStringLiteral("infoListGroup"));
    listGroup_->QWidget::setGeometry(20, 160, 262, 48);
    listGroup_->setLocks(true, true, true, false);

    gauge_ = new KLGaugeInsomnia(this);
    gauge_->setObjectName(QStringLiteral("insomniaGauge"));
    gauge_->QWidget::setGeometry(20, 250, 260, 64);
    gauge_->setLocks(true, true, false, false);
    gauge_->OpenHandler = [this] { insomniaGauge_Open(); };
    gauge_->formatValue = [this](double value, QString& text) { insomniaGauge_formatValue(value, text); };

    suggestions_ = new fw::PushButton(this);
    suggestions_->setObjectName(QStringLiteral("suggestionsButton"));
    suggestions_->setText(QStringLiteral("Suggestions..."));
    suggestions_->QWidget::setGeometry(90, 220, 120, 20);
    suggestions_->setLocks(true, true, false, false);
    // Stays hidden until updateLayout finds a help page of the record's own.
    suggestions_->setVisible(false);
    suggestions_->ActionHandler = [this] { displayContextHelp(); };
}

Infopanel::~Infopanel() = default;

void Infopanel::Open()
{
    // Read again on every Open; being static, the value applies to every panel at once.
    mshowAllAssertions = infopanelDefaults().boolForKey(kInfopanelShowAllAssertionsKey);
    fw::ContainerControl::Open();
    if (OpenEvent)
        OpenEvent();
}

void Infopanel::setShowAllAssertions(bool on)
{
    mshowAllAssertions = on;
    // Written to defaults at once, so the next panel to open reads the same value.
    infopanelDefaults().setBool(on, kInfopanelShowAllAssertionsKey);
}

void Infopanel::TextArea1_Open()
{
    textArea_->setAutoFillBackground(false);
    textArea_->viewport()->setAutoFillBackground(false);
    textArea_->setAttribute(Qt::WA_TranslucentBackground);
    // Each layer is made transparent (widget, viewport, attribute and style sheet) so that no
    // background is painted behind the text.
    textArea_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
}

void Infopanel::insomniaGauge_Open()
{
    gauge_->setAngleRange(50);
    // Measured from the gauge's bottom: with the 64-point height set in the constructor, the
    // cutout starts at 40.
    gauge_->cutoutTop = gauge_->Height() - 24;
    gauge_->gaugeTop = 20;
    gauge_->setControlLabel(QStringLiteral("Insomnia Time (hr)"));
}

void Infopanel::insomniaGauge_formatValue(double value, QString& text) const
{
    // The value goes to the abbreviated duration formatter as a count of seconds.
    text = Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
        value, Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false);
}

void Infopanel::changeEvent(QEvent* event)
{
    fw::ContainerControl::changeEvent(event);
    // Relayout only when rows exist, since it is what recolours them for the new palette.
    if (event->type() == QEvent::PaletteChange && !infoListItems.empty())
        updateLayout();
}

std::vector<infoPanelInfoListItem*> Infopanel::listItems() const
{
    // Rows are held as QPointer, so a row deleted elsewhere reads as null rather than dangling.
    return liveInfoListRows(infoListItems);
}

void Infopanel::addListItem(infoPanelInfoListItem* row)
{
    appendInfoListRow(infoListItems, *listGroup_, *row);
}

void Infopanel::removeListItems()
{
    closeInfoListRows(infoListItems);
}

void Infopanel::updateLayout()
{
    // The rows are stacked first, so the list's height is settled before the panel is sized from
    // it.
    stackInfoListRows(infoListItems, *listGroup_, *this);

    // Worked through: the header ends at 10 + 143 = 153; with the gauge it moves to 169 and bottom
    // becomes 153 + 64 + 24 = 241, the button goes to 247 and bottom to 241 + 20 + 14 = 275, and
    // with the list at its design 48 the panel is 275 + 48 + 20 = 343 tall.
    int bottom = textArea_->y() + textArea_->height();
    const bool withGauge = std::dynamic_pointer_cast<shChartScreenEvent>(mchartGroup) ||
                           std::dynamic_pointer_cast<shChartDarkWake>(mchartGroup);
    gauge_->setVisible(withGauge);
    if (withGauge) {
        gauge_->move(gauge_->x(), bottom + 16);
        bottom += gauge_->height() + 24;
    } else {
        bottom += 4;
    }
    // "index.html" is what a record without a page of its own gets, so it means no button.
    const bool withButton = contextualHelpPage(true) != QStringLiteral("index.html");
    suggestions_->setVisible(withButton);
    if (withButton) {
        suggestions_->move(suggestions_->x(), bottom + 6);
        bottom += suggestions_->height() + 14;
    }
    listGroup_->move(listGroup_->x(), bottom);
    resize(width(), bottom + listGroup_->height() + 20);
}

QString Infopanel::summaryText() const
{
    return textArea_->toPlainText();
}

// Each text is defined as a static that returns its English literal and ignores the language
// passed.
#define INFOPANEL_TEXT(name, english)                                                                                  \
    QString Infopanel::name(const QString&) { return QStringLiteral(english); }

INFOPANEL_TEXT(kCaptionPotentialSoftwareCauses, "Potential software causes")
INFOPANEL_TEXT(kErrorMessageInsuffcientData,
               "⚠️ \"Nocturo\" needs to be able to receive Power Management messages in order to decipher what your "
               "Mac is doing when the screen is turned off. Please see the suggestions on how to resolve this.")
INFOPANEL_TEXT(kCaptionActivity, "Activity")
INFOPANEL_TEXT(kCaptionWokenBy, "Woken by")
INFOPANEL_TEXT(kCaptionSleepBy, "Sleep by")
INFOPANEL_TEXT(kCaptionSystemSettings, "System Settings")
INFOPANEL_TEXT(kCaptionStarted, "Started")
INFOPANEL_TEXT(kCaptionEnded, "Ended")
INFOPANEL_TEXT(kCaptionDuration, "Duration")

#undef INFOPANEL_TEXT
