/*
 * Turns a recorded power log into the text of a report viewer page. The log stays bytes
 * throughout: reportLineFeedsOnly unifies the line ends, grep or reportSplitLines cut the log into
 * lines, and reportFormatLines builds a single text with day headers, an optional category column
 * and continuation lines. That text is decoded from UTF-8 only at the end. pageContent chooses,
 * for each page, between plain text, the settings list, and a header over such a log.
 */
#include "reports/reportLog.h"

#include "fw/Date.h"
#include "tracking/eventReport.h"

#include <QByteArrayView>
#include <QDate>

namespace {

// Every line end of the text as a line feed.
QByteArray reportLineFeedsOnly(const QByteArray& text)
{
    // A text without CR is returned as it is.
    if (!text.contains('\r'))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.append('\n');
            // The LF after a CR is skipped, so CR LF yields one line feed: "a\r\nb\rc" becomes
            // "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

bool reportLineIsDated(QByteArrayView line)
{
    // Only the byte at index 4 is checked; whether the line really starts with a date is left to
    // reportLineDate.
    return line.size() >= 5 && line[4] == '-';
}

bool reportLineIsBlank(QByteArrayView line)
{
    // Every byte must be one of the six ASCII whitespace bytes, so an empty line also counts as
    // blank.
    for (char c : line) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v')
            return false;
    }
    return true;
}

// The piece of the line between its index-th and the next single blank (0 is the first).
QByteArrayView reportField(QByteArrayView line, int index)
{
    qsizetype start = 0;
    // Each round moves start past the next blank. For "a b c" with index 2, start goes to 2, then
    // 4, and the field is "c". Too few blanks give an empty view, and two blanks in a row give an
    // empty field.
    for (int i = 0; i < index; ++i) {
        start = line.indexOf(' ', start);
        if (start < 0)
            return {};
        ++start;
    }
    const qsizetype end = line.indexOf(' ', start);
    return line.sliced(start, (end < 0 ? line.size() : end) - start);
}

// The category column: 13 bytes, padded with blanks or cut.
void reportAppendCategoryColumn(QByteArray& out, QByteArrayView tag)
{
    static constexpr QByteArrayView kCurrent("[com.apple.powerd:");
    static constexpr QByteArrayView kOlder("[powerd:");
    QByteArrayView name;
    // The known prefix is dropped by its length and the last byte by chop. For example,
    // "[powerd:sleepWake]" gives "sleepWake", which is padded with four blanks to 13.
    if (tag.contains(kCurrent))
        name = tag.sliced(kCurrent.size());
    else if (tag.contains(kOlder))
        name = tag.sliced(kOlder.size());
    else {
        // An unknown tag is kept whole after 14 blanks, neither padded nor cut.
        out.append(QByteArray(14, ' ')).append(tag);
        return;
    }
    if (!name.isEmpty())
        name.chop(1);
    if (name.size() > 13)
        name.truncate(13);
    out.append(name);
    for (qsizetype pad = name.size(); pad < 13; ++pad)
        out.append(' ');
}

// The day header's date; invalid when the first 10 bytes are no date.
QDate reportLineDate(QByteArrayView line)
{
    if (line.size() < 10)
        return {};
    // When the first 10 bytes do not parse as yyyy-MM-dd, the date is invalid and the caller shows
    // the line as a continuation.
    return QDate::fromString(QString::fromLatin1(line.first(10)), QStringLiteral("yyyy-MM-dd"));
}

QByteArray reportDayHeader(const QDate& date)
{
    // Midnight of that day, only so that LongDate can give the header text.
    const fw::Date day(date.year(), date.month(), date.day(), 0, 0, 0);
    return "### " + day.LongDate().toUtf8() + " ###";
}

// The text's lines, as views into it.
QList<QByteArrayView> reportSplitLines(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    // One view per line feed plus the last piece. The views point into text, so text must outlive
    // the list; in logText the unified bytes live through the whole call.
    lines.reserve(text.count('\n') + 1);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            // A text that ends in a line feed gives an empty last view, which reportFormatLines
            // drops as blank.
            lines.append(text.sliced(start));
            return lines;
        }
        lines.append(text.sliced(start, end - start));
        start = end + 1;
    }
}

QByteArray reportFormatLines(QList<QByteArrayView> lines, const QByteArray& rawLog, logDisplay mode)
{
    const bool shortened = mode == logDisplay::shortenedLog;
    // The log tool's heading lines.
    if (shortened && lines.size() >= 3) {
        if (!reportLineIsDated(lines.first()))
            lines.removeFirst();
        if (!reportLineIsDated(lines.first()))
            lines.removeFirst();
    }
    // At most one trailing blank line is removed. If nothing is left, the page shows the raw log
    // with its own line ends.
    if (!lines.isEmpty() && reportLineIsBlank(lines.last()))
        lines.removeLast();
    if (lines.isEmpty())
        return rawLog;

    // The width is measured on the first line only and cut from the head of every dated line: 27
    // plus the length of that line's fourth field. A 5-byte field, for example, gives 32.
    const qsizetype headWidth = 27 + reportField(lines.first(), 3).size();
    // The output is one text; a continuation line belongs to the line at its end.
    QByteArray out;
    out.reserve(rawLog.size());
    bool anyLine = false;
    // A line feed goes between lines but never before the first, so the text neither starts nor
    // ends with a line end.
    const auto startLine = [&out, &anyLine] {
        if (anyLine)
            out.append('\n');
        anyLine = true;
    };
    QDate lastHeader;
    for (const QByteArrayView line : lines) {
        // A line dated in shape only is shown as a continuation: it can have no day header.
        const QDate date = reportLineIsDated(line) ? reportLineDate(line) : QDate();
        if (!date.isValid()) {
            // On the shortened page an undated line joins the line before after a line feed and a
            // tab, so its paragraph stays with that entry. Elsewhere, or as the very first line,
            // it starts a line of its own.
            if (shortened && anyLine)
                out.append("\n\t");
            else
                startLine();
            out.append(line);
            continue;
        }
        // A header is written only when the date differs from the last header's, so same-day
        // entries share one header.
        if (date != lastHeader) {
            startLine();
            out.append(reportDayHeader(date));
            lastHeader = date;
        }
        // Up to 8 bytes from index 11; a line of 11 bytes or fewer has no time part.
        const QByteArrayView time = line.size() > 11 ? line.sliced(11, qMin<qsizetype>(8, line.size() - 11)) : QByteArrayView();
        const QByteArrayView rest = line.size() > headWidth ? line.sliced(headWidth) : QByteArrayView();
        // The entry is the time and the rest; its second field is the tag.
        QByteArray entry;
        entry.reserve(time.size() + rest.size());
        entry.append(time).append(rest);
        const QByteArrayView tag = reportField(entry, 1);
        startLine();
        // With no second field there is no tag, and the entry is written whole.
        if (tag.isEmpty()) {
            out.append(entry);
            continue;
        }
        // The entry is rebuilt around the tag: on the shortened page the tag becomes the category
        // column, and on the narrowing pages it is left out.
        const qsizetype at = QByteArrayView(entry).indexOf(tag);
        out.append(QByteArrayView(entry).first(at));
        if (shortened)
            reportAppendCategoryColumn(out, tag);
        out.append(QByteArrayView(entry).sliced(at + tag.size()));
    }
    return out;
}

// The views point into the grep results, which logText keeps alive while reportFormatLines runs.
QList<QByteArrayView> reportViews(const QList<QByteArray>& lines)
{
    QList<QByteArrayView> views;
    views.reserve(lines.size());
    for (const QByteArray& line : lines)
        views.append(line);
    return views;
}

}

namespace reportLog {

QList<QByteArray> grep(const QByteArray& text, const QByteArray& word)
{
    QList<QByteArray> lines;
    if (word.isEmpty())
        return lines;
    const QByteArray unified = reportLineFeedsOnly(text);
    // ASCII folding keeps every byte where it was, so positions hold in both texts.
    const QByteArray folded = unified.toLower();
    const QByteArray needle = word.toLower();
    qsizetype from = 0;
    // After each hit the search resumes past the end of that line, so a line with several hits is
    // added once: "wake" in "Wake wake\nsleep" gives only "Wake wake".
    while (from <= folded.size()) {
        const qsizetype hit = folded.indexOf(needle, from);
        if (hit < 0)
            break;
        // The line starts one byte past the previous line feed, or at 0.
        const qsizetype start = hit == 0 ? 0 : unified.lastIndexOf('\n', hit - 1) + 1;
        qsizetype end = unified.indexOf('\n', hit);
        if (end < 0)
            end = unified.size();
        lines.append(unified.mid(start, end - start));
        from = end + 1;
    }
    return lines;
}

QByteArray modeWord(logDisplay mode)
{
    switch (mode) {
    case logDisplay::sleepWakeLines:
        return QByteArrayLiteral("sleepWake");
    case logDisplay::batteryLines:
        return QByteArrayLiteral("battery");
    case logDisplay::processActivityLines:
        // The trailing blank is part of the word, so only lines with a blank after "Process"
        // match.
        return QByteArrayLiteral("powerd:assertions] Process ");
    default:
        return {};
    }
}

QString logText(const QByteArray& rawLog, logDisplay mode)
{
    switch (mode) {
    case logDisplay::rawLogData:
        // The raw page decodes the log as recorded, with its line ends untouched.
        return QString::fromUtf8(rawLog);
    case logDisplay::shortenedLog: {
        const QByteArray unified = reportLineFeedsOnly(rawLog);
        return QString::fromUtf8(reportFormatLines(reportSplitLines(unified), rawLog, mode));
    }
    case logDisplay::sleepWakeLines:
    case logDisplay::batteryLines:
    case logDisplay::processActivityLines: {
        // The narrowing pages search the raw log for their word, then format the found lines.
        const QList<QByteArray> found = grep(rawLog, modeWord(mode));
        return QString::fromUtf8(reportFormatLines(reportViews(found), rawLog, mode));
    }
    default:
        return {};
    }
}

content pageContent(const eventReport& report, logDisplay mode, bool settingsListHasRows)
{
    content page;
    // The assertions page is plain pmAssertions text. The settings page is plain sleepSettings
    // text when the list has no rows, and otherwise the list under the header. All other pages are
    // the header over the log text.
    if (mode == logDisplay::assertionsText) {
        page.plain = true;
        page.header = report.pmAssertions;
        return page;
    }
    if (mode == logDisplay::settingsList) {
        if (!settingsListHasRows) {
            page.plain = true;
            page.header = report.sleepSettings;
            return page;
        }
        page.showSettingsList = true;
        page.header = report.header;
        return page;
    }
    page.header = report.header;
    page.log = logText(report.rawLogInfo.toUtf8(), mode);
    return page;
}

}
