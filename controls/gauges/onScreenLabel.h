#pragma once
// A text label that a gauge places on its face: the caption, its anchor (the middle of
// the text's baseline once drawn at -halfWidth), its turn about the anchor and whether it
// gives way to another label. A plain value, copied on assignment.
#include <QPointF>
#include <QString>

// A caption kept in a field of 16 bytes of UTF-8: a longer text is cut before the first
// character that no longer fits whole, so no character is ever split.
class onScreenCaption {
public:
    static constexpr int kBytes = 16;

    onScreenCaption() = default;
    onScreenCaption(const QString& text);  // NOLINT(google-explicit-constructor): written like a text field

    operator const QString&() const { return text_; }  // NOLINT(google-explicit-constructor)
    const QString& text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }

    friend bool operator==(const onScreenCaption&, const onScreenCaption&) = default;

private:
    QString text_;
};

struct onScreenLabel {
    onScreenCaption caption;
    double x = 0;
    double y = 0;
    double rotation = 0;  // radians, clockwise on screen
    double halfWidth = 0;
    bool hidden = false;

    QPointF anchor() const { return {x, y}; }
};
