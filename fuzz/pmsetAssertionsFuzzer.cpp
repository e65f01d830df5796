// `pmset -g assertions` listings and the power daemon's assertion log lines: each line
// through the three line parsers, and the whole text as a stored listing.
#include "FuzzSupport.h"
#include "fw/Date.h"
#include "tracking/assertions/pmAssertionManagement.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzsupport::bytes(data, size));
    for (const QString& line : text.split(u'\n')) {
        (void)pmProcessAssertion::createWithPMsetAssertion(line);
        (void)pmKernelAssertion::createWithPMSetAssertion(line);
        try {
            (void)pmProcessAssertion::createWithLogEntry(line);
        } catch (const fw::UnsupportedFormatException&) {
            // A line without a date is refused, as documented.
        }
    }
    (void)pmAssertionManagement::assertionsAtScreenOff(text, false);
    return 0;
}
