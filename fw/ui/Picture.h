#pragma once
// A picture: an image whose size is counted in points, with a device pixel ratio for
// backing scales above 1, and a Graphics that draws into it.
#include <QImage>
#include <memory>

class QPainter;

namespace fw {

class Graphics;

class Picture {
public:
    Picture();
    // A transparent picture of width × height points held at scale pixels per point.
    Picture(int width, int height, double scale = 1.0);
    // Keeps the image's own device pixel ratio.
    explicit Picture(const QImage& image);
    Picture(Picture&&) noexcept;
    Picture& operator=(Picture&&) noexcept;
    ~Picture();

    bool isNull() const;
    int Width() const;
    int Height() const;
    double scale() const;

    // The pixels as drawn so far. Drawing goes straight into them, so keep a copy
    // (QImage::copy) rather than a shared QImage when the picture is drawn on later.
    const QImage& image() const;

    // Made on first use and kept, with its state, for the picture's life.
    Graphics& graphics();

private:
    std::unique_ptr<QImage> image_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<Graphics> graphics_;
};

}
