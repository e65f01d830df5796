/*
 * Saves each listed environment variable and then points HOME, the XDG folders and
 * NOCTURO_SIM_ROOT inside the temporary folder. The destructor puts back exactly what was saved.
 */
#include "support/TempHome.h"

#include <QDir>
#include <QStandardPaths>

namespace testsupport {

namespace {
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                  "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "NOCTURO_SIM_ROOT"};
}

TempHome::TempHome()
{
    for (const char* name : kVariables)
        saved_[name] = qgetenv(name);
    const QString root = dir_.path();
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/.cache").toUtf8());
    qputenv("XDG_STATE_HOME", (root + "/.local/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/run").toUtf8());
    qputenv("NOCTURO_SIM_ROOT", (root + "/sim").toUtf8());
    QDir(root).mkpath(".config");
    // Only run is made, with owner-only access, because the XDG rules require the runtime folder
    // to be private to its user; the other folders are left to be made when used.
    QDir(root).mkdir("run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TempHome::~TempHome()
{
    for (const auto& [name, value] : saved_) {
        // qgetenv gives a null array for an unset variable, so such a variable is unset again
        // rather than set empty; a set but empty one comes back empty.
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

}
