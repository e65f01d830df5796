#pragma once
// How the framework shows a control's caption: a doubled "&&" appears as one "&", and a
// single "&" appears as it stands. No caption gives its control a keyboard mnemonic.
#include <QString>

namespace fw {

// What the user reads for caption.
QString shownCaption(const QString& caption);

// The text to hand a Qt widget that reads "&" as a mnemonic marker (buttons, check boxes)
// so that it shows shownCaption(caption) and takes no mnemonic.
QString mnemonicFreeText(const QString& caption);

}
