#pragma once
// The simulated Mac of one state folder, as the program sees it. Other processes
// (nocturo-sim, the pmset stand-in) change the folder; the services read it again when
// state.json has been replaced.
#include "platform/StateBackedMac.h"

#include <QString>

namespace platform {

class SimulatedMac : public StateBackedMac {
public:
    explicit SimulatedMac(const QString& root);

    // Loads the folder's state, creating the default profile on first use. Until it
    // succeeds the services answer from the default profile.
    bool open(QString* error);
    QString root() const { return root_; }

    // Reads state.json again when it has been replaced since the last read. A state that
    // cannot be read leaves the last good one in use and is reported by lastError().
    void refresh() const;
    QString lastError() const { return lastError_; }
    MacState state() const;

    // Real time plus the clock offset of the last state read.
    qint64 nowUtcMilliseconds() const override;

    // The simulated Mac at simRoot(), opened on first use; what the services answer from
    // when nothing else is installed.
    static SimulatedMac& shared();

protected:
    MacState currentState() const override;
    bool changeState(const std::function<void(MacState&)>& change) override;

private:
    struct Stamp {
        qint64 inode = -1;
        qint64 size = -1;
        qint64 modifiedNanoseconds = -1;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampOfFile() const;

    QString root_;
    mutable MacState state_;
    mutable Stamp stamp_;
    mutable qint64 offsetMilliseconds_ = 0;
    mutable QString lastError_;
};

}
