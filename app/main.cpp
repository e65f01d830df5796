// Nocturo's start: the Qt application with the bundle's identity, the application
// object and its Open event, then the event loop.
#include "fw/ui/Application.h"
#include "fw/ui/Window.h"
#include "kit/ui/KIVDialogHost.h"
#include "platform/InstallSimulatedMac.h"

#include <QApplication>
#include <QPointer>
#include <memory>

namespace {

// The application object until the application layer brings its own: its Open event
// shows the first window.
class Nocturo final : public fw::Application {
public:
    void Open() override
    {
        window_ = fw::Window::create<fw::Window>();
        window_->setWindowTitle(QStringLiteral("Nocturo"));
        window_->resize(800, 500);
        window_->show();
    }

private:
    QPointer<fw::Window> window_;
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
    KIV::useDialogHost();
    // Nocturo records what a Mac does; on Linux that Mac is the simulated one.
    QString error;
    if (!platform::installSimulatedMac(&error)) {
        qCritical("Nocturo cannot start: %s", qUtf8Printable(error));
        return 1;
    }
    const std::unique_ptr<fw::Application> application = startNocturo();
    return qt.exec();
}
#endif
