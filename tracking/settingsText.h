#pragma once
// Display names of recorded power settings that the wake-reason texts and the owner
// table share with the recorded-settings display.
#include <QString>

namespace settingsText {

// The network-wake setting: "Wake for Network access".
QString WakeOnLAN(const QString& language = {});

}
