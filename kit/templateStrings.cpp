/*
 * Each caption asks KIV::localizedText for its key, its English default and the requested
 * language. The Preferences caption can be replaced for the whole process through a function-local
 * static that setCaptionPreferences writes and kCaptionPreferences reads.
 */
#include "kit/templateStrings.h"

#include "kit/KIVLocalizedText.h"

namespace templateStrings {

namespace {

QString& replacedPreferencesCaption()
{
    // Empty means not replaced.
    static QString caption;
    return caption;
}

}

QString kFileClose(const QString& language)
{
    return KIV::localizedText("templateStrings.kFileClose", "Close", language);
}

QString kShowInFinder(const QString& language)
{
    return KIV::localizedText("templateStrings.kShowInFinder", "Show In Finder", language);
}

QString kEditPasteAndMatchStyle(const QString& language)
{
    return KIV::localizedText("templateStrings.kEditPasteAndMatchStyle", "Paste and Match Style", language);
}

QString kOpenFileErrorMessage(const QString& language)
{
    return KIV::localizedText("templateStrings.kOpenFileErrorMessage", "Unable to open the <type/> \"<name/>\".",
                              language);
}

QString kCaptionPreferences(const QString& language)
{
    // A non-empty replacement is returned whatever language is asked for; only the empty text
    // falls back to the translated default.
    const QString& replaced = replacedPreferencesCaption();
    if (!replaced.isEmpty())
        return replaced;
    return KIV::localizedText("templateStrings.kCaptionPreferences", "Preferences", language);
}

void setCaptionPreferences(const QString& caption)
{
    replacedPreferencesCaption() = caption;
}

}
