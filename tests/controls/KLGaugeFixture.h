/*
 * GaugeProbe lifts the gauges' protected members into public view and counts every paintBackground
 * call. GaugePanel places two probes and sets their Open handlers, which run at Open and override
 * what the constructor set. GaugeFixture first points user defaults at a temporary home, then
 * resets the notification centre and the shared flat style so no test leaks into the next.
 * openPanel must come before drawn, which grabs the panel it created. Teardown deletes the panel
 * and removes both style keys from the defaults.
 */
#pragma once
// What the gauge tests share: a side panel (a framework window) holding the two gauges as
// the record info panel and the overview panel configure them, probes that open up the
// gauges' cached state and count background builds, a temporary home for the user
// defaults, a manual clock for the notification centre, and screenshots.
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "controls/gauges/KLDailyAverageGauge.h"
#include "controls/gauges/KLGaugeInsomnia.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "fw/Scheduler.h"
#include "fw/ui/Window.h"
#include "support/TempHome.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

template <class Gauge>
class GaugeProbe : public Gauge {
public:
    using Gauge::Gauge;
    using Gauge::backgroundImage;
    using Gauge::centerX;
    using Gauge::cutoutRadius;
    using Gauge::leftAngle;
    using Gauge::makeBackground;
    using Gauge::mtickMarkCount;
    using Gauge::radius;
    using Gauge::rightAngle;

    int builds = 0;

protected:
    // Counting here, before the real build, makes builds equal the number of background builds.
    void paintBackground(QPainter& g) override
    {
        ++builds;
        Gauge::paintBackground(g);
    }
};

using InsomniaProbe = GaugeProbe<KLGaugeInsomnia>;
using DailyAverageProbe = GaugeProbe<KLDailyAverageGauge>;

class GaugePanel : public fw::Window {
public:
    GaugePanel()
    {
        resize(300, 170);
        insomnia = new InsomniaProbe(this);
        insomnia->setBounds(20, 16, 260, 64);
        // Min, max and ticks all zero: the insomnia gauge starts with no scale.
        insomnia->setMinValue(0);
        insomnia->setMaxValue(0);
        insomnia->setTickMarkCount(0);
        insomnia->OpenHandler = [this] {
            insomnia->setAngleRange(50);
            insomnia->gaugeTop = 20;
            insomnia->cutoutTop = 40;
            insomnia->setControlLabel(QStringLiteral("Insomnia"));
        };
        daily = new DailyAverageProbe(this);
        daily->setBounds(20, 92, 260, 64);
        daily->OpenHandler = [this] {
            daily->setControlLabel(QStringLiteral("Insomnia % (day)"));
            daily->labelMinValue.caption = QStringLiteral("10%");
            daily->labelMaxValue.caption = QStringLiteral("10%");
            daily->setAngleRange(50);
            // The panel gauge is 64 high, so the cutout top is 40.
            daily->cutoutTop = daily->Height() - 24;
        };
    }

    InsomniaProbe* insomnia = nullptr;
    DailyAverageProbe* daily = nullptr;
};

class GaugeFixture : public testing::Test {
protected:
    GaugeFixture()
    {
        // Created first so every later read of the defaults goes to the temporary home.
        home = std::make_unique<testsupport::TempHome>();
        klNotificationCenter::resetForTesting();
        HostCanvasDelegates::init();
        // The flat style is shared by all gauges and one test turns it on, so each test starts
        // with it off.
        KLGaugeBase::setUseFlatStyle(false);
        clock.advance(5);
    }
    ~GaugeFixture() override
    {
        // The QPointer reads null if the window was already deleted, and deleting null does
        // nothing.
        delete panel;
        ns::UserDefaults::standardUserDefaults()->removeObjectForKey(KLGaugeBase::kIncreaseContrastKey);
        ns::UserDefaults::standardUserDefaults()->removeObjectForKey(KLGaugeBase::kFlatStyleKey);
        klNotificationCenter::resetForTesting();
    }

    GaugePanel& openPanel()
    {
        panel = fw::Window::create<GaugePanel>();
        return *panel;
    }

    // The panel as drawn, gauges and all, in the panel's coordinates.
    QImage drawn() const { return panel->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    static void setIncreaseContrast(bool on)
    {
        ns::UserDefaults::standardUserDefaults()->setBool(on, KLGaugeBase::kIncreaseContrastKey);
    }

    static void saveGaugeShot(const QImage& image, const QString& name)
    {
        const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    fw::ManualClock clock;
    std::unique_ptr<testsupport::TempHome> home;
    QPointer<GaugePanel> panel;
};
