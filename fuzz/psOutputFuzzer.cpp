// The process list that ps prints, read into snapshots and turned into a measurement:
// the text is split at its first blank line into an earlier and a later snapshot.
#include "FuzzSupport.h"
#include "fw/Format.h"
#include "platform/RunningApplications.h"
#include "tracking/cpumonitor/VanHelsing.h"

#include <memory>

namespace {

std::unique_ptr<VanHelsing> measurement;

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    // No running application answers, so a record's details come from the process table.
    platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>{});
    // Made once: it runs ps itself when it is made.
    measurement = std::make_unique<VanHelsing>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzsupport::bytes(data, size));
    const qsizetype split = text.indexOf(QStringLiteral("\n\n"));
    const VanHelsing::Snapshot earlier = VanHelsing::parseProcessInfo(split < 0 ? text : text.left(split));
    const VanHelsing::Snapshot later = VanHelsing::parseProcessInfo(split < 0 ? text : text.mid(split + 2));
    measurement->processes.clear();
    measurement->CPUUsage = 0;
    measurement->CPUTimeAsTicks = 600;
    measurement->createProcessList(earlier, later);
    for (const auto& record : measurement->processes)
        (void)VanHelsing::formatTime(record->time);
    (void)fw::Format(measurement->CPUUsage, QStringLiteral("0.00%"));
    return 0;
}
