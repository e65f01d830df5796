/*
 * Answers AppKit's colour, font, appearance and defaults queries from Qt. Colours are read from
 * palette() at every call, with nothing cached, so they follow palette changes. Appearance names
 * come from a dynamic property, searched up the QObject parent chain. Defaults come from
 * Foundation's standard object, or from a fresh lookup when that is not set yet. Animation
 * grouping is only a counter.
 */
#include "bridge/AppKitFunctions.h"

#include "bridge/AppKit.h"
#include "bridge/AppKitImages.h"
#include "bridge/ExportedConstants.h"
#include "bridge/Foundation.h"
#include "bridge/SystemVersion.h"
#include "bridge/nsUserDefaults.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QVariant>

namespace AppKit {

namespace {

// The desktop's palette; a process without a display (a tool, a test) gets a light one.
QPalette palette()
{
    // Only a QGuiApplication has a desktop palette; qobject_cast gives null for a plain
    // QCoreApplication or when there is no instance.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    // The Window colour is (239, 239, 239), with lightness 239, which is not below 128, so
    // NSAppearance_current answers the light Aqua name in a process without a display.
    QPalette light(QColor(0, 0, 0), QColor(239, 239, 239), QColor(255, 255, 255), QColor(160, 160, 160),
                   QColor(200, 200, 200), QColor(0, 0, 0), QColor(255, 255, 255));
    light.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
    // The active and inactive highlights differ, so the unemphasized selection colour uses the
    // inactive one as it is.
    light.setColor(QPalette::Active, QPalette::Highlight, QColor(48, 140, 198));
    light.setColor(QPalette::Inactive, QPalette::Highlight, QColor(220, 220, 220));
    return light;
}

ns::UserDefaults* standardDefaults()
{
    // Uses the object cached by Foundation's set-up when it exists, and asks standardUserDefaults
    // otherwise.
    return Foundation::NSUserDefaults_standard ? Foundation::NSUserDefaults_standard
                                               : ns::UserDefaults::standardUserDefaults();
}

}

ns::Ref<ns::Array> NSColor_alternatingContentBackgroundColors()
{
    const QPalette p = palette();
    return ns::Array::withObjects({ns::Color::fromQColor(p.color(QPalette::Active, QPalette::Base)),
                                   ns::Color::fromQColor(p.color(QPalette::Active, QPalette::AlternateBase))});
}

ns::Ref<ns::Color> NSColor_selectedContentBackgroundColor()
{
    return ns::Color::fromQColor(palette().color(QPalette::Active, QPalette::Highlight));
}

ns::Ref<ns::Color> NSColor_unemphasizedSelectedContentBackgroundColor()
{
    const QPalette p = palette();
    const QColor inactive = p.color(QPalette::Inactive, QPalette::Highlight);
    // Different active and inactive highlights mean the palette already tells focused from
    // unfocused selections apart.
    if (inactive != p.color(QPalette::Active, QPalette::Highlight))
        return ns::Color::fromQColor(inactive);
    // A palette that keeps one highlight for both gets the system's neutral grey, so a
    // selection without the focus still looks different from one with it.
    const bool dark = p.color(QPalette::Active, QPalette::Base).lightness() < 128;
    return ns::Color::fromQColor(dark ? QColor(70, 70, 70) : QColor(220, 220, 220));
}

ns::Ref<ns::Color> NSColor_destructiveLabelDarkVariant()
{
    if (ns::systemVersionFlags().atLeastBigSur)
        return ns::Color::withRGBA(1.0, 140.0 / 255.0, 129.0 / 255.0, 1.0);
    return ns::Color::system(QStringLiteral("systemRedColor"));
}

namespace {

ns::Ref<ns::Color> appearanceColor(const QObject* view, const QColor& light, const QColor& dark)
{
    // The appearance is resolved again at every call, so a name set on the view or on one of its
    // ancestors takes effect at the next drawing.
    return ns::Color::fromQColor(NSAppearance_isDark(NSAppearance_of(view)) ? dark : light);
}

}

ns::Ref<ns::Color> NSColor_textBackgroundColor(const QObject* view)
{
    return appearanceColor(view, QColor(255, 255, 255), QColor(30, 30, 30));
}

ns::Ref<ns::Color> NSColor_placeholderTextColor(const QObject* view)
{
    return appearanceColor(view, QColor(0, 0, 0, 63), QColor(255, 255, 255, 63));
}

ns::Ref<ns::Color> NSColor_controlTextColor(const QObject* view)
{
    return appearanceColor(view, QColor(0, 0, 0, 217), QColor(255, 255, 255, 217));
}

ns::Ref<ns::Color> NSColor_selectedControlColor(const QObject* view)
{
    return appearanceColor(view, QColor(179, 215, 255), QColor(63, 99, 139));
}

ns::Ref<ns::Color> NSColor_shadowColor(const QObject* view)
{
    return appearanceColor(view, QColor(0, 0, 0), QColor(0, 0, 0));
}

QString NSFont_systemFontName(const QString& weightName, float size, bool monospacedDigits)
{
    Q_UNUSED(weightName);
    Q_UNUSED(size);
    Q_UNUSED(monospacedDigits);
    // QFontDatabase needs a GUI application; without one the family is a fixed name.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QStringLiteral("Sans Serif");
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

double NSFont_weight(const QString& weightName)
{
    return ns::cgFloatConstant(weightName);
}

QString NSAppearance_current()
{
    // Judged from the Window colour, not Base, with the same threshold of 128 used for the
    // unemphasized selection.
    const bool dark = palette().color(QPalette::Active, QPalette::Window).lightness() < 128;
    return dark ? QStringLiteral("NSAppearanceNameDarkAqua") : QStringLiteral("NSAppearanceNameAqua");
}

QString NSAppearance_of(const QObject* viewOrWindow)
{
    // The nearest object with a valid property wins, even when its value is an empty string;
    // NSAppearance_isDark then counts that empty name as light.
    for (const QObject* object = viewOrWindow; object; object = object->parent()) {
        const QVariant given = object->property(kAppearanceNameProperty);
        if (given.isValid())
            return given.toString();
    }
    return NSAppearance_current();
}

bool NSAppearance_isDark(const QString& appearanceName)
{
    // A case-sensitive substring test, so every name that contains "Dark" counts as dark.
    return appearanceName.contains(QLatin1String("Dark"));
}

ns::Ref<ns::Image> NSImageForFileType(const QString& fileType)
{
    return fileTypeIcon(fileType);
}

bool NSCloseAlwaysConfirmsChanges()
{
    return standardDefaults()->boolForKey(QStringLiteral("NSCloseAlwaysConfirmsChanges"));
}

bool NSQuitAlwaysKeepsWindows()
{
    ns::UserDefaults* defaults = standardDefaults();
    // Presence is checked first, so a stored false is honoured and never replaced by the class
    // test.
    if (defaults->objectForKey(QStringLiteral("NSQuitAlwaysKeepsWindows")))
        return defaults->boolForKey(QStringLiteral("NSQuitAlwaysKeepsWindows"));
    // Uses the cached class lookup, so the answer stays fixed after the first call.
    return NSSharingServiceClass() != nullptr;
}

// Qt animates without grouping contexts; what matters to callers is the count.
void NSAnimationContext_beginGrouping()
{
    // Only the counter changes; no Qt animation state is touched.
    ++NSAnimationContext_isWithinGroup;
}

void NSAnimationContext_endGrouping()
{
    --NSAnimationContext_isWithinGroup;
}

void NSAnimationContext_endAllGrouping()
{
    NSAnimationContext_isWithinGroup = 0;
}

}
