/*
 * Turns a per-process listing of assertion descriptions into popover rows and steps existing rows
 * through their fade states. collect decides which process each row stands for and which
 * description names it, while missing and found tell the caller what to do to the list after a
 * refresh.
 */
#include "statusbar/assertionRows.h"

#include "fw/Text.h"

#include <QVariantMap>
#include <array>

namespace assertionRows {

namespace {

// Only integer and double variants count as a process ID; a string or a bool does not, and such an
// assertion is treated as the process's own.
bool assertionValueIsNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

}

bool isQualifyingType(const QString& type)
{
    static const std::array<QString, 12> types = {
        QStringLiteral("MaintenanceWake"),          QStringLiteral("InternalPreventDisplaySleep"),
        QStringLiteral("InternalPreventSleep"),     QStringLiteral("BackgroundTask"),
        QStringLiteral("DenySystemSleep"),          QStringLiteral("InteractivePushServiceTask"),
        QStringLiteral("RequiresDisplayAudio"),     QStringLiteral("PreventSystemSleep"),
        QStringLiteral("NoIdleSleepAssertion"),     QStringLiteral("PreventUserIdleDisplaySleep"),
        QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("NetworkClientActive"),
    };
    for (const QString& candidate : types)
        if (fw::eq(type, candidate))
            return true;
    return false;
}

QMap<qint64, sleepPreventerRef> collect(const QMap<qint64, QVariantList>& byProcess)
{
    QMap<qint64, sleepPreventerRef> pending;
    // QMap iterates in ascending process ID and an inserted row is never replaced, so a
    // lower-numbered holder's on-behalf assertion can claim another process's row first. Example:
    // 10 holds one on behalf of 20 and 20 holds its own, so the row for 20 takes 10's name and
    // message, with originalPID 10.
    for (auto process = byProcess.cbegin(); process != byProcess.cend(); ++process) {
        bool ownRowDecided = false;
        for (const QVariant& entry : process.value()) {
            const QVariantMap description = entry.toMap();
            if (!isQualifyingType(description.value(QStringLiteral("AssertionTrueType")).toString()))
                continue;
            const QString name = description.value(QStringLiteral("Process Name")).toString();
            const QString message = description.value(QStringLiteral("AssertName")).toString();
            const QVariant onBehalf = description.value(QStringLiteral("AssertionOnBehalfOfPID"));
            if (assertionValueIsNumber(onBehalf)) {
                const qint64 pid = onBehalf.toLongLong();
                if (!pending.contains(pid)) {
                    auto row = std::make_shared<sleepPreventer>(pid, name, message);
                    row->originalPID = process.key();
                    pending.insert(pid, row);
                }
            } else if (!ownRowDecided) {
                if (!pending.contains(process.key()))
                    pending.insert(process.key(), std::make_shared<sleepPreventer>(process.key(), name, message));
                // Set even when the row already existed, so only the first own qualifying
                // assertion of a process is ever considered.
                ownRowDecided = true;
            }
        }
    }
    return pending;
}

QString processName(const QMap<qint64, QVariantList>& byProcess, qint64 pid)
{
    // An unknown pid yields an empty list and so an empty name.
    for (const QVariant& entry : byProcess.value(pid)) {
        const QString name = entry.toMap().value(QStringLiteral("Process Name")).toString();
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

refresh missing(sleepPreventer& row)
{
    // From state 0, three refreshes without an assertion give redraw, unchanged, then remove; any
    // other state stays unchanged.
    switch (row.state) {
    case 0:
        row.state = 1;
        return refresh::redraw;
    case 1:
        row.state = 2;
        return refresh::unchanged;
    case 2:
        return refresh::remove;
    default:
        return refresh::unchanged;
    }
}

refresh found(sleepPreventer& row)
{
    // States of 0 or below are left alone; faded ones return to 0 and are redrawn.
    if (row.state <= 0)
        return refresh::unchanged;
    row.state = 0;
    return refresh::redraw;
}

}
