#include "bridge/nsSystem.h"
#include "fw/ui/Application.h"
#include "fw/ui/Window.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// From app/main.cpp.
std::unique_ptr<fw::Application> startNocturo();

namespace {

TEST(Nocturo, StartsWithItsIdentityAndOneWindowAndClosesCleanly)
{
    testsupport::TempHome home;
    ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
    const std::unique_ptr<fw::Application> application = startNocturo();
    EXPECT_TRUE(QFile::exists(home.path() + "/.local/share/com.kelvane.nocturo/sleepHistory.sqlite"))
        << "the sleep tracker keeps its history in the application's support folder";
    EXPECT_EQ(fw::Application::instance(), application.get());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Nocturo"));
    EXPECT_EQ(QCoreApplication::organizationDomain(), QStringLiteral("kelvane.com"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("com.kelvane.nocturo"));

    const QList<fw::Window*> windows = fw::Window::openWindows();
    ASSERT_EQ(windows.size(), 1);
    QPointer<fw::Window> window = windows.front();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Nocturo"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));

    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/nocturo-start.png")));

    EXPECT_TRUE(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(fw::Window::openWindows().isEmpty());
    ns::Bundle::setMainBundleRoot(QString());
}

}
