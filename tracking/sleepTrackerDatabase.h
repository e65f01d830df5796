#pragma once
// The sleep tracker's hold on the history: it opens or creates "sleepHistory.sqlite",
// brings its schema to the current version, records a change of Mac, macOS or
// application version, removes history older than 30 days, and writes `events` rows for
// every writer. `sleepTracker` derives from it and adds the tracking of sleeps.
#include "tracking/configurationRecord.h"
#include "tracking/nocturoDatabase.h"

#include "fw/Date.h"
#include "fw/Text.h"

#include <QString>

#include <memory>
#include <set>

class sleepTrackerDatabase {
public:
    // The event types stored in `events.type`. 3 and 15 are never stored; 10, 11, 12, 15
    // and 17 are note kinds the calendar derives for display.
    enum typeValue : qint64 {
        kTypeBattery = 0,
        kTypePowerSource = 1,
        kTypeScreen = 2,
        kTypeSleep = 3,
        kTypeDarkWake = 5,
        kTypeMacOSChanged = 6,
        kTypeSettingsChanged = 7,
        kTypeApplicationUpdated = 8,
        kTypeDifferentMac = 9,
        kTypeAutomatedWake = 10,
        kTypeNotificationWake = 11,
        kTypeChargerWake = 12,
        kTypeUserNote = 13,
        kTypeThermalEmergency = 14,
        kTypeBluetooth = 15,
        kTypeError = 16,
        kTypeSiriWake = 17,
    };

    // Bits of `events.options`.
    static constexpr qint64 kOptionThermalEmergency = 1;  // on a dark wake
    static constexpr qint64 kOptionNotUserWake = 2;       // on a sleep's start row
    static constexpr qint64 kOptionCollatedTracking = 4;  // on a sleep's start row

    sleepTrackerDatabase() = default;
    virtual ~sleepTrackerDatabase();
    sleepTrackerDatabase(const sleepTrackerDatabase&) = delete;
    sleepTrackerDatabase& operator=(const sleepTrackerDatabase&) = delete;

    // Opens or creates `file`, upgrades it, adds the indexes, checks the configuration
    // and cleans it. A database error is shown in the error dialog; before the clean-up
    // it refuses the file: `isConnected` stays false and nothing writes to the file. A
    // newer file, or one that lacks a table or column, is refused. Other errors propagate.
    virtual void connect();
    // Brings the schema of the database to the current version by adding what is missing.
    // Catches nothing: the first failing statement ends it.
    virtual void databasePerformUpdate(nocturoDatabase& database);
    // Removes the history that ended before local midnight 30 days ago; locked rows stay.
    // One transaction; on a failure what was removed before the failing row stays removed.
    virtual void clean();
    // Adds one `events` row. An empty session UUID and options 0 leave their columns
    // NULL. False with the error text ("<number> - "<message>".") on a database error.
    virtual bool writeEvent(const fw::Date& date, qint64 type, const QString& value, QString& error,
                            const QString& sessionUUID = {}, qint64 options = 0);

    // A database error as the history's messages quote it: <number> - "<message>".
    static QString errorText(const fw::DatabaseException& error);

    // "Battery", "Power", "Screen", "Sleep", "darkWake", "Bluetooth", or empty text.
    static QString typeName(qint64 type);

    // The history file; set before connect.
    QString file;
    bool isConnected = false;
    // Connect ran and refused the file: nothing is tracked or written.
    bool historyRefused() const { return database_ && !isConnected; }
    // Made by connect; none before.
    nocturoDatabase* database() const { return database_.get(); }

protected:
    // The Mac, system and application the program runs on now.
    virtual configurationRecord currentConfiguration() const;

private:
    using nameSet = std::set<QString, fw::TextLess>;
    // The texts of the first column of every row; closes the row set.
    static nameSet rowsetAsDictionary(fw::RowSet& rows);
    void checkConfiguration();
    // Adds one column in a transaction of its own.
    static void addColumn(nocturoDatabase& database, const QString& table, const QString& definition);
    // Raises the refusal of a file that lacks a table or column of the schema.
    static void requireSchema(nocturoDatabase& database);
    static void addIndexes(nocturoDatabase& database);
    // Commits (keepChanges) or rolls back the open transaction after a failure, quietly.
    static void endTransactionAfterFailure(nocturoDatabase& database, bool keepChanges);
    void keepRefusedFileUnchanged();

    std::unique_ptr<nocturoDatabase> database_;
};
