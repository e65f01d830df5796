#pragma once
// The program's holder of one native image, with its size and the shared lookups.
#include "bridge/FoundationTypes.h"
#include "bridge/OSObject.h"
#include "bridge/nsAppKit.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

class NSImage : public OSObject {
public:
    // With retainIt false the wrapper takes over the caller's reference. A nil image
    // leaves it empty.
    NSImage(ns::Image* image, bool retainIt);

    // The image pointer given to the constructor.
    ns::Image* operator_convert() const { return ptrValue; }

    // A wrapper of the named image, also when nothing was found (then empty).
    static std::shared_ptr<NSImage> withName(const QString& name);
    // Nothing when the file holds no image.
    static std::shared_ptr<NSImage> withPath(const QString& path);
    // Nothing on a system without symbols; else a wrapper of the symbol (empty without one).
    static std::shared_ptr<NSImage> withSymbolName(const QString& symbolName, const QString& accessibilityDescription);

    int64_t width() const;
    int64_t height() const;
    Foundation::NSSize imageSize() const;

    QVariant tag;  // the caller's
    ns::Image* ptrValue = nullptr;
};
