#include "reports/reportLog.h"

#include "fw/Date.h"
#include "tracking/eventReport.h"

#include <QDate>

namespace {

// Every line end of the text as a line feed.
QByteArray reportLineFeedsOnly(const QByteArray& text)
{
    if (!text.contains('\r'))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.append('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

bool reportLineIsDated(const QByteArray& line)
{
    return line.size() >= 5 && line[4] == '-';
}

bool reportLineIsBlank(const QByteArray& line)
{
    for (char c : line) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v')
            return false;
    }
    return true;
}

// The piece of the line between its index-th and the next single blank (0 is the first).
QByteArray reportField(const QByteArray& line, int index)
{
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        start = line.indexOf(' ', start);
        if (start < 0)
            return {};
        ++start;
    }
    const qsizetype end = line.indexOf(' ', start);
    return line.mid(start, end < 0 ? -1 : end - start);
}

// The category column: 13 bytes, padded with blanks or cut.
QByteArray reportCategoryColumn(const QByteArray& tag)
{
    static const QByteArray kCurrent("[com.apple.powerd:");
    static const QByteArray kOlder("[powerd:");
    QByteArray name;
    if (tag.contains(kCurrent))
        name = tag.mid(kCurrent.size());
    else if (tag.contains(kOlder))
        name = tag.mid(kOlder.size());
    else
        return QByteArray(14, ' ') + tag;
    name.chop(1);
    if (name.size() > 13)
        name.truncate(13);
    return name.leftJustified(13, ' ');
}

// The day header's date; invalid when the first 10 bytes are no date.
QDate reportLineDate(const QByteArray& line)
{
    return QDate::fromString(QString::fromLatin1(line.left(10)), QStringLiteral("yyyy-MM-dd"));
}

QByteArray reportDayHeader(const QDate& date)
{
    const fw::Date day(date.year(), date.month(), date.day(), 0, 0, 0);
    return "### " + day.LongDate().toUtf8() + " ###";
}

QByteArray reportFormatLines(QList<QByteArray> lines, const QByteArray& rawLog, logDisplay mode)
{
    const bool shortened = mode == logDisplay::shortenedLog;
    // The log tool's heading lines.
    if (shortened && lines.size() >= 3) {
        if (!reportLineIsDated(lines.first()))
            lines.removeFirst();
        if (!reportLineIsDated(lines.first()))
            lines.removeFirst();
    }
    if (!lines.isEmpty() && reportLineIsBlank(lines.last()))
        lines.removeLast();
    if (lines.isEmpty())
        return rawLog;

    const qsizetype headWidth = 27 + reportField(lines.first(), 3).size();
    QList<QByteArray> out;
    out.reserve(lines.size() + lines.size() / 64);
    QDate lastHeader;
    for (const QByteArray& line : lines) {
        // A line dated in shape only is shown as a continuation: it can have no day header.
        const QDate date = reportLineIsDated(line) ? reportLineDate(line) : QDate();
        if (!date.isValid()) {
            if (shortened && !out.isEmpty())
                out.last().append("\n\t").append(line);
            else
                out.append(line);
            continue;
        }
        if (date != lastHeader) {
            out.append(reportDayHeader(date));
            lastHeader = date;
        }
        QByteArray entry = line.mid(11, 8);
        if (line.size() > headWidth)
            entry.append(line.constData() + headWidth, line.size() - headWidth);
        const QByteArray tag = reportField(entry, 1);
        if (!tag.isEmpty()) {
            const qsizetype at = entry.indexOf(tag);
            entry.replace(at, tag.size(), shortened ? reportCategoryColumn(tag) : QByteArray());
        }
        out.append(entry);
    }
    return out.join('\n');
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
    while (from <= folded.size()) {
        const qsizetype hit = folded.indexOf(needle, from);
        if (hit < 0)
            break;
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
        return QByteArrayLiteral("powerd:assertions] Process ");
    default:
        return {};
    }
}

QString logText(const QByteArray& rawLog, logDisplay mode)
{
    switch (mode) {
    case logDisplay::rawLogData:
        return QString::fromUtf8(rawLog);
    case logDisplay::shortenedLog:
        return QString::fromUtf8(reportFormatLines(reportLineFeedsOnly(rawLog).split('\n'), rawLog, mode));
    case logDisplay::sleepWakeLines:
    case logDisplay::batteryLines:
    case logDisplay::processActivityLines:
        return QString::fromUtf8(reportFormatLines(grep(rawLog, modeWord(mode)), rawLog, mode));
    default:
        return {};
    }
}

content pageContent(const eventReport& report, logDisplay mode, bool settingsListHasRows)
{
    content page;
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
