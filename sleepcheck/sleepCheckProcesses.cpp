/*
 * Answers proc_name and proc_pidpath from a test table when one is set, and otherwise takes the
 * name from the current assertions by process and gives no path. copyToBuffer then writes the
 * answer into the caller's buffer as UTF-8.
 */
#include "sleepcheck/sleepCheckProcesses.h"

#include "platform/Services.h"

#include <cstring>

namespace sleepCheckProcesses {

namespace {

std::optional<Table>& tableOverride()
{
    // Empty until setTableOverride stores a table; both lookups read it.
    static std::optional<Table> table;
    return table;
}

// The "Process Name" of the first assertion the process holds.
QString macProcessName(qint64 pid)
{
    const auto byProcess = platform::assertions().copyAssertionsByProcess();
    if (!byProcess)
        return {};
    const auto held = byProcess->constFind(pid);
    if (held == byProcess->constEnd() || held->isEmpty())
        return {};
    return held->first().toMap().value(QStringLiteral("Process Name")).toString();
}

int copyToBuffer(const QString& text, char* buffer, quint32 size)
{
    if (text.isEmpty() || size == 0)
        return 0;
    QByteArray bytes = text.toUtf8();
    if (bytes.size() >= qsizetype(size)) {
        // Cut at a character boundary: never leave half a UTF-8 sequence.
        qsizetype end = size - 1;
        // Steps back over UTF-8 continuation bytes. "abcé" is 5 bytes, so with size 5 end starts
        // at 4 on a continuation byte and moves to 3. "abc" is kept, followed by its zero byte.
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            --end;
        bytes.truncate(end);
    }
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    return int(bytes.size());
}

} // namespace

int proc_name(qint64 pid, char* buffer, quint32 size)
{
    const auto& table = tableOverride();
    return copyToBuffer(table && table->name ? table->name(pid) : macProcessName(pid), buffer, size);
}

int proc_pidpath(qint64 pid, char* buffer, quint32 size)
{
    const auto& table = tableOverride();
    return copyToBuffer(table && table->path ? table->path(pid) : QString(), buffer, size);
}

void setTableOverride(std::optional<Table> table)
{
    tableOverride() = std::move(table);
}

}
