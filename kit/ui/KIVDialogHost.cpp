/*
 * Hands fw::DialogHost::run to the kit as the runner that shows its dialogs.
 */
#include "kit/ui/KIVDialogHost.h"

#include "fw/ui/DialogHost.h"
#include "kit/KIVDialogs.h"

namespace KIV {

void useDialogHost()
{
    setDialogRunner(&fw::DialogHost::run);
}

}
