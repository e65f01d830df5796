#pragma once
// The help book: the program's help pages in the resources, and the one way the program
// opens a page of it. Until the help window exists, a page opens in the desktop's viewer.
#include <QString>

namespace help {

// The folder of the help book: "help" in the resources of the main bundle.
QString bookFolder();

// Opens the page at relativePath in the help book; the path may end in "#" and an anchor
// name. False, with one line in the log, when the book has no such page or nothing could
// show it.
bool showPage(const QString& relativePath);

}
