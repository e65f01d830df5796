// An event report document opened from disk.
#include "FuzzSupport.h"
#include "tracking/eventReport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader takes a path, so the bytes become the scratch file under the report's name; the
    // result and error are ignored.
    const QString path = fuzzsupport::writeScratchFile(data, size, "report.sleepEvent");
    QString error;
    (void)eventReport::openFromFile(path, error);
    return 0;
}
