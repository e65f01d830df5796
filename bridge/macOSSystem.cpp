/*
 * Reads kernel values through ns::sysctlbyname in two calls, one for the size and one for the
 * bytes. Processor types are named by testing their low bits. systemCPUArchitecture combines
 * hw.cputype with hw.cpu64bit_capable into the single type value that the naming functions take.
 */
#include "bridge/macOSSystem.h"

#include "bridge/MessageBox.h"
#include "bridge/Sysctl.h"

#include <cerrno>
#include <cstring>

namespace macOSSystem {

namespace {

struct Names {
    const char* short64;
    const char* short32;
    const char* stem;
};

// The first test that holds names the type: a value that passes the x86 test is never
// tried as PowerPC or ARM.
std::optional<Names> namesOf(uint64_t type)
{
    // Example: 0x1000007 passes this first test. 0x100000C fails it (low bits 4), fails the next
    // because 12 & 18 is 0, and is named ARM.
    if ((type & 7) == 7)
        return Names{"x86_64", "i386", "Intel"};
    if ((type & 18) == 18)
        return Names{"PPC64", "PPC", "PowerPC"};
    if ((type & 12) == 12)
        return Names{"arm64", "arm", "Apple Silicon"};
    return std::nullopt;
}

QString hex(uint64_t type)
{
    return QString::number(type, 16).toUpper();
}

}

std::optional<QByteArray> sysctl(const QString& name, QString& errorText)
{
    const QByteArray key = name.toUtf8();
    size_t size = 0;
    // The first call only measures the value; an unknown name stops here with a message box.
    if (ns::sysctlbyname(key.constData(), nullptr, &size) != 0) {
        ns::showMessageBox(QStringLiteral("There's a problem collecting \"%1\" in macOSSystem.sysctl").arg(name));
        return std::nullopt;
    }
    QByteArray block(qsizetype(size), '\0');
    size_t read = size;
    if (ns::sysctlbyname(key.constData(), block.data(), &read) != 0) {
        errorText = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    return block;
}

uint64_t systemCPUArchitecture()
{
    size_t size = 0;
    if (ns::sysctlbyname("hw.cputype", nullptr, &size) != 0) {
        ns::showMessageBox(QStringLiteral("There's a problem collecting the CPUType in macOSSystem.systemCPUArchitecture"));
        return 0;
    }
    // The buffer has at least 4 bytes, so the 4-byte read below stays inside it even when the
    // reported size is smaller.
    QByteArray block(qsizetype(std::max<size_t>(size, 4)), '\0');
    ns::sysctlbyname("hw.cputype", block.data(), &size);
    uint32_t type = 0;
    std::memcpy(&type, block.constData(), 4);

    // A capability value that cannot be read counts as not 64-bit capable.
    ns::sysctlbyname("hw.cpu64bit_capable", nullptr, &size);
    // A failed size query leaves size at its previous value, so the buffer is reused unchanged.
    if (size_t(block.size()) != size)
        block = QByteArray(qsizetype(std::max<size_t>(size, 4)), '\0');
    size_t read = size_t(block.size());
    uint32_t capable = 0;
    if (ns::sysctlbyname("hw.cpu64bit_capable", block.data(), &read) == 0)
        std::memcpy(&capable, block.constData(), 4);
    // Example: type 7 with capability 1 gives 0x1000007. A type that already carries the flag is
    // unchanged by the OR.
    return capable == 1 ? (type | kCPUArch64Bit) : type;
}

QString architectureShortName(uint64_t type)
{
    const bool is64 = (type & kCPUArch64Bit) != 0;
    if (const auto names = namesOf(type))
        return QLatin1String(is64 ? names->short64 : names->short32);
    return QStringLiteral("unkown ") + hex(type) + (is64 ? QStringLiteral("_64") : QStringLiteral("_32"));
}

QString architectureDisplayName(uint64_t type)
{
    const auto names = namesOf(type);
    const QString stem = names ? QLatin1String(names->stem) : QStringLiteral("Unknown ") + hex(type);
    return stem + ((type & kCPUArch64Bit) ? QStringLiteral(" 64-Bit") : QStringLiteral(" 32-Bit"));
}

int processIsTranslated()
{
    int32_t value = 0;
    size_t size = 4;
    // ENOENT means the system has no such value, which counts as running natively.
    if (ns::sysctlbyname("sysctl.proc_translated", &value, &size) == -1)
        return errno == ENOENT ? 0 : -1;
    return value;
}

}
