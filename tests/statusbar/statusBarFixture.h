#pragma once
// What the status bar's tests share: a temporary home with standard defaults of its own,
// a manual clock, a fake Mac whose assertions the test lists, a fixed now, a quiet
// notification centre, a tray and a desktop that record what they are asked, and an
// application that hands out a history and counts how often its main window is shown.
#include "statusbar/applicationActivation.h"
#include "statusbar/systemStatusBar.h"

#include "bridge/SystemVersion.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "fw/Date.h"
#include "fw/Scheduler.h"
#include "fw/ui/Window.h"
#include "history/window/historyApplication.h"
#include "kit/ui/KIVAppearance.h"
#include "platform/FakeMac.h"
#include "platform/RunningApplications.h"
#include "platform/Services.h"
#include "support/StandardDefaultsScope.h"
#include "support/TempHome.h"
#include "tracking/nocturoDatabase.h"
#include "support/OpenWindows.h"

#include <QDir>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The tray: every item it gives is recorded; `available` false is a desktop without one.
class recordingStatusBar : public systemStatusBar {
public:
    class item : public systemStatusItem {
    public:
        void setImage(const QImage& value) override { image = value; }
        void setTitle(const QString& value) override { title = value; }
        void setVisible(bool value) override { visible = value; }
        bool isVisible() const override { return visible; }
        void setMenu(QMenu* value) override { menu = value; }
        void click()
        {
            if (clicked)
                clicked();
        }

        QImage image;
        QString title;
        bool visible = true;
        QMenu* menu = nullptr;
    };

    std::unique_ptr<systemStatusItem> statusItemWithLength(double length) override
    {
        lengths << length;
        if (!available)
            return nullptr;
        auto made = std::make_unique<item>();
        items.push_back(made.get());
        return made;
    }

    // The item made last; null when none was.
    item* last() const { return items.empty() ? nullptr : items.back(); }

    bool available = true;
    QList<double> lengths;
    // Borrowed: an item lives as long as its wrapper.
    std::vector<item*> items;
};

// The desktop: records the activation policies and activations.
class recordingActivation : public applicationActivation {
public:
    void setActivationPolicy(qint64 policy) override
    {
        policies << policy;
        applicationActivation::setActivationPolicy(policy);
    }
    bool isActive() const override { return active; }
    void activateWithOptions(unsigned options) override { activations << options; }
    double doubleClickInterval() const override { return 0.5; }

    bool active = false;
    QList<qint64> policies;
    QList<unsigned> activations;
};

// The platform's assertions as a test lists them.
class listedAssertions : public platform::Assertions {
public:
    std::optional<QMap<qint64, QVariantList>> copyAssertionsByProcess() const override
    {
        ++queries;
        return listing;
    }
    std::optional<QMap<qint64, QVariantList>> listing = QMap<qint64, QVariantList>();
    mutable int queries = 0;
};

// The application the popover talks to.
class popoverApplication : public historyApplication {
public:
    nocturoDatabase* trackerDatabase() const override { return database; }
    void showMainWindow() override { ++mainWindowShows; }
    fw::Window* mainWindow() const override { return main; }

    nocturoDatabase* database = nullptr;
    QPointer<fw::Window> main;
    int mainWindowShows = 0;
};

class statusBarFixture : public testing::Test {
protected:
    statusBarFixture() : mac(QDateTime(QDate(2026, 12, 13), QTime(22, 0), Qt::UTC)), savedFlags(ns::systemVersionFlags())
    {
        ns::systemVersionFlags() = {true, true, true};
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        klNotificationCenter::resetForTesting();
        KIV::DesktopSettings::instance().setAnimationsEnabled(false);
        assertionsScope = std::make_unique<platform::ServicesScope>(platform::Services{.assertions = &assertions});
        platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>());
        systemStatusBar::install(&tray);
        applicationActivation::install(&desktop);
        historyApplication::install(&application);
        setNow(fw::Date(2026, 12, 14, 9, 0, 0));
    }
    ~statusBarFixture() override
    {
        testsupport::deleteOpenWindows();
        historyApplication::install(nullptr);
        applicationActivation::install(nullptr);
        systemStatusBar::install(nullptr);
        platform::setRunningApplicationsOverride(std::nullopt);
        assertionsScope.reset();
        KIV::DesktopSettings::instance().setAnimationsEnabled(std::nullopt);
        klNotificationCenter::resetForTesting();
        fw::Date::setNowProvider({});
        QLocale::setDefault(QLocale::c());
        ns::systemVersionFlags() = savedFlags;
    }

    static void setNow(const fw::Date& now)
    {
        const qint64 milliseconds = qint64(now.unixSeconds()) * 1000;
        fw::Date::setNowProvider([milliseconds] { return milliseconds; });
    }

    // One assertion description as the power daemon lists it.
    static QVariant assertion(const QString& type, const QString& processName, const QString& name,
                              std::optional<qint64> onBehalfOf = std::nullopt)
    {
        QVariantMap description{{QStringLiteral("AssertionTrueType"), type},
                                {QStringLiteral("Process Name"), processName},
                                {QStringLiteral("AssertName"), name}};
        if (onBehalfOf)
            description.insert(QStringLiteral("AssertionOnBehalfOfPID"), *onBehalfOf);
        return description;
    }

    static QString screenshotPath(const QString& name)
    {
        QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
        return QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/") + name;
    }

    testsupport::TempHome home;
    testsupport::StandardDefaultsScope userDefaults;
    fw::ManualClock clock;
    platform::FakeMac mac;
    ns::SystemVersionFlags savedFlags;
    listedAssertions assertions;
    std::unique_ptr<platform::ServicesScope> assertionsScope;
    recordingStatusBar tray;
    recordingActivation desktop;
    popoverApplication application;
};
