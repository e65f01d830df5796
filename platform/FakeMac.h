#pragma once
// An in-memory Mac for tests: the default profile, a clock that moves only when told, and
// every service installed for the life of the object. fw::Date's "now" follows its clock
// meanwhile; the outermost fake puts the real clock back when it ends. Its state lives in
// memory only, so the stand-in tools do not see it (tests of tools use a SimulatedMac on
// a temporary folder).
#include "platform/StateBackedMac.h"

#include <QDateTime>
#include <memory>

namespace platform {

class FakeMac : public StateBackedMac {
public:
    // The clock starts at `nowUtc`.
    explicit FakeMac(const QDateTime& nowUtc = QDateTime(QDate(2026, 12, 13), QTime(22, 0), Qt::UTC));
    ~FakeMac() override;

    // The state the services answer from; edit it to shape the Mac.
    MacState& state() { return state_; }

    void setNow(const QDateTime& nowUtc) { now_ = nowUtc.toMSecsSinceEpoch(); }
    void advance(qint64 milliseconds) { now_ += milliseconds; }
    qint64 nowUtcMilliseconds() const override { return now_; }

protected:
    MacState currentState() const override { return state_; }
    bool changeState(const std::function<void(MacState&)>& change) override;

private:
    MacState state_;
    qint64 now_;
    std::unique_ptr<ServicesScope> scope_;
};

}
