/*
 * Computes where a popover list row puts its icon, name and message from fixed offsets, leaving
 * text measurement to the caller.
 */
#include "statusbar/assertionCellGeometry.h"

#include "kit/KIVHelpers.h"

namespace assertionCellGeometry {

QRectF iconBox(double cellLeft, double cellTop)
{
    return QRectF(cellLeft, cellTop + 2, kIconSize, kIconSize);
}

// Sizes with no area return none before any scaling. The fitted size is centred in the box: if it
// comes out 16 by 8, the rect sits 4 below the box's top.
std::optional<QRectF> iconRect(double cellLeft, double cellTop, double imageWidth, double imageHeight)
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return std::nullopt;
    const QRectF box = iconBox(cellLeft, cellTop);
    const Foundation::NSSize fitted = KIV::NSSize_scaleToFitWithin(
        Foundation::NSSize(imageWidth, imageHeight), Foundation::NSSize(box.width(), box.height()), false);
    return QRectF(box.x() + (box.width() - fitted.width) / 2, box.y() + (box.height() - fitted.height) / 2,
                  fitted.width, fitted.height);
}

double nameX(double cellLeft)
{
    return cellLeft + kIconSize + 4;
}

double messageX(double nameX, double nameWidth)
{
    return nameX + nameWidth + 8;
}

bool messageFits(double graphicsWidth, double messageX)
{
    // Strict: width 200 allows a message starting at 191 but not at 192.
    return graphicsWidth - 8 > messageX;
}

}
