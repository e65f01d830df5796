#pragma once
// What the window-dressing tests share: a temporary home, a manual clock, the system
// version flags of a current Mac (restored afterwards), a fresh notification centre with
// a recorder of the concealer's messages, windows with or without a toolbar, and
// activation by hand.
#include "controls/dressing/KLWindowDressing.h"
#include "controls/dressing/NCWindowBackgroundManager.h"

#include "bridge/SystemVersion.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "fw/Scheduler.h"
#include "fw/ui/Toolbar.h"
#include "fw/ui/Window.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A window of the program: a toolbar at its top when asked for, and the stripes when its
// manager's mode asks for them.
class DressingTestWindow : public fw::Window {
public:
    explicit DressingTestWindow(bool withToolbar, const QString& title = QStringLiteral("Dressed"))
    {
        setWindowTitle(title);
        resize(320, 200);
        if (withToolbar) {
            toolbar = new fw::Toolbar(this);
            toolbar->setGeometry(0, 0, 320, 40);
            toolbar->AddItem(QStringLiteral("sleep"), QStringLiteral("Sleep"));
            toolbar->AddItem(QStringLiteral("wake"), QStringLiteral("Wake"));
        }
    }

    void Paint(fw::Graphics& g, const fw::PaintAreas&) override
    {
        if (manager && NCWindowBackgroundManager::mode > 0)
            manager->drawWindowBackground(*this, g);
    }

    fw::Toolbar* toolbar = nullptr;
    NCWindowBackgroundManager* manager = nullptr;
};

struct DressingMessage {
    bool blocking;
    QObject* window;
};

class DressingMessageRecorder : public QObject, public klNotificationListener {
public:
    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override
    {
        if (name == QStringLiteral("KLWallpaperConcealer.changedStateForWindow"))
            messages.push_back({value1.toBool(), value2.value<QObject*>()});
    }
    QList<DressingMessage> messages;
};

class WindowDressingFixture : public testing::Test {
protected:
    WindowDressingFixture() : savedFlags(ns::systemVersionFlags())
    {
        ns::systemVersionFlags() = {true, true, true};
        klNotificationCenter::resetForTesting();
        klNotificationCenter::listen(&recorder, {QStringLiteral("KLWallpaperConcealer.changedStateForWindow")});
        defaults()->removeObjectForKey(QStringLiteral("AppleReduceDesktopTinting"));
    }
    ~WindowDressingFixture() override
    {
        for (const QPointer<fw::Window>& window : windows)
            delete window.data();
        klNotificationCenter::resetForTesting();
        ns::systemVersionFlags() = savedFlags;
    }

    static ns::UserDefaults* defaults() { return ns::UserDefaults::standardUserDefaults(); }

    template <class W, class... Args>
    W* makeWindow(Args&&... args)
    {
        W* window = fw::Window::create<W>(std::forward<Args>(args)...);
        windows.push_back(window);
        return window;
    }

    // What the desktop does when the user clicks a window: the previous one deactivates.
    static void activate(QWidget* window)
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
    }

    // Delivers the queued messages of the notification centre.
    void deliver() { clock.advance(2); }

    static QString screenshotPath(const QString& name)
    {
        QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
        return QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/") + name;
    }

    static QColor rgbOf(const ns::Color* color) { return color ? color->rgb() : QColor(); }
    static QColor grey(double level) { return QColor::fromRgbF(float(level), float(level), float(level)); }

    testsupport::TempHome home;
    fw::ManualClock clock;
    ns::SystemVersionFlags savedFlags;
    DressingMessageRecorder recorder;
    QList<QPointer<fw::Window>> windows;
};
