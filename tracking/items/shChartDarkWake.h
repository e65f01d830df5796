#pragma once
// The chart item of one dark wake: its shared texts, the choice of its title, its details
// read from its sleep's captured log, and the collation of the assertions it shows.
#include "tracking/assertions/pmAssertion.h"
#include "tracking/items/shChartGroup.h"

#include <QString>

#include <memory>

class shChartScreenEvent;

class shChartDarkWake : public shChartItemOfInterest {
public:
    // logPointer is the sleep's UUID, a tab, the first and a tab and the last line of the
    // dark wake in that sleep's log; it may be empty, since loading reads it again.
    shChartDarkWake(const QString& title, const fw::Date& start, const fw::Date& end, qint64 rowid,
                    const QString& logPointer, const std::shared_ptr<shChartScreenEvent>& screenItem);

    // After loading: the dark wake's lines of its sleep's log, or the pointer text when the
    // lines are not there.
    QString logData;
    qint64 parentRecordRowID = 0;
    QString wakeReason;
    QString sleepReason;
    std::vector<pmProcessAssertionRef> activity;
    // Only for a dark wake that did not sleep: what may have kept the Mac awake.
    pmAssertionList possibleCauses;

    // The screen-off item of the same sleep, held weakly.
    std::shared_ptr<shChartScreenEvent> screenEvent() const { return mscreenEvent.lock(); }
    void setScreenEvent(const std::shared_ptr<shChartScreenEvent>& item) { mscreenEvent = item; }

    // One entry per assertion of `activity`, its time fitted into the dark wake, collated.
    // Clips the times of the records in `activity` themselves.
    virtual pmAssertionList summerizeActivityAssertions();
    // Whether the wake reason names a network device.
    virtual bool networkWakeWeBelieve() const;
    // Groups process assertions by owner family or by message and type, merges each
    // group's time, longest first. Other records are left out.
    virtual pmAssertionList collateActivity(const pmAssertionList& assertions);

    // Titles of a dark wake and the notification-wake reason. Each takes an optional
    // language; every caller passes none (the user's language).
    static QString kIdentifierDidNotSleep(const QString& language = {});
    static QString kIdentifierInsomnia(const QString& language = {});
    static QString kIdentifierLongInsomnia(const QString& language = {});
    static QString kIdentifierBluetoothWake(const QString& language = {});
    static QString kIdentifierAdaptiveStandbyWake(const QString& language = {});
    static QString kIdentifierInsuffcientData(const QString& language = {});
    static QString kIdentifierNotificationWake(const QString& language = {});

    // The title of an ended dark wake of this many seconds, inside a sleep of
    // `sleepSeconds`, whose stored reason is `reason`.
    static QString titleFor(double durationSeconds, double sleepSeconds, const QString& reason);

protected:
    void Event_collectInformation(nocturoDatabase& database) override;
    bool handlesCollectInformation() const override { return true; }

private:
    void readLogPointer(const QString& pointer);
    void readLine(const QString& line);
    void mergeCauses();

    QString logRecordSessionID;
    qint64 logRowStart = 0;
    qint64 logRowEnd = 0;
    std::weak_ptr<shChartScreenEvent> mscreenEvent;
};
