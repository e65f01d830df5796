#pragma once
// Makes the running program live on the simulated Mac.
#include <QObject>
#include <QString>
#include <memory>

namespace platform {

class ServicesScope;
class SimulatedMac;
class SimulatedMacController;

// The simulated Mac at simRoot() installed in this process: its services, the program's
// clock (fw::Date's "now") and tool table (fw::Shell's command resolver), its power
// daemon, and the controller through which nocturo-sim makes the Mac sleep and wake.
// Everything is undone when the object ends.
class SimulatedMacInstallation : public QObject {
    Q_OBJECT
public:
    // Nullptr with a message when the Mac's state cannot be read or another Nocturo
    // already runs on it.
    static std::unique_ptr<SimulatedMacInstallation> install(QString* error);
    ~SimulatedMacInstallation() override;

    SimulatedMac& mac() { return *mac_; }

private:
    SimulatedMacInstallation() = default;
    std::unique_ptr<SimulatedMac> mac_;
    std::unique_ptr<ServicesScope> scope_;
    std::unique_ptr<SimulatedMacController> controller_;
};

// Installs the simulated Mac for the rest of the program's life (owned by the
// QCoreApplication, which must exist). False with a message as install() gives it.
bool installSimulatedMac(QString* error);

}
