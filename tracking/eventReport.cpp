/*
 * Builds an `eventReport` from a sleep or dark-wake chart group and saves or reads it as a binary
 * property list. `createReportFromChartGroup` combines the group's own facts with its `events` row
 * and the joined `sessions` or `sleepSessions` columns into tab-separated header lines. It also
 * adds the newest configuration row recorded before the start. `exportToFile` turns the eight
 * fields into a dictionary and writes its bytes with POSIX calls. `openFromFile` reads such a
 * dictionary back, leaving any absent field at its default.
 */
#include "tracking/eventReport.h"

#include "bridge/Foundation.h"
#include "bridge/nsCollections.h"
#include "bridge/nsValues.h"
#include "fw/Format.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVFileErrors.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"
#include "kit/KIVValues.h"
#include "tracking/nocturoDatabase.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

using namespace Foundation;

namespace {

const QString kTab = QStringLiteral("\t");

QString longDateTime(const fw::Date& date)
{
    return date.LongDate() + QStringLiteral(" at ") + date.LongTime();
}

// Before and after with their difference: "+5 ( 10 - 15 )" with the unit after each number.
QString changeText(qint64 before, qint64 after, const QString& unit)
{
    // The difference is after minus before and uses a signed mask. A battery that fell from 80 to
    // 65 with unit "%" therefore shows the 15 as a drop, followed by "( 80% - 65% )".
    const QString mask = QStringLiteral("-###,###,###");
    return fw::Format(double(after - before), QStringLiteral("+###,###,###")) + unit + QStringLiteral(" ( ") +
           fw::Format(double(before), mask) + unit + QStringLiteral(" - ") + fw::Format(double(after), mask) + unit +
           QStringLiteral(" )");
}

fw::RowSet selectRecord(nocturoDatabase& database, const QString& sql, qint64 rowid)
{
    // Throws, rather than returning an empty set, so that `createReportFromChartGroup` never reads
    // columns from a missing record; the exception leaves that method uncaught.
    fw::RowSet rows = database.SelectSQL(sql, rowid);
    if (rows.AfterLastRow())
        throw std::runtime_error("eventReport: no history record with rowid " + std::to_string(rowid));
    return rows;
}

// The system log tool's heading lines, removed once each from the front of a capture.
void removeLogHeadings(QString& log)
{
    const QString headings[] = {
        QStringLiteral("Filtering the log data using \"subsystem == \"powerd\"\"\n"),
        QStringLiteral("Timestamp               Ty Process[PID:TID]\n"),
    };
    for (const QString& heading : headings) {
        // Only the first occurrence is removed, wherever it is; a heading that is absent is
        // skipped.
        const qsizetype at = log.indexOf(heading);
        if (at >= 0)
            log.remove(at, heading.size());
    }
}

}

std::shared_ptr<eventReport> eventReport::createReportFromChartGroup(shChartGroup& group, nocturoDatabase& database)
{
    auto report = std::make_shared<eventReport>();
    report->title = group.Title;
    report->rowID = group.rowid;

    // A group without an end date is reported as ending when it started, and one without a start
    // uses a default date.
    const fw::Date start = group.startDate ? *group.startDate : fw::Date();
    const fw::Date end = group.endDate ? *group.endDate : start;
    const double duration = group.duration();

    QString overview = group.overview;
    // Turns the overview's "Label: value" lines into the same label-tab-value form as the other
    // header lines, so "Reason: Lid" becomes "Reason", a tab, "Lid".
    overview.replace(QStringLiteral(": "), kTab);
    // An empty overview gives no lines at all; splitting it would give one empty line.
    QStringList lines = overview.isEmpty() ? QStringList() : overview.split(QLatin1Char('\n'));
    // The three lines are prepended in reverse, so the header begins Started, Ended, Duration,
    // then the overview lines.
    lines.prepend(QStringLiteral("Duration") + kTab +
                  NSDateComponentsFormatter_localizedStringFromSeconds(duration, NSDateComponentsFormatterUnitsStyleFull,
                                                                       false, false));
    lines.prepend(QStringLiteral("Ended") + kTab + longDateTime(end));
    lines.prepend(QStringLiteral("Started") + kTab + longDateTime(start));

    report->subtitle = start.AbbreviatedDate() + QStringLiteral(" at ") + start.LongTime() + QStringLiteral(" for ") +
                       NSDateComponentsFormatter_localizedStringFromSeconds(
                           duration, NSDateComponentsFormatterUnitsStyleAbbreviated, false, false);

    qint64 options = 0;
    // A dark wake reads its log and reasons from the chart object; any other group reads them from
    // the database.
    if (auto* darkWake = dynamic_cast<shChartDarkWake*>(&group)) {
        // The sleep reason is shown only together with a wake reason, even when it is empty
        // itself.
        if (!darkWake->wakeReason.isEmpty()) {
            lines << QStringLiteral("Woken by") + kTab + darkWake->wakeReason;
            lines << QStringLiteral("Sleep by") + kTab + darkWake->sleepReason;
        }
        report->rawLogInfo = darkWake->logData;
        // Without a screen event the assertions and settings stay empty.
        if (auto screen = darkWake->screenEvent()) {
            report->pmAssertions = screen->assertions;
            report->sleepSettings = screen->settings;
        }
        // The LEFT JOIN brings the stretch's own `sessions` row, keyed by the event's session
        // UUID, with the battery values stored before and after the stretch.
        fw::RowSet rows = selectRecord(
            database,
            QStringLiteral("SELECT events.rowid, events.type, events.options, sessions.* FROM events LEFT JOIN sessions "
                           "ON events.sessionUUID = sessions.UUID WHERE events.rowid = ?;"),
            group.rowid);
        lines << QStringLiteral("Battery Used") + kTab +
                     changeText(rows.Column(QStringLiteral("batteryBefore")).IntegerValue(),
                                rows.Column(QStringLiteral("batteryAfter")).IntegerValue(), QStringLiteral("%"));
        options = rows.Column(QStringLiteral("options")).IntegerValue();
        rows.Close();
    } else {
        // A sleep joins both its `sessions` row, for the log and the battery percentages, and its
        // `sleepSessions` row, for the assertions, settings, wake reason and mAh values.
        fw::RowSet rows = selectRecord(
            database,
            QStringLiteral("SELECT events.rowid, events.*, sessions.log, sessions.batteryBefore, sessions.batteryAfter, "
                           "sleepSessions.* FROM events LEFT JOIN sessions ON events.sessionUUID = sessions.UUID "
                           "LEFT JOIN sleepSessions on events.sessionUUID = sleepSessions.UUID WHERE events.rowid = ?;"),
            group.rowid);
        report->rawLogInfo = rows.Column(QStringLiteral("log")).StringValue();
        report->pmAssertions = rows.Column(QStringLiteral("assertions")).StringValue();
        report->sleepSettings = rows.Column(QStringLiteral("settings")).StringValue();
        lines << QStringLiteral("Orig Wake") + kTab + rows.Column(QStringLiteral("wakeReason")).StringValue();

        // The mAh and percent changes carry no unit after each number; the labels in front name
        // them.
        QString battery = QStringLiteral("Battery Info") + kTab + QStringLiteral("mAh: ") +
                          changeText(rows.Column(QStringLiteral("mAhBefore")).IntegerValue(),
                                     rows.Column(QStringLiteral("mAhAfter")).IntegerValue(), QString()) +
                          QStringLiteral("; ") + QStringLiteral(" Apple Percent: ") +
                          changeText(rows.Column(QStringLiteral("batteryBefore")).IntegerValue(),
                                     rows.Column(QStringLiteral("batteryAfter")).IntegerValue(), QString());
        // Histories older than data version 11 have no `batteryHealth` column, so it is not read;
        // a newer history with a null value says "Not recorded" instead.
        if (database.dataVersion < 11) {
            battery += QStringLiteral("; Health: Not available.");
        } else {
            const fw::DatabaseValue health = rows.Column(QStringLiteral("batteryHealth"));
            battery += QStringLiteral("; Health: ") +
                       (health.IsNull() ? QStringLiteral("Not recorded")
                                        : fw::Format(double(health.IntegerValue()), QStringLiteral("#")) +
                                              QStringLiteral("%"));
        }
        lines << battery;
        options = rows.Column(QStringLiteral("options")).IntegerValue();
        rows.Close();
    }

    // The rowid is formatted as a whole number, and the event's options bits follow it as a plain
    // integer.
    lines << QStringLiteral("databaseID") + kTab + fw::Format(double(group.rowid), QStringLiteral("#####################")) +
                 QStringLiteral(" options: ") + QString::number(options);

    // Applies to both branches, whether the log came from the chart object or from the `sessions`
    // row.
    removeLogHeadings(report->rawLogInfo);

    report->reportVersion = KIV::infoBuildVersion(kit::application());
    try {
        // Picks the configuration row with the highest rowid among those recorded before the
        // start, describing the Mac as it was when the sleep began.
        fw::RowSet rows = database.SelectSQL(
            QStringLiteral("SELECT rowid, * FROM configuration WHERE timestamp < ? ORDER BY rowid DESC LIMIT 1;"),
            qint64(start.TotalSeconds()));
        if (!rows.AfterLastRow()) {
            lines << QStringLiteral("Nocturo") + kTab + rows.Column(QStringLiteral("nocturoVersion")).StringValue();
            lines << QStringLiteral("Mac info") + kTab + rows.Column(QStringLiteral("overview")).StringValue();
        }
        rows.Close();
    } catch (const fw::DatabaseException& failure) {
        KIV::log(QStringLiteral("eventReport.createReportFromChartGroup DB Error: ") +
                 QString::number(failure.ErrorNumber()) + QStringLiteral(" \"") + failure.ErrorMessage() +
                 QStringLiteral("\"."));
    }

    report->header = lines.join(QLatin1Char('\n'));
    return report;
}

bool eventReport::exportToFile(const QString& file, QString& errorText)
{
    // The key names here are the ones `openFromFile` reads back.
    auto dictionary = ns::MutableDictionary::withCapacity(9);
    dictionary->setObject(NSString(header).get(), QStringLiteral("header"));
    dictionary->setObject(NSString(pmAssertions).get(), QStringLiteral("pmAssertions"));
    dictionary->setObject(NSString(rawLogInfo).get(), QStringLiteral("rawLogInfo"));
    dictionary->setObject(ns::Number::withInteger(rowID).get(), QStringLiteral("rowID"));
    dictionary->setObject(ns::Number::withDouble(reportVersion).get(), QStringLiteral("reportVersion"));
    dictionary->setObject(NSString(sleepSettings).get(), QStringLiteral("sleepSettings"));
    dictionary->setObject(NSString(subtitle).get(), QStringLiteral("subtitle"));
    dictionary->setObject(NSString(title).get(), QStringLiteral("title"));

    ns::Ref<ns::Error> error;
    const std::optional<QByteArray> data = NSDictionary_toString(dictionary.get(), NSPropertyListBinaryFormat, error);
    // A failed serialization may come without an error object; `errorText` is then empty.
    if (!data) {
        errorText = error ? error->localizedDescription() : QString();
        return false;
    }

    const QByteArray path = QFile::encodeName(file);
    // Any existing file is truncated and replaced; a new file is created with mode 0644.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        errorText = KIV::IOExceptionMessageMake(KIV::IOException(errno), QFileInfo(file));
        return false;
    }
    qsizetype written = 0;
    // `write` may accept fewer bytes than asked, so the loop continues from where the last call
    // stopped; a call interrupted by a signal is simply retried.
    while (written < data->size()) {
        const ssize_t n = ::write(fd, data->constData() + written, size_t(data->size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // `errno` is saved before `close`, which could overwrite it.
            const int failure = errno;
            ::close(fd);
            errorText = KIV::IOExceptionMessageMake(KIV::IOException(failure), QFileInfo(file));
            return false;
        }
        written += n;
    }
    // A failing `close` is reported too, since a write error can first show up there.
    if (::close(fd) != 0) {
        errorText = KIV::IOExceptionMessageMake(KIV::IOException(errno), QFileInfo(file));
        return false;
    }
    return true;
}

std::shared_ptr<eventReport> eventReport::openFromFile(const QString& file, QString& errorText)
{
    ns::Ref<ns::Error> error;
    // The path is made absolute before it becomes a file URL.
    const auto url = ns::URL::fileURLWithPath(QFileInfo(file).absoluteFilePath());
    const ns::Ref<ns::Dictionary> dictionary = NSDictionary_withURL(NSDictionaryClass(), url.get(), error);
    if (!dictionary) {
        errorText = error ? error->localizedDescription() : QStringLiteral("No error given, but no dictionary either!");
        return nullptr;
    }

    auto value = [&](const char* key) { return KIV::HostValue(dictionary->valueForKey(QLatin1String(key))); };
    auto report = std::make_shared<eventReport>();
    report->header = value("header").toString();
    report->pmAssertions = value("pmAssertions").toString();
    report->rawLogInfo = value("rawLogInfo").toString();
    // Numbers are read straight from the native value, whatever width the file gave them.
    auto number = [&](const char* key) { return ns::cast<ns::Number>(dictionary->valueForKey(QLatin1String(key))); };
    // A missing or non-numeric entry leaves `rowID` at 0 and `reportVersion` at 0.
    if (const ns::Number* rowID = number("rowID"))
        report->rowID = rowID->longLongValue();
    if (const ns::Number* version = number("reportVersion"))
        report->reportVersion = version->doubleValue();
    report->sleepSettings = value("sleepSettings").toString();
    report->subtitle = value("subtitle").toString();
    report->title = value("title").toString();
    return report;
}
