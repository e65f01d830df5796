#pragma once
// What the drawing and animation code takes from the system's graphics frameworks:
// bitmap drawing contexts, native colours from framework colours, and the class handles
// of the image-filter and timing-function classes.
#include "bridge/nsObject.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace CoreGraphics {

// Raised where a native call gives nothing (the framework's nil-object exception).
class NilObjectException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum CGImageAlphaInfo : int64_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaOnly = 7,
};
// Added to the alpha information for 32-bit floating-point components.
constexpr int64_t kCGBitmapFloatComponents = 256;

// A colour space: its model and number of colour components.
class ColorSpace {
public:
    enum Model { Monochrome = 0, RGB = 1, CMYK = 2 };
    static std::shared_ptr<ColorSpace> deviceRGB();
    static std::shared_ptr<ColorSpace> deviceGray();
    static std::shared_ptr<ColorSpace> deviceCMYK();

    ColorSpace(Model model, int components, QString name);
    Model model() const { return model_; }
    int numberOfComponents() const { return components_; }
    QString debugDescription() const;

private:
    Model model_;
    int components_;
    QString name_;
};

// A bitmap drawing context: pixels the system allocated, drawn into with a QPainter.
struct BitmapContext {
    QImage image;
    uint64_t width = 0;
    uint64_t height = 0;
    int64_t bitsPerComponent = 0;
    uint64_t bytesPerRow = 0;
    int64_t bitmapInfo = 0;
};

// A new context of that size. The colour space stays the caller's. A nil colour space,
// or a combination the system cannot draw into, is logged and raised as
// NilObjectException ("Failed to create CGBitmapContext {w:...}").
std::shared_ptr<BitmapContext> CGBitmapContextMake(uint64_t width, uint64_t height, const ColorSpace* colorSpace,
                                                   int64_t bitsPerComponent, bool alpha);
// 1 (premultiplied alpha, last) with alpha, else 5 (no alpha, last byte skipped).
CGImageAlphaInfo CIImageAlphaOptimal(bool alpha);
// The framework colour (0xTTRRGGBB, TT its transparency) as a colour with real
// components in the generic RGB space; alpha is 1 − transparency ÷ 255.
QColor CGColorCreate(uint32_t frameworkColor);

}

namespace CoreImage {

// Set by init() in this order; nil before. A class the system lacks stays nil.
inline const ns::Class* CISamplerClass = nullptr;
inline const ns::Class* CIImageClass = nullptr;
inline const ns::Class* CIColorClass = nullptr;
inline const ns::Class* CIVectorClass = nullptr;
void init();
// Looked up on the first read and kept, also when nil.
const ns::Class* CIFilterClass();

}

namespace CoreAnimation {

const ns::Class* CAMediaTimingFunctionClass();

}
