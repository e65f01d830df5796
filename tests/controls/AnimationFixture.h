#pragma once
// What the animation tests share: a manual clock, a temporary home (so the user defaults
// that switch animation off start absent), animation on, and the exceptions that reach
// the unhandled-exception path.
#include "bridge/nsUserDefaults.h"
#include "fw/Scheduler.h"
#include "kit/ui/KIVAppearance.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>
#include <exception>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

class AnimationFixture : public testing::Test {
protected:
    AnimationFixture()
    {
        home = std::make_unique<testsupport::TempHome>();
        KIV::DesktopSettings::instance().setAnimationsEnabled(std::nullopt);
        setAnimationUse(true);
        fw::setUnhandledExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reported << QString::fromUtf8(e.what());
            }
        });
    }
    ~AnimationFixture() override
    {
        fw::setUnhandledExceptionHandler({});
        setAnimationUse(true);
    }

    // Windows delete themselves after their close, on the event loop.
    static void deleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static void setAnimationUse(bool on)
    {
        ns::UserDefaults::standardUserDefaults()->setBool(!on, QStringLiteral("animationDisabledForThisApplication"));
    }

    fw::ManualClock clock;
    std::unique_ptr<testsupport::TempHome> home;
    QStringList reported;
};
