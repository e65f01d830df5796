/*
 * Answers kernel-value queries by name for the simulated Mac. valueOf builds each known value's
 * bytes from the platform's system profile, /proc/cpuinfo and sysconf. sysctlbyname applies the
 * size-query and copy rules of the system call to those bytes. Values are rebuilt on every call.
 */
#include "bridge/Sysctl.h"

#include "platform/SystemInfo.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace ns {

namespace {

constexpr int32_t kCpuTypeX86 = 7;
constexpr int32_t kCpuTypeArm64 = 0x100000C;

template <class T>
QByteArray bytesOf(T value)
{
    // Raw bytes of the value in host byte order, as the system call returns integers; an int32_t
    // gives 4 bytes.
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

QByteArray cString(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // The terminating NUL counts in the value's size, so "Apple M2" has a size of 9.
    bytes.append('\0');
    return bytes;
}

// The first value of a "key : value" line of /proc/cpuinfo.
QString cpuinfo(const char* key)
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(u':');
        // colon > 0 skips lines with no colon or an empty key, and trimming drops the tabs before
        // the colon. The first matching line wins; an unreadable file or no match gives the empty
        // text.
        if (colon > 0 && line.left(colon).trimmed() == QLatin1String(key))
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

std::optional<QByteArray> valueOf(const char* name)
{
    const platform::SystemInfo mac = platform::systemInfo();
    const bool intel = mac.architecture == QLatin1String("x86_64");
    const QByteArray key(name);
    if (key == "hw.cputype")
        return bytesOf<int32_t>(intel || mac.rosettaTranslated ? kCpuTypeX86 : kCpuTypeArm64);
    if (key == "hw.cpu64bit_capable")
        return bytesOf<int32_t>(1);
    if (key == "hw.model")
        return cString(mac.model);
    // An Intel host does not serve this name, so callers see ENOENT.
    if (key == "sysctl.proc_translated" && !intel)
        return bytesOf<int32_t>(mac.rosettaTranslated ? 1 : 0);
    if (key == "hw.cpufrequency" && intel) {
        bool ok = false;
        const double mhz = cpuinfo("cpu MHz").toDouble(&ok);
        // cpuinfo reports megahertz, so "2400.000" becomes 2400000000 hertz. A missing or
        // unparsable line falls through to ENOENT.
        if (ok)
            return bytesOf<uint64_t>(uint64_t(mhz * 1e6));
    }
    if (key == "machdep.cpu.brand_string") {
        // The default simulated Mac (Mac14,2) has an M2; an Intel Mac shows the host's brand.
        const QString brand = intel ? cpuinfo("model name") : QStringLiteral("Apple M2");
        if (!brand.isEmpty())
            return cString(brand);
    }
    if (key == "hw.ncpu" || key == "hw.logicalcpu")
        return bytesOf<int32_t>(int32_t(sysconf(_SC_NPROCESSORS_ONLN)));
    if (key == "hw.memsize")
        return bytesOf<uint64_t>(uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)));
    return std::nullopt;
}

}

int sysctlbyname(const char* name, void* buffer, size_t* size)
{
    const std::optional<QByteArray> value = name && size ? valueOf(name) : std::nullopt;
    if (!value) {
        errno = ENOENT;
        return -1;
    }
    const size_t needed = size_t(value->size());
    if (buffer) {
        if (*size < needed) {
            errno = ENOMEM;
            return -1;
        }
        std::memcpy(buffer, value->constData(), needed);
    }
    *size = needed;
    return 0;
}

}
