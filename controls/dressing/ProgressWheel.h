#pragma once
// An indeterminate progress wheel: twelve spokes whose brightness runs round, turning
// whenever the wheel is shown (nothing starts or stops it). Its turning is driven by an
// fw::Timer that runs only while the wheel is visible and stops for good when the wheel
// closes.
#include "fw/Timer.h"
#include "fw/ui/Control.h"

#include <QWidget>

class ProgressWheel : public QWidget, public fw::Control {
    Q_OBJECT

public:
    explicit ProgressWheel(QWidget* parent);

    void Close() override;

    // The spoke drawn brightest, 0 to kSpokes - 1; one step per kStepMs.
    int phase() const { return phase_; }
    bool isTurning() const { return turn_.RunMode() != fw::Timer::RunModes::Off; }

    static constexpr int kSpokes = 12;
    static constexpr int kStepMs = 83;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    fw::Timer turn_;
    int phase_ = 0;
    bool closed_ = false;
};
