/*
 * Looks up the calendar's colours by name in a fixed table of light and dark pairs, and takes the
 * text and highlight colours from the kit's light and dark palettes. The caller picks the
 * appearance on each call, and an unknown name falls back to that appearance's text colour.
 */
#include "history/calendar/calendarSystemColors.h"

#include "kit/ui/KIVAppearance.h"

#include <QHash>

namespace calendarSystemColors {

namespace {

struct appearancePair {
    QColor light;
    QColor dark;
};

const QHash<QString, appearancePair>& calendarColorTable()
{
    // The table is a function-local static, so it is built once, on the first lookup, and every
    // later call shares it. Keys must match exactly, case included.
    static const QHash<QString, appearancePair> table = {
        {QStringLiteral("labelColor"), {QColor(0, 0, 0, 217), QColor(255, 255, 255, 217)}},
        {QStringLiteral("secondaryLabelColor"), {QColor(0, 0, 0, 128), QColor(255, 255, 255, 140)}},
        {QStringLiteral("tertiaryLabelColor"), {QColor(0, 0, 0, 66), QColor(255, 255, 255, 64)}},
        {QStringLiteral("quaternaryLabelColor"), {QColor(0, 0, 0, 26), QColor(255, 255, 255, 26)}},
        {QStringLiteral("systemRedColor"), {QColor(255, 59, 48), QColor(255, 69, 58)}},
        {QStringLiteral("systemOrangeColor"), {QColor(255, 149, 0), QColor(255, 159, 10)}},
        {QStringLiteral("systemGreenColor"), {QColor(40, 205, 65), QColor(50, 215, 75)}},
        {QStringLiteral("alternateSelectedControlColor"), {QColor(0, 99, 225), QColor(0, 88, 208)}},
        {QStringLiteral("whiteColor"), {QColor(255, 255, 255), QColor(255, 255, 255)}},
    };
    return table;
}

}

QColor named(const QString& name, bool dark)
{
    const auto it = calendarColorTable().constFind(name);
    // A name missing from the table, such as "systemBlueColor", gives textColor(dark) rather than
    // an invalid colour.
    if (it == calendarColorTable().constEnd())
        return textColor(dark);
    return dark ? it->dark : it->light;
}

QColor textColor(bool dark)
{
    // Both palette colours are read once, on the first call, and kept for the rest of the process.
    static const QColor light = KIV::lightPalette().color(QPalette::Active, QPalette::Text);
    static const QColor darkText = KIV::darkPalette().color(QPalette::Active, QPalette::Text);
    return dark ? darkText : light;
}

QColor highlightColor(bool dark)
{
    static const QColor light = KIV::lightPalette().color(QPalette::Active, QPalette::Highlight);
    static const QColor darkHighlight = KIV::darkPalette().color(QPalette::Active, QPalette::Highlight);
    return dark ? darkHighlight : light;
}

}
