#pragma once
// Names and explanations of the power settings that a sleep's settings snapshot records,
// and the display names that other parts of the program share as captions and in messages.
#include <QString>

#include <map>

namespace settingsText {

// One known setting: how it is named and explained, and the kind by which a setting row
// shows its recorded value (0 status value, 1 plain value, 2 inverted switch, 3 presence,
// 4 textual switch).
struct Entry {
    QString name;
    qint64 kind = 0;
    QString explanation;
};

// Keys are the snapshot's own names, blanks and capitals included. A key the table lacks
// is a programming error; `at` reports it as std::out_of_range.
using KeyTable = std::map<QString, Entry>;

// A newly built table of every setting key the program knows how to show. Each call
// builds a fresh table, so display names follow the current language.
KeyTable keydatabase();

// Localised display names: `language` empty means the user's current language.
QString DarkWakeBackgroundTasks(const QString& language = {});
QString TCPKeepAlivePref(const QString& language = {});
QString WakeOnLAN(const QString& language = {});
QString ProximityDarkWake(const QString& language = {});
QString WakeOnACChange(const QString& language = {});
QString dndDisplaySleep(const QString& language = {});
QString PrioritizeNetworkReachabilityOverSleep(const QString& language = {});
QString TTYSPreventSleep(const QString& language = {});
QString kSystemSleepTimerInMins(const QString& language = {});
// A caption of the power settings editor only; the table names that setting otherwise.
QString backgroundTaskDelayCaption(const QString& language = {});

}
