/*
 * Builds a frameless, translucent tool window that holds one 64×64 image well and is shown without
 * taking focus.
 */
#include "controls/animation/KLRippleAnimationIconWindow.h"

KLRippleAnimationIconWindow::KLRippleAnimationIconWindow()
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("Untitled"));
    resize(64, 64);
    iconWell_ = new fw::ImageWell(this);
    iconWell_->setObjectName(QStringLiteral("iconWell"));
    iconWell_->setBounds(0, 0, 64, 64);
    // When the well opens, it makes its own background translucent.
    iconWell_->OpenHandler = [this] { iconWell_Open(); };
}

void KLRippleAnimationIconWindow::Open()
{
}

void KLRippleAnimationIconWindow::iconWell_Open()
{
    iconWell_->setAttribute(Qt::WA_TranslucentBackground);
}
