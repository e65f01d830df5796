#pragma once
// The framework hands a key press to KeyDown as a one-character text: the typed
// character, or a control character for the keys that type none (1 Home, 4 End,
// 28 to 31 the arrows left, right, up, down, ...).
#include <QString>

class QKeyEvent;

namespace fw {

QString keyText(const QKeyEvent& event);

}
