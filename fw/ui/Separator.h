#pragma once
// A framework separator: a thin sunken rule, horizontal when it is wider than tall.
#include "fw/ui/Control.h"

#include <QFrame>

namespace fw {

class Separator : public QFrame, public Control {
public:
    explicit Separator(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}
