#pragma once
// The trail of one long method: while it is the innermost open trail the crash breadcrumb
// names its method and checkpoint; with logging on it writes its entry, checkpoint and
// exit lines, indented by nesting. It keeps its diagnostics object alive, so the
// breadcrumb outlives every open trail.
#include "tracking/trackingApplication.h"

#include <QString>

#include <memory>

class KIVAppDiagnostics;

class KIVMethodTrail final : public KIVMethodTracker {
public:
    KIVMethodTrail(std::shared_ptr<KIVAppDiagnostics> controller, const QString& methodName,
                   const QString& description);
    ~KIVMethodTrail() override;
    KIVMethodTrail(const KIVMethodTrail&) = delete;
    KIVMethodTrail& operator=(const KIVMethodTrail&) = delete;

    void setCheckpoint(const QString& name) override;

    const QString& methodName() const { return mmethodName_; }
    const QString& checkPoint() const { return mcheckPoint_; }
    const QString& spacer() const { return spacer_; }

    // Milliseconds as the log lines print them: whole, grouped, nothing for 0.
    static QString elapsedText(double microseconds);

private:
    friend class KIVAppDiagnostics;

    QString elapsed() const;

    double startTime_ = 0;
    QString spacer_;
    QString mmethodName_;
    QString mcheckPoint_;
    std::shared_ptr<KIVAppDiagnostics> controller_;
};
