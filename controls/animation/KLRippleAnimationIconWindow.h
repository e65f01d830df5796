#pragma once
// The small borderless, see-through window that shows the ripple's icon above the
// canvas's window, with one image well "iconWell". It is made hidden and shown without
// taking the focus.
#include "fw/ui/ImageWell.h"
#include "fw/ui/Window.h"

class KLRippleAnimationIconWindow : public fw::Window {
    Q_OBJECT

public:
    KLRippleAnimationIconWindow();

    fw::ImageWell* iconWell() const { return iconWell_; }

    void Open() override;

private:
    void iconWell_Open();

    fw::ImageWell* iconWell_ = nullptr;
};
