/*
 * Turns a badge label into a launcher count and broadcasts it as a Unity LauncherEntry Update
 * signal on the session bus, or only logs it when no session bus is connected.
 */
#include "app/DockBadge.h"

#include "kit/KIVSystem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

void launcherEntryBadge::setBadgeLabel(const QString& label)
{
    // The launcher shows a number: the label is the count formatted with group separators.
    QString digits = label;
    // Only commas are stripped, so "1,234" becomes the count 1234. An empty label, text, zero or a
    // negative number hides the badge: count 0 is sent with count-visible false.
    digits.remove(QLatin1Char(','));
    bool numeric = false;
    const qint64 count = digits.toLongLong(&numeric);
    const bool visible = numeric && count > 0;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        KIV::log(QStringLiteral("App.badSleeps badge: ") + (visible ? label : QStringLiteral("(none)")));
        return;
    }
    QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/com/kelvane/nocturo/launcherentry"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("count"), visible ? count : qint64(0)},
                                 {QStringLiteral("count-visible"), visible}};
    update << QStringLiteral("application://com.kelvane.nocturo.desktop") << properties;
    bus.send(update);
}
