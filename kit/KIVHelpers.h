#pragma once
// Small stateless helpers: bit sets, several replacements at once, line search, UUIDs and
// point geometry.
#include "bridge/FoundationTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace KIV {

// Whether every bit of the mask is set in the value (a mask of 0 always is).
bool hasBitSet(uint64_t value, uint64_t mask);
// Sets the mask's bits, or clears them only when all of them are set.
uint64_t setBit(uint64_t value, uint64_t mask, bool on);

// Replaces every occurrence of each pair's left text by its right text, pair after pair,
// letter case heeded; each pair works on the result of the ones before it.
QString replaceMultiple(const QString& text, const QList<QPair<QVariant, QVariant>>& pairs);
// Every line (line ends of any kind) that contains the search text, letter case heeded, in
// the order of the text, each once and without its line end. An empty search finds nothing.
QStringList grepAsArray(const QString& text, const QString& search);
// A new UUID: 36 characters, upper-case hexadecimal in groups of 8-4-4-4-12.
QString UUIDCreate();

double pointDistance(double x1, double y1, double x2, double y2);
// The angle of the line from the first point to the second, in degrees, 0 ≤ a < 360.
double pointAngle(double x1, double y1, double x2, double y2);
// Degrees × 0.01745329251994.
double radian(double degrees);
// The size scaled to fit the bounds, keeping its aspect ratio, cut to whole numbers; with
// onlyShrink a size that fits stays as it is.
Foundation::NSSize NSSize_scaleToFitWithin(const Foundation::NSSize& size, const Foundation::NSSize& bounds, bool onlyShrink);

}
