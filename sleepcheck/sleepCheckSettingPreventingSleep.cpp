/*
 * Builds a row with an image well, a label and a Fix button at fixed positions in a 500 by 26
 * area. From Big Sur on it draws the verdict images itself; before that it uses named AppKit
 * images. Open adds a background box beneath the controls. applyBoxColor fills that box from the
 * palette when the box is made, when the colour index changes and on every palette change.
 */
#include "sleepcheck/sleepCheckSettingPreventingSleep.h"

#include "bridge/AppKitImages.h"
#include "history/rows/infoPanelInfoListItem.h"
#include "kit/KIVSystem.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// 32 pixels at a device pixel ratio of 2 make a 16 by 16 point image, the size of the image well,
// so the drawings below use coordinates from 0 to 16.
constexpr int kStatusImagePixels = 32;

QImage blankStatusImage()
{
    QImage image(kStatusImagePixels, kStatusImagePixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    return image;
}

// The check mark in a circle, in the system green as it looks pressed deep.
QImage checkmarkCircleImage()
{
    QImage image = blankStatusImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor green(36, 138, 61);
    painter.setPen(QPen(green, 1.4));
    // The 14-point circle is inset one point on each side, leaving room for the 1.4-wide pen
    // inside the 16-point image.
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.setPen(QPen(green, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {{4.8, 8.4}, {7.0, 10.6}, {11.2, 5.4}};
    painter.drawPolyline(tick, 3);
    return image;
}

// The caution sign: a black mark on a yellow triangle.
QImage cautionImage()
{
    QImage image = blankStatusImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(8, 1.2);
    triangle.lineTo(15.2, 14.4);
    triangle.lineTo(0.8, 14.4);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(196, 150, 0), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 204, 0));
    painter.drawPath(triangle);
    painter.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(8, 5.4), QPointF(8, 9.6));
    painter.drawPoint(QPointF(8, 12.2));
    return image;
}

QImage imageOf(const ns::Ref<ns::Image>& image)
{
    return image ? image->image() : QImage();
}

} // namespace

sleepCheckSettingPreventingSleep::sleepCheckSettingPreventingSleep(QWidget* parent) : fw::ContainerControl(parent)
{
    // The row's size first: the children's locks follow it from here.
    QWidget::resize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);

    icon_ = new fw::ImageWell(this);
    // 16 points tall at y 5 centres the icon in the 26-point row: 5 + 16 + 5.
    icon_->QWidget::setGeometry(10, 5, 16, 16);
    icon_->setLocks(true, true, false, false);

    message_ = new fw::Label(this);
    message_->QWidget::setGeometry(32, 2, 398, 20);
    message_->setLocks(true, true, true, false);
    message_->setText(QStringLiteral("Untitled"));
    message_->setTextInteractionFlags(Qt::NoTextInteraction);

    fixButton_ = new fw::PushButton(this);
    // The button spans x 439 to 489, ending 11 points inside the 500-wide row.
    fixButton_->QWidget::setGeometry(439, 3, 50, 20);
    fixButton_->setLocks(false, true, true, false);
    fixButton_->setText(QStringLiteral("Fix"));
    // Stays disabled until the window calls setIsFixable(true).
    fixButton_->setEnabled(false);
    fixButton_->ActionHandler = [this] { fixButton_Action(); };

    setTabOrder(message_, fixButton_);
}

void sleepCheckSettingPreventingSleep::setIsValid(bool valid)
{
    // Stored first: a failure below leaves the new flag with the old image.
    misValid = valid;
    QImage image;
    // Big Sur and later get the drawn images. Earlier systems load named AppKit images, and a name
    // that yields nothing leaves the well with an empty QImage.
    if (KIV::operatingSystemisAtLeastBigSur)
        image = valid ? checkmarkCircleImage() : cautionImage();
    else
        image = imageOf(AppKit::NSImage_withName(valid ? QStringLiteral("NSImageNameMenuOnStateTemplate")
                                                       : QStringLiteral("NSImageNameCaution")));
    icon_->setImage(image);
}

bool sleepCheckSettingPreventingSleep::isFixable() const
{
    return fixButton_->isEnabled();
}

void sleepCheckSettingPreventingSleep::setIsFixable(bool fixable)
{
    fixButton_->setEnabled(fixable);
}

void sleepCheckSettingPreventingSleep::fixButton_Action()
{
    if (fixThis)
        fixThis();
}

void sleepCheckSettingPreventingSleep::Open()
{
    auto* box = new infoListBackgroundBox(this);
    // The box takes the row's rectangle as it is at this moment, and lower() keeps it behind the
    // icon, the label and the button.
    box->QWidget::setGeometry(rect());
    box->borderWidth = 0;
    box->cornerRadius = KIV::operatingSystemisAtLeastBigSur ? 8 : 0;
    box->lower();
    box->show();
    backgroundBox = box;
    // Coloured before OpenHandler runs, so a handler that recolours the box has the last word.
    applyBoxColor();
    if (OpenHandler)
        OpenHandler();
}

void sleepCheckSettingPreventingSleep::setBoxColorIndex(qint64 index)
{
    boxColorIndex_ = index;
    applyBoxColor();
}

void sleepCheckSettingPreventingSleep::applyBoxColor()
{
    // Before Open there is no box, so the index is only stored; it takes effect when Open calls
    // this.
    if (!backgroundBox)
        return;
    // Index 0 picks the base colour; any other value, such as 1, picks the alternate base.
    backgroundBox->fillColor = palette().color(boxColorIndex_ == 0 ? QPalette::Base : QPalette::AlternateBase);
    backgroundBox->update();
}

void sleepCheckSettingPreventingSleep::changeEvent(QEvent* event)
{
    // A palette change, such as a switch of appearance, recolours the box before the container
    // handles the event.
    if (event->type() == QEvent::PaletteChange)
        applyBoxColor();
    fw::ContainerControl::changeEvent(event);
}
