/*
 * Turns a key press into the one-character text the framework passes on: a control character from
 * the table for keys that type nothing, otherwise the event's own text.
 */
#include "fw/ui/Keys.h"

#include <QKeyEvent>

namespace fw {

namespace {

struct SpecialKey {
    int key;
    char16_t code;
};

// Tab and Backtab share a code, so the framework sees both as the same key.
constexpr SpecialKey kSpecialKeys[] = {
    {Qt::Key_Home, 1},     {Qt::Key_Enter, 3},   {Qt::Key_End, 4},     {Qt::Key_Help, 5},
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},    {Qt::Key_Backtab, 9}, {Qt::Key_PageUp, 11},
    {Qt::Key_PageDown, 12}, {Qt::Key_Return, 13}, {Qt::Key_Escape, 27}, {Qt::Key_Left, 28},
    {Qt::Key_Right, 29},   {Qt::Key_Up, 30},     {Qt::Key_Down, 31},   {Qt::Key_Delete, 127},
};

}

QString keyText(const QKeyEvent& event)
{
    // Table keys win over event.text(), which for keys such as Return or Backspace would otherwise
    // be a different character or empty.
    for (const SpecialKey& special : kSpecialKeys) {
        if (event.key() == special.key)
            return QString(QChar(special.code));
    }
    return event.text();
}

}
