// The shared texts of the sleep and dark-wake chart items and the rules that choose a
// title. The texts are the program's words as they stand, misspellings included.
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartScreenEvent.h"

#include <algorithm>

QString shChartScreenEvent::kIdentifierInstaWake(const QString&)
{
    return QStringLiteral("Insta-wake");
}

QString shChartScreenEvent::kIdentifierExcessiveDarkWakes(const QString&)
{
    return QStringLiteral("Excessive Insomnia");
}

QString shChartScreenEvent::kIdentifierUnusalDarkWakes(const QString&)
{
    return QStringLiteral("Unusual Insomnia");
}

QString shChartScreenEvent::kIdentifierScreenOff(const QString&)
{
    return QStringLiteral("Screen Off");
}

QString shChartScreenEvent::kIdentifierNonUserWake(const QString&)
{
    return QStringLiteral("Automated Wake");
}

QString shChartScreenEvent::kWakeReasonBluetooth(const QString&)
{
    return QStringLiteral("Bluetooth");
}

QString shChartScreenEvent::kWakeReasonSiri(const QString&)
{
    return QStringLiteral("Siri");
}

// Under 15 seconds the title is Insta-wake whatever the count. Otherwise wakes per hour are
// compared: 100 dark wakes over 28800 s give 100 / 28800 * 3600 = 12.5, which is Excessive
// Insomnia, while 7 wakes over 1800 s are divided by 3600 s and give 7, which is Unusual Insomnia.
QString shChartScreenEvent::titleFor(double durationSeconds, qint64 darkWakeCount)
{
    if (durationSeconds < 15)
        return kIdentifierInstaWake();
    // A sleep shorter than an hour counts as one hour.
    const double perHour = static_cast<double>(std::max<qint64>(darkWakeCount, 0)) / std::max(durationSeconds, 3600.0) * 3600;
    // Both limits are strict: exactly 10 per hour gives Unusual and exactly 5 gives Screen Off.
    if (perHour > 10)
        return kIdentifierExcessiveDarkWakes();
    if (perHour > 5)
        return kIdentifierUnusalDarkWakes();
    return kIdentifierScreenOff();
}

QString shChartDarkWake::kIdentifierDidNotSleep(const QString&)
{
    return QStringLiteral("DID NOT SLEEP");
}

QString shChartDarkWake::kIdentifierInsomnia(const QString&)
{
    return QStringLiteral("Insomnia");
}

QString shChartDarkWake::kIdentifierLongInsomnia(const QString&)
{
    return QStringLiteral("Long Insomnia");
}

QString shChartDarkWake::kIdentifierBluetoothWake(const QString&)
{
    return QStringLiteral("Bluetooth Ache");
}

QString shChartDarkWake::kIdentifierAdaptiveStandbyWake(const QString&)
{
    return QStringLiteral("Adaptive Standby Wake");
}

QString shChartDarkWake::kIdentifierInsuffcientData(const QString&)
{
    return QStringLiteral("Insuffcient Data");
}

QString shChartDarkWake::kIdentifierNotificationWake(const QString&)
{
    return QStringLiteral("Notification Wake");
}

QString shChartDarkWake::titleFor(double durationSeconds, double sleepSeconds, const QString& reason)
{
    // Both tests must hold. A 200 s wake in a 150 s sleep did not sleep, but a 120 s wake in a 100
    // s sleep goes on to the 600 s test and becomes Insomnia.
    if (durationSeconds >= sleepSeconds && durationSeconds > 180)
        return kIdentifierDidNotSleep();
    if (durationSeconds <= 600)
        return reason.contains(QStringLiteral("bluetooth"), Qt::CaseSensitive) ? kIdentifierBluetoothWake()
                                                                             : kIdentifierInsomnia();
    // Over ten minutes the reason is not looked at.
    return kIdentifierLongInsomnia();
}
