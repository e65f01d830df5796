#pragma once
// Data constants that the stand-in system's frameworks export by symbol name, found the
// way CFBundleGetDataPointerForName finds them. The kit's KIV::constantPointer and
// KIV::CGFloatConstant are these functions under the program's names.
#include <QString>

namespace ns {

// The address of the named constant of a framework ("AppKit", "Cocoa"; the umbrella
// "Cocoa" exports what AppKit does). Nil, with a log line, when the framework cannot be
// opened; nil alone when it exports no such symbol.
const void* constantPointer(const QString& name, const QString& framework);
// The named CGFloat constant of Cocoa; 0, with a log line, when it cannot be found.
double cgFloatConstant(const QString& name);
// Adds a constant to a framework's exports; the storage must live for the process.
void registerExportedConstant(const QString& framework, const QString& name, const void* address);

}
