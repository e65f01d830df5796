// Nocturo's start: the Qt application with the bundle's identity, the application
// object and its Open event, then the event loop.
#include "fw/ui/Application.h"
#include "fw/ui/TerminationSignals.h"
#include "fw/ui/Window.h"
#include "kit/KIVFolders.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVDialogHost.h"
#include "platform/InstallSimulatedMac.h"
#include "tracking/sleepTracker.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <csignal>
#include <memory>

namespace {

// The application object until the application layer brings its own: its Open event
// runs the kit's set-up, starts the sleep tracker on the history in the application's support folder and shows
// the first window.
class Nocturo final : public fw::Application {
public:
    ~Nocturo() override { QObject::disconnect(quitConnection_); }

    void Open() override
    {
        // Version flags, the native modules' class handles and the launch line come first:
        // everything after reads them.
        KIV::initWithArguments({{QStringLiteral("NSApplicationCrashOnExceptions"), true}});

        // Without its folder the history would land wherever the program was started.
        const QFileInfo support = KIV::folderAppSupport(kit::application());
        if (!support.filePath().isEmpty()) {
            tracker_ = sleepTracker::create();
            tracker_->file = QDir(support.absoluteFilePath()).filePath(QStringLiteral("sleepHistory.sqlite"));
            tracker_->connect();
        }
        // However the program ends (its last window closed, Quit, a signal routed to
        // Quit), the sleeps it has seen are stored before the history closes.
        quitConnection_ = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this] {
            if (tracker_)
                tracker_->completePendingSessions();
        });

        window_ = fw::Window::create<fw::Window>();
        window_->setWindowTitle(QStringLiteral("Nocturo"));
        window_->resize(800, 500);
        window_->show();
    }

private:
    std::shared_ptr<sleepTracker> tracker_;
    QPointer<fw::Window> window_;
    QMetaObject::Connection quitConnection_;
};

}

// Apart from main() so that tests start Nocturo in-process, inside their own
// QApplication.
std::unique_ptr<fw::Application> startNocturo()
{
    QCoreApplication::setApplicationName(QStringLiteral("Nocturo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kelvane.com"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kelvane.nocturo"));
    auto application = std::make_unique<Nocturo>();
    application->runOpenEvent();
    return application;
}

#ifndef NOCTURO_START_ONLY
int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    fw::quitOnTerminationSignals([](int signal) {
        const char* name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
        KIV::log(QStringLiteral("Nocturo quits on %1").arg(QLatin1String(name)));
    });
    KIV::useDialogHost();
    // Nocturo records what a Mac does; on Linux that Mac is the simulated one.
    QString error;
    if (!platform::installSimulatedMac(&error)) {
        qCritical("Nocturo cannot start: %s", qUtf8Printable(error));
        return 1;
    }
    const std::unique_ptr<fw::Application> application = startNocturo();
    // A quit during start-up (from a dialog's loop) has ended every loop already.
    if (application->quitting())
        return 0;
    return qt.exec();
}
#endif
