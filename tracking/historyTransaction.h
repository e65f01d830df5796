#pragma once
// One write transaction on the history, for writers that store one session's results
// together: a single journal sync for all their rows instead of one per row.
//
// The history has one SQLite connection, shared by the main thread and the sessions'
// cooperative analysis threads, and SQLite has one transaction per connection. A
// transaction must therefore never stay open across a yield: whatever the main thread
// wrote meanwhile (a new sleep's start rows) would fall into it, and a failure there
// would decide the fate of rows that are not its own. A holder opens it, writes, and
// lets it go without yielding in between: no fw::Thread::yield, Sleep or synchronous
// shell run inside its scope.
//
// It always ends: it commits when it goes, also when an exception leaves the scope, so
// what was written before a failure stays, as it would without the transaction.
#include <QString>

namespace fw {
class Database;
}

class historyTransaction {
public:
    // Begins the transaction; when SQLite refuses to, every row is its own transaction,
    // as without this object.
    explicit historyTransaction(fw::Database& database);
    ~historyTransaction();
    historyTransaction(const historyTransaction&) = delete;
    historyTransaction& operator=(const historyTransaction&) = delete;

    // A row could not be written: what was written before it is committed, and the rows
    // after it go into a fresh transaction. A failure that made SQLite roll the
    // transaction back has taken the earlier rows with it; that is logged.
    void afterFailure();

private:
    void begin();
    void commit();

    fw::Database& database_;
    bool open_ = false;
};
