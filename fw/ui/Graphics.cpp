/*
 * Implements Graphics by resetting the shared painter before every drawing call. Each call goes
 * through prepare. It restores the world transform captured at construction and reapplies this
 * graphics' clip and origin. It also sets opacity from the transparency, the antialias hints, and
 * the pen, brush or font for a fill, a stroke or text. This way several Graphics sharing one
 * painter never see each other's settings. Outlines are inset by half the pen so the stroke stays
 * inside the shape's rectangle. Text is both drawn and measured through QTextLayout, with its line
 * breaks turned into line separators, so measurements match what is drawn.
 */
#include "fw/ui/Graphics.h"

#include "fw/ui/Picture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace fw {

namespace {

// Lines that are not wrapped are still laid out in one layout, so an unwrapped line
// gets a width no text reaches.
constexpr double kUnwrapped = 1.0e7;

// CRLF is folded first so it makes one break rather than two; the line separators then break lines
// inside a single layout paragraph.
QString withLineSeparators(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Lays the text out from y = 0 and answers its height.
double layOut(QTextLayout& layout, double wrapWidth)
{
    QTextOption option;
    // A wrap width of 0 or less turns wrapping off, and each line gets the kUnwrapped width
    // instead.
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Including leading makes the heights summed here match the line spacing that draw uses.
        line.setLeadingIncluded(true);
        line.setLineWidth(wrapWidth > 0 ? wrapWidth : kUnwrapped);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

struct LineMetrics {
    double ascent;
    double height;
};

// One line as DrawText lays it out: the layout rounds ascent and height to whole
// pixels, which the font metrics alone do not, and TextHeight and FontAscent must agree
// with what DrawText draws.
LineMetrics lineMetrics(const QFont& font, QPaintDevice* device)
{
    QTextLayout layout(QStringLiteral("X"), font, device);
    layOut(layout, 0);
    const QTextLine line = layout.lineAt(0);
    return {line.ascent(), line.height()};
}

bool isSystemFont(const QString& name)
{
    // Empty, or "System" in any letter case, keeps the application font's family.
    return name.isEmpty() || name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0;
}

}

Graphics::Graphics(QPainter& painter, double width, double height, const QBrush& background)
    : painter_(&painter),
      base_(painter.worldTransform()),
      width_(width),
      height_(height),
      background_(background)
{
}

void Graphics::setTransparency(double percent)
{
    // Values outside 0 to 100 are clamped rather than rejected.
    state_.transparency = std::clamp(percent, 0.0, 100.0);
}

QFont Graphics::font() const
{
    QFont font = QGuiApplication::font();
    if (!isSystemFont(state_.fontName))
        font.setFamilies({state_.fontName});
    // Example: size 12 on a 96 dpi device gives 12 × 72 / 96 = 9 points, which is 12 logical
    // pixels. Without a device, or with a zero dpi, the divisor is 72 and the size passes through
    // unchanged.
    if (state_.fontSize > 0) {
        // A point of the drawing is a logical pixel; QFont counts points of 1/72 inch.
        const QPaintDevice* device = painter_->device();
        const int dpi = device ? device->logicalDpiY() : 72;
        font.setPointSizeF(state_.fontSize * 72.0 / (dpi > 0 ? dpi : 72));
    }
    font.setBold(state_.bold);
    font.setItalic(state_.italic);
    font.setUnderline(state_.underline);
    return font;
}

QPainter& Graphics::prepare(Paint paint)
{
    QPainter& p = *painter_;
    // The transform is reset first because other Graphics, or painter() callers, may have changed
    // it. The clip is set before translating, which is why clip_ holds root coordinates.
    p.setWorldTransform(base_);
    if (clipped_)
        p.setClipRect(clip_, Qt::ReplaceClip);
    else
        p.setClipping(false);
    p.translate(origin_);
    // Example: a transparency of 25 gives an opacity of 0.75.
    p.setOpacity(1.0 - state_.transparency / 100.0);
    // Restored on every call because ClearRect may have left the Clear mode set.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing, state_.antiAlias);
    p.setRenderHint(QPainter::TextAntialiasing, state_.antiAlias);
    p.setRenderHint(QPainter::SmoothPixmapTransform, state_.antiAlias);
    const QColor color = state_.color.toQColor();
    switch (paint) {
    case Paint::Fill:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        break;
    case Paint::Stroke:
        // Square caps and miter joins keep the corners of a stroked rectangle sharp and filled.
        p.setPen(QPen(color, state_.penSize, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        break;
    case Paint::Text:
        p.setPen(color);
        p.setBrush(Qt::NoBrush);
        p.setFont(font());
        break;
    }
    return p;
}

QPainter& Graphics::painter()
{
    // A stroke setup that also has the font set, so a caller can both stroke and draw text.
    QPainter& p = prepare(Paint::Stroke);
    p.setFont(font());
    return p;
}

void Graphics::FillRect(double x, double y, double width, double height)
{
    prepare(Paint::Fill).drawRect(QRectF(x, y, width, height));
}

void Graphics::DrawRect(double x, double y, double width, double height)
{
    const double pen = state_.penSize;
    // When the pen is at least as thick as the shape, it is filled instead. Example: with pen 2, a
    // 10-wide rectangle is stroked at x + 1 with width 8, so the stroke covers x to x + 10.
    if (width <= pen || height <= pen)
        return FillRect(x, y, width, height);
    prepare(Paint::Stroke).drawRect(QRectF(x + pen / 2, y + pen / 2, width - pen, height - pen));
}

void Graphics::FillRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight)
{
    prepare(Paint::Fill).drawRoundedRect(QRectF(x, y, width, height), arcWidth / 2, arcHeight / 2);
}

void Graphics::DrawRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight)
{
    const double pen = state_.penSize;
    if (width <= pen || height <= pen)
        return FillRoundRect(x, y, width, height, arcWidth, arcHeight);
    // The corner radii shrink by half the pen, with 0 as the floor, so the inset outline follows
    // the filled shape's corners.
    prepare(Paint::Stroke)
        .drawRoundedRect(QRectF(x + pen / 2, y + pen / 2, width - pen, height - pen),
                         std::max(0.0, (arcWidth - pen) / 2), std::max(0.0, (arcHeight - pen) / 2));
}

void Graphics::FillOval(double x, double y, double width, double height)
{
    prepare(Paint::Fill).drawEllipse(QRectF(x, y, width, height));
}

void Graphics::DrawOval(double x, double y, double width, double height)
{
    const double pen = state_.penSize;
    if (width <= pen || height <= pen)
        return FillOval(x, y, width, height);
    prepare(Paint::Stroke).drawEllipse(QRectF(x + pen / 2, y + pen / 2, width - pen, height - pen));
}

void Graphics::DrawLine(double x1, double y1, double x2, double y2)
{
    // The pen hangs below and to the right of the path, so a one-point line from
    // (0, 10) to (100, 10) covers exactly row 10, columns 0 to 100.
    const double half = state_.penSize / 2;
    prepare(Paint::Stroke).drawLine(QPointF(x1 + half, y1 + half), QPointF(x2 + half, y2 + half));
}

void Graphics::FillPath(const GraphicsPath& path)
{
    prepare(Paint::Fill).drawPath(path);
}

void Graphics::DrawPath(const GraphicsPath& path)
{
    QPainter& p = prepare(Paint::Stroke);
    QPen pen = p.pen();
    // Flat caps keep open path ends from reaching past their end points.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawPath(path);
}

void Graphics::ClearRect(double x, double y, double width, double height)
{
    QPainter& p = prepare(Paint::Fill);
    // Clearing ignores the transparency, so the area is fully replaced.
    p.setOpacity(1.0);
    const QRectF area(x, y, width, height);
    if (background_.style() != Qt::NoBrush) {
        p.fillRect(area, background_);
        return;
    }
    // Clear mode leaves transparent pixels; the next prepare restores SourceOver.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(area, Qt::transparent);
}

void Graphics::DrawPicture(const QImage& image, double x, double y)
{
    // Example: a 200×100 pixel image with a device pixel ratio of 2 is drawn at 100×50 points.
    const double ratio = image.devicePixelRatio();
    const double width = image.width() / ratio;
    const double height = image.height() / ratio;
    DrawPicture(image, x, y, width, height, 0, 0, width, height);
}

void Graphics::DrawPicture(const QImage& image, double x, double y, double width, double height,
                           double sourceX, double sourceY, double sourceWidth, double sourceHeight)
{
    if (image.isNull())
        return;
    const double ratio = image.devicePixelRatio();
    // The source rectangle is given in points and scaled here to the image's pixels.
    prepare(Paint::Fill).drawImage(QRectF(x, y, width, height), image,
                                   QRectF(sourceX * ratio, sourceY * ratio, sourceWidth * ratio, sourceHeight * ratio));
}

void Graphics::DrawPicture(const Picture& picture, double x, double y)
{
    DrawPicture(picture.image(), x, y);
}

void Graphics::DrawPicture(const Picture& picture, double x, double y, double width, double height,
                           double sourceX, double sourceY, double sourceWidth, double sourceHeight)
{
    DrawPicture(picture.image(), x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight);
}

void Graphics::DrawText(const QString& text, double x, double baselineY, double wrapWidth)
{
    if (text.isEmpty())
        return;
    QPainter& p = prepare(Paint::Text);
    QTextLayout layout(withLineSeparators(text), p.font(), p.device());
    layOut(layout, wrapWidth);
    if (layout.lineCount() == 0)
        return;
    // The layout is shifted up by the first line's ascent, so that line's baseline lands on
    // baselineY.
    layout.draw(&p, QPointF(x, baselineY - layout.lineAt(0).ascent()));
}

double Graphics::TextWidth(const QString& text) const
{
    QTextLayout layout(withLineSeparators(text), font(), painter_->device());
    layOut(layout, 0);
    double width = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        width = std::max(width, layout.lineAt(i).naturalTextWidth());
    return width;
}

double Graphics::TextHeight() const
{
    return lineMetrics(font(), painter_->device()).height;
}

double Graphics::TextHeight(const QString& text, double wrapWidth) const
{
    // Empty text still measures as one line of the current font.
    if (text.isEmpty())
        return TextHeight();
    QTextLayout layout(withLineSeparators(text), font(), painter_->device());
    return layOut(layout, wrapWidth);
}

double Graphics::FontAscent() const
{
    return lineMetrics(font(), painter_->device()).ascent;
}

void Graphics::SaveState()
{
    saved_.push_back(state_);
}

void Graphics::RestoreState()
{
    // Restoring with nothing saved does nothing.
    if (saved_.empty())
        return;
    state_ = saved_.back();
    saved_.pop_back();
}

Graphics Graphics::Clip(double x, double y, double width, double height) const
{
    // The copy shares the painter. Its saved states are cleared so it cannot restore this
    // graphics' states.
    Graphics sub(*this);
    sub.saved_.clear();
    const QRectF area(origin_.x() + x, origin_.y() + y, width, height);
    // Example: with origin (10, 10) and clip (10, 10, 100, 100), Clip(50, 50, 100, 100) gives the
    // area (60, 60, 100, 100) and the clip (60, 60, 50, 50).
    sub.clip_ = clipped_ ? clip_.intersected(area) : area;
    sub.clipped_ = true;
    sub.origin_ = area.topLeft();
    sub.width_ = width;
    sub.height_ = height;
    return sub;
}

}
