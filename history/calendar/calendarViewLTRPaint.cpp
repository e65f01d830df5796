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

// Horizontal lines every step from top while they do not pass bottom; a step that is not
// positive (a grid without height) draws none.
void drawGridRows(QPainter& p, const QPen& pen, double width, double top, double bottom, double step)
{
    if (!(step > 0) || !std::isfinite(top) || !std::isfinite(bottom))
        return;
    // Counted rather than summed, so that a line falling exactly on the bottom is not
    // lost to rounding.
    const double tolerance = 1e-9 * std::max(1.0, std::abs(bottom));
    const double half = pen.widthF() / 2;
    QVarLengthArray<QLineF, 128> lines;
    for (qint64 i = 0;; ++i) {
        const double y = top + static_cast<double>(i) * step;
        if (y > bottom + tolerance)
            break;
        lines.append(QLineF(half, y + half, width + half, y + half));
    }
    p.setPen(pen);
    p.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

void fillGroupRects(QPainter& p, const std::vector<std::shared_ptr<shChartGroup>>& groups)
{
    for (const auto& group : groups) {
        if (!group)
            continue;
        for (const shChartGroupRect& rect : group->rects)
            p.drawRect(QRectF(rect.X, rect.Y, rect.width, rect.height));
    }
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
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setBrush(Qt::NoBrush);

    drawGridRows(p, style.quarterLine, width, top, bottom, hourHeight / 4);
    drawGridRows(p, style.hourLine, width, top, bottom, hourHeight);
    if (columns) {
        const double half = style.hourLine.widthF() / 2;
        QVarLengthArray<QLineF, 32> separators;
        for (qint64 i = 0;; ++i) {
            const double x = static_cast<double>(i) * dayWidth;
            if (x > width)
                break;
            separators.append(QLineF(x + half, top - 3 + half, x + half, bottom + half));
        }
        p.setPen(style.hourLine);
        p.drawLines(separators.constData(), static_cast<int>(separators.size()));
    }
    drawGridLine(p, style.hourLine, width - 1, top, width - 1, bottom);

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
    p.setBrush(style.screenOff);
    fillGroupRects(p, screenOff);
    p.setBrush(style.itemOfInterest);
    fillGroupRects(p, itemsOfInterest);
    // Later lists cover earlier ones: a dark wake shows over the sleep it belongs to.
    p.setBrush(style.darkWake);
    fillGroupRects(p, darkWakes);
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
