/*
 * Builds the installation step by step: open the simulated Mac at simRoot(), start its controller,
 * export the root for child tools, start the power daemon, then install the services and the
 * framework hooks. An early failure returns nullptr, and the unique_ptr tears down whatever was
 * already built.
 */
#include "platform/InstallSimulatedMac.h"

#include "platform/FrameworkHooks.h"
#include "platform/Powerd.h"
#include "platform/Services.h"
#include "platform/SimRoot.h"
#include "platform/SimulatedMac.h"
#include "platform/SimulatedMacController.h"

#include <QCoreApplication>
#include <QDebug>

namespace platform {

std::unique_ptr<SimulatedMacInstallation> SimulatedMacInstallation::install(QString* error)
{
    const QString root = simRoot();
    std::unique_ptr<SimulatedMacInstallation> installation(new SimulatedMacInstallation);
    installation->mac_ = std::make_unique<SimulatedMac>(root);
    if (!installation->mac_->open(error))
        return nullptr;
    SimulatedMac* mac = installation->mac_.get();
    // The captured raw pointer stays valid because the destructor resets controller_ explicitly,
    // before mac_ is destroyed.
    installation->controller_ = std::make_unique<SimulatedMacController>(root, [mac] { mac->refresh(); });
    if (!installation->controller_->listen(error))
        return nullptr;
    // The tools the program starts find the same Mac.
    qputenv("NOCTURO_SIM_ROOT", root.toLocal8Bit());

    QString daemonError;
    // A failure of the power daemon only prints a warning; the installation still succeeds.
    if (!ensurePowerd(root, &daemonError))
        qWarning().noquote() << "simulated Mac:" << daemonError;

    installation->scope_ = std::make_unique<ServicesScope>(mac->services());
    connectFramework();
    return installation;
}

SimulatedMacInstallation::~SimulatedMacInstallation()
{
    // scope_ is set only by a complete install, so the hooks are disconnected only when they were
    // connected.
    if (scope_)
        disconnectFramework();
    scope_.reset();
    controller_.reset();
}

bool installSimulatedMac(QString* error)
{
    std::unique_ptr<SimulatedMacInstallation> installation = SimulatedMacInstallation::install(error);
    if (!installation)
        return false;
    installation.release()->setParent(QCoreApplication::instance());
    return true;
}

}
