// A defaults file as the program finds it on disk: read, every key read through each
// getter, a change written back (which keeps an unreadable file as ".corrupt"), and the
// written file read again to the same values.
#include "FuzzSupport.h"
#include "fw/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

using fw::UserDefaults;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzsupport::writeScratchFile(data, size, "defaults/fuzz.plist");
    QDir folder = QFileInfo(path).dir();
    for (const QString& kept : folder.entryList({QStringLiteral("*.corrupt*")}, QDir::Files))
        folder.remove(kept);

    QVariantMap values;
    {
        UserDefaults defaults(QStringLiteral("fuzz"), path, UserDefaults::Access::ReadWrite);
        for (const QString& key : defaults.dictionaryRepresentation().keys()) {
            (void)defaults.boolForKey(key);
            (void)defaults.integerForKey(key);
            (void)defaults.doubleForKey(key);
            (void)defaults.stringForKey(key);
            (void)defaults.dataForKey(key);
            (void)defaults.arrayForKey(key);
            (void)defaults.dictionaryForKey(key);
        }
        if (!defaults.setBool(true, QStringLiteral("fuzz.written")))
            std::abort();
        values = defaults.dictionaryRepresentation();
    }
    const UserDefaults reread(QStringLiteral("fuzz"), path, UserDefaults::Access::ReadOnly);
    if (reread.dictionaryRepresentation() != values)
        std::abort();
    return 0;
}
