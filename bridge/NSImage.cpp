/*
 * Wraps one native image with OSObject's reference rules and reports its device-independent size
 * as whole numbers.
 */
#include "bridge/NSImage.h"

#include "bridge/AppKitImages.h"

// The handle is not passed to OSObject. setHandle retains it, while direct assignment adopts the
// caller's reference. A nil image leaves both mHandle and ptrValue empty.
NSImage::NSImage(ns::Image* image, bool retainIt)
{
    if (!image)
        return;
    if (retainIt)
        setHandle(image);
    else
        mHandle = image;
    ptrValue = image;
}

std::shared_ptr<NSImage> NSImage::withName(const QString& name)
{
    const ns::Ref<ns::Image> image = AppKit::NSImage_withName(name);
    // Retained, since image keeps its own reference; a nil lookup still gives a wrapper, empty.
    return std::make_shared<NSImage>(image.get(), true);
}

std::shared_ptr<NSImage> NSImage::withPath(const QString& path)
{
    ns::Ref<ns::Image> image = AppKit::NSImage_withPath(path);
    if (!image)
        return nullptr;
    // take hands the reference over, so the wrapper adopts it.
    return std::make_shared<NSImage>(image.take(), false);
}

std::shared_ptr<NSImage> NSImage::withSymbolName(const QString& symbolName, const QString& accessibilityDescription)
{
    // The description is accepted but not used.
    Q_UNUSED(accessibilityDescription);
    if (!AppKit::systemSymbolsAvailable())
        return nullptr;
    const ns::Ref<ns::Image> image = AppKit::systemSymbol(symbolName);
    return std::make_shared<NSImage>(image.get(), true);
}

int64_t NSImage::width() const
{
    const auto* image = ns::cast<ns::Image>(Handle());
    // The cast truncates, e.g. 31.7 wide gives 31; an empty wrapper gives 0.
    return image ? int64_t(image->image().deviceIndependentSize().width()) : 0;
}

int64_t NSImage::height() const
{
    const auto* image = ns::cast<ns::Image>(Handle());
    return image ? int64_t(image->image().deviceIndependentSize().height()) : 0;
}

Foundation::NSSize NSImage::imageSize() const
{
    return Foundation::NSSize(double(width()), double(height()));
}
