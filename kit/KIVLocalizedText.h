#pragma once
// How the kit's user-visible text constants are looked up: by their qualified name
// ("KIV.kDateCaptionToday"), falling back to the English default.
#include <QString>

namespace KIV {

// The text of `key` for `language` (empty: the user's language). Only the English
// defaults ship, so every language reads the default for now; the key is what a
// translation would be filed under.
QString localizedText(const char* key, const char* englishDefault, const QString& language = {});

}
