#pragma once
// The desktop framework's SQLite database: one connection to one file, statements
// whose values are always bound, and row sets that read, edit and remove the rows
// they hold. Every failure is a DatabaseException with SQLite's error number.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <concepts>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace fw {

// A statement, a connection or a row-set operation that failed. ErrorNumber is
// SQLite's primary result code (1 a statement error, 8 a read-only database, 14
// a file that cannot be opened, 19 a constraint, 26 a file that is no database);
// misuse of the classes here (no connection, no current row, saving without
// EditRow) is 21.
class DatabaseException : public std::runtime_error {
public:
    DatabaseException(int errorNumber, const QString& message);
    int ErrorNumber() const { return errorNumber_; }
    QString ErrorMessage() const { return message_; }

private:
    int errorNumber_;
    QString message_;
};

// One SQL value: NULL, a 64-bit integer, a real, a text or a blob. Bound as a
// statement parameter, stored by AddRow and row-set edits, and read back from a
// row with the readers below, which convert as SQLite does (NULL reads 0, 0.0,
// false or empty text).
class DatabaseValue {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    DatabaseValue() = default;  // NULL
    DatabaseValue(std::nullptr_t) {}
    DatabaseValue(bool value) : type_(Type::Integer), integer_(value ? 1 : 0) {}
    template <std::integral T>
        requires(!std::is_same_v<T, bool>)
    DatabaseValue(T value) : type_(Type::Integer), integer_(static_cast<qint64>(value)) {}
    template <std::floating_point T>
    DatabaseValue(T value) : type_(Type::Real), real_(static_cast<double>(value)) {}
    // A null QString is stored as the empty text; NULL is asked for explicitly.
    DatabaseValue(const QString& text) : type_(Type::Text), text_(text.isNull() ? QString("") : text) {}
    DatabaseValue(const char* utf8) : DatabaseValue(QString::fromUtf8(utf8)) {}
    // Any other pointer would otherwise be taken silently as a bool.
    template <typename T>
    DatabaseValue(T*) = delete;
    // Bytes are a blob only when asked for, never by accident through const char*.
    DatabaseValue(const QByteArray&) = delete;
    static DatabaseValue Blob(const QByteArray& bytes);

    Type ValueType() const { return type_; }
    bool IsNull() const { return type_ == Type::Null; }

    // A real is written as SQLite writes it ("82.0", "0.5"); a blob is read as UTF-8.
    QString StringValue() const;
    // A real is truncated toward zero; a text gives its leading whole number
    // ("12 kB" and "12.5" are 12).
    qint64 IntegerValue() const;
    qint64 Int64Value() const { return IntegerValue(); }
    double DoubleValue() const;
    // A number is true when it is not 0; a text when it reads "true" (any case) or
    // a number other than 0.
    bool BooleanValue() const;
    // A text gives its UTF-8 bytes.
    QByteArray BlobValue() const;

    // Same type and same value (a NULL equals a NULL), as the tests compare rows.
    bool operator==(const DatabaseValue& other) const;

private:
    Type type_ = Type::Null;
    qint64 integer_ = 0;
    double real_ = 0;
    QString text_;
    QByteArray blob_;
};

using DatabaseValues = std::vector<DatabaseValue>;

// Named column values for Database::AddRow. Columns that are never set are left
// out of the INSERT and so stay NULL.
class DatabaseRow {
public:
    // Sets a column; a name already set (letter case ignored, as SQLite names
    // compare) is replaced in place.
    void setColumn(const QString& name, const DatabaseValue& value);
    // The value set for a column, or NULL when it was not set.
    DatabaseValue Column(const QString& name) const;
    bool HasColumn(const QString& name) const;
    int ColumnCount() const { return static_cast<int>(columns_.size()); }

private:
    friend class Database;
    int indexOf(const QString& name) const;
    std::vector<std::pair<QString, DatabaseValue>> columns_;
};

class Database;
struct DatabaseConnection;

// The rows a select returned, read into memory when the select ran, so that
// the set can stay open while other statements change the same tables. A
// cursor stands on one row at a time; the set starts on its first row.
//
// Editing: EditRow, then setColumn for each change, then SaveRow, which updates
// the row in its table by rowid at once. The rowid must be among the selected
// columns ("SELECT rowid, * FROM ..."); each changed column is written to the
// table it came from, so a joined row can be edited in each of its tables whose
// rowid was selected. RemoveRow deletes the row, from the table of the first
// rowid column, and leaves the cursor on it; MoveNext goes on to the next row.
class RowSet {
public:
    RowSet() = default;  // an empty, closed set
    RowSet(RowSet&&) noexcept = default;
    RowSet& operator=(RowSet&&) noexcept = default;
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;

    // The number of rows the select returned; removed rows still count.
    qint64 RowCount() const { return static_cast<qint64>(rows_.size()); }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    QString ColumnNameAt(int index) const;

    bool AfterLastRow() const { return current_ >= rows_.size(); }
    // Moves to the next row, dropping unsaved edits of the current one.
    void MoveNext();

    // Reading needs a current row. A name is matched letter case ignored, the
    // first column of that name wins ("UUID" of "events.*, sessions.*" is the
    // first one); "table.column" picks a column by the table it came from. A name
    // or index that is not in the set raises a DatabaseException. Index 0 is the
    // first column. Unsaved edits are read back.
    DatabaseValue Column(const QString& name) const;
    DatabaseValue ColumnAt(int index) const;

    void EditRow();
    void setColumn(const QString& name, const DatabaseValue& value);
    void setColumnAt(int index, const DatabaseValue& value);
    // Writes the changed columns in one step: all of them or, on failure, none.
    // A row that no longer exists in its table raises a DatabaseException.
    void SaveRow();
    // Deletes the current row; a row that is already gone is no error.
    void RemoveRow();

    void Close();

    // Walks the set from its first row; each step is MoveNext, and the element
    // is the set itself standing on that row.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = RowSet;
        using difference_type = std::ptrdiff_t;
        using pointer = RowSet*;
        using reference = RowSet&;
        iterator() = default;
        explicit iterator(RowSet* set) : set_(set) {}
        RowSet& operator*() const { return *set_; }
        RowSet* operator->() const { return set_; }
        iterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(const iterator& other) const;

    private:
        RowSet* set_ = nullptr;
    };
    iterator begin();
    iterator end() { return iterator(); }

private:
    friend class Database;
    struct ColumnInfo {
        QString name;
        QString database;    // where the value came from; empty for an expression
        QString table;
        QString origin;
        bool isRowID = false;
    };
    struct Row {
        DatabaseValues values;
        bool removed = false;
    };

    std::size_t requireRow(const char* operation) const;
    int indexOf(const QString& name) const;
    int requireColumn(const QString& name) const;
    int rowIDColumnFor(const ColumnInfo& column) const;

    std::shared_ptr<DatabaseConnection> connection_;
    std::vector<ColumnInfo> columns_;
    std::vector<Row> rows_;
    std::size_t current_ = 0;
    bool editing_ = false;
    std::vector<std::pair<int, DatabaseValue>> edits_;
};

// The database file of the program and of opened history documents.
//
// Statements: with bound values SelectSQL and ExecuteSQL take exactly one
// statement, whose "?" parameters must match the values given in number.
// Without values, ExecuteSQL runs every statement of the text in turn (a
// script); SelectSQL always takes one statement.
class Database {
public:
    Database();
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString DatabaseFile() const { return file_; }
    void setDatabaseFile(const QString& path) { file_ = path; }

    // Opens the existing file. False when no file is set or the file does not
    // exist (nothing is created); a file SQLite refuses (no database, no
    // permission, a folder) raises a DatabaseException and leaves the file as it
    // was. A read-only file opens for reading; writing to it raises the error.
    bool Connect();
    // Connect, but the connection can never write: the file, its journal and its
    // schema version stay as they are whatever the caller runs.
    bool ConnectReadOnly();
    // Creates the file when it does not exist, then connects. An existing file
    // is opened as it is, never emptied. False when no file is set.
    bool CreateDatabase();
    bool IsConnected() const;
    // Closing twice, or without a connection, does nothing. Row sets made
    // earlier can still be read but no longer saved.
    void Close();

    RowSet SelectSQL(const QString& sql, const DatabaseValues& values = {});
    template <typename First, typename... Rest>
        requires(!std::is_same_v<std::remove_cvref_t<First>, DatabaseValues>)
    RowSet SelectSQL(const QString& sql, First&& first, Rest&&... rest)
    {
        return SelectSQL(sql, DatabaseValues{DatabaseValue(std::forward<First>(first)),
                                             DatabaseValue(std::forward<Rest>(rest))...});
    }

    void ExecuteSQL(const QString& sql, const DatabaseValues& values = {});
    template <typename First, typename... Rest>
        requires(!std::is_same_v<std::remove_cvref_t<First>, DatabaseValues>)
    void ExecuteSQL(const QString& sql, First&& first, Rest&&... rest)
    {
        ExecuteSQL(sql, DatabaseValues{DatabaseValue(std::forward<First>(first)),
                                       DatabaseValue(std::forward<Rest>(rest))...});
    }

    // Inserts the row's set columns into the named table. An empty row inserts a
    // row of NULLs.
    void AddRow(const QString& table, const DatabaseRow& row);

    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();

    // The rowid of the last row inserted through this connection, 0 before any.
    qint64 LastRowID() const;

    // The tables in the order they were created, one row each, the name in the
    // first column ("TableName"). SQLite's own tables are left out.
    RowSet TableSchema();
    // The columns of a table in their order, the name in the first column
    // ("ColumnName"), then "FieldType" (the declared type), "IsPrimary" and
    // "NotNull". A table that does not exist gives an empty set.
    RowSet FieldSchema(const QString& table);

private:
    enum class OpenMode { ReadWrite, Create, ReadOnly };
    bool open(OpenMode mode);
    DatabaseConnection& requireConnection() const;

    QString file_;
    std::shared_ptr<DatabaseConnection> connection_;
};

}
