/*
 * Turns a recorded setting's value into what its row shows, and lays the row out. displayFor
 * chooses between text and one of four status lights, based on the value and its kind. setDetails
 * stores that Display, shows either the value label or the icon well, and sizes the name label to
 * end 8 points before whichever one is shown. statusImage asks the AppKit bridge for the light's
 * system image by the name imageNameFor gives, and draws one with QPainter when none comes back.
 */
#include "history/rows/settingsView.h"

#include "bridge/AppKitImages.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "tracking/recordedsettings/settingsText.h"

#include <QApplication>
#include <QJsonDocument>
#include <QPainter>
#include <QPalette>

namespace {

// Maps and lists become compact JSON, so a nested value fits the one-line value label; booleans
// become "true" or "false"; anything else goes through QVariant::toString.
QString settingValueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

settingsView::status lightFor(qint64 value)
{
    // Any value other than 0, 1 or 2, negatives included, shows as partial.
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

// The desktop has no status lights of its own: a light in the colour the system's images
// show, and the sleep symbol in the text colour as a template image would be drawn.
QImage drawnStatusImage(settingsView::status light)
{
    // 32 pixels square at a device pixel ratio of 2, so the painter works in 16 logical points and
    // the result is sharp on 2x screens.
    const qreal scale = 2;
    QImage image(QSize(16, 16) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (light == settingsView::status::asleep) {
        QFont font = QApplication::font();
        font.setBold(true);
        font.setPixelSize(9);
        painter.setFont(font);
        painter.setPen(QApplication::palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("zzz"));
        return image;
    }
    QColor fill;
    switch (light) {
    case settingsView::status::none:
        fill = QColor(0x9a, 0x9a, 0x9a);
        break;
    case settingsView::status::available:
        fill = QColor(0x2f, 0xc1, 0x4b);
        break;
    default:
        fill = QColor(0xf5, 0xb7, 0x1c);
        break;
    }
    // The 11-point circle runs from 2.5 to 13.5, centred at 8 in the 16-point square; its 1-point
    // outline is the fill darkened by QColor::darker(130).
    painter.setPen(QPen(fill.darker(130), 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return image;
}

}

settingsView::Display settingsView::displayFor(const QVariant& value, qint64 type)
{
    QVariant shown = value;
    // "TRUE" becomes the boolean true and keeps kind 4, so it ends as available; "maybe" turns the
    // kind into text and shows the original "maybe".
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
    // Negation goes through toBool, so a value of 2 negated gives false and the none light, not
    // asleep.
    if (type == negatedSwitch)
        shown = !shown.toBool();
    else if (type == alwaysOn)
        shown = true;
    // A boolean counts as 0 or 1; anything else is read with toLongLong, where a text that is no
    // number gives 0 and the none light.
    const qint64 number = shown.typeId() == QMetaType::Bool ? qint64(shown.toBool()) : shown.toLongLong();
    return {false, {}, lightFor(number)};
}

QString settingsView::imageNameFor(status light)
{
    switch (light) {
    case status::none:
        return QStringLiteral("NSImageNameStatusNone");
    case status::available:
        return QStringLiteral("NSImageNameStatusAvailable");
    case status::asleep:
        return QStringLiteral("zzzTemplate");
    default:
        return QStringLiteral("NSStatusPartiallyAvailableFlat");
    }
}

QImage settingsView::statusImage(status light)
{
    if (const ns::Ref<ns::Image> image = AppKit::NSImage_withName(imageNameFor(light)))
        return image->image();
    return drawnStatusImage(light);
}

settingsView::settingsView(QWidget* parent) : infoListItemWithBGColor(parent)
{
    // In this 296-point row the value label ends at 282 and the icon at 286, 14 and 10 points from
    // the right edge: the distances setDetails keeps.
    resize(296, 24);
    setFocusPolicy(Qt::NoFocus);
    QFont small = font();
    small.setPointSize(12);

    name_ = new fw::Label(this);
    name_->setObjectName(QStringLiteral("settingName"));
    name_->setFont(small);
    name_->QWidget::setGeometry(10, 0, 100, 24);
    name_->setLocks(true, true, true, true);
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    value_ = new fw::Label(this);
    value_->setObjectName(QStringLiteral("settingStringValue"));
    value_->setFont(small);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->QWidget::setGeometry(182, 0, 100, 24);
    value_->setLocks(false, true, true, true);
    value_->hide();

    icon_ = new fw::ImageWell(this);
    icon_->setObjectName(QStringLiteral("settingValueIcon"));
    icon_->QWidget::setGeometry(270, 4, 16, 16);
    icon_->setLocks(false, true, true, false);
    icon_->hide();
}

void settingsView::setDetails(const QString& name, const QVariant& value, qint64 type, const QString& explanation)
{
    // Geometry within the row: the row may sit anywhere in its window. The right-hand
    // controls keep their distances to the row's right edge, also while the row has not
    // been shown yet (a hidden row hears of no resize).
    value_->move(width() - 14 - value_->width(), value_->y());
    icon_->move(width() - 10 - icon_->width(), icon_->y());
    name_->QLabel::setText(name);
    display_ = displayFor(value, type);
    if (display_.isText) {
        value_->show();
        value_->QLabel::setText(display_.text);
        // The label shrinks to its text while its right edge stays put: with the right edge at 282
        // and a fitted width of 40, it starts at 242, and the name label gets 242 - 8 - 10 = 224
        // points.
        const int right = value_->x() + value_->width();
        const int fitted = value_->sizeHint().width();
        value_->QWidget::setGeometry(right - fitted, value_->y(), fitted, value_->height());
        name_->resize(value_->x() - 8 - name_->x(), name_->height());
        // A system sleep timer of 0 means the Mac never sleeps by itself.
        if (name.compare(settingsText::kSystemSleepTimerInMins(), Qt::CaseInsensitive) == 0 &&
            display_.text == QLatin1String("0"))
            name_->QLabel::setText(QStringLiteral("\u26A0\uFE0F ") + name);
    } else {
        icon_->show();
        // With the icon at 270, the name label gets 270 - 8 - 10 = 252 points.
        name_->resize(icon_->x() - 8 - name_->x(), name_->height());
        icon_->setImage(statusImage(display_.light));
    }
    setToolTip(plainToolTip(explanation));
}
