#pragma once
// What the history records about the machine it was made on: which Mac, which macOS and
// which version of the application. The tracker compares it with the last stored
// `configuration` row each time it opens the history.
#include <QString>

struct configurationRecord {
    QString uuid;            // the Mac's identity: MD5 of serial number and hardware text
    QString overview;        // hardware text + " with macOS " + the version without "Version "
    QString OSVersion;       // the system's version text, beginning with "Version "
    QString nocturoVersion;  // the application's version and build
    bool hasBattery = false;

    // The record of a Mac with this serial number (may be empty), hardware description,
    // system version text and application version text.
    static configurationRecord make(const QString& serialNumber, const QString& hardwareDescription,
                                    const QString& OSVersion, const QString& nocturoVersion, bool hasBattery);
    // The record of the Mac the program runs on.
    static configurationRecord current();
};
