/*
 * Lays out the gauge from its width alone: five equal segments, with a pointer and a reason bubble
 * placed from the rated segment's middle.
 */
#include "statusbar/sleepRankingGaugeGeometry.h"

namespace sleepRankingGaugeGeometry {

double segmentWidth(double width)
{
    return width / kSegments;
}

QRectF segmentRect(int index, double width)
{
    const double s = segmentWidth(width);
    return QRectF(index * s, 0, s, kBarHeight);
}

QPointF captionOrigin(int index, double width, double captionWidth, double textHeight, double ascent)
{
    const double s = segmentWidth(width);
    // Width 200 gives segments of 40. A caption 30 wide in segment 2 starts at 85, and with text
    // height 14 and ascent 11 its baseline is at 16.5.
    return QPointF(index * s + (s - captionWidth) / 2, ascent + (kBarHeight - textHeight) / 2);
}

double pointerCentre(qint64 ranking, double width)
{
    if (ranking == -1)
        return 0;
    const double s = segmentWidth(width);
    return double(ranking) * s + s / 2;
}

QPolygonF pointer(double centre)
{
    return QPolygonF({QPointF(centre, 20), QPointF(centre + 10, 30), QPointF(centre - 10, 30)});
}

double reasonX(double centre, double reasonWidth, double width)
{
    double x = centre - reasonWidth / 2;
    // Width 200, reason 60, centre 180: a start of 150 would end at 210, past 192, so it moves to
    // 132. Centre 0 gives -30, which is raised to 8.
    if (x + reasonWidth > width - kMargin)
        x = width - kMargin - reasonWidth;
    if (x < kMargin)
        x = kMargin;
    return x;
}

QRectF bubbleRect(double reasonX, double reasonWidth, double textHeight)
{
    return QRectF(reasonX - kMargin, kBubbleTop, reasonWidth + 2 * kMargin, textHeight + 8);
}

double reasonBaseline(double ascent)
{
    return ascent + kBubbleTop + 4;
}

}
