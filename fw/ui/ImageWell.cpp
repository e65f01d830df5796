/*
 * Keeps one image and paints it, fitted to the widget's size with its aspect ratio kept and
 * centred; setImage stores the image and schedules a repaint.
 */
#include "fw/ui/ImageWell.h"

#include <QPainter>

namespace fw {

ImageWell::ImageWell(QWidget* parent) : QWidget(parent), Control(static_cast<QWidget&>(*this)) {}

void ImageWell::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void ImageWell::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    // The logical size (pixels divided by the device pixel ratio) is what gets scaled, so a
    // 200×100 image in a 100×100 well becomes 100×50, drawn 25 down.
    const QSizeF fitted = image_.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}

}
