#pragma once
// What the program asks the user modally, and the answer: message dialogs (also as sheets
// of a window), open and save panels, the administrator authorisation prompt and pop-up
// menus. Plain values without widgets, so that a library without QtWidgets (the kit) can
// build a request and hand it to whoever shows it; fw::DialogHost (fw/ui) shows them.
#include <QString>
#include <QStringList>

class QWidget;

namespace fw {

enum class DialogKind { Message, OpenFile, ChooseFolder, SaveFile, Authorization, PopupMenu };
enum class DialogIcon { Note, Caution, Stop, Question };
enum class DialogButton { Action, Cancel, Alternate };

struct DialogRequest {
    // The standard caption of the cancel button.
    static inline const QString kCancel = QStringLiteral("Cancel");

    DialogKind kind = DialogKind::Message;
    QString title;        // window title; empty means the application's name
    QString message;      // a message dialog's main text; a panel's or prompt's text
    QString explanation;  // the smaller text below the message
    DialogIcon icon = DialogIcon::Note;
    QString actionCaption = QStringLiteral("OK");  // the default button
    QString cancelCaption;                         // shown when not empty
    QString alternateCaption;                      // shown when not empty
    QString suppressionCaption;                    // a check box ("Do not ask me again") when not empty
    bool suppressionChecked = false;
    QString folder;          // panels: the folder they start in
    QString suggestedName;   // save panel: the proposed file name
    QStringList fileTypes;   // panels: name filters such as "Zip archive (*.zip)"
    QStringList choices;     // pop-up menus: the captions of the enabled items, in order
    QWidget* within = nullptr;  // the window it is a sheet of; none is application-modal
};

struct DialogAnswer {
    DialogButton button = DialogButton::Action;  // Cancel for a cancelled panel or prompt
    bool suppressionChecked = false;
    QString path;    // panels: the chosen file or folder; empty when cancelled
    QString choice;  // pop-up menus: the chosen caption; empty when dismissed
};

}
