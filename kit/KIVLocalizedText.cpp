/*
 * Translates the English default in context "KIV", with the key as disambiguation; the language is
 * unused.
 */
#include "kit/KIVLocalizedText.h"

#include <QCoreApplication>

namespace KIV {

QString localizedText(const char* key, const char* englishDefault, const QString& language)
{
    Q_UNUSED(language);
    return QCoreApplication::translate("KIV", englishDefault, key);
}

}
