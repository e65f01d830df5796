#include "kit/ui/KIVClipboard.h"

#include <QMimeData>
#include <QStringEncoder>
#include <QUrl>

namespace KIV {

namespace {

// The system's clipboard types as the desktop names them.
const QString kFileURLType = QStringLiteral("text/uri-list");
const QString kUTF16TextType = QStringLiteral("text/plain;charset=utf-16");

}

std::optional<QFileInfo> folderitem(const QClipboard& clipboard)
{
    const QMimeData* data = clipboard.mimeData();
    if (!data || !data->hasFormat(kFileURLType))
        return std::nullopt;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return QFileInfo(url.toLocalFile());
    return std::nullopt;
}

void setFolderitem(QClipboard& clipboard, const QFileInfo& file)
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file.absoluteFilePath())});
    const QString displayName = file.fileName();
    data->setText(displayName);
    // UTF-16 with a byte-order mark, so the text reads back whatever the reader's byte order.
    QStringEncoder utf16(QStringEncoder::Utf16, QStringEncoder::Flag::WriteBom);
    data->setData(kUTF16TextType, utf16(displayName));
    clipboard.setMimeData(data);
}

bool folderitemAvailable(const QClipboard& clipboard)
{
    const QMimeData* data = clipboard.mimeData();
    return data && data->hasFormat(kFileURLType);
}

}
