#include "platform/SimulatedMac.h"

#include "platform/SimRoot.h"

#include <QDateTime>
#include <QDebug>
#include <memory>
#include <vector>
#include <sys/stat.h>

namespace platform {

SimulatedMac::SimulatedMac(const QString& root)
    : root_(root), state_(MacState::defaultProfile(QDateTime::currentDateTimeUtc()))
{
}

bool SimulatedMac::open(QString* error)
{
    std::optional<MacState> state = MacState::loadOrCreate(root_, error);
    if (!state) {
        lastError_ = *error;
        return false;
    }
    state_ = *state;
    stamp_ = stampOfFile();
    offsetMilliseconds_ = state_.clockOffsetMilliseconds();
    lastError_.clear();
    return true;
}

SimulatedMac::Stamp SimulatedMac::stampOfFile() const
{
    const QByteArray path = (root_ + QLatin1Char('/') + QLatin1String(simfiles::kState)).toLocal8Bit();
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return {};
    return Stamp{qint64(info.st_ino), qint64(info.st_size),
                 qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void SimulatedMac::refresh() const
{
    // File times have the kernel's coarse resolution and a replaced file may get the old
    // one's inode back, so a file written within the last second is always read again.
    const Stamp stamp = stampOfFile();
    const qint64 age = QDateTime::currentMSecsSinceEpoch() * 1000000 - stamp.modifiedNanoseconds;
    if (stamp == stamp_ && age > 1000000000)
        return;
    QString error;
    std::optional<MacState> state = MacState::loadOrCreate(root_, &error);
    if (!state) {
        if (error != lastError_)
            qWarning().noquote() << "simulated Mac:" << error;
        lastError_ = error;
        return;
    }
    state_ = *state;
    stamp_ = stampOfFile();
    offsetMilliseconds_ = state_.clockOffsetMilliseconds();
    lastError_.clear();
}

MacState SimulatedMac::state() const
{
    refresh();
    return state_;
}

qint64 SimulatedMac::nowUtcMilliseconds() const
{
    // The clock is read far more often than anything else, so it does not look at the
    // file; refresh() picks up a new offset, and the controller refreshes before every
    // sleep and wake it posts.
    return QDateTime::currentMSecsSinceEpoch() + offsetMilliseconds_;
}

MacState SimulatedMac::currentState() const
{
    return state();
}

bool SimulatedMac::changeState(const std::function<void(MacState&)>& change)
{
    QString error;
    const bool stored = MacState::update(root_,
                                         [&](MacState& state, QString*) {
                                             change(state);
                                             return true;
                                         },
                                         &error);
    if (!stored) {
        lastError_ = error;
        qWarning().noquote() << "simulated Mac:" << error;
    }
    refresh();
    return stored;
}

SimulatedMac& SimulatedMac::shared()
{
    // Tests move NOCTURO_SIM_ROOT between cases; a Mac handed out before stays valid.
    static std::vector<std::unique_ptr<SimulatedMac>> macs;
    const QString root = simRoot();
    if (macs.empty() || macs.back()->root() != root) {
        auto mac = std::make_unique<SimulatedMac>(root);
        QString error;
        if (!mac->open(&error))
            qWarning().noquote() << "simulated Mac:" << error;
        macs.push_back(std::move(mac));
    }
    return *macs.back();
}

}
