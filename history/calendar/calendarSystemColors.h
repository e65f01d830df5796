#pragma once
// The system colours the calendar draws with, by their AppKit names, in the light and the
// dark appearance. The desktop's palette has no counterpart for most of them (label
// shades, the system accent hues), so they are fixed here; the text and highlight colours
// follow the kit's palettes of the same appearance.
#include <QColor>
#include <QString>

namespace calendarSystemColors {

// The colour of that name in the dark or light appearance; an unknown name gives the
// appearance's text colour.
QColor named(const QString& name, bool dark);

// The framework's current text colour and selection highlight of that appearance.
QColor textColor(bool dark);
QColor highlightColor(bool dark);

}
