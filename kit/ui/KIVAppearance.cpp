/*
 * Keeps the application palette in step with the desktop colour scheme. DesktopSettings caches the
 * scheme and the animation setting; portal Read replies and SettingChanged signals both arrive
 * through take. A scheme change emits colorSchemeChanged, which followDesktopAppearance connects
 * to applyApplicationAppearance. That function picks dark or light from the cached scheme, falling
 * back to the palette lightness sampled on the first follow. It installs the matching palette and
 * posts a notification only for changes after the first. The per-window theme toggle and the
 * animation, tabbing and icon questions read flags and user defaults.
 */
#include "kit/ui/KIVAppearance.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "kit/KIVSystem.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QWidget>

namespace KIV {

namespace {

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalSettings[] = "org.freedesktop.portal.Settings";
constexpr char kAppearanceGroup[] = "org.freedesktop.appearance";
constexpr char kColorSchemeKey[] = "color-scheme";
constexpr char kInterfaceGroup[] = "org.gnome.desktop.interface";
constexpr char kAnimationsKey[] = "enable-animations";

// The portal's Read wraps the value in one more variant than SettingChanged does.
QVariant unwrappedPortalValue(QVariant value)
{
    // Peels every QDBusVariant layer until a plain value remains, so Read's doubly wrapped answer
    // and the signal's single wrap end up alike.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// following: the connection is made; applied: a palette has been installed; dark: the last
// installed choice; platformDark: the fallback sampled once.
struct ApplicationAppearance {
    bool following = false;
    bool applied = false;
    bool dark = false;
    bool platformDark = false;
};

ApplicationAppearance& applicationAppearance()
{
    static ApplicationAppearance state;
    return state;
}

void applyApplicationAppearance()
{
    ApplicationAppearance& state = applicationAppearance();
    // NoPreference keeps this fallback.
    bool dark = state.platformDark;
    switch (DesktopSettings::instance().colorScheme()) {
    case DesktopSettings::ColorScheme::PrefersDark:
        dark = true;
        break;
    case DesktopSettings::ColorScheme::PrefersLight:
        dark = false;
        break;
    case DesktopSettings::ColorScheme::NoPreference:
        break;
    }
    // An unchanged result after the first install neither resets the palette nor notifies.
    if (state.applied && dark == state.dark)
        return;
    // The first install is not a change, so start-up posts no notification.
    const bool changed = state.applied;
    state.applied = true;
    state.dark = dark;
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
    if (changed)
        klNotificationCenter::send(QStringLiteral("app.appearanceChanged"));
}

}

DesktopSettings& DesktopSettings::instance()
{
    // Created on the first call and shared by every caller.
    static DesktopSettings* settings = new DesktopSettings;
    return *settings;
}

void DesktopSettings::setColorScheme(ColorScheme scheme)
{
    // An equal scheme emits nothing, so a repeated portal value does not re-apply the palette.
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit colorSchemeChanged();
}

void DesktopSettings::setAnimationsEnabled(std::optional<bool> enabled)
{
    // No signal is emitted; animationUse reads the cache afresh at each call.
    animations_ = enabled;
}

void DesktopSettings::readPortal()
{
    if (portalRead_)
        return;
    // Set before the bus check, so a missing session bus is not tried again later.
    portalRead_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The subscription is made before the reads are sent, so a change made while they are pending
    // still arrives.
    bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath), QLatin1String(kPortalSettings),
                QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    const std::pair<const char*, const char*> settings[] = {{kAppearanceGroup, kColorSchemeKey},
                                                            {kInterfaceGroup, kAnimationsKey}};
    for (const auto& [group, key] : settings) {
        QDBusMessage read = QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                                           QLatin1String(kPortalSettings), QStringLiteral("Read"));
        read << QString::fromLatin1(group) << QString::fromLatin1(key);
        // The watcher is parented to this object and released with deleteLater once answered; an
        // error reply leaves the cached value as it was.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
        const QString groupName = QString::fromLatin1(group);
        const QString keyName = QString::fromLatin1(key);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, groupName, keyName] {
            const QDBusPendingReply<QDBusVariant> reply = *watcher;
            if (!reply.isError())
                take(groupName, keyName, reply.value().variant());
            watcher->deleteLater();
        });
    }
}

void DesktopSettings::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    take(group, key, value.variant());
}

void DesktopSettings::take(const QString& group, const QString& key, const QVariant& value)
{
    const QVariant plain = unwrappedPortalValue(value);
    if (group == QLatin1String(kAppearanceGroup) && key == QLatin1String(kColorSchemeKey)) {
        // 1 means dark and 2 light; anything else, including 0 or a value that does not convert,
        // means NoPreference.
        const uint scheme = plain.toUInt();
        setColorScheme(scheme == 1 ? ColorScheme::PrefersDark
                                   : scheme == 2 ? ColorScheme::PrefersLight : ColorScheme::NoPreference);
    } else if (group == QLatin1String(kInterfaceGroup) && key == QLatin1String(kAnimationsKey)) {
        // An invalid value clears the setting back to "not said".
        setAnimationsEnabled(plain.isValid() ? std::optional<bool>(plain.toBool()) : std::nullopt);
    }
}

void followDesktopAppearance(bool readPortal)
{
    ApplicationAppearance& state = applicationAppearance();
    // Guarded so repeated calls neither stack handlers nor resample the fallback.
    if (!state.following) {
        state.following = true;
        // Sampled before our palette replaces it; a window colour of 53,53,53 has lightness below
        // 128 and counts as dark.
        state.platformDark = QGuiApplication::palette().color(QPalette::Active, QPalette::Window).lightness() < 128;
        QObject::connect(&DesktopSettings::instance(), &DesktopSettings::colorSchemeChanged,
                         &DesktopSettings::instance(), [] { applyApplicationAppearance(); });
    }
    if (readPortal)
        DesktopSettings::instance().readPortal();
    // Applied at once even while portal answers are pending; they arrive later through
    // colorSchemeChanged.
    applyApplicationAppearance();
}

bool applicationIsDark()
{
    return AppKit::NSAppearance_isDark(AppKit::NSAppearance_current());
}

QPalette lightPalette()
{
    // Arguments: window text, window, light, dark, mid, text, base; black text on a 239 grey
    // window with white fields.
    QPalette p(QColor(0, 0, 0), QColor(239, 239, 239), QColor(255, 255, 255), QColor(160, 160, 160),
               QColor(200, 200, 200), QColor(0, 0, 0), QColor(255, 255, 255));
    p.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, QColor(0, 0, 255));
    p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(190, 190, 190));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(190, 190, 190));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(190, 190, 190));
    return p;
}

QPalette darkPalette()
{
    // Light text (240) on a 53 grey window with fields of 35.
    QPalette p(QColor(240, 240, 240), QColor(53, 53, 53), QColor(75, 75, 75), QColor(25, 25, 25),
               QColor(40, 40, 40), QColor(240, 240, 240), QColor(35, 35, 35));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
    p.setColor(QPalette::ToolTipText, QColor(240, 240, 240));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Link, QColor(80, 160, 255));
    p.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    return p;
}

bool isDark(const QWidget& viewOrWindow)
{
    return AppKit::NSAppearance_isDark(AppKit::NSAppearance_of(&viewOrWindow));
}

void toggleTheme(QWidget& window)
{
    // The window's own current appearance decides, not the application's.
    const bool dark = AppKit::NSAppearance_isDark(AppKit::NSAppearance_of(&window));
    QString name;
    if (dark)
        name = QStringLiteral("NSAppearanceNameAqua");
    else if (operatingSystemisAtLeastMojave)
        name = QStringLiteral("NSAppearanceNameDarkAqua");
    else
        name = QStringLiteral("NSAppearanceNameVibrantDark");
    // Setting the full palette on the window itself is what keeps its colours apart from the
    // application's later palette changes.
    window.setProperty(AppKit::kAppearanceNameProperty, name);
    window.setPalette(dark ? lightPalette() : darkPalette());
    window.update();
}

bool animationUse(const kit::ApplicationInfo& app)
{
    Q_UNUSED(app);
    // Only an explicit false from the desktop blocks; when the desktop has not said, the user
    // default decides.
    if (DesktopSettings::instance().animationsEnabled() == false)
        return false;
    return !ns::UserDefaults::standardUserDefaults()->boolForKey(QStringLiteral("animationDisabledForThisApplication"));
}

namespace {

// No Linux desktop tabs windows automatically.
constexpr bool kSystemOffersWindowTabbing = false;

}

bool supportsTabbing(const kit::ApplicationInfo& app)
{
    Q_UNUSED(app);
    // Fixed on the first ask; with the constant false, the value becomes 1 and the answer is
    // false.
    if (mAppSupportsTabbing == 0)
        mAppSupportsTabbing = kSystemOffersWindowTabbing ? 2 : 1;
    return mAppSupportsTabbing == 2;
}

void setSupportsTabbing(bool allow, const kit::ApplicationInfo& app)
{
    Q_UNUSED(app);
    mAppSupportsTabbing = allow && kSystemOffersWindowTabbing ? 2 : 1;
}

bool fullColorToolbarIconsShouldUse(const kit::ApplicationInfo& app)
{
    Q_UNUSED(app);
    // Also true before the set-up, while the flag is still false.
    if (!operatingSystemisAtLeastBigSur)
        return true;
    return ns::UserDefaults::standardUserDefaults()->boolForKey(QStringLiteral("KIV.fullColorIconsUse"));
}

ns::Ref<ns::Color> NSColor(const fw::Color& color)
{
    // Bytes are scaled to 0–1, and transparency is inverted: transparency 0 gives alpha 1.0 and
    // 255 gives 0.0.
    return ns::Color::withRGBA(color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                               1.0 - color.alpha / 255.0);
}

}
