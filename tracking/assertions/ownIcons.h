#pragma once
// The program's own pictures: small drawings of assertion owners (keyboard, trackpad,
// mouse, power button, audio, network, USB, Thunderbolt, application, ...) and the
// template images of the sleep-preventer rows, compiled into the program.
#include <QImage>
#include <QString>

namespace ownIcons {

// Edge of the pictures in points; they are drawn at twice as many pixels.
inline constexpr int kPoints = 32;

// The picture of that name ("keyboard", "actionTemplate") with an edge of `points`, or a
// null image.
QImage named(const QString& name, int points = kPoints);

// An image file from disk: SVG drawings rendered with an edge of `points`, other formats
// read as they are; a null image when the file cannot be read.
QImage fromFile(const QString& path, int points = kPoints);

}
