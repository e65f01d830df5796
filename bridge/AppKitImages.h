#pragma once
// Images found by name, path, symbol or file type, and images derived from others. The
// desktop's icon theme stands in for the system's images and symbols; images of the
// application come from its resources folder. A template image (drawn in the text
// colour by the views) carries the text "NSImageTemplate" = "1" in its QImage.
#include "bridge/nsAppKit.h"

#include <QString>

namespace AppKit {

// Nothing for an empty or blank name; else the first of: an image of that name, the
// same without its first "ImageName" ("NSImageNameCaution" finds "NSCaution"), the
// file at the path (absolute, or relative to the resources folder when it holds a
// "/"), the image whose name an AppKit constant of that name holds.
ns::Ref<ns::Image> NSImage_withName(const QString& name);
// The image in the file, or nothing.
ns::Ref<ns::Image> NSImage_withPath(const QString& path);
// The system symbol ("doc.on.doc") from macOS 11 on, else (or without one) the named
// image.
ns::Ref<ns::Image> NSImage_withSymbolNameAndFallBack(const QString& symbolName, const QString& accessibilityDescription,
                                                     const QString& fallbackName);
// The icon of a classic type code: "APPL", "gwin", "favs", with or without quotes.
ns::Ref<ns::Image> NSImage_withClassicIcon(const QString& code);
ns::Ref<ns::Image> NSImage_cautionIcon();
// A new image of exactly that size (0 means the menu icon size) with the source scaled
// to fit and centred; keeps the template flag. Nothing without a source or a size.
ns::Ref<ns::Image> NSImage_scaleAndPadToSize(const ns::Image* image, double width, double height);
// Every drawn pixel in the colour, keeping its alpha; not a template.
ns::Ref<ns::Image> NSImage_colorize(const ns::Image* image, const ns::Color* color);
// A copy with the source's size, pixels and template flag.
ns::Ref<ns::Image> NSImage_clone(const ns::Image* image);

bool isTemplateImage(const QImage& image);
void setTemplateImage(QImage& image, bool isTemplate);

// The icon for NSImageForFileType.
ns::Ref<ns::Image> fileTypeIcon(const QString& fileType);

// Whether system symbols are there (macOS 11 and later); asked once.
bool systemSymbolsAvailable();
// The symbol's image, or nothing.
ns::Ref<ns::Image> systemSymbol(const QString& symbolName);

}
