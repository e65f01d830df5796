#pragma once
// The name an export of an event report suggests: the computer, the date and the time,
// with the characters a file name cannot hold in the desktop's file dialogs made "-".
#include <QString>

namespace fw {
class Date;
}

namespace reportLog {

QString suggestedExportName(const QString& computerName, const fw::Date& now);

}
