// An event report's power log: any bytes, shown on every log page of the viewer.
#include "FuzzSupport.h"
#include "reports/reportLog.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray log = fuzzsupport::bytes(data, size);
    for (qint64 mode = 0; mode <= 4; ++mode)
        (void)reportLog::logText(log, logDisplay(mode));
    return 0;
}
