#pragma once
// The window half's appearance: the application follows the desktop's light or dark
// colour scheme, a window may be given its own appearance, and the questions the
// windows ask before they animate or choose icons.
//
// The desktop's scheme comes from the freedesktop settings portal ("org.freedesktop.
// appearance" "color-scheme", 1 prefers dark, 2 light), followed through its
// SettingChanged signal; when the portal gives no preference, the platform's palette at
// start-up decides. The application then gets a light or a dark palette, which every
// window without an appearance of its own follows. The application object calls
// KIV::followDesktopAppearance once at start-up; each later change of the application's
// appearance posts "app.appearanceChanged" through klNotificationCenter.
#include "fw/ui/Color.h"
#include "kit/ApplicationInfo.h"

#include "bridge/nsAppKit.h"

#include <QObject>
#include <QPalette>
#include <QString>
#include <optional>

class QDBusVariant;
class QWidget;

namespace KIV {

// What the desktop says about its colour scheme and motion. Answers are cached; the
// portal's change signal (or a test) updates them, so asking costs no D-Bus round trip.
class DesktopSettings : public QObject {
    Q_OBJECT

public:
    enum class ColorScheme { NoPreference = 0, PrefersDark = 1, PrefersLight = 2 };

    static DesktopSettings& instance();

    ColorScheme colorScheme() const { return scheme_; }
    // Nothing while the desktop has not said.
    std::optional<bool> animationsEnabled() const { return animations_; }
    void setColorScheme(ColorScheme scheme);
    void setAnimationsEnabled(std::optional<bool> enabled);

    // Asks the portal for both settings (answers arrive later) and follows its changes
    // from now on; does nothing a second time or without a session bus.
    void readPortal();

signals:
    void colorSchemeChanged();

private slots:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    DesktopSettings() = default;
    void take(const QString& group, const QString& key, const QVariant& value);

    ColorScheme scheme_ = ColorScheme::NoPreference;
    std::optional<bool> animations_;
    bool portalRead_ = false;
};

// Makes the application follow DesktopSettings' colour scheme (reading the portal when
// asked to) and applies the current one at once.
void followDesktopAppearance(bool readPortal = true);
// Whether the application's own appearance is dark now.
bool applicationIsDark();
// The light and dark palettes given to the application and to windows.
QPalette lightPalette();
QPalette darkPalette();

// Whether the appearance the view (a control's widget) or window draws in is a dark one.
bool isDark(const QWidget& viewOrWindow);
// Gives the window the appearance opposite to the one it draws in now:
// "NSAppearanceNameAqua" after a dark one, else "NSAppearanceNameDarkAqua" (on systems
// before 10.14, "NSAppearanceNameVibrantDark"), with its palette, and redraws it. The
// window keeps that appearance when the application's changes.
void toggleTheme(QWidget& window);

// False when the desktop asks for reduced motion or the user default
// "animationDisabledForThisApplication" is on; asked afresh at every call.
bool animationUse(const kit::ApplicationInfo& app = kit::application());

// Whether automatic window tabbing is allowed: false before anything was stored, since
// these desktops offer no window tabbing; the setter stores true only when it is asked
// for and the system offers tabbing.
bool supportsTabbing(const kit::ApplicationInfo& app = kit::application());
void setSupportsTabbing(bool allow, const kit::ApplicationInfo& app = kit::application());

// True on systems before macOS 11, else the user default "KIV.fullColorIconsUse".
bool fullColorToolbarIconsShouldUse(const kit::ApplicationInfo& app = kit::application());

// The native colour of a framework colour (its transparency byte turned into alpha).
ns::Ref<ns::Color> NSColor(const fw::Color& color);

}
