/*
 * Implements the AppKit-side objects: colours, images and the process-wide application, workspace,
 * document controller and running application. A colour holds either an RGB QColor, optionally
 * with the catalogue name it came from, or a pattern image. Methods that need components treat
 * pattern colours apart. The shared objects are made on first request and never freed. The
 * application's and running application's answers come from the simulated system's version, Qt's
 * application name and the main bundle.
 */
#include "bridge/nsAppKit.h"

#include "bridge/nsSystem.h"

#include <QCoreApplication>
#include <QHash>

namespace ns {

namespace {
// Looked up once and reused by every colour.
const Class* colorClass() { static const Class* c = requireClass(u"NSColor"); return c; }

// The system colours the program asks for by name, in their light appearance.
const QHash<QString, QColor>& systemColors()
{
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("separatorColor"), QColor(0, 0, 0, 26)},
        {QStringLiteral("gridColor"), QColor(230, 230, 230)},
        {QStringLiteral("labelColor"), QColor(0, 0, 0, 217)},
        {QStringLiteral("secondaryLabelColor"), QColor(0, 0, 0, 128)},
        {QStringLiteral("windowBackgroundColor"), QColor(236, 236, 236)},
        {QStringLiteral("controlBackgroundColor"), QColor(255, 255, 255)},
        {QStringLiteral("selectedContentBackgroundColor"), QColor(0, 99, 225)},
        {QStringLiteral("systemRedColor"), QColor(255, 59, 48)},
    };
    return colors;
}
}

// ---- Color

Color::Color(const QColor& color, QString catalogName)
    : Object(colorClass()), color_(color.toRgb()), name_(std::move(catalogName))
{
}

Color::Color(const QImage& pattern) : Object(colorClass()), pattern_(pattern) {}

Ref<Color> Color::withRGBA(double red, double green, double blue, double alpha)
{
    return make<Color>(QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)));
}

Ref<Color> Color::system(const QString& name)
{
    // An unknown name returns null. A known one, such as labelColor, becomes black with alpha 217
    // and keeps its name.
    const auto it = systemColors().constFind(name);
    if (it == systemColors().constEnd())
        return nullptr;
    return make<Color>(*it, name);
}

Ref<Color> Color::colorUsingGenericRGB() const
{
    // A pattern has no RGB components, so it yields null. Otherwise the result is a new colour
    // with the same components and no catalogue name.
    if (isPattern())
        return nullptr;
    return make<Color>(color_);
}

void Color::getRGBA(double* red, double* green, double* blue, double* alpha) const
{
    // A pattern colour has no components to report, so the call goes to unrecognizedSelector
    // instead.
    if (isPattern())
        unrecognizedSelector("getRed:green:blue:alpha:");
    *red = color_.redF();
    *green = color_.greenF();
    *blue = color_.blueF();
    *alpha = color_.alphaF();
}

bool Color::isEqual(const Object* other) const
{
    const auto* c = cast<Color>(other);
    // The catalogue name is not compared, so labelColor equals an unnamed colour with the same
    // components.
    return c && c->color_ == color_ && c->pattern_ == pattern_;
}

QString Color::description() const
{
    if (isPattern())
        return QStringLiteral("Pattern color %1 x %2").arg(pattern_.width()).arg(pattern_.height());
    return QStringLiteral("Generic RGB colorspace %1 %2 %3 %4")
        .arg(color_.redF())
        .arg(color_.greenF())
        .arg(color_.blueF())
        .arg(color_.alphaF());
}

// ---- Image

Image::Image(QImage image) : Object(requireClass(u"NSImage")), image_(std::move(image)) {}

// ---- shared application objects

Application::Application() : Object(requireClass(u"NSApplication")) {}

Application* Application::shared()
{
    static Application* const app = new Application;
    return app;
}

bool Application::respondsToSelector(QStringView selector) const
{
    // appearance is always answered. effectiveAppearance is answered only on system version 10.14
    // or later, so 10.13 answers false and 11.0 true. Every other selector answers false.
    if (selector == u"appearance")
        return true;
    if (selector == u"effectiveAppearance") {
        const auto v = ProcessInfo::current()->operatingSystemVersion();
        return v.majorVersion > 10 || (v.majorVersion == 10 && v.minorVersion >= 14);
    }
    return false;
}

Workspace::Workspace() : Object(requireClass(u"NSWorkspace")) {}

Workspace* Workspace::shared()
{
    static Workspace* const workspace = new Workspace;
    return workspace;
}

DocumentController::DocumentController() : Object(requireClass(u"NSDocumentController")) {}

DocumentController* DocumentController::shared()
{
    static DocumentController* const controller = new DocumentController;
    return controller;
}

RunningApplication::RunningApplication() : Object(requireClass(u"NSRunningApplication")) {}

RunningApplication* RunningApplication::current()
{
    static RunningApplication* const app = new RunningApplication;
    return app;
}

QString RunningApplication::localizedName() const
{
    // Qt's application name wins when an application object exists and the name is set. Otherwise
    // the main bundle's CFBundleName is used if it is a string, else empty text.
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QCoreApplication::applicationName();
    const auto* name = cast<String>(Bundle::mainBundle()->objectForInfoDictionaryKey(QStringLiteral("CFBundleName")));
    return name ? name->string() : QString();
}

}
