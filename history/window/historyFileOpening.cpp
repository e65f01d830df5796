#include "history/window/historyFileOpening.h"

#include <QStringList>

namespace historyFileOpening {

namespace {

// SQLite's own numbers, so that the checks below read like the engine's errors.
constexpr int kSqliteError = 1;
constexpr int kSqliteIOError = 10;
constexpr int kSqliteCorrupt = 11;

// A database of another program has other tables: every table of the history
// must be there before anything is read from it.
void requireHistoryTables(nocturoDatabase& database)
{
    for (const nocturoDatabase::tableSchema& table : nocturoDatabase::schema()) {
        fw::RowSet found = database.SelectSQL(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), table.name);
        if (found.AfterLastRow())
            throw fw::DatabaseException(kSqliteError, QStringLiteral("no such table: ") + table.name);
    }
}

// A damaged file is told apart here rather than halfway through the period load,
// which would stop at the first bad page it happens to read.
void requireIntact(nocturoDatabase& database)
{
    fw::RowSet check = database.SelectSQL(QStringLiteral("PRAGMA quick_check"));
    QStringList problems;
    for (; !check.AfterLastRow(); check.MoveNext())
        problems << check.ColumnAt(0).StringValue();
    if (problems != QStringList{QStringLiteral("ok")})
        throw fw::DatabaseException(kSqliteCorrupt, problems.join(QStringLiteral("; ")));
}

qint64 readDataVersion(nocturoDatabase& database)
{
    fw::RowSet version = database.SelectSQL(QStringLiteral("PRAGMA user_version"));
    const qint64 value = version.AfterLastRow() ? 0 : version.ColumnAt(0).Int64Value();
    version.Close();
    // A newer program may have changed what the columns mean; reading such a file
    // with this program's statements could show wrong records.
    if (value > nocturoDatabase::kCurrentVersion)
        throw fw::DatabaseException(
            kSqliteError, QStringLiteral("The history file has data version %1, newer than this program reads (%2).")
                              .arg(value)
                              .arg(nocturoDatabase::kCurrentVersion));
    return value;
}

}

QString errorText(const fw::DatabaseException& error)
{
    const QString text = QString::number(error.ErrorNumber()) + QLatin1Char(' ') + error.ErrorMessage();
    // The engine's I/O error is the file system failing underneath it, not the data.
    return error.ErrorNumber() == kSqliteIOError ? QStringLiteral("Failed to read file: ") + text : text;
}

openedHistory open(const QString& path, QString& errorText)
{
    openedHistory opened;
    auto database = std::make_unique<nocturoDatabase>();
    database->setDatabaseFile(path);
    try {
        if (!database->ConnectReadOnly()) {
            errorText = kUnableToConnect;
            return {};
        }
        requireIntact(*database);
        requireHistoryTables(*database);

        fw::RowSet newest =
            database->SelectSQL(QStringLiteral("SELECT rowid, * FROM configuration ORDER BY rowid DESC LIMIT 1"));
        if (!newest.AfterLastRow()) {
            opened.hasConfiguration = true;
            opened.hasBattery = newest.Column(QStringLiteral("hasBattery")).BooleanValue();
            opened.overview = newest.Column(QStringLiteral("overview")).StringValue();
        }
        newest.Close();

        database->dataVersion = readDataVersion(*database);
    } catch (const fw::DatabaseException& error) {
        errorText = historyFileOpening::errorText(error);
        return {};
    }
    opened.database = std::move(database);
    return opened;
}

}
