#pragma once
// The one way the program asks the user something modally: message dialogs (also as
// sheets of a window), open and save panels, the administrator authorisation prompt and
// pop-up menus. By default they are Qt dialogs; a responder installed with setResponder
// answers instead, so tests script the answers and no dialog ever blocks.
#include "fw/DialogRequest.h"

#include <QPoint>
#include <QRect>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace fw {

class DialogHost {
public:
    using Responder = std::function<DialogAnswer(const DialogRequest&)>;

    static DialogAnswer run(const DialogRequest& request);
    // Shows menu at globalPos and answers the chosen item, or none.
    static QAction* popUpMenu(QMenu& menu, const QPoint& globalPos);

    // Installs a responder (an empty one restores the Qt dialogs) and answers the
    // previous one.
    static Responder setResponder(Responder responder);

    // Where a sheet goes over its window: given the window, the sheet and the frame
    // proposed for it (screen coordinates: centred over the window, its top at the top of
    // the window's content), answers the frame to use. Without one Qt places the sheet.
    using SheetPlacement = std::function<QRect(QWidget& window, QWidget& sheet, const QRect& proposed)>;
    static SheetPlacement setSheetPlacement(SheetPlacement placement);
    // Puts the sheet where the placement answers; false when none is installed.
    static bool placeSheet(QWidget& window, QWidget& sheet);
};

}
