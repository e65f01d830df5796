/*
 * Keeps one process-wide table from framework name to symbol name to constant address, seeded with
 * AppKit's font weights. constantPointer first checks that the framework bundle opens, then
 * searches the framework's own entries and, for Cocoa, AppKit's and Foundation's; cgFloatConstant
 * reads a found address as a double.
 */
#include "bridge/ExportedConstants.h"

#include "bridge/Log.h"
#include "bridge/nsSystem.h"

#include <QHash>
#include <QStringList>

namespace ns {

namespace {

// AppKit's font weights, which the program reads as CGFloat constants.
const double kFontWeightUltraLight = -0.8;
const double kFontWeightThin = -0.6;
const double kFontWeightLight = -0.4;
const double kFontWeightRegular = 0.0;
const double kFontWeightMedium = 0.23;
const double kFontWeightSemibold = 0.3;
const double kFontWeightBold = 0.4;
const double kFontWeightHeavy = 0.56;
const double kFontWeightBlack = 0.62;

QHash<QString, QHash<QString, const void*>>& exports()
{
    // Built on the first call; seeded entries point at this file's static doubles, so their
    // addresses stay valid for the process.
    static QHash<QString, QHash<QString, const void*>> table = {
        {QStringLiteral("AppKit"),
         {
             {QStringLiteral("NSFontWeightUltraLight"), &kFontWeightUltraLight},
             {QStringLiteral("NSFontWeightThin"), &kFontWeightThin},
             {QStringLiteral("NSFontWeightLight"), &kFontWeightLight},
             {QStringLiteral("NSFontWeightRegular"), &kFontWeightRegular},
             {QStringLiteral("NSFontWeightMedium"), &kFontWeightMedium},
             {QStringLiteral("NSFontWeightSemibold"), &kFontWeightSemibold},
             {QStringLiteral("NSFontWeightBold"), &kFontWeightBold},
             {QStringLiteral("NSFontWeightHeavy"), &kFontWeightHeavy},
             {QStringLiteral("NSFontWeightBlack"), &kFontWeightBlack},
         }},
    };
    return table;
}

// The frameworks whose exports a framework re-exports.
QStringList exporters(const QString& framework)
{
    // Cocoa's own entries are searched first, so a constant registered under Cocoa wins over
    // AppKit's of the same name.
    if (framework == QLatin1String("Cocoa"))
        return {framework, QStringLiteral("AppKit"), QStringLiteral("Foundation")};
    return {framework};
}

}

const void* constantPointer(const QString& name, const QString& framework)
{
    const QString path = QStringLiteral("/System/Library/Frameworks/") + framework + QStringLiteral(".framework");
    // A framework whose bundle cannot be opened yields nil even when the table holds the symbol.
    if (!Bundle::withPath(path)) {
        log(QStringLiteral("KIV.constantPointer unable to get the constant value as we couldn't load the bundle."));
        return nullptr;
    }
    for (const QString& exporter : exporters(framework)) {
        // value() on a missing key gives an empty table and then a null pointer, so the loop moves
        // on without inserting anything.
        if (const void* address = exports().value(exporter).value(name))
            return address;
    }
    return nullptr;
}

double cgFloatConstant(const QString& name)
{
    const void* p = constantPointer(name, QStringLiteral("Cocoa"));
    if (!p) {
        log(QStringLiteral("KIV.CGFloatConstant unable to get the constant value for \"%1\".").arg(name));
        return 0;
    }
    return *static_cast<const double*>(p);
}

void registerExportedConstant(const QString& framework, const QString& name, const void* address)
{
    exports()[framework].insert(name, address);
}

}
