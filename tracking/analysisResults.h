#pragma once
// What the analysis of one sleep stores, collected while its log is parsed and written
// afterwards in one transaction.
//
// The parse yields to the event loop after every line, and the main thread may write in
// between (the next sleep's start rows, a note, the wake row). Rows written at those
// moments would share the analysis's transaction if it were open across the parse (see
// historyTransaction), so none is: the parser's rows are kept here in their order, and
// store() writes them, then the session's own rows, without a yield from the first row
// to the commit. One sleep's rows so also lie together, never between another sleep's.
//
// Warnings the parser finds (banners and the bad-sleep count) go out after the rows are
// stored, so that a banner never names a row that is not there yet.
#include "tracking/powerLogParser.h"

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class sleepTrackerDatabase;

class analysisResults : public powerLogParser::host {
public:
    using notifier = std::function<void(const QString& message, qint64 type, const QString& sessionUUID)>;

    // `quiet`: the parser's warnings are dropped (a sleep analysed long after its wake).
    analysisResults(sleepTrackerDatabase& tracker, notifier notify, bool quiet = false);

    void writeEvent(const fw::Date& date, qint64 type, const QString& value, const QString& sessionUUID,
                    qint64 options) override;
    void storeDarkWake(const darkWakeStretch& stretch) override;
    void notifiyUserOfSleepingIssue(const QString& message, qint64 type, const QString& sessionUUID) override;
    void raiseBadSleeps() override;

    // The charge of the last battery row the parse found, if any.
    std::optional<double> lastBatteryCharge() const { return lastBatteryCharge_; }

    // Writes `before`, the collected rows in their order, then `after`, in one
    // transaction. A row that fails is handled as on its own (an event ignored, a
    // stretch's sessions row logged) and what was written before it is committed;
    // `before` and `after` report their own failures and answer false after one. Then
    // the warnings go out.
    void store(const std::function<bool()>& before, const std::function<bool()>& after);

private:
    struct eventRow {
        fw::Date date;
        qint64 type = 0;
        QString value;
        QString sessionUUID;
        qint64 options = 0;
    };

    sleepTrackerDatabase& tracker_;
    notifier notify_;
    bool quiet_ = false;
    std::vector<std::variant<eventRow, darkWakeStretch>> rows_;
    std::vector<std::function<void()>> warnings_;
    std::optional<double> lastBatteryCharge_;
};
