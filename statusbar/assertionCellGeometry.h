#pragma once
// Where a row of the status popover's list draws its icon, name and message, as plain
// functions of the cell and the measured texts. List coordinates, y growing downwards.
#include <QRectF>
#include <optional>

namespace assertionCellGeometry {

inline constexpr double kIconSize = 16;

// The 16-point icon box 2 points below the cell's top at its left edge.
QRectF iconBox(double cellLeft, double cellTop);
// The image scaled (up or down) to fit the box, its sides rounded down, centred in it;
// none for an image without area.
std::optional<QRectF> iconRect(double cellLeft, double cellTop, double imageWidth, double imageHeight);
// The name starts 4 points after the icon box.
double nameX(double cellLeft);
// The message follows the name's whole measured width and 8 points.
double messageX(double nameX, double nameWidth);
// Whether there is room for the message: the graphics' width - 8 lies beyond its start.
bool messageFits(double graphicsWidth, double messageX);

}
