/*
 * Builds the suggested export file name from the computer name, the abbreviated date and the short
 * time, and ends it with the first extension of the sleep event file type.
 */
#include "reports/reportExportName.h"

#include "fw/Date.h"
#include "kit/FileTypeGroup1.h"
#include "kit/KIVHelpers.h"

namespace reportLog {

QString suggestedExportName(const QString& computerName, const fw::Date& now)
{
    const QString name = computerName + QStringLiteral(" - ") + now.AbbreviatedDate() + QStringLiteral(" at ")
                         + now.ShortTime();
    const QString dash = QStringLiteral("-");
    // Any colon, slash or backslash in the computer name, date or time text becomes a dash.
    const QString safe = KIV::replaceMultiple(name, {{QStringLiteral(":"), dash},
                                                     {QStringLiteral("/"), dash},
                                                     {QStringLiteral("\\"), dash}});
    return safe + QStringLiteral(".") + FileTypeGroup1::sleepEvent().extensions.value(0);
}

}
