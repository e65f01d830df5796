/*
 * Finds images for AppKit names in the application's resources and in the desktop's PNG icon
 * themes, and wraps them as ns::Image. Template images are marked by a text key stored in the
 * QImage. Named system images and symbol names map to ordered lists of theme icon names. A file
 * type resolves through a classic code, the folder identifier, or the MIME database, with a
 * generic text icon as the last name. Scaling, colourizing and cloning draw new
 * ARGB32-premultiplied images and either carry the template mark over or drop it. Nothing is
 * cached, so every lookup searches the disk again.
 */
#include "bridge/AppKitImages.h"

#include "bridge/ExportedConstants.h"
#include "bridge/Log.h"
#include "bridge/SystemVersion.h"
#include "bridge/nsSystem.h"
#include "bridge/nsValues.h"
#include "fw/Text.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>
#include <QStringList>

namespace AppKit {

namespace {

// The side used when a caller passes 0 for the width or the height.
constexpr int kMenuItemIconSize = 16;
// Stored in the QImage's text metadata, where "1" means template and an empty string means not a
// template.
const QString kTemplateKey = QStringLiteral("NSImageTemplate");

// The first image of one of the names in the desktop's icon themes.
QImage themeImage(const QStringList& names)
{
    static const QStringList themes = {QStringLiteral("Adwaita"), QStringLiteral("hicolor")};
    static const QStringList sizes = {QStringLiteral("48x48"), QStringLiteral("32x32"), QStringLiteral("64x64")};
    static const QStringList contexts = {QStringLiteral("legacy"), QStringLiteral("status"), QStringLiteral("actions"),
                                         QStringLiteral("apps"), QStringLiteral("places"), QStringLiteral("mimetypes"),
                                         QStringLiteral("emblems"), QStringLiteral("devices")};
    // Every "icons" directory under the generic data locations, searched in the order locateAll
    // gives them.
    const QStringList roots = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory);
    // The icon name is the outermost loop, so an earlier name found anywhere beats a later name in
    // a preferred theme. Within one name the order is root, then Adwaita before hicolor, then 48
    // before 32 before 64, then the context. In fileTypeIcon, "text-x-generic" is therefore tried
    // only after the MIME names have missed in every root.
    for (const QString& name : names)
        for (const QString& root : roots)
            for (const QString& theme : themes)
                for (const QString& size : sizes)
                    for (const QString& context : contexts) {
                        QImage image;
                        const QString file = QStringLiteral("%1/%2/%3/%4/%5.png").arg(root, theme, size, context, name);
                        // Converting here gives every theme image the same format that blank() and
                        // the drawing helpers use.
                        if (QFileInfo::exists(file) && image.load(file))
                            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    }
    // A null image, which wrap() turns into nullptr.
    return {};
}

// The system's named images and what the icon themes call them.
const QHash<QString, QStringList>& systemImageNames()
{
    static const QHash<QString, QStringList> names = {
        {QStringLiteral("NSCaution"), {QStringLiteral("dialog-warning")}},
        {QStringLiteral("NSApplicationIcon"), {QStringLiteral("application-x-executable")}},
        {QStringLiteral("NSActionTemplate"), {QStringLiteral("emblem-system"), QStringLiteral("preferences-system")}},
        {QStringLiteral("NSPreferencesGeneral"), {QStringLiteral("preferences-system")}},
        {QStringLiteral("NSFollowLinkFreestandingTemplate"), {QStringLiteral("go-next")}},
        {QStringLiteral("NSMenuOnStateTemplate"), {QStringLiteral("object-select")}},
        {QStringLiteral("NSStatusNone"), {QStringLiteral("user-offline")}},
        {QStringLiteral("NSShareTemplate"), {QStringLiteral("emblem-shared"), QStringLiteral("send-to")}},
        {QStringLiteral("NSInfo"), {QStringLiteral("dialog-information")}},
    };
    return names;
}

const QHash<QString, QStringList>& symbolNames()
{
    static const QHash<QString, QStringList> names = {
        {QStringLiteral("doc.on.doc"), {QStringLiteral("edit-copy")}},
        {QStringLiteral("info.circle"), {QStringLiteral("dialog-information")}},
        {QStringLiteral("exclamationmark.triangle.fill"), {QStringLiteral("dialog-warning")}},
        {QStringLiteral("heart.fill"), {QStringLiteral("emblem-favorite")}},
        {QStringLiteral("checklist"), {QStringLiteral("view-list"), QStringLiteral("format-justify-left")}},
        {QStringLiteral("battery.50"), {QStringLiteral("battery-good"), QStringLiteral("battery")}},
        {QStringLiteral("arrow.left.arrow.right"), {QStringLiteral("view-refresh")}},
        {QStringLiteral("switch.2"), {QStringLiteral("preferences-other"), QStringLiteral("preferences-system")}},
        {QStringLiteral("doc.text.below.ecg"), {QStringLiteral("x-office-document"), QStringLiteral("text-x-generic")}},
        {QStringLiteral("gearshape"), {QStringLiteral("emblem-system"), QStringLiteral("preferences-system")}},
        {QStringLiteral("tray.full"), {QStringLiteral("drive-harddisk"), QStringLiteral("folder")}},
        {QStringLiteral("bell.badge"), {QStringLiteral("preferences-desktop-notification"), QStringLiteral("mail-unread"),
                                        QStringLiteral("dialog-information")}},
    };
    return names;
}

ns::Ref<ns::Image> wrap(QImage image, bool isTemplate)
{
    // A failed lookup or load comes back as nullptr rather than as an empty ns::Image.
    if (image.isNull())
        return nullptr;
    setTemplateImage(image, isTemplate);
    return ns::make<ns::Image>(image);
}

// "imageNamed:": the application's resources, then the system's images.
ns::Ref<ns::Image> imageNamed(const QString& name)
{
    const QString resources = ns::Bundle::mainBundle()->resourcePath();
    // The template mark comes from the name alone; for example "NSActionTemplate" is a template,
    // "NSCaution" is not.
    const bool isTemplate = name.endsWith(QLatin1String("Template"));
    // With no resource path, the lookup goes straight to the system names. The bare name is tried
    // before the suffixed ones, so a file named exactly as asked wins over "name.png".
    if (!resources.isEmpty())
        for (const char* suffix : {"", ".png", ".svg", ".jpg", ".tiff"}) {
            QImage image;
            const QString file = resources + u'/' + name + QLatin1String(suffix);
            if (QFileInfo(file).isFile() && image.load(file))
                return wrap(image, isTemplate);
        }
    // System images are reached only after every resource candidate has missed.
    const auto system = systemImageNames().constFind(name);
    if (system != systemImageNames().constEnd())
        return wrap(themeImage(*system), isTemplate);
    return nullptr;
}

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

}

bool isTemplateImage(const QImage& image)
{
    return image.text(kTemplateKey) == QLatin1String("1");
}

void setTemplateImage(QImage& image, bool isTemplate)
{
    image.setText(kTemplateKey, isTemplate ? QStringLiteral("1") : QString());
}

ns::Ref<ns::Image> NSImage_withPath(const QString& path)
{
    QImage image;
    if (path.isEmpty() || !QFileInfo(path).isFile() || !image.load(path))
        return nullptr;
    return ns::make<ns::Image>(image);
}

ns::Ref<ns::Image> NSImage_withName(const QString& name)
{
    // Empty and whitespace-only names give nullptr without any lookup.
    if (fw::Trim(name).isEmpty())
        return nullptr;
    if (auto image = imageNamed(name))
        return image;
    // Every "ImageName" is removed; for example "NSImageNameCaution" becomes "NSCaution", which
    // systemImageNames maps to "dialog-warning".
    if (auto image = imageNamed(fw::Replace(name, QStringLiteral("ImageName"), QString())))
        return image;
    // An absolute path is loaded as it is; a relative path with a slash is resolved against the
    // resource directory.
    if (name.startsWith(u'/')) {
        if (auto image = NSImage_withPath(name))
            return image;
    } else if (name.contains(u'/')) {
        if (auto image = NSImage_withPath(ns::Bundle::mainBundle()->resourcePath() + u'/' + name))
            return image;
    }
    // Last resort: an exported AppKit constant. If it is a string, its text goes through
    // imageNamed alone, not through the path steps above.
    if (const void* constant = ns::constantPointer(name, QStringLiteral("AppKit"))) {
        const auto* object = static_cast<const ns::Object*>(constant);
        if (const auto* text = ns::cast<ns::String>(object))
            return imageNamed(text->string());
        // A constant that is not a string is logged, and the call falls through to nullptr.
        ns::log(QStringLiteral("AppKit.NSImage_withName object is not a string: ") + object->description());
    }
    return nullptr;
}

bool systemSymbolsAvailable()
{
    // Read once, on the first call, and kept for the rest of the run.
    static const bool available = ns::systemVersionFlags().atLeastBigSur;
    return available;
}

ns::Ref<ns::Image> systemSymbol(const QString& symbolName)
{
    const auto names = symbolNames().constFind(symbolName);
    // An unmapped symbol gives nullptr, which sends NSImage_withSymbolNameAndFallBack on to the
    // fallback name.
    if (names == symbolNames().constEnd())
        return nullptr;
    return wrap(themeImage(*names), false);
}

ns::Ref<ns::Image> NSImage_withSymbolNameAndFallBack(const QString& symbolName, const QString& accessibilityDescription,
                                                     const QString& fallbackName)
{
    Q_UNUSED(accessibilityDescription);
    // Symbols are tried only when the Big Sur flag is set; before that, the fallback name is used
    // directly. The accessibility description is not used.
    if (systemSymbolsAvailable())
        if (auto symbol = systemSymbol(symbolName))
            return symbol;
    return NSImage_withName(fallbackName);
}

ns::Ref<ns::Image> fileTypeIcon(const QString& fileType)
{
    static const QHash<QString, QStringList> classic = {
        {QStringLiteral("'APPL'"), {QStringLiteral("application-x-executable")}},
        {QStringLiteral("'gwin'"), {QStringLiteral("window-new"), QStringLiteral("preferences-system-windows")}},
        {QStringLiteral("'favs'"), {QStringLiteral("starred"), QStringLiteral("emblem-favorite")}},
    };
    QStringList names;
    // The order is classic code, then "public.folder", then MIME type name, then extension.
    if (const auto code = classic.constFind(fileType); code != classic.constEnd()) {
        names = *code;
    } else if (fileType == QLatin1String("public.folder")) {
        names << QStringLiteral("folder");
    } else {
        QMimeDatabase db;
        QMimeType mime = db.mimeTypeForName(fileType);
        // A plain extension is not a MIME name, so "pdf" is matched again as the file name
        // "file.pdf".
        if (!mime.isValid())
            mime = db.mimeTypeForFile(QStringLiteral("file.") + fileType, QMimeDatabase::MatchExtension);
        names << mime.iconName() << mime.genericIconName();
    }
    // Added last, so the specific names are always tried before the generic text icon.
    names << QStringLiteral("text-x-generic");
    return wrap(themeImage(names), false);
}

ns::Ref<ns::Image> NSImage_withClassicIcon(const QString& code)
{
    // A lone "'" is not counted as quoted because of the size test; unquoted input keeps at most
    // four characters, so "APPL" becomes "'APPL'".
    const bool quoted = code.startsWith(u'\'') && code.endsWith(u'\'') && code.size() > 1;
    return fileTypeIcon(quoted ? code : u'\'' + code.left(4) + u'\'');
}

ns::Ref<ns::Image> NSImage_cautionIcon()
{
    return NSImage_withName(QStringLiteral("NSImageNameCaution"));
}

ns::Ref<ns::Image> NSImage_scaleAndPadToSize(const ns::Image* image, double width, double height)
{
    // Zero means the menu-item size of 16; a negative size, or a null image, gives nullptr below.
    if (width == 0)
        width = kMenuItemIconSize;
    if (height == 0)
        height = kMenuItemIconSize;
    if (!image || width <= 0 || height <= 0)
        return nullptr;
    const QImage& source = image->image();
    const double sw = source.width();
    const double sh = source.height();
    // An empty source gives nullptr, which avoids dividing by zero when the scale is computed.
    if (sw == 0 || sh == 0)
        return nullptr;
    // One scale for both axes keeps the aspect ratio; a 32×16 image into 16×16 gives k = 0.5,
    // drawn 16×8 and offset 4 down, so it stays centred.
    const double k = qMin(width / sw, height / sh);
    QImage result = blank(int(width), int(height));
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Source mode copies the pixels, alpha included, into the transparent canvas instead of
        // blending them over it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF((width - sw * k) / 2, (height - sh * k) / 2, sw * k, sh * k), source,
                          QRectF(0, 0, sw, sh));
    }
    // The template mark of the source is kept on the scaled image.
    return wrap(result, isTemplateImage(source));
}

ns::Ref<ns::Image> NSImage_colorize(const ns::Image* image, const ns::Color* color)
{
    if (!image)
        return nullptr;
    const QImage& source = image->image();
    QImage result = blank(source.width(), source.height());
    {
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, source);
        // SourceAtop paints the colour only where the copied image has alpha, so the shape keeps
        // its transparency; a null colour paints black.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(result.rect(), color ? color->rgb() : QColor(Qt::black));
    }
    // A colourized image is never a template, whatever the source was.
    return wrap(result, false);
}

ns::Ref<ns::Image> NSImage_clone(const ns::Image* image)
{
    if (!image)
        return nullptr;
    // copy() makes a deep copy, so the clone shares no pixel data with the original; the template
    // mark is read from the original.
    QImage copy = image->image().copy();
    return wrap(copy, isTemplateImage(image->image()));
}

}
