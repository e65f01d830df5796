/*
 * Builds SQLite history files for tests. The default constructor creates the file in a temporary
 * folder it owns and brings it to the current schema through sleepTrackerDatabase; the other
 * constructor writes into a caller's database and owns nothing. addSleep and addDarkWake each
 * write an events row through addEvent, plus rows in sessions (and, for a sleep, sleepSessions)
 * linked by a fresh UUID. Times are stored as whole seconds together with their GMT offset.
 */
#include "support/HistoryFixture.h"

#include "kit/KIVHelpers.h"
#include "tracking/sleepTrackerDatabase.h"

#include <cmath>
#include <stdexcept>

namespace testsupport {

namespace {

// Truncation toward zero drops the fraction: 1000.9 becomes 1000 and -1.5 becomes -1.
qint64 wholeSeconds(const fw::Date& date)
{
    return static_cast<qint64>(std::trunc(date.TotalSeconds()));
}

}

// Members are initialised in declaration order, so owned_ exists before database_ takes its
// pointer. In reverse order, the database object goes before the temporary folder that holds its
// file.
HistoryFixture::HistoryFixture()
    : folder_(std::make_unique<QTemporaryDir>()), owned_(std::make_unique<nocturoDatabase>()), database_(owned_.get())
{
    database_->setDatabaseFile(folder_->filePath(QStringLiteral("sleepHistory.sqlite")));
    // Throwing here destroys the members already built, which removes the temporary folder.
    if (!database_->CreateDatabase())
        throw std::runtime_error("HistoryFixture: cannot create the history file");
    sleepTrackerDatabase schemaMaker;
    // Brings the empty file up to the current schema, so the tables the add methods write to
    // exist.
    schemaMaker.databasePerformUpdate(*database_);
}

HistoryFixture::HistoryFixture(nocturoDatabase& database) : database_(&database) {}

HistoryFixture::~HistoryFixture()
{
    // Only a database this fixture created is closed; a caller's database stays open.
    if (owned_)
        owned_->Close();
}

QString HistoryFixture::file() const
{
    return owned_ ? owned_->DatabaseFile() : QString();
}

QString HistoryFixture::addSleep(const fw::Date& start, const fw::Date& end, const sleepDetails& details)
{
    const QString uuid = KIV::UUIDCreate();
    // The start row carries the sleep's UUID and options in an events row with value "0"; the
    // optional wake row at the end time carries value "1" but no UUID.
    addEvent(start, sleepTrackerDatabase::kTypeScreen, QStringLiteral("0"), uuid, details.options);
    if (details.wakeRow)
        addEvent(end, sleepTrackerDatabase::kTypeScreen, QStringLiteral("1"));

    fw::DatabaseRow session;
    session.setColumn(QStringLiteral("UUID"), uuid);
    session.setColumn(QStringLiteral("log"), details.log);
    // The end time is stored only in the sessions row; the start time lives in the events row.
    session.setColumn(QStringLiteral("endTotalSeconds"), wholeSeconds(end));
    session.setColumn(QStringLiteral("endGMTOffset"), end.GMTOffset());
    session.setColumn(QStringLiteral("batteryBefore"), details.batteryBefore);
    session.setColumn(QStringLiteral("batteryAfter"), details.batteryAfter);
    session.setColumn(QStringLiteral("powerSourceBefore"), details.powerSourceBefore);
    // Only true is written; false leaves the column out of the row.
    if (details.powerSourceMixed)
        session.setColumn(QStringLiteral("powerSourceMixed"), true);
    database_->AddRow(QStringLiteral("sessions"), session);

    fw::DatabaseRow sleep;
    sleep.setColumn(QStringLiteral("UUID"), uuid);
    sleep.setColumn(QStringLiteral("settings"), details.settings);
    sleep.setColumn(QStringLiteral("assertions"), details.assertions);
    sleep.setColumn(QStringLiteral("wakeReason"), details.wakeReason);
    sleep.setColumn(QStringLiteral("wakeReasonDiscovered"), details.wakeReasonDiscovered);
    sleep.setColumn(QStringLiteral("darkWakeCount"), details.darkWakeCount);
    sleep.setColumn(QStringLiteral("darkWakeTotalTime"), details.darkWakeTotalTime);
    sleep.setColumn(QStringLiteral("mAhBefore"), details.mAhBefore);
    sleep.setColumn(QStringLiteral("mAhAfter"), details.mAhAfter);
    sleep.setColumn(QStringLiteral("mAhCapacity"), details.mAhCapacity);
    sleep.setColumn(QStringLiteral("sleepReason"), details.sleepReason);
    sleep.setColumn(QStringLiteral("batteryHealth"), details.batteryHealth);
    database_->AddRow(QStringLiteral("sleepSessions"), sleep);
    return uuid;
}

QString HistoryFixture::addDarkWake(const QString& sleepUUID, const fw::Date& start, const fw::Date& end,
                                    const QString& reason, qint64 firstLine, qint64 lastLine, qint64 options)
{
    const QString uuid = KIV::UUIDCreate();
    addEvent(start, sleepTrackerDatabase::kTypeDarkWake, reason, uuid, options);

    fw::DatabaseRow session;
    session.setColumn(QStringLiteral("UUID"), uuid);
    session.setColumn(QStringLiteral("log"), sleepUUID + u'\t' + QString::number(firstLine) + u'\t'
                                                 + QString::number(lastLine));
    session.setColumn(QStringLiteral("endTotalSeconds"), wholeSeconds(end));
    session.setColumn(QStringLiteral("endGMTOffset"), end.GMTOffset());
    database_->AddRow(QStringLiteral("sessions"), session);
    return uuid;
}

qint64 HistoryFixture::addNote(const fw::Date& at, const QString& text)
{
    return addEvent(at, sleepTrackerDatabase::kTypeUserNote, text);
}

qint64 HistoryFixture::addEvent(const fw::Date& at, qint64 type, const QString& value, const QString& sessionUUID,
                                qint64 options, std::optional<qint64> locked)
{
    fw::DatabaseRow row;
    row.setColumn(QStringLiteral("startTotalSeconds"), wholeSeconds(at));
    row.setColumn(QStringLiteral("startGMOffset"), at.GMTOffset());
    row.setColumn(QStringLiteral("type"), type);
    row.setColumn(QStringLiteral("value"), value);
    if (!sessionUUID.isEmpty())
        row.setColumn(QStringLiteral("sessionUUID"), sessionUUID);
    if (options != 0)
        row.setColumn(QStringLiteral("options"), options);
    // Written only when a value is given, 0 included; with no value the column is left out.
    if (locked)
        row.setColumn(QStringLiteral("locked"), *locked);
    database_->AddRow(QStringLiteral("events"), row);
    // Taken right after AddRow, so it is the rowid of the row just inserted.
    return database_->LastRowID();
}

qint64 HistoryFixture::count(const QString& table)
{
    // The table name is joined into the SQL as given; the count is the single column of the first
    // row.
    fw::RowSet rows = database_->SelectSQL(QStringLiteral("SELECT count(*) FROM ") + table);
    return rows.ColumnAt(0).IntegerValue();
}

}
