#pragma once
// What the event report viewer shows on each filter page. The power log is worked on as
// UTF-8 bytes, as the system log tool writes it (a dated line has "-" as its fifth byte,
// the head of an entry is 27 bytes plus its process field, the category column is 13
// bytes), and turned into text once at the end, so that a character cut at a column
// edge shows as one replacement character instead of losing the text around it.
#include <QByteArray>
#include <QList>
#include <QString>

class eventReport;

// The filter pages, numbered as the tags of the viewer's filter popup.
enum class logDisplay : qint64 {
    shortenedLog = 0,
    rawLogData = 1,
    sleepWakeLines = 2,
    batteryLines = 3,
    processActivityLines = 4,
    assertionsText = 5,
    settingsList = 6,
};

namespace reportLog {

// The lines of text that hold word (without regard to ASCII letter case), in order,
// each once, without their line ends. CR LF and lone CR count as line ends.
QList<QByteArray> grep(const QByteArray& text, const QByteArray& word);

// The word a narrowing page looks for; empty for the other pages.
QByteArray modeWord(logDisplay mode);

// The log part of a log page (modes 0 to 4): the shortened log with its day headers and
// category column, the log as recorded, or the lines of one kind with their tag taken
// out. A page whose lines come to nothing shows the log as recorded.
QString logText(const QByteArray& rawLog, logDisplay mode);

// What the content area shows for a report on a page.
struct content {
    // The settings list takes the log area's place (settings page, list with rows).
    bool showSettingsList = false;
    // The text is shown as it stands, without header or paragraph styles.
    bool plain = false;
    // Plain pages: the whole text. Styled pages: the header, which two line ends follow.
    QString header;
    // Styled pages only: the log text below the header.
    QString log;
};
content pageContent(const eventReport& report, logDisplay mode, bool settingsListHasRows);

}
