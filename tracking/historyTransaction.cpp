#include "tracking/historyTransaction.h"

#include "fw/Database.h"
#include "kit/KIVSystem.h"
#include "tracking/sleepTrackerDatabase.h"

historyTransaction::historyTransaction(fw::Database& database) : database_(database)
{
    begin();
}

historyTransaction::~historyTransaction()
{
    commit();
}

void historyTransaction::afterFailure()
{
    commit();
    begin();
}

void historyTransaction::begin()
{
    try {
        database_.BeginTransaction();
        open_ = true;
    } catch (const fw::DatabaseException& e) {
        KIV::log(QStringLiteral("historyTransaction unable to begin a transaction, each row is written on its own: ")
                 + sleepTrackerDatabase::errorText(e));
    }
}

void historyTransaction::commit()
{
    if (!open_)
        return;
    open_ = false;
    try {
        database_.CommitTransaction();
    } catch (const fw::DatabaseException& e) {
        KIV::log(QStringLiteral("historyTransaction unable to commit the rows written: ")
                 + sleepTrackerDatabase::errorText(e));
        // The connection must not stay inside a transaction that is never committed:
        // every later row of the program would fall into it and be lost at quit.
        try {
            database_.RollbackTransaction();
        } catch (const fw::DatabaseException&) {
            // Already rolled back by SQLite itself.
        }
    }
}
