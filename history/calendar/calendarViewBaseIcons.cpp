// The note pictures: a coloured speech bubble, its pointer on the left, with a white
// symbol in it and a faint gloss, one picture per kind of note, shared by every note of
// that kind.
#include "history/calendar/calendarViewBase.h"

#include "controls/gauges/KLGaugeBase.h"
#include "controls/gauges/KLGaugeShadow.h"
#include "history/calendar/calendarSystemColors.h"
#include "kit/ui/KIVAppearance.h"
#include "tracking/items/shChartNote.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The symbols are drawn here rather than loaded: each is a small vector drawing in a
// 16 × 16 box, in one colour, so the bubble's tint shows through it exactly as a template
// image would.
using noteSymbolDrawing = void (*)(QPainter& p, const QColor& ink);

// All stroked symbols share this pen, whose round caps and joins round off line ends and polyline
// corners.
QPen noteSymbolPen(const QColor& ink, double width)
{
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawQuoteSymbol(QPainter& p, const QColor& ink)
{
    // Each quote mark is a 3.5-point disc with a curved tail path closed back into it, and the
    // second mark sits 4.5 points to the right of the first. Below them, three text lines are
    // stroked; the last one stops at x 9.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Two opening quote marks over three lines of text.
    for (double x : {2.0, 6.5}) {
        p.drawEllipse(QRectF(x, 1.5, 3.5, 3.5));
        QPainterPath tail;
        tail.moveTo(x + 3.4, 3.0);
        tail.quadTo(x + 3.4, 6.0, x + 0.6, 7.0);
        tail.lineTo(x + 0.8, 6.0);
        tail.quadTo(x + 2.2, 5.0, x + 1.8, 4.2);
        tail.closeSubpath();
        p.drawPath(tail);
    }
    p.setPen(noteSymbolPen(ink, 1.6));
    p.drawLine(QPointF(2, 9.5), QPointF(14, 9.5));
    p.drawLine(QPointF(2, 12.5), QPointF(14, 12.5));
    p.drawLine(QPointF(2, 15.0), QPointF(9, 15.0));
}

void drawSwitchesSymbol(QPainter& p, const QColor& ink)
{
    // Two toggles, one on and one off.
    p.setBrush(Qt::NoBrush);
    // The two tracks are stroked without fill, and then the knobs are filled without a pen. The
    // knob sits on the right of the upper track and on the left of the lower one.
    p.setPen(noteSymbolPen(ink, 1.3));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 5.5), 2.75, 2.75);
    p.drawRoundedRect(QRectF(1.5, 9.0, 13, 5.5), 2.75, 2.75);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QRectF(9.0, 2.25, 4.5, 4.0));
    p.drawEllipse(QRectF(2.5, 9.75, 4.5, 4.0));
}

void drawSleepSymbol(QPainter& p, const QColor& ink)
{
    // Three z's, growing towards the bottom left.
    p.setBrush(Qt::NoBrush);
    const struct {
        double x, y, size, pen;
    } letters[] = {{1.0, 8.0, 7.0, 1.7}, {8.5, 4.0, 4.5, 1.4}, {12.5, 1.0, 3.0, 1.1}};
    // Each z is a four-point polyline: the top edge, a diagonal back to the bottom left, then the
    // bottom edge. The first z, for example, runs (1,8), (8,8), (1,15), (8,15).
    for (const auto& z : letters) {
        p.setPen(noteSymbolPen(ink, z.pen));
        const QPointF points[] = {{z.x, z.y}, {z.x + z.size, z.y}, {z.x, z.y + z.size}, {z.x + z.size, z.y + z.size}};
        p.drawPolyline(points, 4);
    }
}

void drawWakeSymbol(QPainter& p, const QColor& ink)
{
    // A sun rising over the horizon.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Pie angles are given in sixteenths of a degree, so 0 to 180 × 16 fills the upper half of the
    // circle centred at (8,11). The rays and the horizon at y 13 are stroked after it.
    p.drawPie(QRectF(4, 7, 8, 8), 0, 180 * 16);
    p.setPen(noteSymbolPen(ink, 1.4));
    p.drawLine(QPointF(1, 13), QPointF(15, 13));
    p.drawLine(QPointF(8, 1.5), QPointF(8, 4.5));
    p.drawLine(QPointF(2.6, 5.6), QPointF(4.4, 7.4));
    p.drawLine(QPointF(13.4, 5.6), QPointF(11.6, 7.4));
    p.drawLine(QPointF(1.0, 10.5), QPointF(2.5, 10.5));
    p.drawLine(QPointF(13.5, 10.5), QPointF(15.0, 10.5));
}

void drawBluetoothSymbol(QPainter& p, const QColor& ink)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(noteSymbolPen(ink, 1.6));
    // The whole rune is one stroked path: from the lower-left tip down to the right, up the spine
    // from (8,15) to (8,1), and out to the upper-left tip.
    const QPointF rune[] = {{4, 4.5}, {12, 11}, {8, 15}, {8, 1}, {12, 5}, {4, 11.5}};
    p.drawPolyline(rune, 6);
}

void drawWarningSymbol(QPainter& p, const QColor& ink)
{
    // A filled triangle with the exclamation mark cut out of it.
    QPainterPath triangle;
    triangle.moveTo(8, 1);
    triangle.lineTo(15.5, 14.5);
    triangle.lineTo(0.5, 14.5);
    triangle.closeSubpath();
    p.setPen(noteSymbolPen(ink, 1.2));
    p.setBrush(ink);
    p.drawPath(triangle);
    // Clear turns the pixels under the mark fully transparent whatever the brush colour. That is
    // why the symbol is drawn on its own layer rather than straight onto the bubble.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(7.1, 5.0, 1.8, 5.5), 0.9, 0.9);
    p.drawEllipse(QRectF(7.0, 11.3, 2.0, 2.0));
    // SourceOver is the default mode, so the painter is left as it was received.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawMacSymbol(QPainter& p, const QColor& ink)
{
    // A desktop computer: filled screen, neck and foot.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(0.5, 1.5, 15, 10), 1.5, 1.5);
    p.drawRect(QRectF(6.5, 11.5, 3, 2));
    p.drawRoundedRect(QRectF(4.5, 13.5, 7, 1.5), 0.75, 0.75);
}

void drawPlugSymbol(QPainter& p, const QColor& ink)
{
    // A plug seen from the side: two prongs, the body and its cable.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(5, 0.5, 1.6, 4));
    p.drawRect(QRectF(9.4, 0.5, 1.6, 4));
    QPainterPath body;
    // The body has a flat top from x 3 to x 13 and straight sides down to y 8, with quadratic
    // corners curving into the bottom edge at y 11.5. The cable is stroked from there down to y
    // 15.2.
    body.moveTo(3, 4.5);
    body.lineTo(13, 4.5);
    body.lineTo(13, 8);
    body.quadTo(13, 11.5, 9.2, 11.5);
    body.lineTo(6.8, 11.5);
    body.quadTo(3, 11.5, 3, 8);
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(noteSymbolPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(8, 11.5), QPointF(8, 15.2));
}

void drawBellSymbol(QPainter& p, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPainterPath bell;
    // The outline is mirror-symmetric about x 8: cubic shoulders lead into straight sides that
    // flare out to the rim at y 12.5. The clapper ellipse sits under the rim and a small knob sits
    // on top.
    bell.moveTo(8, 1.5);
    bell.cubicTo(11.5, 1.5, 12.5, 4.5, 12.5, 7.5);
    bell.lineTo(12.5, 10);
    bell.lineTo(14.5, 12.5);
    bell.lineTo(1.5, 12.5);
    bell.lineTo(3.5, 10);
    bell.lineTo(3.5, 7.5);
    bell.cubicTo(3.5, 4.5, 4.5, 1.5, 8, 1.5);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QRectF(6, 12.8, 4, 2.7));
    p.drawEllipse(QRectF(7, 0.3, 2, 2));
}

// The width and height are the symbol's drawing box. createNoteIcon derives the bubble width and
// the fit scale from them; every entry here uses 16 × 16.
struct noteSymbol {
    const char* name;
    double width;
    double height;
    noteSymbolDrawing draw;
};

// Symbols are looked up by exact, case-sensitive name. makeIcons passes these same strings, and
// the nine names are distinct.
const std::array<noteSymbol, 9> kNoteSymbols = {{
    {"text.quoteTemplate", 16, 16, drawQuoteSymbol},
    {"switch.2Template", 16, 16, drawSwitchesSymbol},
    {"zzzTemplate", 16, 16, drawSleepSymbol},
    {"wakeTemplate", 16, 16, drawWakeSymbol},
    {"NSImageNameBluetoothTemplate", 16, 16, drawBluetoothSymbol},
    {"exclamationmark.triangle.fillTemplate", 16, 16, drawWarningSymbol},
    {"mac.filled", 16, 16, drawMacSymbol},
    {"powerplug.fillTemplate", 16, 16, drawPlugSymbol},
    {"bell.fillTemplate", 16, 16, drawBellSymbol},
}};

// This is a linear search that returns null for an unknown name. createNoteIcon then draws an
// empty bubble with a 12-point body.
const noteSymbol* findNoteSymbol(const QString& name)
{
    for (const noteSymbol& symbol : kNoteSymbols)
        if (name == QLatin1String(symbol.name))
            return &symbol;
    return nullptr;
}

// The bubble and its pointer, whose tip lies at x = tipX.
QPainterPath noteBubble(double tipX, double bodyWidth)
{
    QPainterPath path;
    // Winding fill makes the pointer triangle and the rounded body, which overlap at x 4, paint as
    // one shape instead of cancelling where they cross.
    path.setFillRule(Qt::WindingFill);
    // The triangle has its tip at (tipX, 12) and its base on x 4 from y 9 to y 15. The body spans
    // x 4 to 4 + bodyWidth and is 24 high.
    path.moveTo(tipX, 12);
    path.lineTo(4, 9);
    path.lineTo(4, 15);
    path.lineTo(tipX, 12);
    path.addRoundedRect(QRectF(4, 0, bodyWidth, 24), 4, 4);
    return path;
}

}

QImage calendarViewBase::createNoteIcon(const QString& symbolName, const QColor& colour,
                                        const std::optional<QColor>& tint)
{
    const noteSymbol* symbol = findNoteSymbol(symbolName);
    // A missing symbol counts as zero by zero, which leaves only the bubble.
    const double symbolWidth = symbol ? symbol->width : 0;
    const double symbolHeight = symbol ? symbol->height : 0;
    // The bubble follows the symbol's own width, even where the symbol is reduced.
    const int bodyWidth = static_cast<int>(symbolWidth + 12);
    const double pictureWidth = bodyWidth + 6;
    constexpr double kPictureHeight = 28;

    // The scale never drops below 1. At a ratio of 2, the 34 × 28 picture has 68 × 56 pixels.
    const double scale = std::max(1.0, devicePixelRatioF());
    QImage picture(static_cast<int>(std::ceil(pictureWidth * scale)), static_cast<int>(std::ceil(kPictureHeight * scale)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);

    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The shadow is cast from a copy whose tip sits at x 2; that copy is filled in the colour and
    // then covered by the bubble with its tip at x 0.
    const QPainterPath shadowed = noteBubble(2, bodyWidth);
    KLGaugeShadow::drawShadow(p, shadowed, QColor(0, 0, 0, 128), QPointF(0, 1), 3,
                              QRectF(0, 0, pictureWidth, kPictureHeight));
    p.fillPath(shadowed, colour);
    const QPainterPath top = noteBubble(0, bodyWidth);
    p.fillPath(top, colour);

    if (symbolWidth > 0 && symbolHeight > 0) {
        // The cap of 1.0 means a symbol can only be reduced, never enlarged. A 32 × 16 box, for
        // example, gives 0.5 and a 16 × 8 symbol.
        const double fit = std::min({16 / symbolWidth, 16 / symbolHeight, 1.0});
        const double fittedWidth = std::floor(symbolWidth * fit);
        const double fittedHeight = std::floor(symbolHeight * fit);
        // Flooring can bring a very small symbol down to zero, in which case nothing is drawn.
        if (fittedWidth > 0 && fittedHeight > 0) {
            // The symbol is rendered on a layer of its own, so that its cut-outs show the
            // bubble rather than clearing it, and laid on unscaled.
            QImage layer(static_cast<int>(std::ceil(fittedWidth * scale)),
                         static_cast<int>(std::ceil(fittedHeight * scale)), QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(scale);
            layer.fill(Qt::transparent);
            {
                QPainter symbolPainter(&layer);
                symbolPainter.setRenderHint(QPainter::Antialiasing, true);
                // The painter's scale maps the symbol's box onto the floored size, which may
                // differ slightly from the fit factor.
                symbolPainter.scale(fittedWidth / symbolWidth, fittedHeight / symbolHeight);
                symbol->draw(symbolPainter, tint.value_or(QColor(Qt::black)));
            }
            // The symbol is centred in the body that starts at x 4, horizontally to a whole point
            // and vertically without rounding. For a 16-point symbol that gives x 10 and y 4.
            const double left = 4 + std::floor((bodyWidth - fittedWidth) / 2);
            const double topEdge = (24 - fittedHeight) / 2;
            // Antialiasing is turned off only while the layer is placed, then turned back on for
            // the outline and the gloss.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawImage(QRectF(left, topEdge, fittedWidth, fittedHeight), layer);
            p.setRenderHint(QPainter::Antialiasing, true);
        }
    }

    // With increased contrast, a one-point white outline is drawn around the whole bubble, pointer
    // included.
    if (KLGaugeBase::increaseContrast()) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(top);
    }

    QLinearGradient gloss(QPointF(0, 0), QPointF(0, 24));
    gloss.setColorAt(0.0, QColor(255, 255, 255, 13));
    gloss.setColorAt(0.5, QColor(255, 255, 255, 9));
    // The two stops at 0.5 make a hard step: a faint white over the top half and a faint shade
    // over the bottom. The gloss covers only the body, not the pointer.
    gloss.setColorAt(0.5, QColor(0, 0, 0, 7));
    gloss.setColorAt(1.0, QColor(0, 0, 0, 3));
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 0, bodyWidth, 24), 4, 4);
    p.fillPath(body, gloss);
    return picture;
}

void calendarViewBase::makeIcons()
{
    // The four colours are resolved for the current appearance, and every picture gets white as
    // its tint.
    const bool dark = KIV::isDark(*this);
    const QColor green = calendarSystemColors::named(QStringLiteral("systemGreenColor"), dark);
    const QColor orange = calendarSystemColors::named(QStringLiteral("systemOrangeColor"), dark);
    const QColor red = calendarSystemColors::named(QStringLiteral("systemRedColor"), dark);
    const QColor white = calendarSystemColors::named(QStringLiteral("whiteColor"), dark);

    // A single table serves both passes: the kind is matched against a note's type, and the member
    // pointer lets one loop write each picture field.
    struct iconRow {
        qint64 kind;
        QImage calendarViewBase::*property;
        const char* symbol;
        QColor colour;
    };
    // The caution and error rows share the warning symbol and differ only in colour. Each kind
    // appears once, so a note matches at most one row.
    const iconRow rows[] = {
        {13, &calendarViewBase::noteUserCreated, "text.quoteTemplate", green},
        {7, &calendarViewBase::noteIconSettings, "switch.2Template", green},
        {8, &calendarViewBase::noteIconNocturo, "zzzTemplate", green},
        {10, &calendarViewBase::noteIconWakeAutomated, "wakeTemplate", orange},
        {15, &calendarViewBase::noteIconBluetoothWake, "NSImageNameBluetoothTemplate", orange},
        {14, &calendarViewBase::noteIconCaution, "exclamationmark.triangle.fillTemplate", orange},
        {16, &calendarViewBase::noteIconError, "exclamationmark.triangle.fillTemplate", red},
        {6, &calendarViewBase::noteIconMac, "mac.filled", orange},
        {12, &calendarViewBase::noteIconWakeForACAdaptor, "powerplug.fillTemplate", green},
        {11, &calendarViewBase::noteIconWakeNotification, "bell.fillTemplate", orange},
    };
    // Every picture is rendered anew on each call, so a change of appearance or scale reaches all
    // of them.
    for (const iconRow& row : rows)
        this->*row.property = createNoteIcon(QString::fromLatin1(row.symbol), row.colour, white);

    // Siri wakes (kind 17) show the automated-wake picture; they are refreshed with it, so
    // that no note keeps a picture of the previous appearance.
    constexpr qint64 kSiriWake = 17;
    for (const auto& note : notes) {
        // Null entries are skipped. A note whose type matches no row keeps the picture it already
        // had.
        if (!note)
            continue;
        if (note->type == kSiriWake) {
            note->icon = noteIconWakeAutomated;
            continue;
        }
        for (const iconRow& row : rows) {
            if (row.kind == note->type) {
                note->icon = this->*row.property;
                break;
            }
        }
    }
}
