#include "history/calendar/calendarViewLTR.h"

#include "bridge/AppKitFunctions.h"
#include "fw/ui/Graphics.h"
#include "history/calendar/calendarSystemColors.h"
#include "kit/ui/KIVAppearance.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/ui/shChartLabel.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QVarLengthArray>

#include <cmath>

namespace {

// The grid paints often (every scroll, hover and selection); what depends only on the
// appearance and the device's resolution is made once and kept.
struct gridPaintStyle {
    bool made = false;
    int dpi = 0;
    QPen quarterLine;
    QPen hourLine;
    QPen selectionOutline;
    QColor text;
    QBrush highlight;
    QBrush weekendTab;
    QBrush screenOff;
    QBrush itemOfInterest;
    QBrush darkWake;
    QFont caption;
    QFont weekCaption;
    // Of the 13-point system font the context holds before the caption font: they place
    // the day captions.
    double dayCaptionAscent = 0;
    double dayCaptionHeight = 0;
    // Of the light caption font: they place the week captions.
    double weekCaptionAscent = 0;
    double weekCaptionHeight = 0;
};

// A size in the drawing's points: a point of the drawing is a logical pixel of the device.
QFont gridFont(const QString& family, double size, QFont::Weight weight, int dpi)
{
    QFont font = QGuiApplication::font();
    if (!family.isEmpty())
        font.setFamilies({family});
    font.setPointSizeF(size * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

const gridPaintStyle& gridPaintStyleFor(bool dark, QPaintDevice* device)
{
    static gridPaintStyle styles[2];
    const int deviceDpi = device ? device->logicalDpiY() : 72;
    const int dpi = deviceDpi > 0 ? deviceDpi : 72;
    gridPaintStyle& style = styles[dark ? 1 : 0];
    if (style.made && style.dpi == dpi)
        return style;

    using calendarSystemColors::named;
    style.made = true;
    style.dpi = dpi;
    style.text = calendarSystemColors::textColor(dark);
    QColor quarter = style.text;
    quarter.setAlphaF(quarter.alphaF() * 0.25);
    QColor hour = style.text;
    hour.setAlphaF(hour.alphaF() * 0.5);
    style.quarterLine = QPen(quarter, 0.25, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    style.hourLine = QPen(hour, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    style.selectionOutline = QPen(named(QStringLiteral("alternateSelectedControlColor"), dark), 3, Qt::SolidLine,
                                  Qt::FlatCap, Qt::MiterJoin);
    style.highlight = calendarSystemColors::highlightColor(dark);
    style.weekendTab = named(QStringLiteral("quaternaryLabelColor"), dark);
    style.screenOff = named(dark ? QStringLiteral("tertiaryLabelColor") : QStringLiteral("secondaryLabelColor"), dark);
    style.itemOfInterest = named(QStringLiteral("systemRedColor"), dark);
    style.darkWake = named(QStringLiteral("systemOrangeColor"), dark);

    const QFont before = gridFont({}, 13, QFont::Normal, dpi);
    style.caption =
        gridFont(AppKit::NSFont_systemFontName(QStringLiteral("NSFontWeightLight"), 15, false), 13, QFont::Light, dpi);
    style.weekCaption =
        gridFont(AppKit::NSFont_systemFontName(QStringLiteral("NSFontWeightBold"), 15, false), 15, QFont::Bold, dpi);
    const QFontMetricsF beforeMetrics(before, device);
    style.dayCaptionAscent = beforeMetrics.ascent();
    style.dayCaptionHeight = beforeMetrics.height();
    const QFontMetricsF captionMetrics(style.caption, device);
    style.weekCaptionAscent = captionMetrics.ascent();
    style.weekCaptionHeight = captionMetrics.height();
    return style;
}

// The framework's pens hang right of and below the line they stroke.
void drawGridLine(QPainter& p, const QPen& pen, double x1, double y1, double x2, double y2)
{
    const double half = pen.widthF() / 2;
    p.setPen(pen);
    p.drawLine(QPointF(x1 + half, y1 + half), QPointF(x2 + half, y2 + half));
}

// Qt's raster engine hands a fill of more than about a hundred scanlines to its thread
// pool, and waking the pool costs far more than filling a narrow column does: a grid of
// long lines and tall sleeps spent most of its paint there. So every fill here goes down
// in bands of at most 64 device rows, cut at whole rows so that no seam shows, and the
// grid's lines are one-pixel fills rather than strokes.
constexpr double kBandRows = 64;

// Fills a rectangle given in device pixels; the painter's transform is reset.
void fillDeviceBanded(QPainter& p, const QRectF& rect, const QBrush& brush)
{
    if (!(rect.width() > 0) || !(rect.height() > 0) || !std::isfinite(rect.top()) || !std::isfinite(rect.bottom()))
        return;
    for (double y = rect.top(); y < rect.bottom();) {
        const double next = std::min(rect.bottom(), std::floor(y) + kBandRows);
        p.fillRect(QRectF(rect.left(), y, rect.width(), next - y), brush);
        y = next;
    }
}

// The grid's lines are one device pixel wide whatever their nominal width: a thinner pen
// shows as a pixel of weaker ink, as an antialiased hairline would.
QColor gridLineInk(const QPen& pen, double scale)
{
    QColor ink = pen.color();
    ink.setAlphaF(ink.alphaF() * std::clamp(pen.widthF() * scale, 0.0, 1.0));
    return ink;
}

// Horizontal lines every step from top while they do not pass bottom, and upright lines
// at the given x, all in the painter's coordinates; a step that is not positive (a grid
// without height) draws no row.
void drawGridLines(QPainter& p, const QPen& pen, double width, double top, double bottom, double step,
                   const QVarLengthArray<QLineF, 32>& uprights = {})
{
    const QTransform toDevice = p.transform();
    const double scale = std::abs(toDevice.m22());
    const QBrush ink(gridLineInk(pen, scale));
    p.save();
    p.resetTransform();
    if (step > 0 && std::isfinite(top) && std::isfinite(bottom)) {
        // Counted rather than summed, so that a line falling exactly on the bottom is not
        // lost to rounding.
        const double tolerance = 1e-9 * std::max(1.0, std::abs(bottom));
        const QPointF left = toDevice.map(QPointF(0, 0));
        const double deviceWidth = width * std::abs(toDevice.m11());
        for (qint64 i = 0;; ++i) {
            const double y = top + static_cast<double>(i) * step;
            if (y > bottom + tolerance)
                break;
            const double deviceY = std::floor(toDevice.map(QPointF(0, y)).y());
            p.fillRect(QRectF(left.x(), deviceY, deviceWidth, 1), ink);
        }
    }
    for (const QLineF& line : uprights) {
        const QPointF from = toDevice.map(line.p1());
        const QPointF to = toDevice.map(line.p2());
        fillDeviceBanded(p, QRectF(std::floor(from.x()), std::floor(from.y()), 1, std::floor(to.y()) - std::floor(from.y()) + 1),
                         ink);
    }
    p.restore();
}

void fillGroupRects(QPainter& p, const std::vector<std::shared_ptr<shChartGroup>>& groups, const QBrush& brush)
{
    const QTransform toDevice = p.transform();
    p.save();
    p.resetTransform();
    for (const auto& group : groups) {
        if (!group)
            continue;
        for (const shChartGroupRect& rect : group->rects)
            fillDeviceBanded(p, toDevice.mapRect(QRectF(rect.X, rect.Y, rect.width, rect.height)), brush);
    }
    p.restore();
}

}

void calendarViewLTR::calendarGrid_Open(fw::Canvas& sender)
{
    // A widget here always draws into its window's backing store; nothing to switch on.
    (void)sender;
}

void calendarViewLTR::calendarGrid_Paint(fw::Canvas& sender, fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)sender;
    (void)areas;
    QPainter& p = g.painter();
    p.save();
    paintGrid(p, QRectF(0, 0, g.Width(), g.Height()));
    p.restore();
}

void calendarViewLTR::paintGrid(QPainter& p, const QRectF& bounds)
{
    // The icons are rendered before anything is drawn, so no note shows a picture of an
    // earlier appearance or scale.
    if (iconsNeedUpdating) {
        makeIcons();
        iconsNeedUpdating = false;
    }
    if (!gridRect || !(bounds.width() > 0) || !(bounds.height() > 0))
        return;

    const gridPaintStyle& style = gridPaintStyleFor(KIV::isDark(*this), p.device());
    const double width = bounds.width();
    const double top = gridRect->top();
    const double bottom = gridRect->bottom();
    const bool columns = dayWidth > 0 && std::isfinite(dayWidth);

    p.save();
    p.translate(bounds.topLeft());
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setBrush(Qt::NoBrush);

    drawGridLines(p, style.quarterLine, width, top, bottom, hourHeight / 4);
    QVarLengthArray<QLineF, 32> uprights;
    if (columns) {
        for (qint64 i = 0;; ++i) {
            const double x = static_cast<double>(i) * dayWidth;
            if (x > width)
                break;
            uprights.append(QLineF(x, top - 3, x, bottom));
        }
    }
    uprights.append(QLineF(width - 1, top, width - 1, bottom));
    drawGridLines(p, style.hourLine, width, top, bottom, hourHeight, uprights);
    p.setRenderHint(QPainter::Antialiasing, true);

    p.setPen(Qt::NoPen);
    if (tabPath && columns) {
        const double todayX = anchor.x + (todayDayInTime - anchor.dayInTime) * dayWidth;
        if (std::isfinite(todayX)) {
            p.save();
            p.translate(todayX, top - 25);
            p.fillPath(*tabPath, style.highlight);
            p.restore();
        }
        double c = anchor.x;
        for (const auto& label : columnLabels) {
            if (label && label->weekendDay) {
                p.save();
                p.translate(c, top - 25);
                p.fillPath(*tabPath, style.weekendTab);
                p.restore();
            }
            c += dayWidth;
        }
    }

    p.setFont(style.caption);
    p.setPen(style.text);
    const double captionBaseline = top - 25 + style.dayCaptionAscent + (25 - style.dayCaptionHeight) / 2;
    const bool shortCaptions = dayWidth < 80;
    for (const auto& label : columnLabels) {
        if (label)
            p.drawText(QPointF(label->x, captionBaseline), shortCaptions ? label->shortCaption : label->caption);
    }

    p.save();
    p.setClipRect(*gridRect, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    fillGroupRects(p, screenOff, style.screenOff);
    fillGroupRects(p, itemsOfInterest, style.itemOfInterest);
    // Later lists cover earlier ones: a dark wake shows over the sleep it belongs to.
    fillGroupRects(p, darkWakes, style.darkWake);
    if (selectedItemHighlightPath) {
        p.setPen(style.selectionOutline);
        p.setBrush(Qt::NoBrush);
        p.drawPath(*selectedItemHighlightPath);
    }
    // The first note of the list is drawn last, so it lies on top where notes overlap.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        const auto& note = *it;
        if (note && !note->icon.isNull())
            p.drawImage(QPointF(note->X, note->Y), note->icon);
    }
    p.restore();

    if (dayCount == 14) {
        const double weekBaseline = (25 - style.weekCaptionHeight) / 2 + style.weekCaptionAscent + 8;
        p.setFont(style.weekCaption);
        for (auto it = weekLabels.rbegin(); it != weekLabels.rend(); ++it) {
            drawGridLine(p, style.hourLine, it->x, top - 25, it->x, top - 4);
            p.setPen(style.text);
            p.drawText(QPointF(it->x + 4, weekBaseline), it->text);
        }
    }
    p.restore();
}
