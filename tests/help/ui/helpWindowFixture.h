/*
 * Builds a throwaway application bundle for the help window tests. SetUp writes the bundle's
 * Info.plist, moves the help book fixture into place, points the main bundle at it, installs the
 * viewer and swaps in a dialog runner, and TearDown undoes each of these steps. Paths for the
 * book, its English content and scratch files are derived from the two temporary folders.
 * screenshot saves a shown window to the build's screenshots folder.
 */
#pragma once
// An application bundle in a temporary folder whose resources hold the help book fixture
// as "Manual", with a publisher; the help window is installed behind help::showPage and
// closed after each test.
#include "../helpBookFixture.h"
#include "bridge/nsSystem.h"
#include "fw/ui/DialogHost.h"
#include "help/helpBook.h"
#include "help/ui/KLHelpViewer.h"
#include "kit/KIVDialogs.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

class helpWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(root.filePath("share/nocturo"));
        QFile info(root.filePath("share/nocturo/Info.plist"));
        info.open(QIODevice::WriteOnly);
        // The publisher name and support address feed the error page's report link and the report
        // mail; the development region en selects the en.lproj folder that content() returns.
        info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleHelpBookFolder</key><string>Manual</string>"
                   "<key>CFBundleDevelopmentRegion</key><string>en</string>"
                   "<key>KLVBPublisherName</key><string>Kelvane</string>"
                   "<key>KLVBPublisherSupportEmail</key><string>support@example.com</string>"
                   "</dict></plist>\n");
        info.close();
        // The book is moved, not copied, to the folder the CFBundleHelpBookFolder entry names,
        // Manual, with a .help suffix.
        QDir().rename(book.book(), bookPath());
        ns::Bundle::setMainBundleRoot(root.path());
        KLHelpViewer::install();
        // The previous runner is kept so TearDown can restore it.
        previousRunner_ = KIV::setDialogRunner(&fw::DialogHost::run);
    }
    void TearDown() override
    {
        KLHelpViewer::closeHelpViewer();
        // Lets the close finish before the statics and the page handler are cleared.
        QApplication::processEvents();
        KLHelpViewer::helpFolder.clear();
        help::setPageHandler({});
        ns::Bundle::setMainBundleRoot({});
        KIV::setDialogRunner(previousRunner_);
    }

    QString bookPath() const { return root.filePath("share/nocturo/Manual.help"); }
    QString content() const { return bookPath() + "/Contents/Resources/en.lproj"; }
    static QString urlOf(const QString& file) { return QUrl::fromLocalFile(file).toString(); }

    // A file under the scratch folder, with its folders.
    QString writeScratch(const QString& relative, const QByteArray& text = "<html><body>page</body></html>") const
    {
        const QString file = scratch.filePath(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(text);
        return file;
    }

    void screenshot(QWidget& window, const QString& name)
    {
        window.show();
        // Processing events lets the window lay out and paint before it is grabbed.
        QApplication::processEvents();
        QDir().mkpath(NOCTURO_BINARY_DIR "/screenshots");
        EXPECT_TRUE(window.grab().save(NOCTURO_BINARY_DIR "/screenshots/" + name + ".png"));
    }

    testsupport::TempHome home;
    QTemporaryDir root;
    QTemporaryDir scratch;
    helpBookFixture book;

private:
    KIV::DialogRunner previousRunner_;
};
