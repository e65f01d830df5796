#pragma once
// The short names the panels show for the terse driver texts macOS records as wake
// reasons, and the user's choice to see those texts as recorded instead. The choice is
// kept in infoPanelWakeReasonView::showOriginalReasons, which every reader consults.
#include <QString>

namespace wakeReasonNaming {

inline constexpr auto kDefaultsKey = u"infoPanelWakeReasonView.showOriginalReasons";
inline constexpr auto kChangedNotification = u"infoPanelWakeReasonView.showOriginalReasons-changed";

// The friendly name of a raw reason, whatever the user's choice: marker tokens dropped,
// a trailing "/" and ":" trimmed, then the device and whole-text tables, first match
// wins. A reason no table knows comes back cleaned but otherwise as it was.
QString friendlyName(const QString& reason);

// The name to show: the reason unchanged while the user asks for original reasons,
// else its friendly name.
QString filterWakeReasonName(const QString& reason);

// Stores the choice, writes it to the standard user defaults and announces it, also
// when it did not change, so every window rebuilds its names.
void setShowOriginalReasons(bool value);
// Reads the stored choice (absent is false); announces nothing.
void loadSettings();

}
