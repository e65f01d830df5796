#pragma once
// Drawing with the framework's semantics on top of a QPainter: top-down coordinates in
// points, colours whose alpha byte is a transparency, text placed by its baseline, and
// pens that hang to the right of and below the path (an outline stays inside its
// rectangle). Several Graphics may share one painter (a clip is a sub-graphics): each
// applies its own origin, clip and state to the painter before it draws.
#include "fw/ui/Color.h"

#include <QBrush>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <vector>

class QImage;
class QPainter;

namespace fw {

class Picture;

// The areas a Paint event is asked to redraw, in the painted control's coordinates.
using PaintAreas = std::vector<QRect>;
using GraphicsPath = QPainterPath;

class Graphics {
public:
    // Draws through painter onto an area of width × height points that starts at the
    // painter's current origin. ClearRect fills with background when one is given (a
    // widget has no transparency of its own to clear to) and clears to transparent
    // otherwise.
    Graphics(QPainter& painter, double width, double height, const QBrush& background = Qt::NoBrush);

    double Width() const { return width_; }
    double Height() const { return height_; }

    Color DrawingColor() const { return state_.color; }
    void setDrawingColor(Color color) { state_.color = color; }
    double PenSize() const { return state_.penSize; }
    void setPenSize(double size) { state_.penSize = size; }
    // Percent: 0 draws opaque, 100 draws nothing; applies on top of the colour's own.
    double Transparency() const { return state_.transparency; }
    void setTransparency(double percent);
    bool AntiAlias() const { return state_.antiAlias; }
    void setAntiAlias(bool on) { state_.antiAlias = on; }

    // "System" (or empty) is the application's font; size 0 keeps its size. Other sizes
    // are points of the drawing's coordinates, so text scales with the layout.
    QString TextFont() const { return state_.fontName; }
    void setTextFont(const QString& name) { state_.fontName = name; }
    double TextSize() const { return state_.fontSize; }
    void setTextSize(double size) { state_.fontSize = size; }
    bool Bold() const { return state_.bold; }
    void setBold(bool on) { state_.bold = on; }
    bool Italic() const { return state_.italic; }
    void setItalic(bool on) { state_.italic = on; }
    bool Underline() const { return state_.underline; }
    void setUnderline(bool on) { state_.underline = on; }
    QFont font() const;

    void FillRect(double x, double y, double width, double height);
    void DrawRect(double x, double y, double width, double height);
    // arcWidth and arcHeight are the corner ellipse's diameters.
    void FillRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight);
    void DrawRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight);
    void FillOval(double x, double y, double width, double height);
    void DrawOval(double x, double y, double width, double height);
    void DrawLine(double x1, double y1, double x2, double y2);
    void FillPath(const GraphicsPath& path);
    void DrawPath(const GraphicsPath& path);
    void ClearRect(double x, double y, double width, double height);

    // Pictures are drawn at their size in points (pixels ÷ device pixel ratio); the
    // source rectangle is in the picture's points too.
    void DrawPicture(const QImage& image, double x, double y);
    void DrawPicture(const QImage& image, double x, double y, double width, double height,
                     double sourceX, double sourceY, double sourceWidth, double sourceHeight);
    void DrawPicture(const Picture& picture, double x, double y);
    void DrawPicture(const Picture& picture, double x, double y, double width, double height,
                     double sourceX, double sourceY, double sourceWidth, double sourceHeight);

    // y is the baseline of the first line. A wrap width above 0 breaks lines at that
    // width; line breaks in the text always start a new line.
    void DrawText(const QString& text, double x, double baselineY, double wrapWidth = 0);
    double TextWidth(const QString& text) const;
    double TextHeight() const;
    double TextHeight(const QString& text, double wrapWidth) const;
    double FontAscent() const;

    void SaveState();
    void RestoreState();
    // A graphics for the rectangle (x, y, width, height) of this one: its origin is the
    // rectangle's top left and nothing it draws leaves the rectangle.
    Graphics Clip(double x, double y, double width, double height) const;

    // The painter, set up with this graphics' origin, clip, colour and pen, for drawing
    // that the framework's calls do not cover.
    QPainter& painter();

private:
    struct State {
        Color color;
        double penSize = 1.0;
        double transparency = 0.0;
        bool antiAlias = true;
        QString fontName = QStringLiteral("System");
        double fontSize = 0.0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };
    enum class Paint { Fill, Stroke, Text };

    QPainter& prepare(Paint paint);

    QPainter* painter_;
    QTransform base_;
    QPointF origin_;
    QRectF clip_;  // in the root graphics' coordinates; empty means unclipped
    bool clipped_ = false;
    double width_;
    double height_;
    QBrush background_;
    State state_;
    std::vector<State> saved_;
};

}
