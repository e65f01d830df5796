/*
 * Tests the file selector control inside a plain window. The fixture writes a small shell script
 * and a folder into a temporary directory, then builds a selector with a placeholder and a change
 * handler that counts every notification. The helpers drive drag and drop by sending Qt drag
 * events straight to the selector. They must be called in order: dragEnter first, because it
 * creates the mime data, then drop or leave. The tests check the label, icon, colour and layout
 * shown for a path, how file item and path stay in step, which drags are taken, the owner-built
 * action menu and the open panel (both answered by scripted dialogs), and screenshots.
 */
#include "controls/dressing/KLFileSelector.h"

#include "bridge/AppKitImages.h"
#include "fw/Scheduler.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/ScriptedDialogs.h"
#include "kit/FileTypeGroup1.h"
#include "kit/KIVDialogs.h"
#include "kit/ui/KIVDialogHost.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

class KLFileSelectorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed temporary directory stops the test here, before any selector exists, so no test
        // runs against missing paths.
        ASSERT_TRUE(scratch.isValid());
        script = scratch.filePath(QStringLiteral("sleep.sh"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho asleep\n");
        file.close();
        folder = scratch.filePath(QStringLiteral("Scripts"));
        ASSERT_TRUE(QDir().mkpath(folder));

        window.resize(320, 40);
        // The window is the parent and deletes the selector, so the raw pointer is never freed by
        // the fixture.
        selector = new KLFileSelector(&window);
        selector->placeholder = QStringLiteral("Choose a script to run at sleep");
        // Tests compare changes before and after a call to prove exactly one notification per
        // change.
        selector->fileChangedHandler = [this] { ++changes; };
    }

    QString labelText() const { return selector->myLabel().text(); }
    // The WindowText colour's alpha tells a shown file (217) from the placeholder (63) in the
    // first test.
    QColor labelColor() const { return selector->myLabel().palette().color(QPalette::WindowText); }

    // Sends one drag of the urls over the selector: enter, then a drop or a leave.
    bool dragEnter(const QList<QUrl>& urls, const QString& text = {})
    {
        // The data lives in a member because the later drop event only points at it and must see
        // the same urls and text.
        mime = std::make_unique<QMimeData>();
        if (!urls.isEmpty())
            mime->setUrls(urls);
        if (!text.isEmpty())
            mime->setText(text);
        QDragEnterEvent enter(QPoint(100, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // Cleared first, so the returned flag reports only an accept made by the selector itself.
        enter.ignore();
        QApplication::sendEvent(selector, &enter);
        return enter.isAccepted();
    }
    void drop()
    {
        // Reuses the data of the latest dragEnter, so it belongs after one.
        QDropEvent event(QPointF(100, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(selector, &event);
    }
    void leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(selector, &event);
    }

    static void saveSelectorShot(QWidget& widget, const QString& name)
    {
        // Shots go to the build tree's screenshots folder, created if absent; a failed save is a
        // test failure, not a crash.
        const QString shots = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
        QDir().mkpath(shots);
        EXPECT_TRUE(widget.grab().save(shots + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    QTemporaryDir scratch;
    QString script;
    QString folder;
    QWidget window;
    KLFileSelector* selector = nullptr;
    int changes = 0;
    std::unique_ptr<QMimeData> mime;
};

// Each case sets a path and checks the label, the icon and its image, the label's left edge and
// colour, and that exactly one change is reported.
TEST_F(KLFileSelectorTest, ShowsPlaceholderNotFoundOrTheFileAndKeepsTheLabelsRightEdge)
{
    selector->Open();
    // Open swaps the placeholder in for the label's initial text.
    EXPECT_EQ(labelText(), selector->placeholder) << "the form's \"Untitled\" is replaced at open";

    const QImage caution = AppKit::NSImage_withName(QStringLiteral("NSImageNameCaution"))->image();
    struct Case {
        QString path;
        QString shown;
        bool icon;
    };
    // Whitespace alone shows the placeholder with no icon; a missing file shows its name after the
    // last slash in quotes, so a trailing slash leaves the quotes empty; markup appears literally;
    // an existing file or folder shows its name.
    const Case cases[] = {
        {QStringLiteral("   "), selector->placeholder, false},
        {QStringLiteral("/nowhere/wake.sh"), QStringLiteral("Not Found \"wake.sh\"."), true},
        {QStringLiteral("/nowhere/scripts/"), QStringLiteral("Not Found \"\"."), true},
        {QStringLiteral("wake.sh"), QStringLiteral("Not Found \"wake.sh\"."), true},
        {QStringLiteral("/nowhere/<b>wake<br>.sh"), QStringLiteral("Not Found \"<b>wake<br>.sh\"."), true},
        {script, QStringLiteral("sleep.sh"), true},
        {folder, QStringLiteral("Scripts"), true},
        {QString(), selector->placeholder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const int before = changes;
        selector->setFilePath(c.path);
        EXPECT_EQ(changes, before + 1);
        EXPECT_EQ(selector->filePath(), c.path) << "kept exactly as set";
        // A value exists exactly when the trimmed path is non-empty: "   " gives none, while the
        // missing "wake.sh" still gives one.
        EXPECT_EQ(selector->folderitemValue().has_value(), !c.path.trimmed().isEmpty());
        EXPECT_EQ(labelText(), c.shown);
        EXPECT_EQ(selector->myLabel().textFormat(), Qt::PlainText);
        EXPECT_EQ(!selector->iconView().isHidden(), c.icon);
        // The label starts at 26 beside the icon and at 4 without it, and its right edge stays at
        // 269, so it narrows by 22 when the icon shows.
        EXPECT_EQ(selector->myLabel().Left(), c.icon ? 26 : 4);
        EXPECT_EQ(selector->myLabel().Left() + selector->myLabel().Width(), 269);
        // Missing files show the caution image; found files and folders show some other image.
        const bool missing = c.shown.startsWith(QStringLiteral("Not Found"));
        if (missing)
            EXPECT_EQ(selector->iconView().image(), caution);
        else if (c.icon)
            EXPECT_NE(selector->iconView().image(), caution);
        EXPECT_EQ(labelColor(), c.icon ? QColor(0, 0, 0, 217) : QColor(0, 0, 0, 63));
    }

    // Setting the same text again refreshes and tells the owner again.
    selector->setFilePath(script);
    selector->setFilePath(script);
    // Eight cases plus the two repeated sets make ten notifications, so an unchanged path is not
    // filtered out.
    EXPECT_EQ(changes, int(std::size(cases)) + 2);
}

// Setting the file item writes its path and label; clearing it leaves a null path and the
// placeholder, with one notification for each of the two calls.
TEST_F(KLFileSelectorTest, FileItemAndPathFollowEachOther)
{
    selector->setFolderitemValue(QFileInfo(script));
    EXPECT_EQ(selector->filePath(), script);
    EXPECT_EQ(labelText(), QStringLiteral("sleep.sh"));

    selector->setFolderitemValue(std::nullopt);
    EXPECT_EQ(selector->filePath(), QString());
    EXPECT_FALSE(selector->folderitemValue());
    EXPECT_EQ(labelText(), selector->placeholder);
    EXPECT_EQ(changes, 2);
}

TEST_F(KLFileSelectorTest, TakesADroppedFileOnlyOfARegisteredTypeThatTheOwnerAccepts)
{
    QStringList asked;
    bool acceptAtDrop = true;
    int phase = 0;
    // Records each file the owner is asked about; phase 0 marks the drag entering and phase 1 the
    // drop, and acceptAtDrop matters only at the drop.
    selector->acceptDroppedFileHandler = [&](const QFileInfo& file) {
        asked << file.fileName();
        return phase == 0 || acceptAtDrop;
    };
    const QUrl scriptUrl = QUrl::fromLocalFile(script);

    // With no registered type the drag is refused before the owner is ever asked.
    EXPECT_FALSE(dragEnter({scriptUrl})) << "no type was registered";
    EXPECT_TRUE(asked.isEmpty());

    selector->AcceptFileDrop(QStringLiteral("ShellScript"));
    struct Refused {
        const char* what;
        QList<QUrl> urls;
        QString text;
    };
    // Each is refused for a different reason: plain text, an unregistered type, a folder, a remote
    // url, and more than one url even when one of them would qualify.
    const Refused refused[] = {
        {"text", {}, QStringLiteral("/tmp/sleep.sh")},
        {"another type", {QUrl::fromLocalFile(scratch.filePath(QStringLiteral("notes.txt")))}, {}},
        {"a folder", {QUrl::fromLocalFile(folder)}, {}},
        {"a remote file", {QUrl(QStringLiteral("https://example.com/sleep.sh"))}, {}},
        {"a second file", {QUrl::fromLocalFile(scratch.filePath(QStringLiteral("a.txt"))), scriptUrl}, {}},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(dragEnter(r.urls, r.text));
        EXPECT_FALSE(selector->isDragOver());
        // A drop after a refused entry must also leave the value and the count alone.
        drop();
    }
    EXPECT_TRUE(asked.isEmpty()) << "the owner is asked only about files of its types";
    EXPECT_EQ(changes, 0);

    // Accepted while dragged in, refused at the drop: nothing changes, the highlight goes.
    acceptAtDrop = false;
    EXPECT_TRUE(dragEnter({scriptUrl}));
    EXPECT_TRUE(selector->isDragOver());
    phase = 1;
    drop();
    EXPECT_FALSE(selector->isDragOver());
    EXPECT_EQ(changes, 0);
    // The owner was asked twice, once on entry and again at the drop, so it can change its mind in
    // between.
    EXPECT_EQ(asked, (QStringList{"sleep.sh", "sleep.sh"}));

    // A drag that leaves clears the highlight.
    phase = 0;
    // Phase back to 0 so the entry is accepted again and only the leave is tested.
    EXPECT_TRUE(dragEnter({scriptUrl}));
    leave();
    EXPECT_FALSE(selector->isDragOver());

    // Accepted both times: the file becomes the value.
    acceptAtDrop = true;
    EXPECT_TRUE(dragEnter({scriptUrl}));
    phase = 1;
    drop();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selector->filePath(), script);
    EXPECT_EQ(labelText(), QStringLiteral("sleep.sh"));
    EXPECT_FALSE(selector->isDragOver());

    // Without an owner's answer every file is refused.
    selector->acceptDroppedFileHandler = nullptr;
    // With no handler the answer defaults to refusal, both when asked directly and during a drag.
    EXPECT_FALSE(selector->acceptDroppedFile(QFileInfo(script)));
    EXPECT_FALSE(dragEnter({scriptUrl}));
}

// Two queued answers: one picks "Clear" by its title, the other is empty and dismisses the menu.
TEST_F(KLFileSelectorTest, ActionMenuComesFromTheOwnerAndReportsOnlyAChoice)
{
    fw::ScriptedDialogs dialogs;
    QStringList selected;
    // The menu is passed by reference to a pointer so the owner can fill it or replace it, as the
    // last part does with null.
    selector->actionMenuCreateHandler = [&](fw::MenuItem*& menu) {
        EXPECT_EQ(menu->Count(), 0) << "a new, empty menu";
        menu->addItem(QStringLiteral("choose"), QStringLiteral("Choose..."));
        menu->addItem(QStringLiteral("clear"), QStringLiteral("Clear"));
    };
    // The owner gets the item's name, "clear", not its title.
    selector->actionMenuSelectedHandler = [&](fw::MenuItem& item) { selected << item.Name(); };

    fw::DialogAnswer clear;
    clear.choice = QStringLiteral("Clear");
    dialogs.answer(clear);
    selector->actionButton().click();
    fw::DialogAnswer dismissed;
    dialogs.answer(dismissed);
    selector->actionButton().click();
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.last().kind, fw::DialogKind::PopupMenu);
    EXPECT_EQ(dialogs.last().choices, (QStringList{"Choose...", "Clear"}));
    EXPECT_EQ(selected, QStringList{"clear"}) << "a dismissed menu raises nothing";

    // An owner that leaves the menu empty gets nothing shown; one that takes it away
    // gets the nil-object error.
    selector->actionMenuCreateHandler = nullptr;
    // With no create handler nothing is built, so no popup is requested and the count stays at 2.
    selector->actionButton().click();
    EXPECT_EQ(dialogs.requests().size(), 2u);
    QStringList reported;
    // Collects the message of each exception that reaches the framework's unhandled-exception
    // hook; reset right after the click.
    fw::setUnhandledExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reported << QString::fromUtf8(e.what());
        }
    });
    // A handler that nulls the menu causes exactly one reported error and still no popup.
    selector->actionMenuCreateHandler = [](fw::MenuItem*& menu) { menu = nullptr; };
    selector->actionButton().click();
    fw::setUnhandledExceptionHandler({});
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(dialogs.requests().size(), 2u);
}

TEST_F(KLFileSelectorTest, OpenPanelOffersTheRegisteredTypesAndTakesAFileOfThem)
{
    fw::ScriptedDialogs dialogs;
    // The kit's requests go to the dialog host, and so to the script, for this test only.
    struct RunnerRestore {
        // Saves the current dialog runner and puts it back when the test ends, even after a failed
        // assertion returns early.
        KIV::DialogRunner previous = KIV::setDialogRunner({});
        ~RunnerRestore() { KIV::setDialogRunner(previous); }
    } restore;
    KIV::useDialogHost();
    selector->AcceptFileDrop(FileTypeGroup1::ShellScript());

    fw::DialogAnswer notes;
    notes.path = scratch.filePath(QStringLiteral("notes.txt"));
    dialogs.answer(notes);
    // A chosen file of another type is refused and leaves the value alone, but the panel was still
    // an open-file panel offering only the registered type's filter.
    EXPECT_FALSE(selector->chooseWithOpenPanel(QStringLiteral("Choose the script to run at sleep")));
    EXPECT_EQ(dialogs.last().kind, fw::DialogKind::OpenFile);
    EXPECT_EQ(dialogs.last().fileTypes, QStringList{FileTypeGroup1::ShellScript().filter()});

    fw::DialogAnswer chosen;
    chosen.path = script;
    dialogs.answer(chosen);
    // A file of the registered type becomes the value and reports one change.
    EXPECT_TRUE(selector->chooseWithOpenPanel(QStringLiteral("Choose the script to run at sleep")));
    EXPECT_EQ(selector->filePath(), script);
    EXPECT_EQ(changes, 1);

    dialogs.press(fw::DialogButton::Cancel);
    EXPECT_FALSE(selector->chooseWithOpenPanel(QStringLiteral("Choose the script to run at sleep")));
    // A cancelled panel returns false; it opened in the directory of the current file and left the
    // value unchanged.
    EXPECT_EQ(dialogs.last().folder, scratch.path()) << "the panel starts beside the current file";
    EXPECT_EQ(selector->filePath(), script);
}

TEST_F(KLFileSelectorTest, Screenshots)
{
    // Shown so that grabs paint real frames; the bounds give the 300 × 22 layout the pixel checks
    // below rely on.
    window.show();
    selector->setBounds(10, 9, 300, 22);
    selector->Open();
    saveSelectorShot(window, QStringLiteral("FileSelector-empty"));
    selector->setFilePath(script);
    saveSelectorShot(window, QStringLiteral("FileSelector-file"));
    selector->setFilePath(QStringLiteral("/Users/Shared/wake.sh"));
    saveSelectorShot(window, QStringLiteral("FileSelector-notfound"));

    selector->AcceptFileDrop(QStringLiteral("ShellScript"));
    selector->acceptDroppedFileHandler = [](const QFileInfo&) { return true; };
    ASSERT_TRUE(dragEnter({QUrl::fromLocalFile(script)}));
    const QImage hover = selector->grab().toImage();
    // Sampled on the top edge and the left edge, where only the drag highlight draws.
    EXPECT_EQ(hover.pixelColor(150, 1), QColor(179, 215, 255)) << "the 2-point highlight frame";
    EXPECT_EQ(hover.pixelColor(1, 11), QColor(179, 215, 255));
    saveSelectorShot(window, QStringLiteral("FileSelector-draghover"));
    // Leaves the drag so the selector is not left highlighted.
    leave();
}

}
