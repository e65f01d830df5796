#include "tracking/nocturoDatabase.h"

const std::vector<nocturoDatabase::tableSchema>& nocturoDatabase::schema()
{
    // No primary key, default or NOT NULL: every column may be NULL, rows are found by
    // SQLite's own rowid and linked by the UUID texts.
    static const std::vector<tableSchema> tables{
        {QStringLiteral("events"),
         {"startTotalSeconds INTEGER", "startGMOffset REAL", "type INTEGER", "value TEXT", "sessionUUID TEXT",
          "options INTEGER", "locked INTEGER"}},
        {QStringLiteral("sessions"),
         {"UUID TEXT", "log TEXT", "endTotalSeconds INTEGER", "endGMTOffset REAL", "batteryBefore REAL",
          "batteryAfter REAL", "powerSourceBefore TEXT", "powerSourceAfter TEXT", "powerSourceMixed INTEGER"}},
        {QStringLiteral("sleepSessions"),
         {"UUID TEXT", "settings TEXT", "assertions TEXT", "wakeReason TEXT", "wakeReasonDiscovered TEXT",
          "darkWakeCount INTEGER", "darkWakeTotalTime REAL", "mAhBefore INTEGER", "mAhAfter INTEGER",
          "mAhCapacity INTEGER", "sleepReason TEXT", "batteryHealth INTEGER"}},
        {QStringLiteral("configuration"),
         {"uuid TEXT", "overview TEXT", "OSVersion TEXT", "nocturoVersion TEXT", "hasBattery INTEGER",
          "timestamp INTEGER"}},
    };
    return tables;
}

const std::vector<nocturoDatabase::indexSchema>& nocturoDatabase::indexes()
{
    // Every reader joins events to sessions and sleepSessions by UUID; the calendar finds
    // its period, and the clean-up what has aged, by the events' start and the sessions'
    // end. The first sessions index also carries the columns the period statement reads
    // from sessions, so that the join never reaches the table's rows, whose logs fill
    // most of the file.
    static const std::vector<indexSchema> list{
        {QStringLiteral("sessionsByUUID"), QStringLiteral("sessions"),
         {"UUID", "endTotalSeconds", "powerSourceMixed", "powerSourceBefore"}},
        {QStringLiteral("sessionsByEnd"), QStringLiteral("sessions"), {"endTotalSeconds"}},
        {QStringLiteral("sleepSessionsByUUID"), QStringLiteral("sleepSessions"), {"UUID"}},
        {QStringLiteral("eventsBySessionUUID"), QStringLiteral("events"), {"sessionUUID"}},
        {QStringLiteral("eventsByStart"), QStringLiteral("events"), {"startTotalSeconds"}},
    };
    return list;
}
