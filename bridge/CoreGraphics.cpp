/*
 * Builds QImage-backed bitmap contexts, device colour spaces and colours from framework values,
 * and looks up filter and timing class handles by name. CGBitmapContextMake derives alpha
 * information and bytes per pixel from the colour space, depth and alpha flag, then asks
 * pixelFormat for a matching QImage format. No format, a bad size or a null image is logged and
 * thrown. CoreImage::init fills the four class globals.
 */
#include "bridge/CoreGraphics.h"

#include "bridge/Log.h"

namespace CoreGraphics {

ColorSpace::ColorSpace(Model model, int components, QString name)
    : model_(model), components_(components), name_(std::move(name))
{
}

std::shared_ptr<ColorSpace> ColorSpace::deviceRGB()
{
    return std::make_shared<ColorSpace>(RGB, 3, QStringLiteral("kCGColorSpaceDeviceRGB"));
}

std::shared_ptr<ColorSpace> ColorSpace::deviceGray()
{
    return std::make_shared<ColorSpace>(Monochrome, 1, QStringLiteral("kCGColorSpaceDeviceGray"));
}

std::shared_ptr<ColorSpace> ColorSpace::deviceCMYK()
{
    return std::make_shared<ColorSpace>(CMYK, 4, QStringLiteral("kCGColorSpaceDeviceCMYK"));
}

QString ColorSpace::debugDescription() const
{
    return QStringLiteral("<CGColorSpace> (%1; %2 components)").arg(name_).arg(components_);
}

CGImageAlphaInfo CIImageAlphaOptimal(bool alpha)
{
    return alpha ? kCGImageAlphaPremultipliedLast : kCGImageAlphaNoneSkipLast;
}

namespace {

// The pixel format the system draws into for a layout, or Format_Invalid.
QImage::Format pixelFormat(ColorSpace::Model model, int components, int64_t bits, int64_t alphaInfo)
{
    // Only the low byte names the alpha layout, so the float flag added for 32-bit components is
    // masked off: 1 + 256 = 257 reads as 1.
    const int64_t alpha = alphaInfo & 0xff;
    // RGB arrives here only as four components; any alpha other than premultiplied-last picks the
    // format with a skipped byte.
    if (model == ColorSpace::RGB && components == 4) {
        switch (bits) {
        case 8: return alpha == kCGImageAlphaPremultipliedLast ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888;
        case 16: return alpha == kCGImageAlphaPremultipliedLast ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBX64;
        case 32: return alpha == kCGImageAlphaPremultipliedLast ? QImage::Format_RGBA32FPx4_Premultiplied : QImage::Format_RGBX32FPx4;
        }
    }
    // Gray works at 8 bits with or without a pure alpha channel, but at 16 bits only without
    // alpha; CMYK never gets a format.
    if (model == ColorSpace::Monochrome && components == 1 && bits == 8)
        return alpha == kCGImageAlphaOnly ? QImage::Format_Alpha8 : QImage::Format_Grayscale8;
    if (model == ColorSpace::Monochrome && components == 1 && bits == 16 && alpha == kCGImageAlphaNone)
        return QImage::Format_Grayscale16;
    return QImage::Format_Invalid;
}

}

std::shared_ptr<BitmapContext> CGBitmapContextMake(uint64_t width, uint64_t height, const ColorSpace* colorSpace,
                                                   int64_t bitsPerComponent, bool alpha)
{
    uint64_t bytesPerPixel = 0;
    int64_t alphaInfo = 0;
    if (colorSpace) {
        int components = colorSpace->numberOfComponents();
        switch (colorSpace->model()) {
        case ColorSpace::Monochrome:
            alphaInfo = alpha ? kCGImageAlphaOnly : kCGImageAlphaNone;
            break;
        case ColorSpace::RGB:
            // RGB always takes four components in memory, so the pixel size counts the alpha or
            // padding component: 8 bits give 4 bytes, 16 give 8, 32 give 16.
            components = 4;
            alphaInfo = CIImageAlphaOptimal(alpha);
            break;
        default:
            alphaInfo = kCGImageAlphaNone;
            break;
        }
        // Truncated after the multiplication, so one component below 8 bits gives 0 bytes per
        // pixel.
        bytesPerPixel = uint64_t(double(components) * (double(bitsPerComponent) / 8.0));
        if (bitsPerComponent == 32)
            alphaInfo += kCGBitmapFloatComponents;

        const QImage::Format format = pixelFormat(colorSpace->model(), components, bitsPerComponent, alphaInfo);
        // QImage takes int sizes, so each dimension must be 1 to INT32_MAX; anything else falls
        // through to the log and exception.
        if (format != QImage::Format_Invalid && width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX) {
            QImage image(int(width), int(height), format);
            if (!image.isNull()) {
                image.fill(Qt::transparent);
                auto context = std::make_shared<BitmapContext>();
                context->image = std::move(image);
                context->width = width;
                context->height = height;
                context->bitsPerComponent = bitsPerComponent;
                // Width times the truncated pixel size, which can differ from QImage's aligned
                // bytesPerLine for one-byte pixels.
                context->bytesPerRow = width * bytesPerPixel;
                context->bitmapInfo = alphaInfo;
                return context;
            }
        }
    }
    // Reached for a nil colour space, an unsupported layout, a bad size or a null image; bytes per
    // row shows 0 without a colour space.
    const QString text = QStringLiteral("Failed to create CGBitmapContext {w:%1 h:%2 d:%3 bpr:%4 cs:%5 ac:%6")
                             .arg(width)
                             .arg(height)
                             .arg(bitsPerComponent)
                             .arg(width * bytesPerPixel)
                             .arg(colorSpace ? colorSpace->debugDescription() : QStringLiteral("nil"))
                             .arg(alphaInfo);
    ns::log(QStringLiteral("CoreGraphics.CGBitmapContextMake ") + text);
    throw NilObjectException(text.toStdString());
}

QColor CGColorCreate(uint32_t frameworkColor)
{
    // Each byte is scaled to 0–1 and the top byte is transparency, so 0x00FF0000 is opaque red and
    // 0xFF000000 is fully transparent.
    const double red = double((frameworkColor >> 16) & 0xff) / 255.0;
    const double green = double((frameworkColor >> 8) & 0xff) / 255.0;
    const double blue = double(frameworkColor & 0xff) / 255.0;
    const double alpha = 1.0 - double((frameworkColor >> 24) & 0xff) / 255.0;
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

}

namespace CoreImage {

void init()
{
    CISamplerClass = ns::Class::named(u"CISampler");
    CIImageClass = ns::Class::named(u"CIImage");
    CIColorClass = ns::Class::named(u"CIColor");
    CIVectorClass = ns::Class::named(u"CIVector");
}

const ns::Class* CIFilterClass()
{
    static const ns::Class* const cls = ns::Class::named(u"CIFilter");
    return cls;
}

}

namespace CoreAnimation {

const ns::Class* CAMediaTimingFunctionClass()
{
    static const ns::Class* const cls = ns::Class::named(u"CAMediaTimingFunction");
    return cls;
}

}
