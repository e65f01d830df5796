#include "bridge/Log.h"

#include <QMessageLogger>

namespace ns {

void log(const QString& text)
{
    // Written as one info entry under the category "nocturo".
    QMessageLogger(nullptr, 0, nullptr, "nocturo").info("%s", text.toUtf8().constData());
}

}
