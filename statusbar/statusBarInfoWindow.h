#pragma once
// The status popover: the window the status item shows in a popover on every single
// click. From top to bottom: the application's name and version; the newest sleep with
// its day and time, duration, wake reason and rating gauge; the buttons "Last Sleep
// Info" and "Show all Sleeps"; and under "Preventing Idle Sleep" a list of the settings
// that keep the Mac awake and of the processes that hold it awake now, refreshed every
// second while the popover is open, with the button "Sleep Check" below.
#include "statusbar/sleepRankingGauge.h"

#include "bridge/FoundationTypes.h"
#include "bridge/messaging/klNotificationListener.h"
#include "controls/dressing/KLPopover.h"
#include "controls/lists/KIVSimpleList.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace fw {
class Label;
class PushButton;
class Timer;
}

class statusBarInfoWindow : public KLPopover, public klNotificationListener {
    Q_OBJECT

public:
    static inline const QString kAddedRecordsNotification = QStringLiteral("nocturo.sessionTracker.addedReocrds");
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 401;

    explicit statusBarInfoWindow(QWidget* parent = nullptr);
    ~statusBarInfoWindow() override;

    fw::Label& appName() const { return *appName_; }
    fw::Label& applicationVersion() const { return *applicationVersion_; }
    fw::PushButton& showNocturo() const { return *showNocturo_; }
    fw::Label& labelEventDuration() const { return *labelEventDuration_; }
    fw::Label& labelEventDate() const { return *labelEventDate_; }
    fw::Label& labelWakeReason() const { return *labelWakeReason_; }
    sleepRankingGauge& rankingGauge1() const { return *rankingGauge1_; }
    fw::Label& labelLastSleep() const { return *labelLastSleep_; }
    fw::PushButton& moreInfoButton() const { return *moreInfoButton_; }
    fw::Label& labelPreventingIdleSleep() const { return *labelPreventingIdleSleep_; }
    fw::PushButton& buttonSleepCheck() const { return *buttonSleepCheck_; }
    fw::Timer& updateTimer() const { return *updateTimer_; }
    // Null once the window has let it go.
    KIVSimpleList* simpleList() const { return simpleList_; }

    // Where a list row draws its icon: the list's Open sets the size, each row the origin.
    Foundation::NSRect listIconRect;

    // Event_Open: the last sleep, the title layout, the settings warnings, the first fill
    // of the list, the notice of new records and the one-second refresh.
    void Open() override;
    // Event_Paint: the rounded panel behind the list.
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;
    // Event_MouseDown: a click on the background brings an inactive application forward.
    bool Event_MouseDown(int x, int y);
    // A sleep recorded while the popover lives is shown at once.
    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override;

    // The newest sleep of the history: its day, duration, wake reason and rating.
    void displayLastSleep();
    // The list's refresh: with true the first fill of a newly opened popover.
    void UpdateSleepCheck(bool firstFill);
    void displayCurrentAssertions_New(bool firstFill);
    // Appends a row per power setting in force that keeps the Mac awake.
    void addSettingsWarnings();

    void applicationVersion_Open();
    void showNocturo_Open();
    void showNocturo_Action();
    void moreInfoButton_Action();
    void buttonSleepCheck_Action();
    void updateTimer_Action();
    void simpleList_Open();
    void simpleList_drawCell(KIVSimpleList& list, fw::Graphics& g, qint64 index, KIVSimpleList::cellContainer cell,
                             const QVariant& value, double textX, double baseline);
    void simpleList_drawEmptyCell(KIVSimpleList& list, fw::Graphics& g, qint64 index,
                                  KIVSimpleList::cellContainer cell, double textX, double baseline);
    void simpleList_animationsComplete(KIVSimpleList& list, const QVariantList& tags, bool& relayout);

    static QString kCaptionLastSleepIsCorrupted(const QString& language = {});
    static QString kCaptionWokenBy(const QString& language = {});

protected:
    // Event_cancelClose: the popover closes; its refresh and list animations stop.
    bool cancelClose(bool appQuitting) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showVersionInTertiaryColour();
    void createControls();
    // The appearance the popover draws in.
    bool drawsDark() const;
    // Its label and button texts follow the window's palette.
    QColor textColor() const;

    fw::Label* appName_ = nullptr;
    fw::Label* applicationVersion_ = nullptr;
    fw::PushButton* showNocturo_ = nullptr;
    fw::Label* labelEventDuration_ = nullptr;
    fw::Label* labelEventDate_ = nullptr;
    fw::Label* labelWakeReason_ = nullptr;
    sleepRankingGauge* rankingGauge1_ = nullptr;
    fw::Label* labelLastSleep_ = nullptr;
    fw::PushButton* moreInfoButton_ = nullptr;
    fw::Label* labelPreventingIdleSleep_ = nullptr;
    fw::PushButton* buttonSleepCheck_ = nullptr;
    std::unique_ptr<fw::Timer> updateTimer_;
    KIVSimpleList* simpleList_ = nullptr;
};
