#include "history/rows/infoPanelInfoListItem.h"

#include "fw/ui/Label.h"

#include <QMouseEvent>
#include <QTextDocument>
#include <QPainter>
#include <QPainterPath>

QString plainToolTip(const QString& text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

infoPanelInfoListItem::infoPanelInfoListItem(QWidget* parent) : fw::ContainerControl(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

infoListHeader::infoListHeader(QWidget* parent, const QString& caption) : infoPanelInfoListItem(parent)
{
    resize(262, 30);
    caption_ = new fw::Label(this);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setTextFormat(Qt::PlainText);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(13);
    caption_->setFont(bold);
    caption_->setText(caption);
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    caption_->QWidget::setGeometry(10, 0, 242, 26);
    caption_->setLocks(true, true, true, true);
}

infoListItemWithBGColor::infoListItemWithBGColor(QWidget* parent) : infoPanelInfoListItem(parent) {}

void infoListItemWithBGColor::setBackgroundColor(const QColor& color)
{
    if (setBackgroundColorHandler)
        setBackgroundColorHandler(color);
    background_ = color;
    update();
}

void infoListItemWithBGColor::paintEvent(QPaintEvent* event)
{
    if (background_) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, framedBox ? -1.5 : -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        if (framedBox) {
            QColor shadow(0, 0, 0, 40);
            painter.fillPath(path.translated(0, 1), shadow);
        }
        painter.fillPath(path, *background_);
        if (framedBox) {
            QColor border = palette().color(QPalette::WindowText);
            border.setAlpha(40);
            painter.setPen(QPen(border, 1));
            painter.drawPath(path);
        }
    }
    fw::ContainerControl::paintEvent(event);
}

infoListItemClickable::infoListItemClickable(QWidget* parent) : infoListItemWithBGColor(parent)
{
    framedBox = true;
}

void infoListItemClickable::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked)
        clicked();
    infoListItemWithBGColor::mouseReleaseEvent(event);
}
