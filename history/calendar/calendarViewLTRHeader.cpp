/*
 * Draws the calendar's left header column: an hour caption beside each hour line of the grid,
 * short tick marks, and a vertical rule at its right edge. makeRowLabels builds the 25 captions in
 * 12- or 24-hour form and right-aligns them to the column's width, and updateHeaderColumn runs it
 * before a repaint so the labels match the current width. headerColumn_Paint hands the whole
 * canvas to paintHeaderColumn, which reads gridRect and hourHeight from the layout, so nothing is
 * drawn until a layout has set them.
 */
#include "history/calendar/calendarViewLTR.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "fw/ui/Graphics.h"
#include "history/calendar/calendarSystemColors.h"
#include "kit/ui/KIVAppearance.h"
#include "tracking/items/ui/shChartLabel.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QVarLengthArray>

#include <cmath>

namespace {

bool headerUses24HourTime()
{
    // Uses the app's own standard defaults object when one is set, else the platform's.
    const ns::UserDefaults* defaults = Foundation::NSUserDefaults_standard
                                           ? Foundation::NSUserDefaults_standard
                                           : ns::UserDefaults::standardUserDefaults();
    return defaults->boolForKey(QStringLiteral("AppleICUForce24HourTime"));
}

// The hour captions from the end of the day (index 0) to its start (index 24).
QStringList headerHourCaptions(bool twentyFourHours)
{
    QStringList captions;
    captions.reserve(25);
    if (twentyFourHours) {
        captions << QStringLiteral("00:00");
        for (int hour = 23; hour >= 0; --hour)
            captions << QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
        return captions;
    }
    captions << calendarViewBase::kCaptionMidnight();
    // In 12-hour form 23 gives "11 pm", 12 the midday caption, 1 to 11 "N am", and 0 the midnight
    // caption again, matching the first entry.
    for (int hour = 23; hour >= 0; --hour) {
        if (hour > 12)
            captions << QString::number(hour - 12) + QStringLiteral(" pm");
        else if (hour == 12)
            captions << calendarViewBase::kCaptionMidday();
        else if (hour > 0)
            captions << QString::number(hour) + QStringLiteral(" am");
        else
            captions << calendarViewBase::kCaptionMidnight();
    }
    return captions;
}

// A label's font in the drawing's points, as shChartLabel measured it.
QFont headerLabelFont(const QString& family, double size, const QPaintDevice* device)
{
    QFont font = QGuiApplication::font();
    if (!family.isEmpty() && family.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
        font.setFamilies({family});
    const int deviceDpi = device ? device->logicalDpiY() : 72;
    // Labels measure their size in device pixels, so scaling by 72 over the DPI gives points: size
    // 13 on a 144 DPI device becomes 6.5 pt. A missing device or a DPI of zero leaves the size as
    // it is.
    font.setPointSizeF(size * 72.0 / (deviceDpi > 0 ? deviceDpi : 72));
    return font;
}

}

void calendarViewLTR::headerColumn_Paint(fw::Canvas& sender, fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)sender;
    (void)areas;
    QPainter& p = g.painter();
    p.save();
    paintHeaderColumn(p, QRectF(0, 0, g.Width(), g.Height()));
    p.restore();
}

void calendarViewLTR::updateHeaderColumn()
{
    fw::Canvas* column = headerColumn();
    // Rebuilt here because each label's x depends on the column's current width.
    makeRowLabels(column->width());
    column->update();
}

void calendarViewLTR::makeRowLabels(double columnWidth)
{
    rowLabels.clear();
    const QString fontName = AppKit::NSFont_systemFontName(QStringLiteral("NSFontWeightLight"), 15, false);
    for (const QString& caption : headerHourCaptions(headerUses24HourTime())) {
        auto label = std::make_shared<shChartLabel>(caption, fontName, 13);
        // Right-aligned with a 16-point margin: in a 60-wide column, a 30-wide caption starts at x
        // 14.
        label->x = columnWidth - (16 + label->captionWidth);
        rowLabels.push_back(std::move(label));
    }
}

void calendarViewLTR::paintHeaderColumn(QPainter& p, const QRectF& bounds)
{
    // Without a grid of some height there are no hour lines to label.
    if (!gridRect || !(hourHeight > 0) || !std::isfinite(hourHeight) || !(bounds.width() > 0))
        return;
    const bool dark = KIV::isDark(*this);
    const QColor label = calendarSystemColors::named(QStringLiteral("labelColor"), dark);
    QColor faint = label;
    faint.setAlphaF(faint.alphaF() * 0.5);
    const double width = bounds.width();
    const double top = gridRect->top();
    const double bottom = gridRect->bottom();
    constexpr double kPen = 0.5;
    constexpr double kHalf = kPen / 2;

    p.save();
    p.translate(bounds.topLeft());
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QVarLengthArray<QLineF, 32> lines;
    // Relative slack, so that rounding in i * hourHeight cannot drop the line that belongs exactly
    // on the bottom; with hourHeight a 24th of the grid this gives 25 ticks, for i from 0 to 24.
    const double tolerance = 1e-9 * std::max(1.0, std::abs(bottom));
    for (qint64 i = 0;; ++i) {
        const double y = top + static_cast<double>(i) * hourHeight;
        if (y > bottom + tolerance)
            break;
        // Ten-point ticks ending at the right edge, one per hour line.
        lines.append(QLineF(width - 10 + kHalf, y + kHalf, width + kHalf, y + kHalf));
    }
    lines.append(QLineF(width - 1 + kHalf, top - 3 + kHalf, width - 1 + kHalf, bottom + kHalf));
    p.setPen(QPen(faint, kPen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawLines(lines.constData(), static_cast<int>(lines.size()));

    p.setPen(label);
    QString fontName;
    double fontSize = -1;
    const qint64 count = static_cast<qint64>(rowLabels.size());
    // Newest first puts the end of the day at the top, which is the list's own order.
    const bool inListOrder = verticalOrderNewestFirst();
    for (qint64 k = 0; k < count; ++k) {
        const auto& row = rowLabels[static_cast<size_t>(inListOrder ? k : count - 1 - k)];
        if (!row)
            continue;
        // The font is rebuilt only when a label's name or size differs from the previous one;
        // makeRowLabels gives every label the same name and size, so it is built once per paint.
        if (row->fontName != fontName || row->fontSize != fontSize) {
            fontName = row->fontName;
            fontSize = row->fontSize;
            p.setFont(headerLabelFont(fontName, fontSize, p.device()));
        }
        // Row k always sits on hour line k, whichever list entry it shows, so reversing the index
        // flips the captions without moving any position.
        p.drawText(QPointF(row->x, top + static_cast<double>(k) * hourHeight + row->verticalCenterOffset),
                   row->caption);
    }
    p.restore();
}
