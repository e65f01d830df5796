#pragma once
// The busy overlay a window lays over its content while the recorded sleep data is being
// processed: a rounded plate in the text background colour with a turning progress wheel
// and "Processing the recorded sleep data...". Its owner shows and hides it through its
// visibility; the wheel turns whenever it is shown. The plate's colour is asked for at
// every paint, in the appearance the overlay draws in, so a change of appearance shows
// at the next redraw. The corners outside the plate's arcs stay transparent.
#include "fw/ui/ContainerControl.h"
#include "fw/ui/Graphics.h"

namespace fw {
class Label;
}
class ProgressWheel;

class asyncProgressWindow : public fw::ContainerControl {
    Q_OBJECT

public:
    // 270 × 36 points at (0, 0) of its parent, locked left and top; its owner places it.
    explicit asyncProgressWindow(QWidget* parent);

    ProgressWheel& ProgressWheel1() const { return *wheel_; }
    fw::Label& Label1() const { return *label_; }

    static constexpr int kCornerArc = 16;

protected:
    virtual void Event_Paint(fw::Graphics& g, const fw::PaintAreas& areas);
    void paintEvent(QPaintEvent* event) override;

private:
    ProgressWheel* wheel_ = nullptr;
    fw::Label* label_ = nullptr;
};
