#pragma once
// The crash breadcrumb: a small dictionary under "KIVCrashDetection" in the standard user
// defaults, written fresh at launch, kept up to date with the Mac's sleep state and the
// innermost method trail, and removed when the last reference to the diagnostics object
// goes (a clean quit). One still there at launch means the previous run ended otherwise:
// the launch check reports it once and starts afresh. The object also composes the crash
// report mail of the previous run.
#include "tracking/trackingApplication.h"

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class KIVMethodTrail;
namespace ns {
class MutableDictionary;
}

class KIVAppDiagnostics : public trackingDiagnostics, public std::enable_shared_from_this<KIVAppDiagnostics> {
public:
    static inline const QString kBreadcrumbKey = QStringLiteral("KIVCrashDetection");
    // Marks the crash notice's user information.
    static inline const QString kNoticeMarkKey = QStringLiteral("notification.is.from.KIVCrashDetector");
    static inline const QString kMacRestartedKey = QStringLiteral("MacRestartedSinceLastCheckIn");

    // Whether method trails write their lines to the log; the application sets it once
    // at launch from the detailed-logging flag.
    static inline bool logMessages = false;

    // A diagnostics object of class T, its launch check done. A failure of the check
    // propagates and leaves the stored breadcrumb as it was.
    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args)
    {
        std::shared_ptr<T> diagnostics(new T(std::forward<Args>(args)...));
        diagnostics->launchCheck();
        return diagnostics;
    }

    // Removes the breadcrumb, once the launch check has stored one.
    ~KIVAppDiagnostics() override;

    // trackingDiagnostics.
    void setSleepStatus(qint64 status) override;
    std::unique_ptr<KIVMethodTracker> startWithMethodName(const QString& method, const QString& description) override;

    // The reference text of the current breadcrumb: "<method>.<checkpoint>", the method
    // alone, or empty.
    QString checkPointWithMethodName() const;
    // "<method>" and "." and "<checkpoint>" when the checkpoint is not empty.
    static QString referenceOf(const QVariantMap& breadcrumb);

    // The crash reports of this program, newest first; with `since` above 0 only those
    // created at or after it (TotalSeconds).
    virtual QList<QFileInfo> findCrashReports(double since) const;
    // Opens the crash report mail for the crash notice's user information.
    virtual void reportCrashes(const QVariantMap& userInfo);
    // The mail's subject and body for the user information.
    void crashReportMail(const QVariantMap& userInfo, QString& subject, QString& body) const;

    // The open trails, oldest first.
    const std::vector<KIVMethodTrail*>& stack() const { return stack_; }

    // The breadcrumb as stored; empty when there is none.
    static QVariantMap storedBreadcrumb();
    // The current boot's session identifier from the power-management registry; empty
    // when the system gives none.
    static QString currentBootSessionUUID();
    // Read-modify-write of the stored breadcrumb; nothing is stored while there is none.
    static void changeBreadcrumb(const std::function<void(ns::MutableDictionary&)>& change);

protected:
    KIVAppDiagnostics() = default;
    // Raised by the launch check when the previous run did not quit cleanly.
    virtual void handleCrashDetected(const QString& reference, bool macRestarted);

private:
    friend class KIVMethodTrail;

    void launchCheck();
    void deliverCrashNotice(const QVariantMap& previous, const QString& reference, bool macRestarted);

    std::vector<KIVMethodTrail*> stack_;
    bool checked_ = false;
};
