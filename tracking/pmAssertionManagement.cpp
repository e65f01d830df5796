#include "tracking/pmAssertionManagement.h"

#include "fw/Text.h"

#include <QStringList>

namespace pmAssertionManagement {

namespace {

constexpr auto kExact = Qt::CaseSensitive;

const QString kCreatedForPID = QStringLiteral("Created for PID: ");
const QString kCreatedForApp = QStringLiteral("Created for App: ");

// A process line names its holder as "pid 123(name):" and its identifier in brackets; a
// line that lost those is no assertion we could show.
bool isProcessLine(const QString& line)
{
    const qsizetype pid = line.indexOf(u"pid ", 0, kExact);
    if (pid < 0)
        return false;
    const qsizetype paren = line.indexOf(u'(', pid);
    const qsizetype colon = paren < 0 ? -1 : line.indexOf(u':', paren);
    return colon >= 0 && line.indexOf(u'[', colon) >= 0;
}

bool isKernelLine(const QString& line)
{
    const qsizetype id = line.indexOf(u"id=", 0, kExact);
    return id >= 0 && line.indexOf(u"level=", id, kExact) >= 0;
}

QString createdForPid(const QString& afterMarker)
{
    // pmset ends the line with a full stop after the number.
    const QString pid = afterMarker.trimmed();
    return pid.endsWith(u'.') ? pid.chopped(1) : pid;
}

} // namespace

pmAssertionList assertionsAtScreenOff(const QString& text, bool /*forDarkWake*/)
{
    pmAssertionList records;
    // The assertion the next "Created for" line belongs to; none after a kernel line or
    // a skipped line, so that such a line never lands on the wrong record.
    pmProcessAssertion* target = nullptr;

    const QStringList lines = fw::ReplaceLineEndings(text, QStringLiteral("\n")).split(u'\n');
    for (const QString& line : lines) {
        // The created-for markers come first: an application name may itself hold "pid ".
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(kCreatedForApp, kExact)) {
            if (target) {
                const QString rest = trimmed.mid(kCreatedForApp.size());
                const qsizetype blank = rest.indexOf(u' ');
                target->createdForPID = blank < 0 ? rest : rest.left(blank);
                target->createdForApplicationName = blank < 0 ? QString() : rest.mid(blank + 1);
            }
        } else if (trimmed.startsWith(kCreatedForPID, kExact)) {
            if (target)
                target->createdForPID = createdForPid(trimmed.mid(kCreatedForPID.size()));
        } else if (line.contains(u"pid ", kExact)) {
            if (isProcessLine(line)) {
                auto record = pmProcessAssertion::createWithPMsetAssertion(line);
                target = record.get();
                records.push_back(std::move(record));
            } else {
                target = nullptr;
            }
        } else if (line.contains(u"id=", kExact)) {
            if (isKernelLine(line))
                records.push_back(pmKernelAssertion::createWithPMSetAssertion(line));
            target = nullptr;
        }
    }
    return records;
}

}
