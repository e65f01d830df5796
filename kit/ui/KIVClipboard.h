#pragma once
// A file on the clipboard: its URL for programs that take files, its display name as
// text for text fields.
#include <QClipboard>
#include <QFileInfo>
#include <optional>

namespace KIV {

// The file whose URL the clipboard holds, or nothing.
std::optional<QFileInfo> folderitem(const QClipboard& clipboard);
// Puts the file's URL and, as UTF-8 and UTF-16 text, its display name on the clipboard.
void setFolderitem(QClipboard& clipboard, const QFileInfo& file);
// Whether the clipboard holds a file's URL.
bool folderitemAvailable(const QClipboard& clipboard);

}
