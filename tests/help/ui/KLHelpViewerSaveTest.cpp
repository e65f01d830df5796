/*
 * Tests saving the viewer's page. The "epht" action and saveHTML ask for a file through the save
 * dialog and write the page source there. They keep that text as cachedHTML and reveal the
 * containing folder. The tests also cover a cancelled dialog, a failed write and a page without
 * source.
 */
#include "helpWindowFixture.h"

#include "fw/ui/ScriptedDialogs.h"
#include "kit/KIVFileErrors.h"

#include <QDesktopServices>

namespace {

// Catches the folder the saved file is shown in.
class revealRecorder : public QObject {
    Q_OBJECT

public:
    // Routes file URLs opened through QDesktopServices to this object's open slot, so reveals are
    // recorded rather than shown. The destructor removes the handler again.
    revealRecorder() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~revealRecorder() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

class KLHelpViewerSave : public helpWindowFixture {
protected:
    QByteArray read(const QString& file) const
    {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }
    // A dialog answer with only the chosen path set.
    fw::DialogAnswer saveTo(const QString& path) const
    {
        fw::DialogAnswer answer;
        answer.path = path;
        return answer;
    }
};

TEST_F(KLHelpViewerSave, ThePageSourceReplacesTheChosenFileAndIsShown)
{
    revealRecorder reveal;
    fw::ScriptedDialogs dialogs;
    // The comma operator shows the page first and then takes the viewer it opened.
    KLHelpViewer* viewer = (help::showPage("guide/page.html#part"), KLHelpViewer::current());
    ASSERT_NE(viewer, nullptr);
    QFile source(content() + "/guide/page.html");
    source.open(QIODevice::ReadOnly);
    const QByteArray page = source.readAll();

    // The target already holds 4000 bytes. Comparing it to the page afterwards shows the file was
    // replaced rather than partly overwritten.
    const QString target = writeScratch("saved/old.html", QByteArray(4000, 'x'));
    dialogs.answer(saveTo(target));
    viewer->actionChosen("epht");
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.last().kind, fw::DialogKind::SaveFile);
    // The suggested name is the last path part, without the "#part" fragment.
    EXPECT_EQ(dialogs.last().suggestedName, "page.html");
    EXPECT_EQ(dialogs.last().within, viewer);
    EXPECT_EQ(read(target), page);
    EXPECT_EQ(viewer->cachedHTML().toUtf8(), page);
    ASSERT_EQ(reveal.urls.size(), 1);
    // The folder containing the saved file is revealed once.
    EXPECT_EQ(reveal.urls[0], QUrl::fromLocalFile(QFileInfo(target).absolutePath()));

    // A generated page is saved as the text the viewer was given.
    viewer->displayDiagnosticPage();
    const QString info = scratch.filePath("saved/info.html");
    dialogs.answer(saveTo(info));
    viewer->saveHTML();
    EXPECT_EQ(QString::fromUtf8(read(info)), viewer->HTMLViewer1().pageSource());
    EXPECT_TRUE(viewer->cachedHTML().contains("Help Information"));
}

// Cancelling leaves cachedHTML with the page's source. A write into a missing folder throws
// KIV::IOException, reveals nothing and leaves other files unchanged.
TEST_F(KLHelpViewerSave, CancelledEmptyOrFailedSavesLeaveFilesAlone)
{
    revealRecorder reveal;
    fw::ScriptedDialogs dialogs;
    KLHelpViewer* viewer = (help::showPage("index.html"), KLHelpViewer::current());
    ASSERT_NE(viewer, nullptr);
    const QString target = writeScratch("kept.html", "kept");

    dialogs.press(fw::DialogButton::Cancel);
    viewer->saveHTML();
    EXPECT_EQ(dialogs.requests().size(), 1u);
    EXPECT_TRUE(viewer->cachedHTML().contains("<h1>Start</h1>"));

    // The folder is not there: the write fails, says so and shows nothing.
    dialogs.answer(saveTo(scratch.filePath("no/such/folder/page.html")));
    EXPECT_THROW(viewer->saveHTML(), KIV::IOException);
    EXPECT_TRUE(reveal.urls.isEmpty());
    EXPECT_EQ(read(target), "kept");

    // A page without source asks nothing.
    viewer->HTMLViewer1().LoadPage({}, content() + "/index.html");
    viewer->saveHTML();
    EXPECT_EQ(dialogs.requests().size(), 2u);
    EXPECT_TRUE(viewer->cachedHTML().isEmpty());
}

}

#include "KLHelpViewerSaveTest.moc"
