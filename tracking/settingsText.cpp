#include "tracking/settingsText.h"

namespace settingsText {

QString WakeOnLAN(const QString&)
{
    return QStringLiteral("Wake for Network access");
}

}
