#pragma once
// What the Qt-linked fuzz targets share: one QCoreApplication for the whole run, a
// private home so that no reader touches the developer's files, silence instead of log
// lines, and a scratch file for readers that take a path.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// Call from LLVMFuzzerInitialize.
void initialise(int* argc, char*** argv);

// The bytes as a file in the private home; the same path every time.
QString writeScratchFile(const uint8_t* data, size_t size, const char* name = "input");

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

}
