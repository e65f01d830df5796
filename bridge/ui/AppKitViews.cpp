/*
 * Builds the Qt widgets behind the AppKit calls: a filled box, a view swapped into a toolbar slot,
 * a label's colour with a font fallback, and a puff window for the poof effect. Every widget stays
 * with the caller except the puff, which deletes itself when its fade ends.
 */
#include "bridge/ui/AppKitViews.h"

#include "fw/ui/Graphics.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolBar>
#include <QWidget>

namespace AppKit {

namespace {

// A short-lived puff of smoke at a point on the screen.
class Poof : public QWidget {
public:
    // A frameless tooltip-type top-level window that ignores input, so it floats over others
    // without taking clicks.
    Poof(const QPoint& centre, const QSize& size)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Closing deletes it, so the close that ends the fade also frees it.
        setAttribute(Qt::WA_DeleteOnClose);
        resize(size);
        move(centre - QPoint(size.width() / 2, size.height() / 2));
        auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(300);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, this, &QWidget::close);
        fade->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 200, 200, 180));
        const QRectF r = rect();
        // Four overlapping circles of radius d/2 form the puff; in a 40 by 40 window d is 20,
        // giving circles of radius 10 around the centre.
        const double d = qMin(r.width(), r.height()) / 2;
        for (const QPointF& offset : {QPointF(0, 0), QPointF(-d / 2, d / 3), QPointF(d / 2, d / 3), QPointF(0, -d / 2)})
            painter.drawEllipse(r.center() + offset, d / 2, d / 2);
    }
};

}

QWidget* NSBox_create(const Foundation::NSRect& frame, int64_t autoresizingMask, const ns::Color* fillColor)
{
    // The resizing mask is not applied; the frame is truncated to whole pixels.
    Q_UNUSED(autoresizingMask);
    auto* box = new QWidget;
    box->setGeometry(int(frame.origin.x), int(frame.origin.y), int(frame.size.width), int(frame.size.height));
    if (fillColor) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, fillColor->rgb());
        box->setPalette(palette);
        box->setAutoFillBackground(true);
    }
    return box;
}

void NSToolbar_setNSView(QToolBar& toolbar, QWidget* view, int index)
{
    // Read before the view enters the toolbar; the fixed size adds 5 by 2, so a 100 by 22 view is
    // held at 105 by 24.
    const QSize size = view->size();
    QAction* item = toolbar.actions().at(index);
    toolbar.insertWidget(item, view);
    toolbar.removeAction(item);
    view->setMinimumSize(size.width() + 5, size.height() + 2);
    view->setMaximumSize(size.width() + 5, size.height() + 2);
}

void NSShowAnimationEffectInView(QWidget& view, NSAnimationEffect effect, const Foundation::NSPoint& point,
                                 const Foundation::NSSize& size)
{
    Q_UNUSED(effect);
    const QPoint centre = view.mapToGlobal(QPoint(int(point.x), int(point.y)));
    // A size of zero or less in either direction falls back to 40 pixels.
    const QSize extent(size.width > 0 ? int(size.width) : 40, size.height > 0 ? int(size.height) : 40);
    (new Poof(centre, extent))->show();
}

void setTextNSColor(QLabel& label, const ns::Color* color)
{
    QFont font = label.font();
    // Only a font that neither matches exactly nor has a known family is swapped for the system
    // font.
    if (!QFontInfo(font).exactMatch() && !QFontDatabase::families().contains(font.family())) {
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPointSizeF(font.pointSizeF());
        system.setBold(font.bold());
        system.setUnderline(font.underline());
        font = system;
    }
    label.setFont(font);
    QPalette palette = label.palette();
    if (color)
        palette.setColor(QPalette::WindowText, color->rgb());
    label.setPalette(palette);
}

}

namespace CoreGraphics {

QPainter& CGContextInstance(fw::Graphics& graphics)
{
    return graphics.painter();
}

}
