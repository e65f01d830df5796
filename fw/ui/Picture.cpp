/*
 * Owns an image, plus a painter and a Graphics that graphics() creates on its first call. Sizes in
 * points are the pixel size divided by the device pixel ratio. The painter must not outlive the
 * image it paints into. So the destructor and move assignment drop graphics first, then the
 * painter, and only then touch the image.
 */
#include "fw/ui/Picture.h"

#include "fw/ui/Graphics.h"

#include <QPainter>
#include <cmath>
#include <utility>

namespace fw {

Picture::Picture() : image_(std::make_unique<QImage>()) {}

Picture::Picture(int width, int height, double scale)
    : image_(std::make_unique<QImage>(int(std::lround(width * scale)), int(std::lround(height * scale)),
                                      QImage::Format_ARGB32_Premultiplied))
{
    image_->setDevicePixelRatio(scale);
    image_->fill(Qt::transparent);
}

Picture::Picture(const QImage& image) : image_(std::make_unique<QImage>(image)) {}

Picture::Picture(Picture&& other) noexcept
    : image_(std::exchange(other.image_, std::make_unique<QImage>())),
      painter_(std::move(other.painter_)),
      graphics_(std::move(other.graphics_))
{
}
Picture& Picture::operator=(Picture&& other) noexcept
{
    if (this != &other) {
        graphics_.reset();
        painter_.reset();
        image_ = std::exchange(other.image_, std::make_unique<QImage>());
        painter_ = std::move(other.painter_);
        graphics_ = std::move(other.graphics_);
    }
    return *this;
}

Picture::~Picture()
{
    // The graphics draws through the painter, and the painter into the image.
    graphics_.reset();
    painter_.reset();
}

bool Picture::isNull() const
{
    return image_->isNull();
}

int Picture::Width() const
{
    return int(std::lround(image_->width() / image_->devicePixelRatio()));
}

int Picture::Height() const
{
    return int(std::lround(image_->height() / image_->devicePixelRatio()));
}

double Picture::scale() const
{
    return image_->devicePixelRatio();
}

const QImage& Picture::image() const
{
    return *image_;
}

Graphics& Picture::graphics()
{
    if (!graphics_) {
        painter_ = std::make_unique<QPainter>(image_.get());
        graphics_ = std::make_unique<Graphics>(*painter_, Width(), Height());
    }
    return *graphics_;
}

}
