/*
 * Keeps a crash breadcrumb in the user defaults and turns one left over from the last run into a
 * crash notice and a report mail. The launch check compares the stored breadcrumb's boot session
 * with the current one, raises handleCrashDetected, posts a notice that carries the old
 * breadcrumb, and then stores a fresh breadcrumb. Sleep changes and method trails then rewrite it
 * through changeBreadcrumb, which does nothing until that fresh breadcrumb exists. The destructor
 * removes it only after a launch check has finished. When the user chooses Report, crashReportMail
 * reads the notice's user information back, finds the newest matching crash report on disk and
 * builds the mail that reportCrashes hands on.
 */
#include "diagnostics/KIVAppDiagnostics.h"

#include "bridge/Foundation.h"
#include "bridge/messaging/userNotifications.h"
#include "bridge/nsCollections.h"
#include "bridge/nsUserDefaults.h"
#include "bridge/nsValues.h"
#include "diagnostics/KIVMethodTrail.h"
#include "diagnostics/diagnosticsFolders.h"
#include "fw/Date.h"
#include "fw/Text.h"
#include "kit/KIVFileErrors.h"
#include "kit/KIVInfo.h"
#include "kit/KIVReports.h"
#include "kit/KIVSystem.h"
#include "kit/KIVValues.h"
#include "tracking/assertions/powerManagement.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <functional>

namespace {

// This is both the power-management property that currentBootSessionUUID reads and the breadcrumb
// key the value is stored under, so the stored and current sessions compare like for like.
const QString kBootSessionKey = QStringLiteral("BootSessionUUID");
const QString kLastUpdateKey = QStringLiteral("lastUpdateTotalSeconds");
const QString kMacAsleepKey = QStringLiteral("macAsleep");
// Compared case-insensitively with the text after a file name's last dot.
const QStringList kCrashReportExtensions = {QStringLiteral("ips"),      QStringLiteral("crash"), QStringLiteral("spindump"),
                                            QStringLiteral("spin"),     QStringLiteral("diag"),  QStringLiteral("error")};

ns::UserDefaults& breadcrumbDefaults()
{
    // A non-null NSUserDefaults_standard takes the place of the standard defaults for every
    // breadcrumb read and write, so all of them go to the same store.
    return Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                               : *ns::UserDefaults::standardUserDefaults();
}

// The stored breadcrumb; nil when there is none or the value is no dictionary.
ns::Ref<ns::Dictionary> storedBreadcrumbDictionary()
{
    const ns::Ref<ns::Object> stored = breadcrumbDefaults().objectForKey(KIVAppDiagnostics::kBreadcrumbKey);
    return ns::Ref<ns::Dictionary>::retained(ns::cast<ns::Dictionary>(stored.get()));
}

ns::Ref<ns::MutableDictionary> mutableCopyOf(const ns::Dictionary& dictionary)
{
    const ns::Ref<ns::Object> copy = dictionary.mutableCopy();
    return ns::Ref<ns::MutableDictionary>::retained(ns::cast<ns::MutableDictionary>(copy.get()));
}

double nowTotalSeconds()
{
    return fw::Date().TotalSeconds();
}

// A missing key gives an empty string, so callers test isEmpty rather than whether the key is
// present.
QString breadcrumbText(const QVariantMap& breadcrumb, const QString& key)
{
    return breadcrumb.value(key).toString();
}

}

void KIVAppDiagnostics::changeBreadcrumb(const std::function<void(ns::MutableDictionary&)>& change)
{
    const ns::Ref<ns::Dictionary> stored = storedBreadcrumbDictionary();
    // With no stored breadcrumb, either because the launch check has not stored one yet or because
    // it was removed, the change is dropped instead of starting a dictionary that lacks the boot
    // session and time stamp.
    if (!stored)
        return;
    // The change edits a mutable copy. It takes effect only when setObject writes the whole copy
    // back under the same key.
    const ns::Ref<ns::MutableDictionary> copy = mutableCopyOf(*stored);
    change(*copy);
    breadcrumbDefaults().setObject(copy.get(), kBreadcrumbKey);
}

KIVAppDiagnostics::~KIVAppDiagnostics()
{
    // checked_ becomes true only as the last step of launchCheck. An object whose check did not
    // finish therefore leaves the previous run's breadcrumb for the next launch.
    if (checked_)
        breadcrumbDefaults().removeObjectForKey(kBreadcrumbKey);
}

QVariantMap KIVAppDiagnostics::storedBreadcrumb()
{
    const ns::Ref<ns::Dictionary> stored = storedBreadcrumbDictionary();
    return stored ? KIV::HostValue(stored.get()).toMap() : QVariantMap();
}

QString KIVAppDiagnostics::referenceOf(const QVariantMap& breadcrumb)
{
    // For functionName "save" and checkPoint "write" the result is "save.write". With no
    // checkpoint it is "save". With neither it is empty, which callers show as "not available" or
    // "None set".
    QString reference = breadcrumbText(breadcrumb, QStringLiteral("functionName"));
    const QString checkPoint = breadcrumbText(breadcrumb, QStringLiteral("checkPoint"));
    if (!checkPoint.isEmpty())
        reference += u'.' + checkPoint;
    return reference;
}

QString KIVAppDiagnostics::checkPointWithMethodName() const
{
    return referenceOf(storedBreadcrumb());
}

QString KIVAppDiagnostics::currentBootSessionUUID()
{
    const ns::Ref<ns::Dictionary> properties = powerManagement::IORegCopyPowerManagement();
    // No registry properties give an empty session, and a missing key gives an empty one too.
    if (!properties)
        return {};
    return KIV::HostValue(properties->valueForKey(kBootSessionKey)).toString();
}

void KIVAppDiagnostics::launchCheck()
{
    // Read once, both to judge a restart and to fill the fresh breadcrumb below.
    const QString bootSession = currentBootSessionUUID();
    if (const ns::Ref<ns::Dictionary> stored = storedBreadcrumbDictionary()) {
        const QVariantMap previous = KIV::HostValue(stored.get()).toMap();
        const QString reference = referenceOf(previous);
        // An unknown current session counts as a restart. A stored session "A" against a current
        // "B" also counts, and so does a breadcrumb that never had a session stored.
        const bool macRestarted = bootSession.isEmpty() || bootSession != breadcrumbText(previous, kBootSessionKey);
        KIV::log(QStringLiteral("KIVAppDiagnostics.launchCheck the last run did not quit cleanly. Ref: ")
                 + (reference.isEmpty() ? QStringLiteral("not available") : reference));
        // Subclasses hear of the crash before the notice goes out. An exception here skips the
        // notice and the fresh breadcrumb and leaves checked_ false.
        handleCrashDetected(reference, macRestarted);
        // The notice's user information is the old breadcrumb (method, checkpoint, last update,
        // sleep state) plus the mark and the restart flag. crashReportMail reads these keys back.
        ns::Ref<ns::MutableDictionary> userInfo = mutableCopyOf(*stored);
        userInfo->setObject(ns::Number::withBool(true).get(), kNoticeMarkKey);
        userInfo->setObject(ns::Number::withBool(macRestarted).get(), kMacRestartedKey);
        userNotifications::userNotification notice;
        const QString appName = KIV::infoLocalizedAppName(kit::application());
        notice.setTitle(QStringLiteral("Possible ") + appName + QStringLiteral(" crash"));
        notice.setInformativeText(appName + QStringLiteral(" unexpectedly quit. Please report this to Kelvane. Ref: ")
                                  + (reference.isEmpty() ? QStringLiteral("not available") : reference));
        notice.setUserInfoNSDictionary(userInfo.get());
        notice.setHasActionButton(true);
        notice.setActionButtonTitle(QStringLiteral("Report"));
        notice.deliverNotification();
    }
    // Replaces the old breadcrumb whether or not one existed, dropping its trail and sleep keys. A
    // missing boot session is left out, which the next launch treats as a restart.
    ns::Ref<ns::MutableDictionary> fresh = ns::MutableDictionary::withCapacity(2);
    if (!bootSession.isEmpty())
        fresh->setObject(Foundation::NSString(bootSession).get(), kBootSessionKey);
    fresh->setObject(ns::Number::withDouble(nowTotalSeconds()).get(), kLastUpdateKey);
    breadcrumbDefaults().setObject(fresh.get(), kBreadcrumbKey);
    checked_ = true;
}

// The base class takes no action on a detected crash; subclasses override it.
void KIVAppDiagnostics::handleCrashDetected(const QString&, bool) {}

void KIVAppDiagnostics::setSleepStatus(qint64 status)
{
    changeBreadcrumb([status](ns::MutableDictionary& breadcrumb) {
        // Only the preparing and asleep states are recorded. Awake clears the record, and any
        // other status leaves it as it was. The time stamp is refreshed in every case, and at
        // report time it becomes the lower bound of the crash-report search.
        if (status == kPreparingToSleep || status == kAsleep)
            breadcrumb.setObject(ns::Number::withInteger(status).get(), kMacAsleepKey);
        else if (status == kAwake)
            breadcrumb.removeObjectForKey(kMacAsleepKey);
        breadcrumb.setObject(ns::Number::withDouble(nowTotalSeconds()).get(), kLastUpdateKey);
    });
}

std::unique_ptr<KIVMethodTracker> KIVAppDiagnostics::startWithMethodName(const QString& method,
                                                                        const QString& description)
{
    // shared_from_this needs the object to be owned by a shared_ptr, which make provides. The
    // trail's shared reference keeps this object and its stack alive while the trail is open.
    return std::make_unique<KIVMethodTrail>(shared_from_this(), method, description);
}

QList<QFileInfo> KIVAppDiagnostics::findCrashReports(double since) const
{
    // Report files are matched by the executable's file name as a case-insensitive prefix.
    const QString appName = QFileInfo(kit::application().executablePath()).fileName();
    struct found {
        QFileInfo file;
        double created;
    };
    std::vector<found> reports;
    for (const QString& path : diagnosticsFolders::crashReportFolders()) {
        const QFileInfo folder(path);
        if (!folder.isDir()) {
            KIV::log(QStringLiteral("KIVAppDiagnostics.findCrashReports path invalid: \"") + path + QStringLiteral("\"."));
            continue;
        }
        const QFileInfoList items =
            QDir(folder.canonicalFilePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& item : items) {
            const QString name = item.fileName();
            // A name with no dot gives lastIndexOf -1, so the whole name is taken as the
            // extension. "App-1.crash" gives "crash".
            const QString extension = name.mid(name.lastIndexOf(u'.') + 1);
            if (!name.startsWith(appName, Qt::CaseInsensitive)
                || !kCrashReportExtensions.contains(extension, Qt::CaseInsensitive))
                continue;
            const QDateTime birth = item.birthTime();
            // Where the file system gives no birth time, the last modification time stands in for
            // the creation time.
            const QDateTime created = birth.isValid() ? birth : item.lastModified();
            reports.push_back({item, fw::Date::fromQDateTime(created).TotalSeconds()});
        }
    }
    // Newest first. Being stable, the sort keeps reports with equal times in folder order, so the
    // user's folders come before the system's.
    std::stable_sort(reports.begin(), reports.end(), [](const found& a, const found& b) { return a.created > b.created; });
    QList<QFileInfo> newestFirst;
    for (const found& report : reports) {
        // The filter runs after the sort, so the order holds. With since 1000, a report created at
        // 999 is dropped and one at 1000 is kept. A since of 0 or less keeps all.
        if (since > 0 && report.created < since)
            continue;
        newestFirst << report.file;
    }
    return newestFirst;
}

void KIVAppDiagnostics::crashReportMail(const QVariantMap& userInfo, QString& subject, QString& body) const
{
    const QString reference = referenceOf(userInfo);
    const bool macRestarted = userInfo.value(kMacRestartedKey).toBool();
    // The breadcrumb's last update time is the search bound, so only reports created at or after
    // the last run's final update count, and the newest of those is read.
    const QList<QFileInfo> reports = findCrashReports(userInfo.value(kLastUpdateKey).toDouble());
    QString crashText;
    if (!reports.isEmpty()) {
        QFile file(reports.first().absoluteFilePath());
        if (file.open(QIODevice::ReadOnly)) {
            crashText = QString::fromUtf8(file.readAll());
        } else {
            // A permissions failure maps to EACCES and any other open failure to ENOENT, so the
            // message names the cause while the mail still goes out.
            const int errorNumber = file.error() == QFileDevice::PermissionsError ? EACCES : ENOENT;
            crashText = QStringLiteral("Unable to read crash report: ")
                        + KIV::IOExceptionMessageMake(KIV::IOException(errorNumber, file.errorString()), reports.first());
        }
    }
    QString report = QStringLiteral("ReferencePoint: ") + (reference.isEmpty() ? QStringLiteral("None set") : reference)
                     + u'\n' + QStringLiteral("MacRestarted: ") + (macRestarted ? QStringLiteral("YES") : QStringLiteral("NO"))
                     + u'\n';
    // Only the two sleep states that setSleepStatus records add a line. Any other stored value
    // adds nothing.
    if (userInfo.contains(kMacAsleepKey)) {
        const qint64 asleep = userInfo.value(kMacAsleepKey).toLongLong();
        if (asleep == kPreparingToSleep)
            report += QStringLiteral("Mac Sleep: Preparing\n");
        else if (asleep == kAsleep)
            report += QStringLiteral("Mac Sleep: Should have been\n");
    }
    report += u'\n' + QStringLiteral("CrashInformation: ") + (crashText.isEmpty() ? QStringLiteral("None found") : crashText);
    // The MD5 of the crash text as upper-case hex, so the same crash text always gives the same
    // errorID.
    const QString errorID =
        QString::fromLatin1(QCryptographicHash::hash(crashText.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    subject = KIV::infoLocalizedAppName(kit::application()) + QStringLiteral(" Crash Report");
    // The body opens with two blank lines, then the errorID line, then the report with its outer
    // whitespace trimmed.
    body = QStringLiteral("\n\nerrorID: ") + errorID + u'\n' + report.trimmed();
}

void KIVAppDiagnostics::reportCrashes(const QVariantMap& userInfo)
{
    QString subject;
    QString body;
    crashReportMail(userInfo, subject, body);
    KIV::createEmailToVendor(subject, body, KIV::infoPublisherSupportEmail(kit::application()), true, true);
}
