#pragma once
// Where the sleep rating gauge draws its parts, as plain functions of its width, the
// ranking and the measured texts. Points in the gauge's own coordinates, y growing
// downwards: a bar of five segments 25 points high, a pointer below the rated segment
// and a bubble under it holding the reason.
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QtGlobal>

namespace sleepRankingGaugeGeometry {

inline constexpr int kSegments = 5;
inline constexpr double kBarHeight = 25;
inline constexpr double kBarCorner = 8;
inline constexpr double kBubbleTop = 27;
inline constexpr double kMargin = 8;

// A fifth of the width, not rounded.
double segmentWidth(double width);
QRectF segmentRect(int index, double width);
// A caption centred in its segment both ways: its x and its baseline.
QPointF captionOrigin(int index, double width, double captionWidth, double textHeight, double ascent);
// The middle of the rated segment; 0 without a rating (-1). Other rankings are placed by
// the same formula, wherever it leads.
double pointerCentre(qint64 ranking, double width);
// The pointer: its tip at (centre, 20), its base from centre - 10 to centre + 10 at y 30.
QPolygonF pointer(double centre);
// Where the reason text starts: centred under the pointer, then pushed left to end 8
// points inside the right edge, then right to start at 8 at least (the left limit wins).
double reasonX(double centre, double reasonWidth, double width);
// The bubble around the reason: 8 points beside it and 4 above and below.
QRectF bubbleRect(double reasonX, double reasonWidth, double textHeight);
double reasonBaseline(double ascent);

}
