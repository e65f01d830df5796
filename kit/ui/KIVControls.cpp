/*
 * Small helpers that read and set state on framework controls, pop-ups, toolbars and image wells,
 * each working straight on the control's widget or framework accessors. The control size is the
 * only state they keep, and it lives on the widget as the kControlSizeProperty property.
 * setControlSize writes that property and the font that goes with it, and controlSize reads the
 * property back.
 */
#include "kit/ui/KIVControls.h"

#include "fw/ui/Control.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/PopupMenu.h"
#include "fw/ui/Toolbar.h"
#include "kit/KIVSystem.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

namespace KIV {

int trueLeft(const fw::Control& control)
{
    return control.Left();
}

int trueTop(const fw::Control& control)
{
    return control.Top();
}

double right(const fw::Control& control)
{
    return double(control.Left()) + control.Width();
}

void setControlSize(fw::Control* control, int64_t size)
{
    if (!control)
        throw ns::NilObjectException("KIV.controlSize: the control is nil");
    QWidget& view = control->widget();
    view.setProperty(kControlSizeProperty, qint64(size));
    // Sizes other than small and mini, including large and unknown values, take 13 points, so
    // their scale is 1.
    const double systemPoints = size == NSControlSizeSmall ? 11.0 : size == NSControlSizeMini ? 9.0 : 13.0;
    // Worked example for small: 11 / 13 ≈ 0.846, so a 13-point application font becomes 11 points.
    const double scale = systemPoints / 13.0;
    QFont font = QApplication::font();
    // A font set in pixels reports no point size, so its pixel size is scaled instead; for
    // example, 16 px × 0.846 rounds to 14 px, and std::max keeps the result at 1 pixel or more.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * scale)));
    view.setFont(font);
}

int64_t controlSize(const fw::Control& control)
{
    // When no size was ever set, the property is an invalid QVariant, and toLongLong gives 0,
    // which is NSControlSizeRegular.
    return control.widget().property(kControlSizeProperty).toLongLong();
}

double bottom(const fw::Control& control)
{
    return double(control.Top()) + control.Height();
}

double contentHeight(QLabel& label)
{
    // A label that is its own window has not been placed inside one yet.
    if (!label.window() || label.window() == &label) {
        KIV::log(QStringLiteral("KIV.contentHeight ") + label.objectName()
                 + QStringLiteral(" hasn't been added to a window yet, or doesn't have a NSView."));
        return label.height();
    }
    // A word-wrapped label's height depends on its width, so it is asked for the height at its
    // current width; other labels answer their size hint.
    if (label.hasHeightForWidth())
        return label.heightForWidth(label.width());
    return label.sizeHint().height();
}

void selectViaTag(fw::PopupMenu& popup, const QVariant& value)
{
    if (popup.RowCount() == 0) {
        KIV::log(QStringLiteral("KIV.selectViaTag popupmenu ") + popup.Name() + QStringLiteral(" has no items."));
        return;
    }
    // Tags are compared as QVariants, and only the first matching row is selected.
    for (int row = 0; row < popup.RowCount(); ++row) {
        if (popup.RowTag(row) == value) {
            popup.setListIndex(row);
            return;
        }
    }
    KIV::log(QStringLiteral("KIV.selectViaTag tag wasn't found in ") + popup.Name() + QStringLiteral("'s ")
             + QString::number(popup.RowCount()) + QStringLiteral(" items."));
}

void rowNSImage(fw::PopupMenu& popup, int row, const ns::Image* image)
{
    if (row < 0 || row >= popup.RowCount())
        return;
    if (image && !image->image().isNull()) {
        popup.setItemIcon(row, QIcon(QPixmap::fromImage(image->image())));
        // The pop-up's icon size only grows, so the largest image set so far decides the size of
        // every row's icon.
        popup.setIconSize(popup.iconSize().expandedTo(image->image().size()));
    } else {
        popup.setItemIcon(row, QIcon());
    }
}

int itemIndexFromName(const fw::Toolbar& toolbar, const QString& name)
{
    for (int index = 0; index < toolbar.Count(); ++index) {
        // This is a linear search, and the first match wins when several items share a name.
        if (toolbar.ItemName(index).compare(name, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

void NSImage(fw::ImageWell& well, const ns::Image* image)
{
    well.setImage(image ? image->image() : QImage());
}

}
