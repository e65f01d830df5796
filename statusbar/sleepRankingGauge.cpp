/*
 * Paints the sleep rating gauge in layers: the segment bar clipped to a rounded shape, captions
 * over it, then a pointer and a reason bubble, with every position taken from
 * sleepRankingGaugeGeometry. The rated segment and its caption are opaque and the rest half
 * transparent. Setters store a value and request a repaint.
 */
#include "statusbar/sleepRankingGauge.h"

#include "fw/ui/SystemFonts.h"

#include "statusbar/sleepRankingGaugeGeometry.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace geometry = sleepRankingGaugeGeometry;

sleepRankingGauge::sleepRankingGauge(QWidget* parent) : fw::Canvas(parent)
{
    // Translucent and unfilled, so only the painted parts cover what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void sleepRankingGauge::setRanking(qint64 value)
{
    mranking = value;
    update();
}

void sleepRankingGauge::setReason(const QString& value)
{
    mreason = value;
    update();
}

void sleepRankingGauge::Open()
{
    mranking = -1;
    mreason = kCaptionNoSleepData();
    fw::Canvas::Open();
}

// An index outside 0 to 4, such as -1, gets black.
QColor sleepRankingGauge::segmentColor(int index)
{
    static const QColor colors[geometry::kSegments] = {QColor(40, 205, 65), QColor(85, 190, 240),
                                                       QColor(255, 204, 0), QColor(255, 149, 0),
                                                       QColor(255, 91, 80)};
    return index >= 0 && index < geometry::kSegments ? colors[index] : QColor(Qt::black);
}

QFont sleepRankingGauge::smallSystemFont()
{
    return fw::smallSystemFont();
}

double sleepRankingGauge::smallSystemTextSize()
{
    // The font's pixel size is used as the drawing size for fw::Graphics.
    return QFontInfo(smallSystemFont()).pixelSize();
}

void sleepRankingGauge::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)areas;
    const double width = g.Width();
    g.setTextFont(QStringLiteral("System"));
    g.setTextSize(smallSystemTextSize());
    g.setBold(true);
    const double th = g.TextHeight();
    const double asc = g.FontAscent();
    // With no rating (-1), or one outside the segments, every segment and caption is drawn at 50
    // transparency.
    const auto transparencyFor = [this](int index) { return index == mranking ? 0.0 : 50.0; };

    g.SaveState();
    {
        QPainter& painter = g.painter();
        painter.save();
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 0, width, geometry::kBarHeight), geometry::kBarCorner / 2,
                           geometry::kBarCorner / 2);
        painter.setClipPath(bar, Qt::IntersectClip);
        for (int i = 0; i < geometry::kSegments; ++i) {
            // Transparency 50 becomes opacity 0.5, and 0 becomes 1.
            painter.setOpacity(1.0 - transparencyFor(i) / 100.0);
            painter.fillRect(geometry::segmentRect(i, width), segmentColor(i));
        }
        painter.restore();
    }
    // The clip lasts only between save and restore, so the captions below are not clipped to the
    // bar.
    g.RestoreState();

    g.setDrawingColor(fw::RGB(0, 0, 0));
    for (int i = 0; i < geometry::kSegments; ++i) {
        g.setTransparency(transparencyFor(i));
        const QString caption = captionForRank(i);
        const QPointF origin = geometry::captionOrigin(i, width, g.TextWidth(caption), th, asc);
        g.DrawText(caption, origin.x(), origin.y());
    }

    // Reset so the pointer and bubble draw opaque. When there is a rating, the black set for the
    // captions still holds for the pointer and bubble; without one no pointer is drawn and the
    // bubble turns grey.
    g.setTransparency(0);
    // Without a rating the centre is 0, so reasonX pushes the bubble to the left margin.
    const double centre = geometry::pointerCentre(mranking, width);
    if (mranking != -1) {
        g.SaveState();
        fw::GraphicsPath pointer;
        pointer.addPolygon(geometry::pointer(centre));
        pointer.closeSubpath();
        g.FillPath(pointer);
        g.RestoreState();
    } else {
        g.setDrawingColor(fw::RGB(127, 127, 127));
    }

    const double tw = g.TextWidth(mreason);
    const double x = geometry::reasonX(centre, tw, width);
    const QRectF bubble = geometry::bubbleRect(x, tw, th);
    g.FillRoundRect(bubble.x(), bubble.y(), bubble.width(), bubble.height(), geometry::kBarCorner,
                    geometry::kBarCorner);
    g.setDrawingColor(fw::RGB(255, 255, 255));
    g.DrawText(mreason, x, geometry::reasonBaseline(asc));
}
