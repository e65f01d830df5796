// The editor's script fields and enable boxes: which files they take, their action menu
// and its choices, and how every change lands in the pending script data; and the Music
// permission button.
#include "settings/settingUI5.h"

#include "bridge/nsValues.h"
#include "bridge/nsVariant.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/ScriptedDialogs.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVAppleScript.h"
#include "kit/KIVInfo.h"
#include "platform/MusicPlayer.h"
#include "settingUI5Scope.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order and destroyed in reverse, so the scope outlives the
// scripted dialogs, the folder and the editor, and its destructor deletes the editor's window
// last.
class settingUI5ScriptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editor comes back with its Open already run but not shown, and the scope owns it
        // through its open-window cleanup.
        editor = &scope.openEditor();
        // With updating off, edits to the fields and boxes are written into the pending script
        // data; ChangesLandInTheEntryOfTheShownMoment shows that nothing is written while it is
        // on.
        editor->updating = false;
        // A fresh empty dictionary makes scripts() start as an empty map, so each test sees only
        // its own writes.
        editor->currentScriptData = ns::make<ns::MutableDictionary>();
        // The field and box 0 share the "onACSleep" tag, which is the key their changes are stored
        // under, as the last check of EachChoiceOfTheMenuDoesItsPart expects.
        editor->scriptsSleepField().tag = QStringLiteral("onACSleep");
        editor->scriptEnabled(0)->tag = QStringLiteral("onACSleep");
        // The clipboard is shared by the whole process, so it is emptied here and again in
        // TearDown to keep a file from one test out of the next test's Paste item.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // Some tests install an Option key override; clearing it keeps that override out of the
        // next test.
        settingUI5::setOptionKeyForTesting({});
        QGuiApplication::clipboard()->clear();
    }

    // A file in the test's folder with that content.
    QString file(const QString& name, const QByteArray& content = "#!/bin/sh\necho slept\n")
    {
        // The file lives in the QTemporaryDir, so it goes away with the fixture.
        const QString path = QDir(folder.path()).filePath(name);
        QFile out(path);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value; a failed open is recorded and the path is still returned.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // QFile closes and flushes when `out` is destroyed at the return, before the caller uses
        // the path. The default content starts with a shell shebang, so a name without ".sh" can
        // still count as a script.
        out.write(content);
        return path;
    }
    // A path in the same folder that is never written, for the cases about files that have gone.
    QString missing(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // The sleep field's action menu as "tag:text", "-" for a separator and " [off]" after
    // a disabled item.
    QStringList sleepFieldMenu()
    {
        // The holder owns the menu and lives only for this call, so each call builds the menu from
        // scratch.
        fw::MainMenuBar holder;
        fw::MenuItem* menu = &holder.addMenu(QStringLiteral("actions"), QString());
        // The editor's own creation handler fills the menu, so the result reflects the field, the
        // clipboard and the Option key as they are at this moment.
        editor->scriptsSleepField_actionMenuCreate(editor->scriptsSleepField(), menu);
        QStringList items;
        for (int i = 0; i < menu->Count(); ++i) {
            const fw::MenuItem& item = menu->Item(i);
            // For example, an empty field with nothing on the clipboard gives "choose:Choose Shell
            // Script...", "-", "paste:Paste [off]".
            if (item.isSeparator())
                items << QStringLiteral("-");
            else
                items << item.Name() + QLatin1Char(':') + item.Text() + (item.Enabled() ? "" : " [off]");
        }
        return items;
    }

    // The sleep field's action button pressed and the item with that caption chosen;
    // `then` answers the dialog the choice opens.
    void choose(const QString& caption, const std::optional<fw::DialogAnswer>& then = std::nullopt)
    {
        // The scripted answers form a queue: the menu pick is answered first, then any dialog that
        // the pick opens, so their order here has to match the order in which the click asks.
        fw::DialogAnswer pick;
        pick.choice = caption;
        dialogs.answer(pick);
        if (then)
            dialogs.answer(*then);
        // Clicking the field's action button shows the menu through the dialog host, which takes
        // the queued pick by its caption.
        editor->scriptsSleepField().actionButton().click();
    }

    // The pending dictionary is turned into a QVariantMap so that whole entries can be compared in
    // one EXPECT.
    QVariantMap scripts() const { return ns::variantFromObject(editor->currentScriptData.get()).toMap(); }

    settingUI5Scope scope;
    fw::ScriptedDialogs dialogs;
    QTemporaryDir folder;
    settingUI5* editor = nullptr;
};

// The clipboard gets both the file URL and its bare name as text. QClipboard takes ownership of
// the QMimeData, so it is not deleted here.
void putFileOnClipboard(const QString& path)
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(QFileInfo(path).fileName());
    QGuiApplication::clipboard()->setMimeData(data);
}

// A file is accepted by a ".sh" name or by script content. A missing file can only be judged by
// its name, so a missing "gone.sh" passes and a missing "gone.txt" fails. A folder never passes.
// The sleep and wake fields follow the same rule.
TEST_F(settingUI5ScriptsTest, TheFieldsTakeShellScriptsOnly)
{
    struct Case {
        const char* name;
        QString path;
        bool accepted;
    };
    const Case cases[] = {
        {"a script by its name", file("sleep.sh"), true},
        {"a script by its contents", file("sleep-hook"), true},
        {"a text file", file("notes.txt", "slept well\n"), false},
        {"a missing script, by its name", missing("gone.sh"), true},
        {"a missing text file", missing("gone.txt"), false},
        {"a folder", folder.path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editor->scriptsSleepField().acceptDroppedFile(QFileInfo(c.path)), c.accepted);
        EXPECT_EQ(editor->scriptsWakeField().acceptDroppedFile(QFileInfo(c.path)), c.accepted);
    }
}

// A field whose file has gone gets the same menu as an empty field. A text file on the clipboard
// is named but its Paste is disabled, while a missing ".sh" can be pasted. The Option key replaces
// Copy with Copy path, and the field's own script on the clipboard disables Paste.
TEST_F(settingUI5ScriptsTest, TheActionMenuFollowsTheFieldTheClipboardAndTheOptionKey)
{
    const QString script = file("sleep.sh");
    const QString other = file("other.sh");
    const QString text = file("notes.txt", "slept well\n");
    const QStringList emptyField = {"choose:Choose Shell Script...", "-", "paste:Paste [off]"};
    // A field that holds sleep.sh always has the same items; only the Copy and Paste entries
    // change from case to case.
    const auto heldFieldWith = [](const QString& copy, const QString& paste) {
        return QStringList{"sif:Show In Finder", "-",          "cut:Cut \"sleep.sh\"", copy, paste, "-",
                           "remove:Clear",       "-",          "choose:Choose Shell Script..."};
    };
    struct Case {
        const char* name;
        QString fieldPath;
        QString clipboardFile;  // empty: no file on the clipboard
        bool optionKey;
        QStringList menu;
    };
    const Case cases[] = {
        {"an empty field", {}, {}, false, emptyField},
        {"a field whose file has gone", missing("gone.sh"), {}, false, emptyField},
        {"a script on the clipboard", {}, other, false,
         {"choose:Choose Shell Script...", "-", "paste:Paste \"other.sh\""}},
        {"a text file on the clipboard", {}, text, false,
         {"choose:Choose Shell Script...", "-", "paste:Paste \"notes.txt\" [off]"}},
        {"a missing script on the clipboard", {}, missing("later.sh"), false,
         {"choose:Choose Shell Script...", "-", "paste:Paste \"later.sh\""}},
        {"a field with a script", script, {}, false, heldFieldWith("copy:Copy \"sleep.sh\"", "paste:Paste [off]")},
        {"the Option key held", script, {}, true,
         heldFieldWith("copyPath:Copy path to \"sleep.sh\"", "paste:Paste [off]")},
        {"the field's own script on the clipboard", script, script, false,
         heldFieldWith("copy:Copy \"sleep.sh\"", "paste:Paste \"sleep.sh\" [off]")},
        {"another script on the clipboard", script, other, false,
         heldFieldWith("copy:Copy \"sleep.sh\"", "paste:Paste \"other.sh\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one editor, so the field path, the clipboard and the Option key are set
        // again for every case.
        editor->scriptsSleepField().setFilePath(c.fieldPath);
        QGuiApplication::clipboard()->clear();
        if (!c.clipboardFile.isEmpty())
            putFileOnClipboard(c.clipboardFile);
        // The lambda refers to the case by reference. The cases array lives until the end of the
        // test body, and TearDown clears the override after that.
        settingUI5::setOptionKeyForTesting([&c] { return c.optionKey; });
        EXPECT_EQ(sleepFieldMenu(), c.menu);
    }
}

// Each step builds on the state the step before left behind, so they cannot be reordered. Choose
// fills the field, Copy and Cut put the file on the clipboard, Paste takes it back, and Clear
// empties the field.
TEST_F(settingUI5ScriptsTest, EachChoiceOfTheMenuDoesItsPart)
{
    const QString script = file("sleep.sh");
    const QString other = file("other.sh");
    QClipboard& clipboard = *QGuiApplication::clipboard();
    KLFileSelector& field = editor->scriptsSleepField();

    // Choose: the open panel, as a sheet of the editor, offers shell scripts.
    fw::DialogAnswer picked;
    picked.path = script;
    choose(QStringLiteral("Choose Shell Script..."), picked);
    // The panel is an OpenFile request with the editor as its parent, and only the "*.sh" filter
    // is offered.
    EXPECT_EQ(dialogs.last().kind, fw::DialogKind::OpenFile);
    EXPECT_EQ(dialogs.last().within, editor);
    EXPECT_EQ(dialogs.last().fileTypes, QStringList{"Shell Script (*.sh)"});
    EXPECT_EQ(field.filePath(), script);

    // A cancelled panel changes nothing.
    fw::DialogAnswer cancelled;
    cancelled.button = fw::DialogButton::Cancel;
    // A Cancel answer from the panel leaves the path chosen before.
    choose(QStringLiteral("Choose Shell Script..."), cancelled);
    EXPECT_EQ(field.filePath(), script);

    // The Copy caption names the file by its file name, which is sleep.sh at this point.
    choose(QStringLiteral("Copy \"sleep.sh\""));
    ASSERT_NE(clipboard.mimeData(), nullptr);
    // Copy puts both the file URL and the bare file name on the clipboard, the same form that
    // putFileOnClipboard builds.
    EXPECT_EQ(clipboard.mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(script)});
    EXPECT_EQ(clipboard.text(), "sleep.sh");

    // The menu offers "Copy path to" only while the Option key reads as held. The override is
    // removed right after, so the next captions are the plain ones again.
    settingUI5::setOptionKeyForTesting([] { return true; });
    choose(QStringLiteral("Copy path to \"sleep.sh\""));
    EXPECT_EQ(clipboard.text(), script);
    // Copying the path leaves only text on the clipboard; no URL from the earlier Copy remains.
    EXPECT_FALSE(clipboard.mimeData()->hasUrls());
    settingUI5::setOptionKeyForTesting({});

    putFileOnClipboard(other);
    choose(QStringLiteral("Paste \"other.sh\""));
    EXPECT_EQ(field.filePath(), other);

    // After the paste the field holds other.sh, so the Cut caption names it. Cutting empties the
    // field and leaves the file on the clipboard.
    choose(QStringLiteral("Cut \"other.sh\""));
    EXPECT_TRUE(field.filePath().isEmpty());
    EXPECT_EQ(clipboard.mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(other)});

    // The clipboard still holds other.sh after the cut, so it can be pasted straight back before
    // Clear.
    choose(QStringLiteral("Paste \"other.sh\""));
    EXPECT_EQ(field.filePath(), other);
    choose(QStringLiteral("Clear"));
    EXPECT_TRUE(field.filePath().isEmpty());

    // Every change went into the pending data under the field's moment.
    EXPECT_EQ(scripts(), (QVariantMap{{"onACSleep", QVariantMap{{"path", ""}}}}));
}

// The menu is built while other.sh is on the clipboard, so its Paste item is enabled. The
// clipboard is then replaced with plain text before that item is chosen, and the paste must find
// no file and keep the current script.
TEST_F(settingUI5ScriptsTest, PastingWhatLeftTheClipboardKeepsTheScript)
{
    const QString script = file("sleep.sh");
    KLFileSelector& field = editor->scriptsSleepField();
    field.setFilePath(script);
    putFileOnClipboard(file("other.sh"));
    fw::MainMenuBar holder;
    fw::MenuItem* menu = &holder.addMenu(QStringLiteral("actions"), QString());
    editor->scriptsSleepField_actionMenuCreate(field, menu);
    QGuiApplication::clipboard()->setText(QStringLiteral("no file"));
    // The selection handler is called directly with the stale menu's "paste" item, without going
    // through the action button.
    editor->scriptsSleepField_actionMenuSelected(field, *menu->Child(QStringLiteral("paste")));
    EXPECT_EQ(field.filePath(), script);
}

// Each case runs twice. With updating on, the change must leave the data exactly as it was set up;
// with updating off, the data must match `after`.
TEST_F(settingUI5ScriptsTest, ChangesLandInTheEntryOfTheShownMoment)
{
    using Entry = QVariantMap;
    struct Case {
        const char* name;
        QVariantMap before;
        const char* tag;
        bool boxBefore;
        std::function<void(settingUI5&)> change;
        QVariantMap after;
    };
    const QString script = file("wake.sh");
    // These factories return the change to apply, so a case can name it inline; setSleepBox always
    // acts on box 0, the box that shares the field's tag.
    const auto setSleepPath = [](const QString& path) {
        return [path](settingUI5& e) { e.scriptsSleepField().setFilePath(path); };
    };
    const auto setSleepBox = [](bool ticked) {
        return [ticked](settingUI5& e) { e.scriptEnabled(0)->setValue(ticked); };
    };
    // A first path creates an entry that holds only "path". Clearing a path writes an empty "path"
    // and keeps "isDisabled". A box writes "isDisabled" as the inverse of its tick and keeps the
    // path. A value that is not a dictionary is replaced by a new entry.
    const Case cases[] = {
        {"a first path", {}, "onACSleep", true, setSleepPath(script), {{"onACSleep", Entry{{"path", script}}}}},
        {"a cleared path keeps the entry's switch",
         {{"onACSleep", Entry{{"path", "/old.sh"}, {"isDisabled", true}}}}, "onACSleep", true, setSleepPath({}),
         {{"onACSleep", Entry{{"path", ""}, {"isDisabled", true}}}}},
        {"unticking on battery leaves the adapter's entry", {{"onACSleep", Entry{{"path", "/ac.sh"}}}},
         "onBatterySleep", true, setSleepBox(false),
         {{"onACSleep", Entry{{"path", "/ac.sh"}}}, {"onBatterySleep", Entry{{"isDisabled", true}}}}},
        {"ticking keeps the entry's path", {{"onBatterySleep", Entry{{"path", "/b.sh"}, {"isDisabled", true}}}},
         "onBatterySleep", false, setSleepBox(true),
         {{"onBatterySleep", Entry{{"path", "/b.sh"}, {"isDisabled", false}}}}},
        {"a value that is no entry is replaced", {{"onACSleep", "broken"}}, "onACSleep", true, setSleepPath(script),
         {{"onACSleep", Entry{{"path", script}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool updating : {true, false}) {
            // The setup below runs with updating on so that it writes nothing itself; the data is
            // replaced afterwards in any case.
            editor->updating = true;
            editor->scriptEnabled(0)->setValue(c.boxBefore);
            // The field starts at "/before.sh", so both setting a new path and clearing it are
            // real changes.
            editor->scriptsSleepField().setFilePath(QStringLiteral("/before.sh"));
            // Retagging both controls decides which key the change lands under, for example
            // "onBatterySleep" in the battery cases.
            editor->scriptsSleepField().tag = QString::fromLatin1(c.tag);
            editor->scriptEnabled(0)->tag = QString::fromLatin1(c.tag);
            editor->currentScriptData = ns::make<ns::MutableDictionary>();
            const ns::Ref<ns::Object> before = ns::objectFromVariant(c.before);
            // The `before` entries are copied only when it converts to a dictionary.
            if (const auto* entries = ns::cast<ns::Dictionary>(before.get()))
                editor->currentScriptData->addEntriesFromDictionary(entries);
            // This confirms the starting data converts back to `before`, so any difference found
            // later comes from the change alone.
            ASSERT_EQ(scripts(), c.before);

            editor->updating = updating;
            c.change(*editor);
            EXPECT_EQ(scripts(), updating ? c.before : c.after) << (updating ? "while updating" : "");
        }
    }
}

// The Music button's outcomes: Music answering, refusing, not running, or the script
// failing otherwise.
class settingUI5MusicTest : public settingUI5ScriptsTest {
protected:
    // The fixture reuses the script fixture and swaps in an in-memory Music player whose running
    // and authorized states each case sets.
    void SetUp() override
    {
        settingUI5ScriptsTest::SetUp();
        platform::setMusicPlayerOverride(&music);
        // sleepValue(2) is disabled before each click so that the check at the end can show that
        // every outcome enables it again.
        editor->sleepValue(2)->setEnabled(false);
    }
    void TearDown() override
    {
        // The Music override is removed before the base TearDown runs.
        platform::setMusicPlayerOverride(nullptr);
        settingUI5ScriptsTest::TearDown();
    }

    platform::MemoryMusicPlayer music;
};

TEST_F(settingUI5MusicTest, TheButtonRecordsWhatMusicAnswers)
{
    struct Case {
        const char* name;
        bool running;
        bool authorized;
        std::optional<KIV::AppleScriptResult> scripted;  // answers in place of Music
        bool dialog;
        fw::DialogButton pressed;
        bool granted;
    };
    // Only the refused cases ask the user. Two cases use a scripted runner that answers in place
    // of Music, and only the refusal among them leads to a dialog. Every case except "granted"
    // records false.
    const Case cases[] = {
        {"granted", true, true, std::nullopt, false, fw::DialogButton::Action, true},
        {"refused, settings opened", true, false, std::nullopt, true, fw::DialogButton::Action, false},
        {"refused, cancelled", true, false, std::nullopt, true, fw::DialogButton::Cancel, false},
        {"refused by the scripted runner", true, true,
         KIV::AppleScriptResult{false, -1743, QStringLiteral("Not authorized to send Apple events to Music.")}, true,
         fw::DialogButton::Cancel, false},
        {"Music not running", false, true, std::nullopt, false, fw::DialogButton::Action, false},
        {"another failure", true, true, KIV::AppleScriptResult{false, -2741, QStringLiteral("Syntax error.")}, false,
         fw::DialogButton::Action, false},
    };
    // The button shows one picture for each outcome.
    std::map<bool, QImage> outcomeIcons;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        music.running = c.running;
        music.authorized = c.authorized;
        // The stored flag is set to the opposite of the expected answer, so every case shows that
        // the click wrote it.
        dozoveDararOdazuvazod::setAppleMusicHasAuthorization(!c.granted);
        editor->sleepValue(2)->setEnabled(false);
        KIV::AppleScriptRunner previous;
        QStringList asked;
        // In the scripted cases the AppleScript runner is replaced with one that records each
        // source it gets and returns the case's result; the previous runner is put back after the
        // click.
        if (c.scripted)
            previous = KIV::setAppleScriptRunner([&](const QString& source) {
                asked << source;
                return *c.scripted;
            });
        // The scripted dialogs are shared by all cases, so only the requests made after this
        // count.
        const size_t dialogsBefore = dialogs.requests().size();
        // A button press is queued only when a dialog is expected, so an unexpected dialog has no
        // answer waiting for it.
        if (c.dialog)
            dialogs.press(c.pressed);

        editor->button_appleMusicAuthorize().click();

        if (c.scripted) {
            KIV::setAppleScriptRunner(previous);
            // The button sends exactly one script, a player-state query to Music.
            EXPECT_EQ(asked, QStringList{"tell application \"Music\" to get player state"});
        }
        // ASSERT, because the checks below read dialogs.last(), which would otherwise be a request
        // from an earlier case.
        ASSERT_EQ(dialogs.requests().size() - dialogsBefore, c.dialog ? 1u : 0u);
        if (c.dialog) {
            const fw::DialogRequest& shown = dialogs.last();
            const QString app = KIV::infoLocalizedAppName(kit::application());
            EXPECT_EQ(shown.message, app + " is not Authorized to control Apple Music");
            EXPECT_EQ(shown.explanation,
                      QStringLiteral("Apple Music cannot be paused by %1 or resumed, to correct this please open "
                                     "\"System Preferences\", select \"Security\", select \"Automation\", find %1 "
                                     "and select \"Music\". Once done, come back to \"Nocturo\" and click on "
                                     "\"Authorize\" again.")
                          .arg(app));
            EXPECT_EQ(shown.actionCaption, "Open System Preferences");
            EXPECT_EQ(shown.cancelCaption, "Cancel");
            // Unlike the open panel, this alert has no parent window.
            EXPECT_EQ(shown.within, nullptr);
        }
        EXPECT_EQ(dozoveDararOdazuvazod::appleMusicHasAuthorization(), c.granted);
        EXPECT_TRUE(editor->sleepValue(2)->isEnabled());
        const QImage icon = editor->button_appleMusicAuthorize().icon().pixmap(16, 16).toImage();
        EXPECT_FALSE(icon.isNull());
        // try_emplace keeps the first icon seen for each outcome, and every later case with the
        // same outcome must match it.
        outcomeIcons.try_emplace(c.granted, icon);
        EXPECT_EQ(icon, outcomeIcons.at(c.granted));
    }
    // Both outcomes occurred, and they show different pictures.
    ASSERT_EQ(outcomeIcons.size(), 2u);
    EXPECT_NE(outcomeIcons.at(true), outcomeIcons.at(false));
}

}
