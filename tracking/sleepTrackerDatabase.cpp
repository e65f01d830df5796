#include "tracking/sleepTrackerDatabase.h"

#include "fw/Thread.h"
#include "kit/KIVSystem.h"
#include "kit/KIVErrorDialogs.h"

#include <QFileInfo>

#include <cmath>
#include <stdexcept>

namespace {

const QString kConnectContext = QStringLiteral("sleepTracker.connect");

// The error number of a history file that connect refuses: SQLite's own for a statement
// that names what the file does not have.
constexpr int kRefusedFile = 1;

QString newerFileText(qint64 version)
{
    return QStringLiteral("The sleep history database comes from a newer version of Nocturo (data version %1; this "
                          "version knows up to %2). It has been left unchanged, and sleeps are not recorded until "
                          "Nocturo is updated.")
        .arg(version)
        .arg(nocturoDatabase::kCurrentVersion);
}

QString missingText(const QString& kind, const QString& name)
{
    return QStringLiteral("The sleep history database has no %1 \"%2\". It has been left unchanged, and sleeps are "
                          "not recorded.")
        .arg(kind, name);
}

// The column name of a definition ("options INTEGER" names "options").
QString columnName(const QString& definition)
{
    const qsizetype blank = definition.indexOf(u' ');
    return blank < 0 ? definition : definition.left(blank);
}

}

sleepTrackerDatabase::~sleepTrackerDatabase()
{
    if (isConnected && database_)
        database_->Close();
}

void sleepTrackerDatabase::connect()
{
    database_ = std::make_unique<nocturoDatabase>();
    database_->setDatabaseFile(file);

    const bool exists = QFileInfo::exists(file);
    const QString title = exists ? QStringLiteral("Unable to connect to the sleep history database")
                                 : QStringLiteral("Unable to create the sleep history database");
    try {
        if (exists) {
            database_->Connect();
            // SQLite would open it for reading and fail only at the first write, deep
            // inside a sleep; refusing it here keeps the user's file as it is and says why.
            if (!QFileInfo(file).isWritable())
                throw fw::DatabaseException(8, QStringLiteral("attempt to write a readonly database"));
        } else {
            database_->CreateDatabase();
        }

        fw::RowSet version = database_->SelectSQL(QStringLiteral("PRAGMA user_version"));
        database_->dataVersion = version.AfterLastRow() ? 0 : version.ColumnAt(0).IntegerValue();
        version.Close();

        // A newer program may store what this one does not know how to keep, so its
        // file is left exactly as it is.
        if (database_->dataVersion > nocturoDatabase::kCurrentVersion)
            throw fw::DatabaseException(kRefusedFile, newerFileText(database_->dataVersion));
        if (database_->dataVersion < nocturoDatabase::kCurrentVersion)
            databasePerformUpdate(*database_);
        requireSchema(*database_);

        // The clean-up of a long history changes more pages than SQLite's default cache
        // of 2 MB holds, and spilling them in the middle of its transaction costs a sync
        // of the journal each time. The cache takes memory only as pages are used.
        database_->ExecuteSQL(QStringLiteral("PRAGMA cache_size = -32768;"));

        // Together or not at all: a file refused here is left as it was.
        database_->BeginTransaction();
        try {
            addIndexes(*database_);
            checkConfiguration();
            database_->CommitTransaction();
        } catch (...) {
            endTransactionAfterFailure(*database_, false);
            throw;
        }
        isConnected = true;
        clean();
    } catch (const fw::DatabaseException& e) {
        if (!isConnected)
            keepRefusedFileUnchanged();
        KIV::msgBoxError(title, e.ErrorMessage(), kConnectContext);
    }
}

void sleepTrackerDatabase::requireSchema(nocturoDatabase& database)
{
    // An older file has just been given what it lacked; a file that still lacks a table
    // or a column would fail at every sleep, so it is refused now, before anything is
    // written to it.
    fw::RowSet tableRows = database.TableSchema();
    const nameSet tables = rowsetAsDictionary(tableRows);
    for (const auto& table : nocturoDatabase::schema()) {
        if (!tables.contains(table.name))
            throw fw::DatabaseException(kRefusedFile, missingText(QStringLiteral("table"), table.name));
        fw::RowSet columnRows = database.FieldSchema(table.name);
        const nameSet columns = rowsetAsDictionary(columnRows);
        for (const QString& definition : table.columns) {
            const QString column = columnName(definition);
            if (!columns.contains(column))
                throw fw::DatabaseException(kRefusedFile,
                                            missingText(QStringLiteral("column"), table.name + u'.' + column));
        }
    }
}

void sleepTrackerDatabase::addIndexes(nocturoDatabase& database)
{
    for (const auto& index : nocturoDatabase::indexes())
        database.ExecuteSQL(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + index.name + QStringLiteral(" ON ")
                            + index.table + QStringLiteral(" ( ") + index.columns.join(QStringLiteral(", "))
                            + QStringLiteral(" );"));
}

void sleepTrackerDatabase::keepRefusedFileUnchanged()
{
    // The database stays with the tracker for whoever reads it, but no writer of events,
    // no sleep and no later statement may change a file that was refused.
    if (!database_ || !database_->IsConnected())
        return;
    try {
        database_->ExecuteSQL(QStringLiteral("PRAGMA query_only = ON;"));
    } catch (const fw::DatabaseException&) {
        database_->Close();
    }
}

void sleepTrackerDatabase::endTransactionAfterFailure(nocturoDatabase& database, bool keepChanges)
{
    // SQLite may already have rolled the transaction back itself (a full disk, an I/O
    // error); then there is nothing left to end, and no transaction stays open either way.
    if (keepChanges) {
        try {
            database.CommitTransaction();
            return;
        } catch (const fw::DatabaseException&) {
        }
    }
    try {
        database.RollbackTransaction();
    } catch (const fw::DatabaseException&) {
    }
}

sleepTrackerDatabase::nameSet sleepTrackerDatabase::rowsetAsDictionary(fw::RowSet& rows)
{
    nameSet names;
    for (auto& row : rows) {
        names.insert(row.ColumnAt(0).StringValue());
        fw::Thread::yield();
    }
    rows.Close();
    return names;
}

void sleepTrackerDatabase::addColumn(nocturoDatabase& database, const QString& table, const QString& definition)
{
    database.BeginTransaction();
    try {
        database.ExecuteSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + definition
                            + QStringLiteral(";"));
        database.CommitTransaction();
    } catch (const fw::DatabaseException&) {
        // Leave no transaction open behind the error: the next launch tries again.
        try {
            database.RollbackTransaction();
        } catch (const fw::DatabaseException&) {
        }
        throw;
    }
}

void sleepTrackerDatabase::databasePerformUpdate(nocturoDatabase& database)
{
    // Table and column names are the program's own constants; nothing from outside
    // reaches these statements.
    fw::RowSet tableRows = database.TableSchema();
    const nameSet tables = rowsetAsDictionary(tableRows);

    for (const auto& table : nocturoDatabase::schema()) {
        if (tables.contains(table.name)) {
            fw::RowSet columnRows = database.FieldSchema(table.name);
            const nameSet columns = rowsetAsDictionary(columnRows);
            for (const QString& definition : table.columns) {
                const QString column = columnName(definition);
                if (!columns.contains(column)) {
                    addColumn(database, table.name, definition);
                    KIV::log(table.name + u'.' + column + QStringLiteral(" was added"));
                }
                fw::Thread::yield();
            }
        } else {
            database.ExecuteSQL(QStringLiteral("CREATE TABLE ") + table.name + QStringLiteral(" ( ")
                                + table.columns.join(QStringLiteral(", ")) + QStringLiteral(" );"));
            KIV::log(QStringLiteral("sleepTracker.databasePerformUpdate Added Table: ") + table.name);
        }
        fw::Thread::yield();
    }

    const QString version = QString::number(nocturoDatabase::kCurrentVersion);
    database.ExecuteSQL(QStringLiteral("PRAGMA user_version=") + version + QStringLiteral(";"));
    KIV::log(QStringLiteral("sleepTracker.databasePerformUpdate Database is now usign dataVersion ") + version);
    database.dataVersion = nocturoDatabase::kCurrentVersion;
}

void sleepTrackerDatabase::clean()
{
    if (!database_)
        throw std::logic_error("sleepTracker.clean without a database");
    nocturoDatabase& database = *database_;

    // Local midnight at the start of the day 30 days before today, by the calendar.
    fw::Date cutOff;
    cutOff.setDay(cutOff.Day() - 30);
    cutOff.setHour(0);
    cutOff.setMinute(0);
    cutOff.setSecond(0);
    const auto cutOffSeconds = static_cast<qint64>(std::floor(cutOff.TotalSeconds()));

    // An event goes with its session's end, or by its own time when it has none; a
    // locked event never goes. The two cases are read apart, each through its index,
    // so that a start-up reads only the rows that go rather than the whole history.
    // Both are read before anything is removed.
    const QString columns = QStringLiteral("SELECT events.rowid, events.startTotalSeconds, events.locked, "
                                           "sessions.UUID, sessions.endTotalSeconds FROM events ");
    const QString unlocked = QStringLiteral(" AND ( events.locked is null or events.locked = 0 );");
    fw::RowSet ended = database.SelectSQL(columns
                                              + QStringLiteral("JOIN sessions ON events.sessionUUID = sessions.UUID "
                                                               "WHERE sessions.endTotalSeconds < ?")
                                              + unlocked,
                                          cutOffSeconds);
    fw::RowSet endless = database.SelectSQL(
        columns
            + QStringLiteral("LEFT JOIN sessions ON events.sessionUUID = sessions.UUID WHERE sessions.endTotalSeconds "
                             "is null AND events.startTotalSeconds < ?")
            + unlocked,
        cutOffSeconds);

    // One transaction for the whole clean-up; a failure still keeps what was removed
    // before the failing row, as a removal at a time would.
    database.BeginTransaction();
    try {
        for (fw::RowSet* rows : {&ended, &endless}) {
            for (auto& row : *rows) {
                const QString uuid = row.Column(QStringLiteral("UUID")).StringValue();
                if (!uuid.isEmpty()) {
                    for (const char* table : {"sessions", "sleepSessions"}) {
                        fw::RowSet linked = database.SelectSQL(
                            QStringLiteral("SELECT rowid FROM %1 WHERE UUID = ?;").arg(QLatin1String(table)), uuid);
                        for (auto& linkedRow : linked) {
                            linkedRow.RemoveRow();
                            fw::Thread::yield();
                        }
                    }
                }
                row.RemoveRow();
                fw::Thread::yield();
            }
        }
    } catch (...) {
        endTransactionAfterFailure(database, true);
        throw;
    }
    database.CommitTransaction();
}

bool sleepTrackerDatabase::writeEvent(const fw::Date& date, qint64 type, const QString& value, QString& error,
                                      const QString& sessionUUID, qint64 options)
{
    if (!database_)
        throw std::logic_error("sleepTracker.writeEvent without a database");

    fw::DatabaseRow row;
    row.setColumn(QStringLiteral("startTotalSeconds"), static_cast<qint64>(std::trunc(date.TotalSeconds())));
    row.setColumn(QStringLiteral("startGMOffset"), date.GMTOffset());
    row.setColumn(QStringLiteral("type"), type);
    row.setColumn(QStringLiteral("value"), value);
    if (!sessionUUID.isEmpty())
        row.setColumn(QStringLiteral("sessionUUID"), sessionUUID);
    if (options != 0)
        row.setColumn(QStringLiteral("options"), options);

    try {
        database_->AddRow(QStringLiteral("events"), row);
    } catch (const fw::DatabaseException& e) {
        error = errorText(e);
        return false;
    }
    return true;
}

QString sleepTrackerDatabase::errorText(const fw::DatabaseException& error)
{
    return QString::number(error.ErrorNumber()) + QStringLiteral(" - \"") + error.ErrorMessage()
        + QStringLiteral("\".");
}

QString sleepTrackerDatabase::typeName(qint64 type)
{
    switch (type) {
    case kTypeBattery:
        return QStringLiteral("Battery");
    case kTypePowerSource:
        return QStringLiteral("Power");
    case kTypeScreen:
        return QStringLiteral("Screen");
    case kTypeSleep:
        return QStringLiteral("Sleep");
    case kTypeDarkWake:
        return QStringLiteral("darkWake");
    case kTypeBluetooth:
        return QStringLiteral("Bluetooth");
    default:
        return {};
    }
}

configurationRecord sleepTrackerDatabase::currentConfiguration() const
{
    return configurationRecord::current();
}

void sleepTrackerDatabase::checkConfiguration()
{
    const configurationRecord current = currentConfiguration();

    fw::RowSet last = database_->SelectSQL(QStringLiteral("SELECT rowid, * FROM configuration ORDER BY rowid DESC LIMIT 1"));
    // An event that cannot be written is only missing; the configuration row is still added.
    QString ignored;
    bool changed = true;
    if (!last.AfterLastRow()) {
        changed = false;
        const QString storedOS = last.Column(QStringLiteral("OSVersion")).StringValue();
        const QString storedVersion = last.Column(QStringLiteral("nocturoVersion")).StringValue();
        if (fw::ne(last.Column(QStringLiteral("uuid")).StringValue(), current.uuid)) {
            // After a change of Mac the system version is not compared.
            writeEvent(fw::Date(), kTypeDifferentMac, QStringLiteral("Changed to a different Mac: ") + current.overview,
                       ignored);
            changed = true;
        } else if (fw::ne(storedOS, current.OSVersion)) {
            writeEvent(fw::Date(), kTypeMacOSChanged,
                       QStringLiteral("Changed the version of the macOS from ") + storedOS + QStringLiteral(" to ")
                           + current.OSVersion,
                       ignored);
            changed = true;
        }
        if (fw::ne(storedVersion, current.nocturoVersion)) {
            writeEvent(fw::Date(), kTypeApplicationUpdated,
                       QStringLiteral("Changed Nocturo from ") + storedVersion + QStringLiteral(" to ")
                           + current.nocturoVersion,
                       ignored);
            changed = true;
        }
    }
    last.Close();
    if (!changed)
        return;

    fw::DatabaseRow row;
    row.setColumn(QStringLiteral("uuid"), current.uuid);
    row.setColumn(QStringLiteral("overview"), current.overview);
    row.setColumn(QStringLiteral("OSVersion"), current.OSVersion);
    row.setColumn(QStringLiteral("nocturoVersion"), current.nocturoVersion);
    row.setColumn(QStringLiteral("hasBattery"), current.hasBattery);
    row.setColumn(QStringLiteral("timestamp"), fw::Date().TotalSeconds());
    database_->AddRow(QStringLiteral("configuration"), row);
}
