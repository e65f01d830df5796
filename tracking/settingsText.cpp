/*
 * The localized network-wake setting name, in the given or the user's language.
 */
#include "tracking/settingsText.h"

#include "kit/KIVLocalizedText.h"

namespace settingsText {

QString WakeOnLAN(const QString& language)
{
    return KIV::localizedText("settingsText.WakeOnLAN", "Wake for Network access", language);
}

}
