#pragma once
// Menu handlers registered under menu item names, as the application, a window or its
// controls register their _Name_Action methods ("FileClose" → _FileClose_Action). A
// handler takes no argument and answers true when it handled the command. Names match
// without regard to letter case: "viewLastSleep" serves the item ViewlastSleep.
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace fw {

using MenuHandler = std::function<bool()>;

class MenuHandlers {
public:
    // A second registration under the same name replaces the first.
    void add(const QString& itemName, MenuHandler handler);
    bool has(const QString& itemName) const;
    // Runs the handler registered under the name; false when there is none or it did
    // not handle the command.
    bool call(const QString& itemName) const;

private:
    std::vector<std::pair<QString, MenuHandler>> handlers_;
};

}
