/*
 * Snapshots fw::Window::openWindows() into QPointers before deleting anything, so each window is
 * reached at most once.
 */
#include "support/OpenWindows.h"

#include "fw/ui/Window.h"

#include <QList>
#include <QPointer>

namespace testsupport {

void deleteOpenWindows()
{
    QList<QPointer<fw::Window>> open;
    for (fw::Window* each : fw::Window::openWindows())
        open << each;
    for (const QPointer<fw::Window>& each : open)
        delete each.data();
}

}
