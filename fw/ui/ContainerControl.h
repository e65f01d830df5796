#pragma once
// A framework container control: a control that holds other controls (created with it
// as their parent) and draws nothing of its own. Its view answers the native messages
// of CanvasView.h, as a canvas's does.
#include "fw/ui/Control.h"

#include <QWidget>

namespace fw {

class ContainerControl : public QWidget, public Control {
    Q_OBJECT

public:
    explicit ContainerControl(QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}
