#pragma once
// The one writer of the system log. The kit's KIV::log is this function under the name the
// program uses; the bridge calls it directly so that it does not depend on the kit.
#include <QString>

namespace ns {

// Writes the text as one log entry, unchanged: it is inserted into a fixed format, never
// used as the format itself. Any thread may call it.
void log(const QString& text);

}
