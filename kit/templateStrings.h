#pragma once
// The user-visible texts that the application's menus, document windows and document
// opening share. Each is filed under "templateStrings.<name>" for translation and reads
// its English default for now.
#include <QString>

namespace templateStrings {

QString kFileClose(const QString& language = {});
// On Linux the item reveals the file in the desktop's file manager; the caption keeps
// the text users know from the Mac.
QString kShowInFinder(const QString& language = {});
QString kEditPasteAndMatchStyle(const QString& language = {});
// "<type/>" stands for the file type's description, "<name/>" for the file's name.
QString kOpenFileErrorMessage(const QString& language = {});

// "Preferences" until the application replaces it (with "Settings" on macOS 13 and
// later, where the system calls them so).
QString kCaptionPreferences(const QString& language = {});
// Replaces the Preferences caption for the rest of the run; the empty text puts the
// default back.
void setCaptionPreferences(const QString& caption);

}
