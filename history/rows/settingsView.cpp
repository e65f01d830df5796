#include "history/rows/settingsView.h"

#include "fw/ui/Label.h"

#include <QJsonDocument>
#include <QPainter>

namespace {

QString settingValueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return value.toString();
}

settingsView::status lightFor(qint64 value)
{
    switch (value) {
    case 0:
        return settingsView::status::none;
    case 1:
        return settingsView::status::available;
    case 2:
        return settingsView::status::asleep;
    default:
        return settingsView::status::partial;
    }
}

}

settingsView::Display settingsView::displayFor(const QVariant& value, qint64 type)
{
    QVariant shown = value;
    if (type == textualSwitch) {
        const QString word = value.toString();
        if (word.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            shown = true;
        else if (word.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            shown = false;
        else
            type = text;
    }
    if (type == text)
        return {true, settingValueText(value), status::none};
    if (type == negatedSwitch)
        shown = !shown.toBool();
    else if (type == alwaysOn)
        shown = true;
    const qint64 number = shown.typeId() == QMetaType::Bool ? qint64(shown.toBool()) : shown.toLongLong();
    return {false, {}, lightFor(number)};
}

settingsView::settingsView(QWidget* parent) : infoListItemWithBGColor(parent)
{
    resize(262, 24);
    name_ = new fw::Label(this);
    name_->setObjectName(QStringLiteral("name"));
    name_->QWidget::setGeometry(8, 3, 170, 18);
    name_->setLocks(true, true, true, false);
    value_ = new fw::Label(this);
    value_->setObjectName(QStringLiteral("value"));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->QWidget::setGeometry(180, 3, 74, 18);
    value_->setLocks(false, true, true, false);
}

void settingsView::setDetails(const QString& name, const QVariant& value, qint64 type, const QString& explanation)
{
    name_->QLabel::setText(name);
    display_ = displayFor(value, type);
    value_->QLabel::setText(display_.isText ? display_.text : QString());
    setToolTip(plainToolTip(explanation));
    update();
}

void settingsView::paintEvent(QPaintEvent* event)
{
    infoListItemWithBGColor::paintEvent(event);
    if (display_.isText)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF light(width() - 8 - 12, (height() - 12) / 2.0, 12, 12);
    if (display_.light == status::asleep) {
        QFont small = font();
        small.setBold(true);
        small.setPointSizeF(9);
        painter.setFont(small);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(light.adjusted(-6, -2, 2, 2), Qt::AlignCenter, QStringLiteral("zzz"));
        return;
    }
    QColor fill;
    switch (display_.light) {
    case status::none:
        fill = QColor(0x9a, 0x9a, 0x9a);
        break;
    case status::available:
        fill = QColor(0x2f, 0xc1, 0x4b);
        break;
    default:
        fill = QColor(0xf5, 0xb7, 0x1c);
        break;
    }
    painter.setPen(QPen(fill.darker(130), 1));
    painter.setBrush(fill);
    painter.drawEllipse(light.adjusted(1, 1, -1, -1));
}
