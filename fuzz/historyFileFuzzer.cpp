// Arbitrary bytes opened as a history document, and the opened history read as the
// window reads it.
#include "FuzzSupport.h"
#include "history/window/historyFileOpening.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzsupport::writeScratchFile(data, size, "fuzz.sleepHistory");
    QString error;
    historyFileOpening::openedHistory opened = historyFileOpening::open(path, error);
    if (!opened.database)
        return 0;
    try {
        fw::RowSet rows = opened.database->SelectSQL(
            QStringLiteral("SELECT events.*, sessions.* FROM events LEFT JOIN sessions ON events.sessionUUID = sessions.UUID "
                           "ORDER BY events.startTotalSeconds DESC LIMIT 50"));
        for (; !rows.AfterLastRow(); rows.MoveNext())
            for (int i = 0; i < rows.ColumnCount(); ++i)
                (void)rows.ColumnAt(i).StringValue();
    } catch (const fw::DatabaseException&) {
        // A history whose rows cannot be read is reported by the window's load; here it
        // only must not crash.
    }
    return 0;
}
