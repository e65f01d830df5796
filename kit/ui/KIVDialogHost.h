#pragma once
// Connects the kit's dialogs to fw::DialogHost; the application calls it at start-up,
// before the first dialog.
namespace KIV {

void useDialogHost();

}
