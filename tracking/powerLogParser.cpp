#include "tracking/powerLogParser.h"

#include "bridge/Foundation.h"
#include "fw/Format.h"
#include "fw/Text.h"
#include "fw/Thread.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVSystem.h"
#include "tracking/powerLogLineFilter.h"
#include "tracking/sleepTrackerDatabase.h"
#include "kit/KIVRelativeDates.h"

#include <algorithm>
#include <string>
#include <string_view>

double darkWakeStretch::duration() const
{
    if (!startDateTime || !endDateTime)
        return 0;
    return endDateTime->TotalSeconds() - startDateTime->TotalSeconds();
}

namespace {

using namespace std::string_view_literals;

// The kinds of line, tested in this order; the first text a line contains decides.
constexpr auto kWakeTimer = ":wakeRequests] Wake timer expired for"sv;
constexpr auto kCapacityChange = "Battery capacity change posted"sv;
constexpr auto kPercentage = "Battery percentage last "sv;
constexpr auto kPowerSourceChange = "Power Source change."sv;
constexpr auto kSleepWake = "powerd:sleepWake]"sv;

constexpr auto kDarkWake = "DarkWake from "sv;
constexpr auto kSleepEntry = "Entering Sleep state"sv;
constexpr auto kThermalSleep = "Thermal Emergency Sleep"sv;

bool contains(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

QString toText(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether the line holds the (ASCII) text in any letter case, as Qt's case-insensitive
// search of the line's characters finds it. Bytes do for an ASCII line; otherwise Qt
// decides, since a character such as U+017F folds to an ASCII letter.
bool holdsIgnoringCase(std::string_view line, std::string_view text)
{
    if (!std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return toText(line).contains(QLatin1String(text.data(), qsizetype(text.size())), Qt::CaseInsensitive);
    const auto same = [](char a, char b) { return asciiLower(a) == asciiLower(b); };
    return std::search(line.begin(), line.end(), text.begin(), text.end(), same) != line.end();
}

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int digits(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The entry's time: its first 19 bytes, "YYYY-MM-DD HH:MM:SS", on the local clock.
std::optional<fw::Date> lineDate(std::string_view line)
{
    if (line.size() < 19 || line[4] != '-' || line[7] != '-' || line[10] != ' ' || line[13] != ':' || line[16] != ':')
        return std::nullopt;
    const int year = digits(line, 0, 4);
    const int month = digits(line, 5, 2);
    const int day = digits(line, 8, 2);
    const int hour = digits(line, 11, 2);
    const int minute = digits(line, 14, 2);
    const int second = digits(line, 17, 2);
    if (year < 1904 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;
    static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDaysInMonth[month - 1] || (month == 2 && day == 29 && !leap))
        return std::nullopt;
    return fw::Date(year, month, day, hour, minute, second);
}

class parseRun {
public:
    parseRun(powerLogParser::session& sleep, powerLogParser::host& results, qint64& count, double& total)
        : sleep_(sleep), results_(results), count_(count), total_(total), currentCharge_(sleep.batteryChargeStart),
          currentPowerSource_(sleep.powerSourceStart)
    {
    }

    void line(std::string_view line, qint64 number)
    {
        if (line.size() < 5 || line[4] != '-')
            return;
        if (contains(line, kWakeTimer)) {
            wakeTimerFired_ = true;
        } else if (contains(line, kCapacityChange)) {
            const std::size_t at = line.find("Capacity:"sv);
            if (at == std::string_view::npos)
                return;
            std::string_view value = line.substr(at + 9);
            value = value.substr(0, value.find(' '));
            batteryReading(line, number, value);
        } else if (contains(line, kPercentage)) {
            std::string_view trimmed = line;
            while (!trimmed.empty() && isBlankByte(trimmed.front()))
                trimmed.remove_prefix(1);
            while (!trimmed.empty() && isBlankByte(trimmed.back()))
                trimmed.remove_suffix(1);
            const std::size_t blank = trimmed.rfind(' ');
            batteryReading(line, number, blank == std::string_view::npos ? trimmed : trimmed.substr(blank + 1));
        } else if (contains(line, kPowerSourceChange)) {
            powerSourceChange(line, number);
        } else if (contains(line, kSleepWake)) {
            if (contains(line, kDarkWake))
                darkWake(line, number);
            else if (contains(line, kSleepEntry))
                sleepEntry(line, number);
        }
    }

    void finish(qint64 lastLine)
    {
        if (open_) {
            close(*open_, sleep_.endDate, lastLine);
        }
        if (!sawSleepEntry_) {
            // The Mac never fell asleep: one stretch over the whole session, which
            // replaces (and so stores) the one just closed.
            storeOpen();
            open_ = newStretch(0);
            open_->startDateTime = sleep_.startDateTime;
            open_->batteryChargeStart = sleep_.batteryChargeStart;
            open_->powerSource = currentPowerSource_;
            open_->endLinePosition = lastLine;
            open_->endDateTime = sleep_.endDate;
            open_->batteryChargeAfter = currentCharge_;
            ++count_;
            const double duration = open_->duration();
            total_ += duration;
            if (duration == sleep_.sessionDuration && sleep_.sessionDuration > powerLogParser::kLongDarkWakeSeconds) {
                results_.notifiyUserOfSleepingIssue(
                    QStringLiteral("This Mac was unable to fall asleep for the last ")
                        + Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
                            sleep_.sessionDuration, Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false)
                        + QStringLiteral(". Click on \"Show\" to see why."),
                    sleepTrackerDatabase::kTypeDarkWake, open_->UUID);
                results_.raiseBadSleeps();
            }
        }
        storeOpen();
    }

private:
    // The entry's date, or nullopt after logging that the line is skipped.
    std::optional<fw::Date> dated(std::string_view line, qint64 number)
    {
        std::optional<fw::Date> date = lineDate(line);
        if (!date)
            KIV::log(QStringLiteral("sessionTracker.processSleepLog skipped line ") + QString::number(number)
                             + QStringLiteral(", its date cannot be read: ") + toText(line.substr(0, 19)));
        return date;
    }

    void batteryReading(std::string_view line, qint64 number, std::string_view valueBytes)
    {
        const QString value = toText(valueBytes);
        const double charge = fw::Val(value);
        if (charge == currentCharge_)
            return;
        const std::optional<fw::Date> date = dated(line, number);
        if (!date)
            return;
        currentCharge_ = charge;
        results_.writeEvent(*date, sleepTrackerDatabase::kTypeBattery, value, QString(), 0);
    }

    void powerSourceChange(std::string_view line, qint64 number)
    {
        const std::size_t at = line.find("Source:"sv);
        if (at == std::string_view::npos)
            return;
        std::string_view rest = line.substr(at + 7);
        rest = rest.substr(0, rest.find("Source:"sv));
        const QString source = toText(rest);
        QString newSource;
        if (fw::eq(source, QStringLiteral("AC")))
            newSource = QStringLiteral("AC Power");
        else if (fw::eq(source, QStringLiteral("Batt")))
            newSource = QStringLiteral("Battery Power");
        else
            return;
        const bool writes = fw::ne(newSource, sleep_.powerSourceStart);
        std::optional<fw::Date> date;
        if (writes && !(date = dated(line, number)))
            return;
        currentPowerSource_ = newSource;
        if (writes) {
            // Once emptied, every later change line writes a row, even a repeated source.
            sleep_.powerSourceStart.clear();
            results_.writeEvent(*date, sleepTrackerDatabase::kTypePowerSource, newSource, QString(), 0);
        }
    }

    void darkWake(std::string_view line, qint64 number)
    {
        const std::optional<fw::Date> date = dated(line, number);
        if (!date)
            return;
        if (open_) {
            // A dark wake while another is open: the earlier one ends where the new one
            // begins, so it is stored whole and its time is counted once.
            close(*open_, *date, number);
            storeOpen();
        }
        open_ = newStretch(lastSleepEntryLine_);
        open_->batteryChargeStart = currentCharge_;
        open_->powerSource = currentPowerSource_;
        open_->startDateTime = *date;
        if (const std::size_t at = line.find(": due to "sv); at != std::string_view::npos)
            open_->startReason = toText(line.substr(at + 9));
        else if (const std::size_t at2 = line.find(" due to "sv); at2 != std::string_view::npos)
            open_->startReason = toText(line.substr(at2 + 8));
        else
            open_->startReason = toText(line.substr(7));
        ++count_;
    }

    void sleepEntry(std::string_view line, qint64 number)
    {
        const std::optional<fw::Date> date = dated(line, number);
        if (!date)
            return;
        if (!open_) {
            // The preparation between the start of tracking and this sleep entry.
            open_ = newStretch(0);
            open_->startDateTime = sleep_.startDateTime;
            open_->batteryChargeStart = sleep_.batteryChargeStart;
            open_->powerSource = currentPowerSource_;
            open_->startReason = QStringLiteral("Preparing to Sleep");
            ++count_;
        }
        // The reason stands in quotes after " due to ": without its first byte and the
        // line's last one.
        if (const std::size_t at = line.find(" due to "sv); at != std::string_view::npos && at + 9 < line.size())
            open_->endReason = toText(line.substr(at + 9, line.size() - (at + 9) - 1));
        close(*open_, *date, number);

        if (wakeTimerFired_) {
            wakeTimerFired_ = false;
            if (open_->startReason.contains(QStringLiteral("rtc/Maintenance"), Qt::CaseSensitive))
                open_->startReason = QStringLiteral("rtc/AutoWake");
        }

        if (holdsIgnoringCase(line, kThermalSleep)) {
            const QString message = QStringLiteral("At ") + KIV::abbreviatedDateAndTime(sleep_.startDateTime)
                                    + QStringLiteral(", your Mac got too hot and had to take a break to cool down.");
            results_.writeEvent(sleep_.startDateTime, sleepTrackerDatabase::kTypeThermalEmergency, message, sleep_.UUID, 0);
            results_.notifiyUserOfSleepingIssue(message, sleepTrackerDatabase::kTypeThermalEmergency, sleep_.UUID);
            results_.raiseBadSleeps();
        }

        storeOpen();
        sawSleepEntry_ = true;
        lastSleepEntryLine_ = number;
    }

    std::optional<darkWakeStretch> newStretch(qint64 startLine) const
    {
        darkWakeStretch stretch;
        stretch.UUID = KIV::UUIDCreate();
        stretch.sleepSessionUUID = sleep_.UUID;
        stretch.startLinePosition = startLine;
        return stretch;
    }

    // Ends the stretch, counts its time and marks the session's problems with it.
    void close(darkWakeStretch& stretch, const fw::Date& end, qint64 endLine)
    {
        stretch.endDateTime = end;
        stretch.endLinePosition = endLine;
        stretch.batteryChargeAfter = currentCharge_;
        const double duration = stretch.duration();
        total_ += duration;
        if (duration > powerLogParser::kLongDarkWakeSeconds) {
            ++sleep_.darkWakesTooLong;
            results_.raiseBadSleeps();
            sleep_.hasError = true;
        } else if (stretch.startReason.contains(QStringLiteral("bluetooth"), Qt::CaseSensitive)) {
            ++sleep_.darkWakesByBluetooth;
            results_.raiseBadSleeps();
            sleep_.hasError = true;
        }
    }

    void storeOpen()
    {
        if (!open_)
            return;
        results_.storeDarkWake(*open_);
        open_.reset();
    }

    powerLogParser::session& sleep_;
    powerLogParser::host& results_;
    qint64& count_;
    double& total_;

    double currentCharge_;
    QString currentPowerSource_;
    std::optional<darkWakeStretch> open_;
    bool wakeTimerFired_ = false;
    bool sawSleepEntry_ = false;
    qint64 lastSleepEntryLine_ = 0;
};

// The log is read in pieces of whole lines, each a little more than this many characters
// (or one longer line), between which the thread may yield.
constexpr qsizetype kPieceCharacters = 256 * 1024;

QStringView pieceAt(const QString& text, qsizetype at)
{
    const qsizetype rest = text.size() - at;
    if (rest <= kPieceCharacters)
        return QStringView(text).mid(at);
    const qsizetype lineEnd = QStringView(text).indexOf(u'\n', at + kPieceCharacters);
    return QStringView(text).mid(at, lineEnd < 0 ? rest : lineEnd + 1 - at);
}

// The bytes of a line as the log's UTF-8 has them. Qt's conversion of each line is that of
// the whole log cut at the line feeds, broken UTF-16 included.
std::string_view utf8(QStringView line, std::string& buffer)
{
    buffer.resize(std::size_t(line.size()));
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c >= 0x80) {
            const QByteArray converted = line.toUtf8();
            buffer.assign(converted.constData(), std::size_t(converted.size()));
            break;
        }
        buffer[std::size_t(i)] = char(c);
    }
    return buffer;
}

// The log's length in UTF-8 bytes, counted a piece at a time.
qint64 utf8Size(const QString& text)
{
    qint64 size = 0;
    for (qsizetype at = 0; at < text.size();) {
        const QStringView piece = pieceAt(text, at);
        size += piece.toUtf8().size();
        at += piece.size();
    }
    return size;
}

// A line the filter passes over must be of no kind.
constexpr bool holdsAnAnchor(std::string_view text)
{
    for (const std::string_view anchor : powerLogLineFilter::kAnchors) {
        for (std::size_t at = 0; at + 2 < text.size(); ++at) {
            if (text[at] == anchor[0] && text[at + 2] == anchor[2])
                return true;
        }
    }
    return false;
}
static_assert(holdsAnAnchor(kWakeTimer) && holdsAnAnchor(kCapacityChange) && holdsAnAnchor(kPercentage)
              && holdsAnAnchor(kPowerSourceChange) && holdsAnAnchor(kSleepWake));

}

void powerLogParser::processSleepLog(const QString& log, session& sleep, host& results, qint64& count, double& total)
{
    // A shallow copy: the text stays as it is while the thread yields, whatever happens
    // to the caller's string meanwhile.
    const QString text = log;
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("sessionTracker.processSleepLog data to process: ")
                         + fw::Format(static_cast<double>(utf8Size(text)), "###,###,###,###,###"));

    parseRun run(sleep, results, count, total);
    fw::TimeSlice slice(yieldMilliseconds);
    std::string bytes;
    // Every line counts, also the skipped ones and an empty last one: a line's number is
    // its index in the log split at line feeds.
    qint64 number = 0;
    for (qsizetype at = 0; at < text.size();) {
        const QStringView piece = pieceAt(text, at);
        powerLogLineFilter lines(piece, number);
        QStringView line;
        qint64 lineNumber = 0;
        while (lines.next(line, lineNumber)) {
            run.line(utf8(line, bytes), lineNumber);
            slice.yieldWhenDue();
        }
        number = lines.lineAfter();
        at += piece.size();
        slice.yieldWhenDue();
    }
    run.finish(number);
}
