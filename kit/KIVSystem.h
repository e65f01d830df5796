#pragma once
// The kit's ground floor: the system version flags, the kit's settings, the system-log
// writer and the one-time set-up at launch.
//
// Logging convention of every caller of KIV::log: the text begins with the class or
// module and the method joined by a point, a blank and the message
// ("sessionTracker.stopTracking ..."); routine lines only while useDetailedLogging is on,
// failures and the launch line always.
#include "bridge/Log.h"
#include "bridge/SystemVersion.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace KIV {

// False until the set-up; then whether the system version number is above 101399
// (10.14), 101599 (10.16, that is 11) and 129999 (13).
inline bool& operatingSystemisAtLeastMojave = ns::systemVersionFlags().atLeastMojave;
inline bool& operatingSystemisAtLeastBigSur = ns::systemVersionFlags().atLeastBigSur;
inline bool& operatingSystemisAtLeastVentura = ns::systemVersionFlags().atLeastVentura;

// The user defaults "drawPinStrips" and "kiv.windowBackground.useTexture", read by the set-up.
inline bool pinstripesShouldDraw = false;
inline bool windowBackgroundUseTexture = false;
// The selector through which the appearance is asked for: "effectiveAppearance", or
// "appearance" where the shared application does not answer the first; empty until the set-up.
inline QString appearanceFunctionSelector;
// Routine log lines are written only while this is on; the debug options switch it on.
inline bool useDetailedLogging = false;
// 0 not yet determined, 1 automatic window tabbing off or unavailable, 2 allowed.
inline int mAppSupportsTabbing = 0;
// Edge length in points of menu-item icons.
inline const int menuitemIconSize = 16;

// (major mod 100) × 10000 + (minor mod 100) × 100 + (patch mod 100).
long long systemVersionNumber(long long major, long long minor, long long patch);

// Whether the running system is at least that version; asks the system at every call.
bool operatingSystemIsAtLeastVersion(long long major, long long minor, long long patch);

// Writes the text as one line of the system log, unchanged.
inline void log(const QString& text)
{
    ns::log(text);
}

// The set-up at launch: the version flags, Foundation::init and AppKit::init, the pairs
// applied to the standard user defaults (nil removes the key, a boolean is stored as one,
// a text as a string, anything else is ignored), the launch line, the two drawing
// preferences and the appearance selector. A failing step ends it there.
void initWithArguments(const QList<QPair<QVariant, QVariant>>& pairs);

}
