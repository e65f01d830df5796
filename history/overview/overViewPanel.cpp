#include "history/overview/overViewPanel.h"

#include "controls/gauges/KLDailyAverageGauge.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/TextArea.h"
#include "history/rows/infoPanelInfoListItem.h"

#include <QApplication>
#include <QTextDocument>
#include <QWheelEvent>

namespace {

// The statistics never scroll by themselves: the wheel goes to whatever encloses the
// panel (the sidebar's scroll view), even over the text.
class overviewWheelForwarder : public QObject {
public:
    overviewWheelForwarder(QObject* parent, QWidget& panel) : QObject(parent), panel_(panel) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        (void)watched;
        if (event->type() != QEvent::Wheel)
            return false;
        if (QWidget* outer = panel_.parentWidget()) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPointF at = outer->mapFromGlobal(wheel->globalPosition());
            QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                  wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
            QApplication::sendEvent(outer, &forwarded);
        }
        return true;
    }

private:
    QWidget& panel_;
};

// The alternating row colours of the panel's own appearance (a window can be dark in a
// light application).
QColor overviewAlternatingColor(const QWidget& panel, std::size_t index)
{
    return panel.palette().color(index % 2 == 0 ? QPalette::Base : QPalette::AlternateBase);
}

}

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
    textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea_->setFocusPolicy(Qt::NoFocus);
    textArea_->document()->setDocumentMargin(0);
    textArea_->OpenHandler = [this] { TextArea1_Open(); };
    textArea_->viewport()->installEventFilter(new overviewWheelForwarder(textArea_, *this));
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
    if (!mctParagraphStyle) {
        QTextBlockFormat style;
        style.setTabPositions({QTextOption::Tab(80, QTextOption::LeftTab)});
        style.setLeftMargin(80);
        style.setTextIndent(-80);
        mctParagraphStyle = style;
    }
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
    gauge_->cutoutTop = gauge_->Height() - 24;
    gauge_->setControlLabel(QStringLiteral("Insomnia % (day)"));
}

void overViewPanel::changeEvent(QEvent* event)
{
    fw::ContainerControl::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !infoListItems.empty())
        updateLayout();
}

std::vector<infoPanelInfoListItem*> overViewPanel::listItems() const
{
    std::vector<infoPanelInfoListItem*> rows;
    for (const QPointer<infoPanelInfoListItem>& row : infoListItems)
        if (row)
            rows.push_back(row.data());
    return rows;
}

QString overViewPanel::overviewText() const
{
    return textArea_->toPlainText();
}

void overViewPanel::addListItem(infoPanelInfoListItem* item)
{
    infoListItems.emplace_back(item);
    item->setParent(listGroup_);
    item->QWidget::setGeometry(0, 0, listGroup_->width(), item->height());
    item->setLocks(true, true, true, false);
    item->show();
}

void overViewPanel::removeListItems()
{
    for (std::size_t i = infoListItems.size(); i-- > 0;) {
        if (infoPanelInfoListItem* row = infoListItems[i].data()) {
            row->Close();
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        infoListItems.erase(infoListItems.begin() + qsizetype(i));
    }
}

void overViewPanel::updateLayout()
{
    // Rows count from the list's top; moving the list afterwards moves them with it.
    const int listTop = listGroup_->y();
    int y = listTop;
    std::size_t alternation = 0;
    for (const QPointer<infoPanelInfoListItem>& row : infoListItems) {
        if (!row)
            continue;
        row->move(0, y - listTop);
        if (auto* coloured = qobject_cast<infoListItemWithBGColor*>(row.data())) {
            coloured->setBackgroundColor(overviewAlternatingColor(*this, alternation));
            ++alternation;
        }
        y += row->height() + 2;
    }
    listGroup_->resize(listGroup_->width(), y - listTop);

    const int textBottom = textArea_->y() + textArea_->height();
    gauge_->move(gauge_->x(), textBottom + 16);
    listGroup_->move(listGroup_->x(), textBottom + gauge_->height() + 24);
    resize(width(), listGroup_->y() + listGroup_->height() + 20);
}

#define OVERVIEW_TEXT(name, english)                                                                                   \
    QString overViewPanel::name(const QString&) { return QStringLiteral(english); }

OVERVIEW_TEXT(kHeaderItemsOfInterest, "Potential Problems")
OVERVIEW_TEXT(kheaderInsomnia, "Insomnia")
OVERVIEW_TEXT(kHeaderScreenWakes, "Screen Wakes")

#undef OVERVIEW_TEXT
