/*
 * Database opens an SQLite file and runs statements through SQLite's C API; a select is stepped to
 * its end at once, so a RowSet holds every row in memory along with each column's source database,
 * table and origin. A RowSet edits or removes its current row by writing an UPDATE or DELETE keyed
 * by the rowid it selected, and then takes the new values into its own copy. Statements of a
 * single text go through KeptStatement and the connection's cache, while multi-statement texts are
 * compiled one by one and discarded. Every failure, from SQLite or from calls made in the wrong
 * order, is raised as DatabaseException with the primary result code.
 */
#include "fw/Database.h"

#include "fw/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Written on SQLite's C API rather than SQLiteCpp's classes: editing a row set
// needs the table and column each result column came from, and the exact
// result codes for ErrorNumber.

namespace fw {

// The connection handle is shared with the row sets made from it, so that a
// set outliving its database (or a Close) reports "not connected" instead of
// touching a freed handle.
//
// Single statements are compiled once and kept, keyed by their text: a loop
// that runs the same statement for thousands of rows (the history's clean-up)
// would otherwise spend most of its time in SQLite's parser. A kept statement
// is reset and unbound after every use, so it holds no lock between uses.
struct DatabaseConnection {
    // inUse is true while a live KeptStatement holds the statement; a nested use of the same text
    // then compiles its own copy.
    struct Kept {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    // When the cache is full, every entry that is not in use is dropped at once before the new one
    // goes in.
    static constexpr qsizetype kMaxKept = 64;

    sqlite3* handle = nullptr;
    // Keyed by the exact UTF-8 bytes, so texts that differ only in spacing or case are separate
    // entries.
    QHash<QByteArray, Kept> kept;

    // Close calls this before closing the handle, because sqlite3_close_v2 keeps a connection
    // alive while unfinalized statements remain.
    void finalizeKept()
    {
        for (const Kept& entry : std::as_const(kept))
            sqlite3_finalize(entry.statement);
        kept.clear();
    }
};

namespace {

// Code used for calls made in the wrong order, such as saving without EditRow or using a closed
// database.
constexpr int kMisuse = SQLITE_MISUSE;

[[noreturn]] void raise(int errorNumber, const QString& message)
{
    throw DatabaseException(errorNumber, message);
}

[[noreturn]] void raiseFrom(sqlite3* handle)
{
    // Masks an extended code to its primary one, so SQLITE_IOERR_READ (266) is raised as
    // SQLITE_IOERR (10).
    raise(sqlite3_errcode(handle) & 0xff, QString::fromUtf8(sqlite3_errmsg(handle)));
}

QString quoted(const QString& identifier)
{
    // An identifier in double quotes with each inner quote doubled: my"table becomes "my""table".
    QString text = identifier;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool sameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Owns one compiled statement and finalizes it when it leaves scope, also when a raise unwinds
// through it; finalizing null does nothing.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt** out() { return &stmt_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Compiles the next statement of `text` starting at `*position` and moves the
// position past it. Leaves the statement empty when only blanks, semicolons or
// comments were left.
void prepareNext(sqlite3* handle, const QByteArray& text, qsizetype* position, Statement& statement)
{
    const char* start = text.constData() + *position;
    const char* tail = nullptr;
    // The length limits compiling to the rest of the text; tail points past the compiled
    // statement, and a rest of blanks or comments compiles to a null statement.
    const int rc = sqlite3_prepare_v2(handle, start, static_cast<int>(text.size() - *position),
                                      statement.out(), &tail);
    if (rc != SQLITE_OK)
        raiseFrom(handle);
    *position = tail ? tail - text.constData() : text.size();
}

// Compiles the rest only to look at it: the local Statement finalizes it on return, so a second
// statement is found without being run.
bool restHoldsStatement(sqlite3* handle, const QByteArray& text, qsizetype position)
{
    Statement next;
    const char* start = text.constData() + position;
    const int rc = sqlite3_prepare_v2(handle, start, static_cast<int>(text.size() - position),
                                      next.out(), nullptr);
    // A rest that does not compile is a statement too, just a broken one.
    return rc != SQLITE_OK || next.get() != nullptr;
}

// One use of a text that holds exactly one statement of SQL, compiled once and
// kept by the connection. A statement already in use (a caller inside a
// caller) is compiled afresh for this use only.
class KeptStatement {
public:
    // Raises `moreThanOne` when the text holds more than one statement; get()
    // is null when it holds none.
    KeptStatement(DatabaseConnection& connection, const QByteArray& text, const QString& moreThanOne)
        : connection_(connection), text_(text)
    {
        const auto found = connection.kept.find(text);
        // A cached entry is reused only when no outer use holds it; a busy one falls through to a
        // fresh compile of the same text.
        if (found != connection.kept.end() && !found->inUse) {
            found->inUse = true;
            statement_ = found->statement;
            kept_ = true;
            return;
        }
        const char* tail = nullptr;
        // The tail shows where a second statement would begin, for example after "SELECT 1;" in
        // "SELECT 1; SELECT 2".
        if (sqlite3_prepare_v3(connection.handle, text.constData(), static_cast<int>(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement_, &tail) != SQLITE_OK)
            raiseFrom(connection.handle);
        const qsizetype position = tail ? tail - text.constData() : text.size();
        // Nothing here has been stepped yet, so a text of two statements runs neither one.
        if (statement_ && restHoldsStatement(connection.handle, text, position)) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
            raise(SQLITE_ERROR, moreThanOne);
        }
        // An empty text is not cached, and neither is a fresh copy made while the cached one is
        // busy; the destructor finalizes such a copy.
        if (!statement_ || found != connection.kept.end())
            return;
        // dropUnused runs only at the cap; in-use entries survive, so the cache can stay above the
        // cap during deep nesting.
        if (connection.kept.size() >= DatabaseConnection::kMaxKept)
            dropUnused();
        // Entered as in use by this object; the destructor clears the flag.
        connection.kept.insert(text, {statement_, true});
        kept_ = true;
    }
    ~KeptStatement()
    {
        if (!statement_)
            return;
        // A statement that is not cached belonged to this use only.
        if (!kept_) {
            sqlite3_finalize(statement_);
            return;
        }
        // A Close while in use has finalized it already.
        if (!connection_.handle)
            return;
        // Reset ends the statement's run and lets go of what it held; clearing the bindings keeps
        // this use's values out of the next use.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        // Looked up again rather than kept as an iterator, since uses made in the meantime may
        // have inserted into the hash or erased from it.
        const auto entry = connection_.kept.find(text_);
        if (entry != connection_.kept.end())
            entry->inUse = false;
    }
    KeptStatement(const KeptStatement&) = delete;
    KeptStatement& operator=(const KeptStatement&) = delete;

    sqlite3_stmt* get() const { return statement_; }

private:
    void dropUnused()
    {
        for (auto it = connection_.kept.begin(); it != connection_.kept.end();) {
            if (it->inUse) {
                ++it;
            } else {
                sqlite3_finalize(it->statement);
                // erase returns the next entry, so the loop moves on without skipping any.
                it = connection_.kept.erase(it);
            }
        }
    }

    DatabaseConnection& connection_;
    QByteArray text_;
    sqlite3_stmt* statement_ = nullptr;
    bool kept_ = false;
};

void bindValue(sqlite3* handle, sqlite3_stmt* stmt, int index, const DatabaseValue& value)
{
    int rc = SQLITE_OK;
    switch (value.ValueType()) {
    case DatabaseValue::Type::Null:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case DatabaseValue::Type::Integer:
        rc = sqlite3_bind_int64(stmt, index, value.IntegerValue());
        break;
    case DatabaseValue::Type::Real:
        rc = sqlite3_bind_double(stmt, index, value.DoubleValue());
        break;
    case DatabaseValue::Type::Text: {
        const QByteArray utf8 = value.StringValue().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed at the end of
        // this case.
        rc = sqlite3_bind_text64(stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case DatabaseValue::Type::Blob: {
        const QByteArray bytes = value.BlobValue();
        // A null data pointer would bind NULL; an empty blob stays a blob.
        rc = bytes.isEmpty() ? sqlite3_bind_zeroblob(stmt, index, 0)
                             : sqlite3_bind_blob64(stmt, index, bytes.constData(),
                                                   static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        raiseFrom(handle);
}

void bindAll(sqlite3* handle, sqlite3_stmt* stmt, const DatabaseValues& values)
{
    // The values must match the placeholders one to one: a statement with three ? and two values
    // raises SQLITE_RANGE before anything is bound.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(values.size()))
        raise(SQLITE_RANGE, QStringLiteral("The statement has %1 parameters but %2 values were given.")
                                .arg(expected)
                                .arg(values.size()));
    // SQLite numbers its parameters from 1, so values[0] goes to parameter 1.
    for (int i = 0; i < expected; ++i)
        bindValue(handle, stmt, i + 1, values[static_cast<std::size_t>(i)]);
}

DatabaseValue readValue(sqlite3_stmt* stmt, int column)
{
    // The column's stored type chooses the value's type; NULL, and any type not listed here,
    // becomes a null value.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return DatabaseValue(static_cast<qint64>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return DatabaseValue(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        // The byte count is passed, so text that holds U+0000 is read in full.
        return DatabaseValue(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        // SQLite gives a null pointer for an empty blob, which makes an empty QByteArray that
        // keeps the Blob type.
        return DatabaseValue::Blob(QByteArray(bytes, sqlite3_column_bytes(stmt, column)));
    }
    default:
        return DatabaseValue();
    }
}

// Runs a statement to its end and throws away any rows; a result other than SQLITE_DONE, such as a
// constraint failure, is raised.
void stepToEnd(sqlite3* handle, sqlite3_stmt* stmt)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        raiseFrom(handle);
}

}

// The message is kept both as what() for std::exception and as a QString.
DatabaseException::DatabaseException(int errorNumber, const QString& message)
    : std::runtime_error(message.toStdString()), errorNumber_(errorNumber), message_(message)
{
}

// DatabaseValue --------------------------------------------------------------

DatabaseValue DatabaseValue::Blob(const QByteArray& bytes)
{
    DatabaseValue value;
    value.type_ = Type::Blob;
    value.blob_ = bytes;
    return value;
}

QString DatabaseValue::StringValue() const
{
    switch (type_) {
    case Type::Null:
        // Null reads as an empty string, not a null QString.
        return QString("");
    case Type::Integer:
        return QString::number(integer_);
    case Type::Real: {
        // Both 0.0 and -0.0 compare equal to zero and give "0.0".
        if (real_ == 0)
            return QStringLiteral("0.0");
        if (std::isinf(real_))
            return real_ > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
        // SQLite writes a real with 15 significant digits and always a point.
        QString text = QString::number(real_, 'g', 15);
        // Adds the point that SQLite would print: 42 becomes 42.0 and 1e+20 becomes 1.0e+20, while
        // NaN stays as Qt wrote it.
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1String("nan"))) {
            const qsizetype exponent = text.indexOf(QLatin1Char('e'));
            if (exponent < 0)
                text += QLatin1String(".0");
            else
                text.insert(exponent, QLatin1String(".0"));
        }
        return text;
    }
    case Type::Text:
        return text_;
    case Type::Blob:
        // The blob's bytes are read as UTF-8 text.
        return QString::fromUtf8(blob_);
    }
    return QString("");
}

qint64 DatabaseValue::IntegerValue() const
{
    switch (type_) {
    case Type::Null:
        return 0;
    case Type::Integer:
        return integer_;
    case Type::Real:
        return fw::realToInteger(real_);
    case Type::Text:
    case Type::Blob:
        // Text and blob go through StringValue to fw::leadingInteger.
        return fw::leadingInteger(StringValue());
    }
    return 0;
}

double DatabaseValue::DoubleValue() const
{
    switch (type_) {
    case Type::Null:
        return 0;
    case Type::Integer:
        return static_cast<double>(integer_);
    case Type::Real:
        return real_;
    case Type::Text:
    case Type::Blob:
        return fw::leadingReal(StringValue());
    }
    return 0;
}

bool DatabaseValue::BooleanValue() const
{
    switch (type_) {
    case Type::Null:
        return false;
    case Type::Integer:
        return integer_ != 0;
    case Type::Real:
        return real_ != 0;
    case Type::Text:
    case Type::Blob: {
        const QString text = StringValue().trimmed();
        // "true" in any case, after trimming, is true; any other text is true when fw::leadingReal
        // reads a non-zero value from it.
        if (sameName(text, QStringLiteral("true")))
            return true;
        return fw::leadingReal(text) != 0;
    }
    }
    return false;
}

QByteArray DatabaseValue::BlobValue() const
{
    // Any other type gives the UTF-8 of its StringValue, so the integer 7 gives the bytes "7".
    return type_ == Type::Blob ? blob_ : StringValue().toUtf8();
}

bool DatabaseValue::operator==(const DatabaseValue& other) const
{
    // Different types are never equal, so integer 1 and real 1.0 differ, and a real NaN is not
    // equal to itself.
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case Type::Null:
        return true;
    case Type::Integer:
        return integer_ == other.integer_;
    case Type::Real:
        return real_ == other.real_;
    case Type::Text:
        return text_ == other.text_;
    case Type::Blob:
        return blob_ == other.blob_;
    }
    return false;
}

// DatabaseRow -----------------------------------------------------------------

int DatabaseRow::indexOf(const QString& name) const
{
    // The first column whose name matches without regard to case; -1 when there is none.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (sameName(columns_[i].first, name))
            return static_cast<int>(i);
    }
    return -1;
}

void DatabaseRow::setColumn(const QString& name, const DatabaseValue& value)
{
    const int index = indexOf(name);
    // Setting a name again replaces its value in place, so the columns keep the order in which
    // each was first set, which AddRow uses for its column list.
    if (index >= 0)
        columns_[static_cast<std::size_t>(index)].second = value;
    else
        columns_.emplace_back(name, value);
}

DatabaseValue DatabaseRow::Column(const QString& name) const
{
    const int index = indexOf(name);
    // A missing column reads as a null value instead of raising.
    return index >= 0 ? columns_[static_cast<std::size_t>(index)].second : DatabaseValue();
}

bool DatabaseRow::HasColumn(const QString& name) const
{
    return indexOf(name) >= 0;
}

// RowSet ----------------------------------------------------------------------

QString RowSet::ColumnNameAt(int index) const
{
    if (index < 0 || index >= ColumnCount())
        raise(SQLITE_RANGE, QStringLiteral("The row set has no column %1.").arg(index));
    return columns_[static_cast<std::size_t>(index)].name;
}

void RowSet::MoveNext()
{
    // current_ stops one past the last row, which is what AfterLastRow reports; moving discards
    // unsaved edits.
    if (current_ < rows_.size())
        ++current_;
    editing_ = false;
    edits_.clear();
}

std::size_t RowSet::requireRow(const char* operation) const
{
    // Also raises on an empty set and once the cursor has passed the last row.
    if (current_ >= rows_.size())
        raise(kMisuse, QStringLiteral("%1 needs a current row, and the row set has none left.")
                           .arg(QLatin1String(operation)));
    return current_;
}

int RowSet::indexOf(const QString& name) const
{
    // Plain names first match a result column's own name or alias.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (sameName(columns_[i].name, name))
            return static_cast<int>(i);
    }
    // A name such as events.sessionUUID is split at its last dot and then matches the source table
    // with the origin or the result name; a leading dot, as in ".x", is not split.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString table = name.left(dot);
        const QString column = name.mid(dot + 1);
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const ColumnInfo& info = columns_[i];
            if (sameName(info.table, table) && (sameName(info.origin, column) || sameName(info.name, column)))
                return static_cast<int>(i);
        }
    }
    return -1;
}

int RowSet::requireColumn(const QString& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        raise(SQLITE_ERROR, QStringLiteral("The row set has no column named \"%1\".").arg(name));
    return index;
}

DatabaseValue RowSet::Column(const QString& name) const
{
    return ColumnAt(requireColumn(name));
}

DatabaseValue RowSet::ColumnAt(int index) const
{
    const std::size_t row = requireRow("Reading a column");
    if (index < 0 || index >= ColumnCount())
        raise(SQLITE_RANGE, QStringLiteral("The row set has no column %1.").arg(index));
    // An edit not yet saved takes the place of the stored value.
    for (const auto& [column, value] : edits_) {
        if (column == index)
            return value;
    }
    return rows_[row].values[static_cast<std::size_t>(index)];
}

void RowSet::EditRow()
{
    requireRow("EditRow");
    // Starting an edit throws away edits that were not saved.
    editing_ = true;
    edits_.clear();
}

void RowSet::setColumn(const QString& name, const DatabaseValue& value)
{
    setColumnAt(requireColumn(name), value);
}

void RowSet::setColumnAt(int index, const DatabaseValue& value)
{
    requireRow("Changing a column");
    if (index < 0 || index >= ColumnCount())
        raise(SQLITE_RANGE, QStringLiteral("The row set has no column %1.").arg(index));
    if (!editing_)
        raise(kMisuse, QStringLiteral("Call EditRow before changing the column \"%1\".")
                           .arg(columns_[static_cast<std::size_t>(index)].name));
    const ColumnInfo& info = columns_[static_cast<std::size_t>(index)];
    // An expression has no source table, and a rowid identifies the row to write, so neither can
    // be changed.
    if (info.table.isEmpty() || info.isRowID)
        raise(SQLITE_ERROR, QStringLiteral("The column \"%1\" is not a stored column and cannot be changed.")
                                .arg(info.name));
    // Setting the same column twice keeps one edit holding the last value.
    for (auto& [column, edited] : edits_) {
        if (column == index) {
            edited = value;
            return;
        }
    }
    edits_.emplace_back(index, value);
}

int RowSet::rowIDColumnFor(const ColumnInfo& column) const
{
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const ColumnInfo& info = columns_[i];
        // Database and table are compared exactly, unlike the case-insensitive name lookups.
        if (info.isRowID && info.database == column.database && info.table == column.table)
            return static_cast<int>(i);
    }
    return -1;
}

void RowSet::SaveRow()
{
    const std::size_t row = requireRow("SaveRow");
    if (!editing_)
        raise(kMisuse, QStringLiteral("Call EditRow before SaveRow."));
    // Without edits nothing is written and no connection is needed.
    if (edits_.empty()) {
        editing_ = false;
        return;
    }
    if (!connection_ || !connection_->handle)
        raise(kMisuse, QStringLiteral("The database of this row set is not connected."));
    sqlite3* handle = connection_->handle;

    // One UPDATE per table the changed columns came from, in the order of the edits.
    struct Update {
        // Points into columns_ and serves only to tell which database and table this update
        // writes.
        const ColumnInfo* table;
        qint64 rowID;
        std::vector<std::pair<int, DatabaseValue>> changes;
    };
    std::vector<Update> updates;
    // Edits to events.a, sessions.b and events.c make two updates: events with a and c, then
    // sessions with b.
    for (const auto& [index, value] : edits_) {
        const ColumnInfo& info = columns_[static_cast<std::size_t>(index)];
        auto it = std::find_if(updates.begin(), updates.end(), [&](const Update& u) {
            return u.table->database == info.database && u.table->table == info.table;
        });
        if (it == updates.end()) {
            const int rowIDColumn = rowIDColumnFor(info);
            if (rowIDColumn < 0)
                raise(SQLITE_ERROR, QStringLiteral("The row set cannot save \"%1\": select the rowid of the table "
                                                   "\"%2\" to edit its rows.")
                                        .arg(info.name, info.table));
            // The rowid comes from the stored row; a rowid column can never carry an edit.
            const DatabaseValue rowID = rows_[row].values[static_cast<std::size_t>(rowIDColumn)];
            if (rowID.IsNull())
                raise(SQLITE_ERROR, QStringLiteral("The row set cannot save \"%1\": this row has no row in the "
                                                   "table \"%2\".")
                                        .arg(info.name, info.table));
            updates.push_back({&info, rowID.IntegerValue(), {}});
            it = updates.end() - 1;
        }
        it->changes.emplace_back(index, value);
    }

    // A savepoint keeps a row edited in two tables whole, inside or outside a
    // transaction of the caller.
    if (sqlite3_exec(handle, "SAVEPOINT fw_save_row", nullptr, nullptr, nullptr) != SQLITE_OK)
        raiseFrom(handle);
    try {
        for (const Update& update : updates) {
            QStringList assignments;
            DatabaseValues values;
            for (const auto& [index, value] : update.changes) {
                assignments << quoted(columns_[static_cast<std::size_t>(index)].origin) + QLatin1String(" = ?");
                values.push_back(value);
            }
            // The rowid is bound last, for the ? of the WHERE that ends the statement.
            values.emplace_back(update.rowID);
            const QString sql = QLatin1String("UPDATE ") + quoted(update.table->database) + QLatin1Char('.') +
                                quoted(update.table->table) + QLatin1String(" SET ") +
                                assignments.join(QLatin1String(", ")) + QLatin1String(" WHERE rowid = ?");
            // The text is built here and holds a single statement, so the message for more than
            // one is left empty; the same columns of the same table reuse one cached statement.
            KeptStatement statement(*connection_, sql.toUtf8(), {});
            bindAll(handle, statement.get(), values);
            stepToEnd(handle, statement.get());
            // Changes counts the rows the UPDATE matched; zero means the row was deleted after the
            // select.
            if (sqlite3_changes(handle) == 0)
                raise(SQLITE_NOTFOUND, QStringLiteral("The row with rowid %1 no longer exists in the table \"%2\".")
                                           .arg(update.rowID)
                                           .arg(update.table->table));
        }
    } catch (...) {
        // Rolls back to the savepoint and then releases it, so none of the updates stay and no
        // savepoint is left open; their results are not checked, and the first exception is the
        // one raised.
        sqlite3_exec(handle, "ROLLBACK TO fw_save_row", nullptr, nullptr, nullptr);
        sqlite3_exec(handle, "RELEASE fw_save_row", nullptr, nullptr, nullptr);
        throw;
    }
    if (sqlite3_exec(handle, "RELEASE fw_save_row", nullptr, nullptr, nullptr) != SQLITE_OK)
        raiseFrom(handle);

    // Every column of the set that shows a changed value takes the new one.
    for (const auto& [index, value] : edits_) {
        const ColumnInfo& changed = columns_[static_cast<std::size_t>(index)];
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const ColumnInfo& info = columns_[i];
            // Matched by origin, so a column selected twice under two aliases shows the new value
            // in both.
            if (info.database == changed.database && info.table == changed.table && sameName(info.origin, changed.origin))
                rows_[row].values[i] = value;
        }
    }
    editing_ = false;
    edits_.clear();
}

void RowSet::RemoveRow()
{
    const std::size_t row = requireRow("RemoveRow");
    if (!connection_ || !connection_->handle)
        raise(kMisuse, QStringLiteral("The database of this row set is not connected."));
    // The first rowid column of the set decides the table; in a join that is the table whose rowid
    // was selected first.
    const auto rowIDColumn = std::find_if(columns_.begin(), columns_.end(), [](const ColumnInfo& c) { return c.isRowID; });
    if (rowIDColumn == columns_.end())
        raise(SQLITE_ERROR, QStringLiteral("The row set cannot remove rows: select the rowid of the table."));
    const DatabaseValue rowID = rows_[row].values[static_cast<std::size_t>(rowIDColumn - columns_.begin())];
    if (rowID.IsNull())
        raise(SQLITE_ERROR, QStringLiteral("The row set cannot remove this row: it has no rowid in the table \"%1\".")
                                .arg(rowIDColumn->table));
    sqlite3* handle = connection_->handle;
    const QString sql = QLatin1String("DELETE FROM ") + quoted(rowIDColumn->database) + QLatin1Char('.') +
                        quoted(rowIDColumn->table) + QLatin1String(" WHERE rowid = ?");
    KeptStatement statement(*connection_, sql.toUtf8(), {});
    bindAll(handle, statement.get(), {DatabaseValue(rowID.IntegerValue())});
    stepToEnd(handle, statement.get());
    // The row stays in the set and is only marked removed, so the positions of the other rows do
    // not move.
    rows_[row].removed = true;
    editing_ = false;
    edits_.clear();
}

void RowSet::Close()
{
    // Drops only this set's share of the connection; the database stays open.
    connection_.reset();
    columns_.clear();
    rows_.clear();
    current_ = 0;
    editing_ = false;
    edits_.clear();
}

RowSet::iterator RowSet::begin()
{
    // Iterating from the start rewinds the cursor to the first row and drops unsaved edits.
    current_ = 0;
    editing_ = false;
    edits_.clear();
    return iterator(this);
}

RowSet::iterator& RowSet::iterator::operator++()
{
    set_->MoveNext();
    return *this;
}

bool RowSet::iterator::operator==(const iterator& other) const
{
    // Any two iterators at the end are equal, including one with no set, so a set-less iterator
    // can serve as end().
    const bool atEnd = !set_ || set_->AfterLastRow();
    const bool otherAtEnd = !other.set_ || other.set_->AfterLastRow();
    if (atEnd || otherAtEnd)
        return atEnd == otherAtEnd;
    return set_ == other.set_;
}

// Database --------------------------------------------------------------------

Database::Database() = default;

Database::~Database()
{
    // Closes the connection, so row sets still sharing it report not connected afterwards.
    Close();
}

bool Database::Connect()
{
    return open(OpenMode::ReadWrite);
}

bool Database::ConnectReadOnly()
{
    return open(OpenMode::ReadOnly);
}

bool Database::CreateDatabase()
{
    return open(OpenMode::Create);
}

bool Database::open(OpenMode mode)
{
    // An empty file name, or a file missing when not creating, returns false without raising.
    if (file_.isEmpty())
        return false;
    if (mode != OpenMode::Create && !QFileInfo::exists(file_))
        return false;
    // A connection already open is closed first, with its kept statements.
    Close();

    sqlite3* handle = nullptr;
    const int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY
                      : mode == OpenMode::Create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                 : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(QFile::encodeName(file_).constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The handle can be null when SQLite could not allocate one; the message then comes from
        // the result code.
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        raise(rc & 0xff, message);
    }
    // SQLite reads the file only at the first statement; reading the schema now
    // makes a file that is no database fail here, while nothing has been written.
    if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(handle) & 0xff;
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_close_v2(handle);
        raise(code, message);
    }
    // A fresh connection object, so row sets of an earlier connection keep the closed one and stay
    // not connected.
    connection_ = std::make_shared<DatabaseConnection>();
    connection_->handle = handle;
    return true;
}

bool Database::IsConnected() const
{
    return connection_ && connection_->handle;
}

void Database::Close()
{
    if (!connection_)
        return;
    // Kept statements are finalized first, so sqlite3_close_v2 can close the handle at once.
    connection_->finalizeKept();
    if (connection_->handle)
        sqlite3_close_v2(connection_->handle);
    // Row sets share this object, so clearing the handle is what makes them report not connected.
    connection_->handle = nullptr;
    connection_.reset();
}

DatabaseConnection& Database::requireConnection() const
{
    if (!IsConnected())
        raise(kMisuse, QStringLiteral("The database is not connected."));
    return *connection_;
}

RowSet Database::SelectSQL(const QString& sql, const DatabaseValues& values)
{
    DatabaseConnection& connection = requireConnection();
    sqlite3* handle = connection.handle;
    KeptStatement statement(connection, sql.toUtf8(),
                            QStringLiteral("A select runs one statement, and the text holds more."));
    // A text of only blanks or comments compiles to no statement and is raised here.
    if (!statement.get())
        raise(SQLITE_ERROR, QStringLiteral("The select holds no statement."));
    bindAll(handle, statement.get(), values);

    sqlite3_stmt* stmt = statement.get();
    RowSet set;
    // The set shares the connection, which SaveRow and RemoveRow need to write.
    set.connection_ = connection_;
    // A kept statement is compiled again at its first step when the tables have changed
    // since it was last run, so its columns are read only after that step.
    int rc = sqlite3_step(stmt);
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        RowSet::ColumnInfo info;
        info.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        info.database = QString::fromUtf8(sqlite3_column_database_name(stmt, i));
        info.table = QString::fromUtf8(sqlite3_column_table_name(stmt, i));
        info.origin = QString::fromUtf8(sqlite3_column_origin_name(stmt, i));
        // A column is a rowid only when it comes from a table and its origin is rowid, oid or
        // _rowid_; an INTEGER PRIMARY KEY column selected by its own name does not count.
        info.isRowID = !info.table.isEmpty() &&
                       (sameName(info.origin, QStringLiteral("rowid")) || sameName(info.origin, QStringLiteral("oid")) ||
                        sameName(info.origin, QStringLiteral("_rowid_")));
        set.columns_.push_back(info);
    }
    // Every row is read now, and the cached statement is reset when statement leaves scope at
    // return, so the set holds no statement.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        RowSet::Row row;
        row.values.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            row.values.push_back(readValue(stmt, i));
        set.rows_.push_back(std::move(row));
    }
    // An error partway, such as a corrupt page, raises, and the rows already read are dropped with
    // the set.
    if (rc != SQLITE_DONE)
        raiseFrom(handle);
    return set;
}

void Database::ExecuteSQL(const QString& sql, const DatabaseValues& values)
{
    DatabaseConnection& connection = requireConnection();
    sqlite3* handle = connection.handle;
    const QByteArray text = sql.toUtf8();
    // With values the text must hold exactly one statement; none or more raises before anything
    // runs.
    if (!values.empty()) {
        const QString notOne = QStringLiteral("Values can be bound to exactly one statement.");
        KeptStatement statement(connection, text, notOne);
        if (!statement.get())
            raise(SQLITE_ERROR, notOne);
        bindAll(handle, statement.get(), values);
        stepToEnd(handle, statement.get());
        return;
    }
    qsizetype position = 0;
    // Without values, each statement is compiled, run to its end and finalized in turn, and none
    // is cached; statements that ran before a failing one stay done.
    while (position < text.size()) {
        Statement statement;
        prepareNext(handle, text, &position, statement);
        // The rest held only blanks, semicolons or comments.
        if (!statement.get())
            break;
        // A statement with a placeholder but no values raises SQLITE_RANGE here.
        bindAll(handle, statement.get(), {});
        stepToEnd(handle, statement.get());
    }
}

void Database::AddRow(const QString& table, const DatabaseRow& row)
{
    sqlite3* handle = requireConnection().handle;
    QString sql = QLatin1String("INSERT INTO ") + quoted(table);
    DatabaseValues values;
    // An empty row inserts a row made only of the columns' defaults.
    if (row.columns_.empty()) {
        sql += QLatin1String(" DEFAULT VALUES");
    } else {
        QStringList names;
        QStringList marks;
        for (const auto& [name, value] : row.columns_) {
            names << quoted(name);
            marks << QStringLiteral("?");
            values.push_back(value);
        }
        sql += QLatin1String(" (") + names.join(QLatin1String(", ")) + QLatin1String(") VALUES (") +
               marks.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    // The same table and column names give the same text, so repeated inserts reuse one cached
    // statement.
    KeptStatement statement(*connection_, sql.toUtf8(), {});
    bindAll(handle, statement.get(), values);
    stepToEnd(handle, statement.get());
}

void Database::BeginTransaction()
{
    // Through ExecuteSQL, so an error from SQLite, such as a transaction already begun, is raised.
    ExecuteSQL(QStringLiteral("BEGIN TRANSACTION"));
}

void Database::CommitTransaction()
{
    ExecuteSQL(QStringLiteral("COMMIT TRANSACTION"));
}

void Database::RollbackTransaction()
{
    ExecuteSQL(QStringLiteral("ROLLBACK TRANSACTION"));
}

qint64 Database::LastRowID() const
{
    // 0 when not connected; otherwise the rowid of the connection's most recent successful insert.
    return IsConnected() ? sqlite3_last_insert_rowid(connection_->handle) : 0;
}

RowSet Database::TableSchema()
{
    // The escaped underscore keeps out only SQLite's own sqlite_ tables; sqlite_master's rowid
    // orders the tables as they were created.
    return SelectSQL(QStringLiteral("SELECT name AS TableName FROM sqlite_master WHERE type = 'table' "
                                    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
}

RowSet Database::FieldSchema(const QString& table)
{
    // The table name is bound as a parameter, so it needs no quoting; IsPrimary is 1 for every
    // column of the primary key, including every column of a composite one.
    return SelectSQL(QStringLiteral("SELECT name AS ColumnName, type AS FieldType, pk > 0 AS IsPrimary, "
                                    "\"notnull\" AS \"NotNull\" FROM pragma_table_info(?) ORDER BY cid"),
                     table);
}

}
