/*
 * Builds the panel's three child controls at fixed design positions, then stacks them from top to
 * bottom on every layout. The statistics text comes first, the daily-average gauge sits below it,
 * the row canvas below the gauge, and the panel ends 20 points under the rows. The first Open of
 * any panel creates the shared paragraph style. Statistics written after that point get the
 * hanging tab; text written before it uses a default block format. The header functions accept a
 * language argument but always return English.
 */
#include "history/overview/overViewPanel.h"

#include "controls/gauges/KLDailyAverageGauge.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/TextArea.h"
#include "history/rows/infoPanelInfoListItem.h"

#include <QApplication>
#include <QTextDocument>
#include <QWheelEvent>

overViewPanel::overViewPanel(QWidget* parent) : fw::ContainerControl(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(300, 492);

    textArea_ = new fw::TextArea(this);
    textArea_->setObjectName(QStringLiteral("TextArea1"));
    textArea_->QWidget::setGeometry(23, 10, 259, 143);
    textArea_->setLocks(true, true, true, false);
    textArea_->setReadOnly(true);
    textArea_->setAcceptRichText(false);
    textArea_->setTabChangesFocus(true);
    textArea_->setFrameShape(QFrame::NoFrame);
    // No scroll bars: writeStatistics resizes the text area to its document's full height instead.
    textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setFocusPolicy(Qt::NoFocus);
    // A zero margin makes the document's measured height equal to its text, which the resize in
    // writeStatistics relies on.
    textArea_->document()->setDocumentMargin(0);
    textArea_->OpenHandler = [this] { TextArea1_Open(); };
    forwardWheelToEnclosingView(*textArea_->viewport(), *this);
    // Transparent at once, so that a panel shown before Open looks the same.
    TextArea1_Open();

    listGroup_ = new fw::Canvas(this);
    listGroup_->setObjectName(QStringLiteral("infoListGroup"));
    listGroup_->QWidget::setGeometry(20, 165, 262, 48);
    listGroup_->setLocks(true, true, true, false);
    listGroup_->setFocusPolicy(Qt::NoFocus);

    gauge_ = new KLDailyAverageGauge(this);
    gauge_->setObjectName(QStringLiteral("dailyAverages"));
    gauge_->QWidget::setGeometry(20, 225, 260, 64);
    gauge_->setLocks(true, true, false, false);
    gauge_->setFocusPolicy(Qt::NoFocus);
    gauge_->OpenHandler = [this] { dailyAverages_Open(); };
}

overViewPanel::~overViewPanel() = default;

void overViewPanel::Open()
{
    // The style is static and built once, so later panels reuse it. The tab at 80, the left margin
    // of 80 and the indent of -80 start a line's label at 0 and its value at 80, and wrapped lines
    // hang at 80.
    if (!mctParagraphStyle) {
        QTextBlockFormat style;
        style.setTabPositions({QTextOption::Tab(80, QTextOption::LeftTab)});
        style.setLeftMargin(80);
        style.setTextIndent(-80);
        mctParagraphStyle = style;
    }
    // The base Open runs before OpenEvent, so the host's handler sees the panel already opened.
    fw::ContainerControl::Open();
    if (OpenEvent)
        OpenEvent();
}

void overViewPanel::TextArea1_Open()
{
    textArea_->setAutoFillBackground(false);
    textArea_->viewport()->setAutoFillBackground(false);
    textArea_->setAttribute(Qt::WA_TranslucentBackground);
    textArea_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    textArea_->setTextInteractionFlags(Qt::NoTextInteraction);
}

void overViewPanel::dailyAverages_Open()
{
    gauge_->labelMinValue.caption = QStringLiteral("10%");
    gauge_->labelMaxValue.caption = QStringLiteral("10%");
    gauge_->setAngleRange(50);
    // With the design height of 64, the cutout starts at 40.
    gauge_->cutoutTop = gauge_->Height() - 24;
    gauge_->setControlLabel(QStringLiteral("Insomnia % (day)"));
}

void overViewPanel::changeEvent(QEvent* event)
{
    fw::ContainerControl::changeEvent(event);
    // Only rows need restacking after a palette change; with none there is nothing to redo.
    if (event->type() == QEvent::PaletteChange && !infoListItems.empty())
        updateLayout();
}

std::vector<infoPanelInfoListItem*> overViewPanel::listItems() const
{
    return liveInfoListRows(infoListItems);
}

QString overViewPanel::overviewText() const
{
    return textArea_->toPlainText();
}

void overViewPanel::addListItem(infoPanelInfoListItem* item)
{
    appendInfoListRow(infoListItems, *listGroup_, *item);
}

void overViewPanel::removeListItems()
{
    closeInfoListRows(infoListItems);
}

void overViewPanel::updateLayout()
{
    // The rows are stacked first, before listGroup_'s height is read for the panel's own height.
    stackInfoListRows(infoListItems, *listGroup_, *this);

    const int textBottom = textArea_->y() + textArea_->height();
    // Example: text at y 10 with height 143 ends at 153, so the gauge goes to 169. The rows then
    // go to 153 + 64 + 24 = 241, which leaves 8 points under the gauge's bottom at 233.
    gauge_->move(gauge_->x(), textBottom + 16);
    listGroup_->move(listGroup_->x(), textBottom + gauge_->height() + 24);
    resize(width(), listGroup_->y() + listGroup_->height() + 20);
}

// Every header function ignores its language argument and returns the same literal.
#define OVERVIEW_TEXT(name, english)                                                                                   \
    QString overViewPanel::name(const QString&) { return QStringLiteral(english); }

OVERVIEW_TEXT(kHeaderItemsOfInterest, "Potential Problems")
OVERVIEW_TEXT(kheaderInsomnia, "Insomnia")
OVERVIEW_TEXT(kHeaderScreenWakes, "Screen Wakes")

#undef OVERVIEW_TEXT
