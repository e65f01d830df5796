// nocturo-sim's scenario files: the JSON, each step's words (durations, dark wakes,
// settings), and what the steps do to a Mac: a night's daemon lines and wake state, a
// clock moved on.
#include "FuzzSupport.h"
#include "platform/Durations.h"
#include "platform/MacState.h"
#include "platform/SimCommand.h"

#include <cstdlib>

using namespace platform;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytes(data, size);
    // A duration that reads prints back to itself.
    if (const std::optional<qint64> seconds = parseDuration(QString::fromUtf8(bytes))) {
        if (*seconds < 0 || *seconds > kMaxDurationSeconds || parseDuration(formatDuration(*seconds)) != seconds)
            std::abort();
    }

    QString error;
    const std::optional<std::vector<SimStep>> steps = parseScenario(bytes, QStringLiteral("fuzz.json"), &error);
    if (!steps)
        return 0;
    const QDateTime start(QDate(2024, 5, 1), QTime(23, 0), Qt::UTC);
    MacState state = MacState::defaultProfile(start);
    for (const SimStep& step : *steps) {
        if (const auto* advance = std::get_if<SimAdvanceStep>(&step)) {
            (void)state.advanceClock(advance->seconds.value_or(0) * 1000, &error);
        } else if (const auto* plan = std::get_if<NightPlan>(&step)) {
            plan->applySleep(state);
            (void)plan->powerdLines(start, state.batteryPercent(), 123);
            (void)plan->applyWake(state, state.batteryPercent(), &error);
        }
    }
    return 0;
}
