#pragma once
// The chart item of one dark wake: its shared texts and the choice of its title.
#include <QString>

class shChartDarkWake {
public:
    // Titles of a dark wake and the notification-wake reason. Each takes an optional
    // language; every caller passes none (the user's language).
    static QString kIdentifierDidNotSleep(const QString& language = {});
    static QString kIdentifierInsomnia(const QString& language = {});
    static QString kIdentifierLongInsomnia(const QString& language = {});
    static QString kIdentifierBluetoothWake(const QString& language = {});
    static QString kIdentifierAdaptiveStandbyWake(const QString& language = {});
    static QString kIdentifierInsuffcientData(const QString& language = {});
    static QString kIdentifierNotificationWake(const QString& language = {});

    // The title of an ended dark wake of this many seconds, inside a sleep of
    // `sleepSeconds`, whose stored reason is `reason`.
    static QString titleFor(double durationSeconds, double sleepSeconds, const QString& reason);
};
