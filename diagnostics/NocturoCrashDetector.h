#pragma once
// The application's diagnostics object: a crash of the previous run becomes an event of
// type 16 in the sleep history.
#include "diagnostics/KIVAppDiagnostics.h"

#include <functional>

class sleepTrackerDatabase;

class NocturoCrashDetector : public KIVAppDiagnostics {
public:
    // The value the event's text begins with.
    static inline const QString kEventOpening =
        QStringLiteral("Nocturo unexpectedly quit the last time it was used. ");
    static constexpr qint64 kCrashEventType = 16;

    // The application's sleep tracker at the moment of the check; null when it has none.
    using trackerSource = std::function<sleepTrackerDatabase*()>;

    static std::shared_ptr<NocturoCrashDetector> make(trackerSource tracker)
    {
        return KIVAppDiagnostics::make<NocturoCrashDetector>(std::move(tracker));
    }

protected:
    friend class KIVAppDiagnostics;
    explicit NocturoCrashDetector(trackerSource tracker) : tracker_(std::move(tracker)) {}

    void handleCrashDetected(const QString& reference, bool macRestarted) override;

private:
    trackerSource tracker_;
};
