#pragma once
// Kernel values by name, and the names of processor types. A processor type is the CPU
// type in the low bits (7 x86, 12 ARM, 18 PowerPC) with 0x1000000 for 64-bit.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace macOSSystem {

inline constexpr uint64_t kCPUArch64Bit = 0x1000000;

// The named kernel value as bytes, or nothing. A name the system does not know is shown
// to the user in a message box (errorText untouched); a failed read sets errorText to the
// system's message.
std::optional<QByteArray> sysctl(const QString& name, QString& errorText);

// The Mac's processor type with the 64-bit flag; 0 when it cannot be read.
uint64_t systemCPUArchitecture();

// "x86_64", "i386", "PPC64", "PPC", "arm64", "arm", or "unkown <hex>_64" / "_32".
QString architectureShortName(uint64_t type);
// "Intel 64-Bit", "Apple Silicon 64-Bit", "PowerPC 32-Bit", "Unknown <hex> 32-Bit", ...
QString architectureDisplayName(uint64_t type);

// 1 when the process runs translated, 0 natively or where the system has no such value,
// -1 when the query fails otherwise.
int processIsTranslated();

}
