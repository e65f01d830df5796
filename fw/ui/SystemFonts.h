#pragma once
// The framework's named fonts on Qt's application font.
#include <QFont>

namespace fw {

// "SmallSystem": the system font at 11 points for every 13.
QFont smallSystemFont();

}
