/*
 * Round-trips a file through the clipboard as a folder item and checks the plain texts placed next
 * to it.
 */
#include "kit/ui/KIVClipboard.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

TEST(KIVClipboard, FileRoundTripAndItsTexts)
{
    QClipboard& clipboard = *QGuiApplication::clipboard();
    const QFileInfo file(QStringLiteral("/home/someone/Scripts/before sleep.sh"));
    KIV::setFolderitem(clipboard, file);

    EXPECT_TRUE(KIV::folderitemAvailable(clipboard));
    const auto back = KIV::folderitem(clipboard);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->absoluteFilePath(), file.absoluteFilePath());

    const QMimeData* data = clipboard.mimeData();
    // Only the file name, not its path, is placed as text, both as the default text and as UTF-16.
    EXPECT_EQ(data->text(), QStringLiteral("before sleep.sh"));
    QStringDecoder utf16(QStringDecoder::Utf16);
    EXPECT_EQ(QString(utf16(data->data(QStringLiteral("text/plain;charset=utf-16")))), QStringLiteral("before sleep.sh"));

    clipboard.setText(QStringLiteral("just text"));
    // Setting plain text replaced the item, so none is found.
    EXPECT_FALSE(KIV::folderitemAvailable(clipboard));
    EXPECT_EQ(KIV::folderitem(clipboard), std::nullopt);
}

}
