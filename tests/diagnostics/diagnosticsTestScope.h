/*
 * The members home, mac, defaults and log are built in declaration order before the constructor
 * body runs. The constructor then resets folders, names the application "Nocturo", points at the
 * staged bundle, initialises Foundation and installs a recording presenter whose raw pointer stays
 * in notices. The destructor installs a fresh presenter and clears the bundle root.
 * storeBreadcrumb and setBootSession write what a previous run or the machine would leave for the
 * code under test to read.
 */
#pragma once
// What every diagnostics test stands on: a temporary home with its own standard user
// defaults, a fake Mac, the staged bundle, recorded notices, log lines and mail links.
#include "bridge/Foundation.h"
#include "bridge/messaging/nsUserNotifications.h"
#include "bridge/nsSystem.h"
#include "diagnostics/KIVAppDiagnostics.h"
#include "fw/UserDefaults.h"
#include "kit/KIVFolders.h"
#include "platform/FakeMac.h"
#include "support/LogLines.h"
#include "support/StandardDefaultsScope.h"
#include "support/TempHome.h"
#include "tracking/sleepTrackerDatabase.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

// The mail links the program opens, instead of the desktop's mail client.
class diagnosticsMailRecorder : public QObject {
    Q_OBJECT

public:
    // The string "open" must name the slot declared below. From now on QDesktopServices hands it
    // every mailto link opened. The destructor removes the handler so no link reaches a destroyed
    // recorder.
    diagnosticsMailRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
    ~diagnosticsMailRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> links;
    // The decoded body of the last link.
    QString lastBody() const
    {
        // Works on the encoded query and takes everything after "body=", so a parameter placed
        // after the body would be included in it. Without links or a body it gives an empty
        // string.
        const QString query = links.isEmpty() ? QString() : links.last().query(QUrl::FullyEncoded);
        const qsizetype body = query.indexOf(QStringLiteral("body="));
        return body < 0 ? QString() : QUrl::fromPercentEncoding(query.mid(body + 5).toLatin1());
    }

public slots:
    void open(const QUrl& link) { links << link; }
};

// A history that records the events written to it, or refuses them.
class recordingHistory : public sleepTrackerDatabase {
public:
    struct event {
        qint64 type;
        QString value;
    };
    bool writeEvent(const fw::Date&, qint64 type, const QString& value, QString& error, const QString& = {},
                    qint64 = 0) override
    {
        // A broken history records nothing and returns false with an error text.
        if (broken) {
            error = QStringLiteral("1 - \"broken\".");
            return false;
        }
        // Only the type and value are kept; the date and the other arguments are ignored.
        events.push_back({type, value});
        return true;
    }
    std::vector<event> events;
    bool broken = false;
};

class diagnosticsTestScope : public ::testing::Test {
protected:
    diagnosticsTestScope()
    {
        KIV::resetFoldersForTesting();
        QCoreApplication::setApplicationName(QStringLiteral("Nocturo"));
        ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
        Foundation::init();
        // The notification center takes ownership. notices stays valid only until the destructor
        // installs a fresh presenter.
        auto recorder = std::make_unique<ns::RecordingUserNotificationPresenter>();
        notices = recorder.get();
        ns::UserNotificationCenter::defaultUserNotificationCenter()->setPresenter(std::move(recorder));
        KIVAppDiagnostics::logMessages = false;
    }
    ~diagnosticsTestScope() override
    {
        ns::UserNotificationCenter::defaultUserNotificationCenter()->setPresenter(
            std::make_unique<ns::RecordingUserNotificationPresenter>());
        ns::Bundle::setMainBundleRoot(QString());
        KIV::resetFoldersForTesting();
        KIVAppDiagnostics::logMessages = false;
    }

    // Stores a breadcrumb as a previous run left it.
    void storeBreadcrumb(const QVariantMap& values)
    {
        ns::Ref<ns::MutableDictionary> breadcrumb = ns::MutableDictionary::withCapacity(values.size());
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            // Strings become NSString and doubles become double Numbers. Every other value becomes
            // an integer through toLongLong, so true is stored as 1.
            if (value.value().typeId() == QMetaType::QString)
                breadcrumb->setObject(Foundation::NSString(value.value().toString()).get(), value.key());
            else if (value.value().typeId() == QMetaType::Double)
                breadcrumb->setObject(ns::Number::withDouble(value.value().toDouble()).get(), value.key());
            else
                breadcrumb->setObject(ns::Number::withInteger(value.value().toLongLong()).get(), value.key());
        }
        // Saved in the scope's defaults under the key the diagnostics code reads the breadcrumb
        // from.
        defaults.defaults->setObject(breadcrumb.get(), KIVAppDiagnostics::kBreadcrumbKey);
    }
    void setBootSession(const QString& uuid)
    {
        // An empty uuid stores a null JSON value, not an empty string.
        if (uuid.isEmpty())
            mac.state().setValue({"registry", "IOPMrootDomain", "BootSessionUUID"}, QJsonValue());
        else
            mac.state().setValue({"registry", "IOPMrootDomain", "BootSessionUUID"}, uuid);
    }

    testsupport::TempHome home;
    platform::FakeMac mac;
    testsupport::StandardDefaultsScope defaults;
    ns::RecordingUserNotificationPresenter* notices = nullptr;
    LogLines log;
};
