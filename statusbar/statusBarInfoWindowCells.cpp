/*
 * Draws the cells of the popover's list. Every cell, empty or not, gets a faint dotted separator
 * along its bottom edge. A string value is drawn as one line of text, and an assertion row as its
 * icon, its process name and, where room is left, its assertion message. When the list's removal
 * animations end, the cells they name are removed and a relayout is requested.
 */
#include "statusbar/statusBarInfoWindow.h"

#include "statusbar/assertionCellGeometry.h"

#include "fw/ui/Graphics.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "tracking/assertions/sleepPreventer.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// The text cut to the width with an ellipsis, as the framework condenses it.
QString condensedCellText(const fw::Graphics& g, const QString& text, double width)
{
    // A negative width, as when a text starts past the cell's right edge, is clamped to 0 so that
    // elidedText gets a valid width.
    return QFontMetricsF(g.font()).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

void drawCellSeparator(fw::Graphics& g, const KIVSimpleList::cellContainer& cell, const QColor& text)
{
    QPainter& painter = g.painter();
    QPen pen(text, 1);
    pen.setCapStyle(Qt::RoundCap);
    // The dash pattern is in pen widths, 1 on and 4 off. With a 1-point pen this gives a dot every
    // 5 points, rounded by the cap.
    pen.setDashPattern({1, 4});
    painter.setPen(pen);
    painter.setOpacity(0.25);
    // Half a point up from the cell's bottom centres the 1-point line on the cell's last row of
    // pixels.
    const double bottom = cell.top + cell.height - 0.5;
    painter.drawLine(QPointF(cell.left, bottom), QPointF(cell.left + cell.width, bottom));
}

}

void statusBarInfoWindow::simpleList_drawEmptyCell(KIVSimpleList& list, fw::Graphics& g, qint64 index,
                                                   KIVSimpleList::cellContainer cell, double textX, double baseline)
{
    (void)list;
    (void)index;
    (void)textX;
    (void)baseline;
    drawCellSeparator(g, cell, textColor());
}

void statusBarInfoWindow::simpleList_drawCell(KIVSimpleList& list, fw::Graphics& g, qint64 index,
                                              KIVSimpleList::cellContainer cell, const QVariant& value, double textX,
                                              double baseline)
{
    (void)list;
    (void)index;
    (void)textX;
    drawCellSeparator(g, cell, textColor());
    // Transparency and colour are set after the separator, so they apply to the cell's content
    // only.
    g.setTransparency(cell.transparency);
    g.setDrawingColor(fw::Color::fromQColor(textColor()));
    if (!value.isValid())
        return;
    if (value.typeId() == QMetaType::QString) {
        g.DrawText(condensedCellText(g, value.toString(), cell.width), cell.left, cell.top + baseline);
        return;
    }
    if (!value.canConvert<sleepPreventerRef>())
        return;
    const sleepPreventerRef row = value.value<sleepPreventerRef>();
    if (!row)
        return;

    // A positive state marks a row that is going away: its icon is drawn at half opacity and its
    // texts at transparency 50.
    const bool goingAway = row->state > 0;
    const QRectF box = assertionCellGeometry::iconBox(cell.left, cell.top);
    // The icon box's origin is kept in listIconRect for every assertion row drawn, with or without
    // an icon.
    listIconRect.origin = Foundation::NSPoint(box.x(), box.y());
    if (const ns::Image* icon = row->icon()) {
        const QImage& image = icon->image();
        // Sizes are taken in points. A 64-pixel image at ratio 2 is placed as 32 points, and a
        // ratio of 0 or less counts as 1.
        const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1;
        // When iconRect gives no rectangle, no icon is drawn.
        if (const auto rect = assertionCellGeometry::iconRect(cell.left, cell.top, image.width() / ratio,
                                                              image.height() / ratio)) {
            QPainter& painter = g.painter();
            painter.setOpacity(goingAway ? 0.5 : 1.0);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(*rect, image);
        }
    }
    if (goingAway)
        g.setTransparency(50);

    const double nameX = assertionCellGeometry::nameX(cell.left);
    g.DrawText(condensedCellText(g, row->processName, cell.width - nameX), nameX, cell.top + baseline);
    // The message starts after the name's full, unelided width. When that start does not fit
    // within the graphics width, the message is not drawn.
    const double messageX = assertionCellGeometry::messageX(nameX, g.TextWidth(row->processName));
    if (!assertionCellGeometry::messageFits(g.Width(), messageX))
        return;
    // On Mojave and later the message is dimmed: white at alpha 140 in dark appearance, black at
    // alpha 128 otherwise.
    if (KIV::operatingSystemisAtLeastMojave)
        g.setDrawingColor(fw::Color::fromQColor(KIV::isDark(*this) ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128)));
    g.DrawText(condensedCellText(g, row->assertionName, cell.width - messageX), messageX, cell.top + baseline);
}

void statusBarInfoWindow::simpleList_animationsComplete(KIVSimpleList& list, const QVariantList& tags, bool& relayout)
{
    for (const QVariant& tag : tags) {
        const QVariantList pair = tag.toList();
        // Only a tag that is a two-element list of the word remove and a cell index removes a
        // cell; any other tag is skipped.
        if (pair.size() != 2 || pair.at(0).toString() != QLatin1String("remove"))
            continue;
        list.removeCell(pair.at(1).toLongLong());
        relayout = true;
    }
}
