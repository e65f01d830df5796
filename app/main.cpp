// Nocturo's start: the Qt application with the bundle's identity, the hand-off to a
// Nocturo that already runs, the application object and its Open event, then the event loop.
#include "app/App.h"
#include "app/DocumentHandoff.h"
#include "fw/ui/TerminationSignals.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVDialogHost.h"
#include "platform/InstallSimulatedMac.h"

#include <QApplication>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Nocturo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kelvane.com"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kelvane.nocturo"));
}

}

// Apart from main() so that tests start Nocturo in-process, inside their own
// QApplication: the Open event, then the documents (none raises NewDocument).
std::unique_ptr<fw::Application> startNocturo(const QStringList& documents)
{
    setIdentity();
    auto application = std::make_unique<App>();
    application->runOpenEvent();
    if (documents.isEmpty())
        application->NewDocument();
    for (const QString& document : documents)
        application->OpenDocument(QFileInfo(document));
    return application;
}

std::unique_ptr<fw::Application> startNocturo()
{
    return startNocturo({});
}

#ifndef NOCTURO_START_ONLY
int main(int argc, char** argv)
{
    // The sign-up page's web engine: Chromium refuses to start its sandbox for root, and
    // shares its OpenGL contexts with the widgets only when told before the application
    // object exists.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qt(argc, argv);
    setIdentity();
    const QStringList documents = documentArguments(QCoreApplication::arguments());
    // One Nocturo records the history: a second launch hands its documents to it.
    DocumentHandoff handoff;
    if (!handoff.becomePrimary())
        return handoff.handOff(documents) ? 0 : 1;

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
    const std::unique_ptr<fw::Application> application = startNocturo(documents);
    // A quit during start-up (from a dialog's loop) has ended every loop already.
    if (application->quitting())
        return 0;
    QObject::connect(&handoff, &DocumentHandoff::openDocuments, [&application](const QList<QFileInfo>& files) {
        for (const QFileInfo& file : files)
            application->OpenDocument(file);
    });
    // Started again without documents: the main window comes forward.
    QObject::connect(&handoff, &DocumentHandoff::reopen, [] {
        if (App* app = App::instance())
            app->showMainWindow();
    });
    return qt.exec();
}
#endif
