#pragma once
// The program's one error dialog, and showing a file in the desktop's file manager.
#include <QFileInfo>
#include <QString>
#include <QVariant>
#include <optional>

namespace KIV {

// Shows the message, the explanation, the context ("App.OpenDocument") and the
// application and system versions, and waits until the user closes it. With a file
// that exists it offers to show the file. On a cooperative thread it hands its
// arguments to the main thread, where the dialog opens 1 ms later, and returns at once.
void msgBoxError(const QString& message, const QString& explanation, const QString& context,
                 const std::optional<QFileInfo>& file = std::nullopt);

// The main-thread half of a deferred msgBoxError: the value is the nested pairs
// (message, (explanation, (context, file))); anything else is ignored after the log line.
void msgBoxErrorDelayed(const QVariant& value);

// Opens the folder that holds the file (or, when it is gone, where it was) in the
// desktop's file manager. No file: the error dialog says so.
void showInFinder(const std::optional<QFileInfo>& file);

}
