#include "tracking/assertions/pmAssertionManagement.h"

#include "fw/Shell.h"
#include "fw/Text.h"
#include "platform/NetworkInterfaces.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace pmAssertionManagement {

namespace {

constexpr auto kExactText = Qt::CaseSensitive;

const QString kCreatedForPID = QStringLiteral("Created for PID: ");
const QString kCreatedForApp = QStringLiteral("Created for App: ");

// A process line names its holder as "pid 123(name):" and its identifier in brackets; a
// line that lost those is no assertion we could show.
bool isProcessLine(const QString& line)
{
    const qsizetype pid = line.indexOf(u"pid ", 0, kExactText);
    if (pid < 0)
        return false;
    const qsizetype paren = line.indexOf(u'(', pid);
    const qsizetype colon = paren < 0 ? -1 : line.indexOf(u':', paren);
    return colon >= 0 && line.indexOf(u'[', colon) >= 0;
}

bool isKernelLine(const QString& line)
{
    const qsizetype id = line.indexOf(u"id=", 0, kExactText);
    return id >= 0 && line.indexOf(u"level=", id, kExactText) >= 0;
}

QString createdForPid(const QString& afterMarker)
{
    // pmset ends the line with a full stop after the number.
    const QString pid = afterMarker.trimmed();
    return pid.endsWith(u'.') ? pid.chopped(1) : pid;
}

} // namespace

QString currentAssertionsCleaned()
{
    fw::Shell shell;
    shell.Execute(QStringLiteral("/usr/bin/pmset"), {QStringLiteral("-g"), QStringLiteral("assertions")});
    return renameInterfaces(shell.Result(), interfaceDisplayNames());
}

std::map<QString, QString> interfaceDisplayNames()
{
    std::map<QString, QString> names;
    for (const platform::NetworkInterface& interface : platform::networkInterfaces()) {
        if (!interface.bsdName.isEmpty() && !interface.displayName.isEmpty())
            names[interface.bsdName] = interface.displayName;
    }
    names[QStringLiteral("llw0")] = QStringLiteral("Low latency Wi-Fi");
    return names;
}

QString renameInterfaces(const QString& listing, const std::map<QString, QString>& names)
{
    // Longer names first, so that "en1" never takes the "en1" out of "active on en10".
    std::vector<std::pair<QString, QString>> ordered(names.begin(), names.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });

    QString text = listing;
    for (const auto& [bsd, display] : ordered) {
        text = fw::ReplaceAll(text, QStringLiteral("description=") + bsd + u' ',
                              QStringLiteral("description=") + display + u' ');
    }
    for (const auto& [bsd, display] : ordered)
        text = fw::ReplaceAll(text, QStringLiteral("active on ") + bsd, QStringLiteral("active on ") + display);
    return text;
}

QString replacePIDWithAppInfo(const QString& listing, const QMap<QString, QString>& runningApps)
{
    QStringList lines = fw::ReplaceLineEndings(listing, QStringLiteral("\n")).split(u'\n');
    for (QString& line : lines) {
        const qsizetype at = line.indexOf(kCreatedForPID, 0, kExactText);
        if (at < 0)
            continue;
        const QString pid = createdForPid(line.mid(at + kCreatedForPID.size()));
        const auto app = runningApps.constFind(pid);
        if (app != runningApps.constEnd())
            line = kCreatedForApp + pid + u' ' + app.value();
    }
    return lines.join(u'\n');
}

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
        if (trimmed.startsWith(kCreatedForApp, kExactText)) {
            if (target) {
                const QString rest = trimmed.mid(kCreatedForApp.size());
                const qsizetype blank = rest.indexOf(u' ');
                target->createdForPID = blank < 0 ? rest : rest.left(blank);
                target->createdForApplicationName = blank < 0 ? QString() : rest.mid(blank + 1);
            }
        } else if (trimmed.startsWith(kCreatedForPID, kExactText)) {
            if (target)
                target->createdForPID = createdForPid(trimmed.mid(kCreatedForPID.size()));
        } else if (line.contains(u"pid ", kExactText)) {
            if (isProcessLine(line)) {
                auto record = pmProcessAssertion::createWithPMsetAssertion(line);
                target = record.get();
                records.push_back(std::move(record));
            } else {
                target = nullptr;
            }
        } else if (line.contains(u"id=", kExactText)) {
            if (isKernelLine(line))
                records.push_back(pmKernelAssertion::createWithPMSetAssertion(line));
            target = nullptr;
        }
    }
    return records;
}

}
