#pragma once
// AppKit's objects as our native objects. Views and windows are Qt widgets and need no
// object here; what remains are colours, images and the shared application objects.
#include "bridge/nsObject.h"

#include <QColor>
#include <QImage>

namespace ns {

// NSColor: a colour with RGB components, or a pattern that has none.
class Color : public Object {
public:
    explicit Color(const QColor& color, QString catalogName = {});
    explicit Color(const QImage& pattern);

    static Ref<Color> fromQColor(const QColor& color) { return make<Color>(color); }
    static Ref<Color> withRGBA(double red, double green, double blue, double alpha);
    static Ref<Color> withPatternImage(const QImage& pattern) { return make<Color>(pattern); }
    // Named system colours ("separatorColor", "gridColor", ...); nil for unknown names.
    static Ref<Color> system(const QString& name);

    bool isPattern() const { return !pattern_.isNull(); }
    const QImage& patternImage() const { return pattern_; }
    const QString& catalogName() const { return name_; }
    // colorUsingColorSpace: with the generic RGB space; nil for a pattern.
    Ref<Color> colorUsingGenericRGB() const;
    // getRed:green:blue:alpha: components 0 to 1.
    void getRGBA(double* red, double* green, double* blue, double* alpha) const;
    const QColor& rgb() const { return color_; }

    bool isEqual(const Object* other) const override;
    QString description() const override;
    Ref<Object> copy() const override { return Ref<Object>::retained(const_cast<Color*>(this)); }

private:
    QColor color_;
    QImage pattern_;
    QString name_;
};

// NSImage: a picture.
class Image : public Object {
public:
    explicit Image(QImage image);
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

// The process's application object (NSApplication's sharedApplication).
class Application : public Object {
public:
    static Application* shared();
    // Whether the application answers "effectiveAppearance", which the system offers
    // from macOS 10.14; every system answers "appearance".
    bool respondsToSelector(QStringView selector) const;

private:
    Application();
};

// NSWorkspace's sharedWorkspace.
class Workspace : public Object {
public:
    static Workspace* shared();

private:
    Workspace();
};

// NSDocumentController's sharedDocumentController.
class DocumentController : public Object {
public:
    static DocumentController* shared();

private:
    DocumentController();
};

// NSRunningApplication of the current process.
class RunningApplication : public Object {
public:
    static RunningApplication* current();
    // The name the desktop knows the running program by.
    QString localizedName() const;

private:
    RunningApplication();
};

}
