#include "platform/InstallSimulatedMac.h"

#include "platform/Powerd.h"
#include "platform/SimRoot.h"
#include "platform/SimulatedMac.h"
#include "platform/SimulatedMacController.h"

#include <QCoreApplication>
#include <QDebug>
#include <memory>

namespace platform {

bool installSimulatedMac(QString* error)
{
    static std::unique_ptr<SimulatedMac> mac;
    static std::unique_ptr<ServicesScope> scope;
    if (mac)
        return true;

    const QString root = simRoot();
    auto opened = std::make_unique<SimulatedMac>(root);
    if (!opened->open(error))
        return false;
    auto* controller = new SimulatedMacController(root, [mac = opened.get()] { mac->refresh(); },
                                                  QCoreApplication::instance());
    if (!controller->listen(error)) {
        delete controller;
        return false;
    }
    // The tools the program starts find the same Mac.
    qputenv("NOCTURO_SIM_ROOT", root.toLocal8Bit());

    QString daemonError;
    if (!ensurePowerd(root, &daemonError))
        qWarning().noquote() << "simulated Mac:" << daemonError;

    mac = std::move(opened);
    scope = std::make_unique<ServicesScope>(mac->services());
    return true;
}

}
