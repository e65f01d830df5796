#pragma once
// The help book: the program's help pages in the resources, and the one way the program
// opens a page of it. The help window (help/ui) takes the call over once the application
// installs it; until then a page opens in the desktop's viewer.
#include <QString>
#include <functional>

namespace help {

// The English pages of the help book "Nocturo Help.help" in the main bundle's resources.
QString bookFolder();

// Opens the page at relativePath in the help book; the path may end in "#" and an anchor
// name. False, with one line in the log, when the book has no such page or nothing could
// show it.
bool showPage(const QString& relativePath);

// Who shows a page from now on; an empty handler goes back to the desktop's viewer.
void setPageHandler(std::function<bool(const QString& relativePath)> handler);

}
