#pragma once
// The history database "sleepHistory.sqlite": the framework's SQLite database with the
// schema version of the open file beside it. The schema is the one list of the tables
// and columns that the tracker creates and upgrades, so no other code repeats it.
#include "fw/Database.h"

#include <QString>
#include <QStringList>

#include <vector>

class nocturoDatabase : public fw::Database {
public:
    // The schema version of the current program.
    static constexpr qint64 kCurrentVersion = 11;

    // One table of the schema: its name and its column definitions ("name TYPE"), in
    // the order they are created.
    struct tableSchema {
        QString name;
        QStringList columns;
    };
    // events, sessions, sleepSessions and configuration, in that order.
    static const std::vector<tableSchema>& schema();

    // One index of the live history: its name, its table and its columns.
    struct indexSchema {
        QString name;
        QString table;
        QStringList columns;
    };
    // The indexes the tracker keeps on its own history file. They hold no data of their
    // own and leave the tables and the schema version as they are, so every reader of
    // the file still reads it.
    static const std::vector<indexSchema>& indexes();

    // The schema version of the open file: its user_version when it was opened, the
    // current version after an upgrade; 0 before.
    qint64 dataVersion = 0;
};
