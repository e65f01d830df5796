/*
 * Exercises DialogHost::run with ScriptedDialogs as the responder. While a ScriptedDialogs object
 * lives, it records each request and answers from a queue filled in order by answer() and press().
 * Once the queue is empty, it answers Cancel for requests with a cancel caption and for panels and
 * prompts, and Action for a message with only its default button. Responders nest, and the
 * innermost living one gets every request until it is destroyed.
 */
#include "fw/ui/DialogHost.h"
#include "fw/ui/ScriptedDialogs.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Every request field must reach the responder unchanged, and kCancel must arrive as the caption
// "Cancel". A request whose kind is left unset is recorded as a Message. The answer's button and
// suppression flag come straight from the script.
TEST(DialogHost, ScriptedResponderRecordsTheRequestAndAnswersFromItsScript)
{
    fw::ScriptedDialogs dialogs;
    fw::DialogAnswer scripted;
    scripted.button = fw::DialogButton::Alternate;
    scripted.suppressionChecked = true;
    dialogs.answer(scripted);

    QWidget sheetParent;
    fw::DialogRequest request;
    request.title = QStringLiteral("Nocturo");
    request.message = QStringLiteral("Nocturo debug options");
    request.explanation = QStringLiteral("These options can help.");
    request.icon = fw::DialogIcon::Caution;
    request.actionCaption = QStringLiteral("Enable logging");
    request.cancelCaption = fw::DialogRequest::kCancel;
    request.alternateCaption = QStringLiteral("Reset Preferences");
    request.suppressionCaption = QStringLiteral("Do not ask me again");
    request.within = &sheetParent;
    const fw::DialogAnswer answer = fw::DialogHost::run(request);

    EXPECT_EQ(answer.button, fw::DialogButton::Alternate);
    EXPECT_TRUE(answer.suppressionChecked);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const fw::DialogRequest& seen = dialogs.last();
    EXPECT_EQ(seen.kind, fw::DialogKind::Message);
    EXPECT_EQ(seen.message, request.message);
    EXPECT_EQ(seen.explanation, request.explanation);
    EXPECT_EQ(seen.icon, fw::DialogIcon::Caution);
    EXPECT_EQ(seen.actionCaption, QStringLiteral("Enable logging"));
    EXPECT_EQ(seen.cancelCaption, QStringLiteral("Cancel"));
    EXPECT_EQ(seen.alternateCaption, QStringLiteral("Reset Preferences"));
    EXPECT_EQ(seen.suppressionCaption, QStringLiteral("Do not ask me again"));
    EXPECT_EQ(seen.within, &sheetParent);
}

// The first two cases use up the scripted presses in order, Cancel then Action. The rest run with
// an empty script and show the fallback for each kind. No answer carries a path, and every call is
// recorded, scripted or not.
TEST(DialogHost, AnswersInScriptOrderThenTakesTheWayOut)
{
    struct Case {
        const char* name;
        fw::DialogKind kind;
        QString cancelCaption;
        fw::DialogButton expected;
    };
    const Case cases[] = {
        {"scripted first", fw::DialogKind::Message, {}, fw::DialogButton::Cancel},
        {"scripted second", fw::DialogKind::Message, {}, fw::DialogButton::Action},
        {"message with only its default button", fw::DialogKind::Message, {}, fw::DialogButton::Action},
        {"message with a cancel button", fw::DialogKind::Message, fw::DialogRequest::kCancel,
         fw::DialogButton::Cancel},
        {"open panel", fw::DialogKind::OpenFile, {}, fw::DialogButton::Cancel},
        {"folder panel", fw::DialogKind::ChooseFolder, {}, fw::DialogButton::Cancel},
        {"save panel", fw::DialogKind::SaveFile, {}, fw::DialogButton::Cancel},
        {"authorisation prompt", fw::DialogKind::Authorization, {}, fw::DialogButton::Cancel},
    };
    fw::ScriptedDialogs dialogs;
    dialogs.press(fw::DialogButton::Cancel);
    dialogs.press(fw::DialogButton::Action);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::DialogRequest request;
        request.kind = c.kind;
        request.cancelCaption = c.cancelCaption;
        const fw::DialogAnswer answer = fw::DialogHost::run(request);
        EXPECT_EQ(answer.button, c.expected);
        EXPECT_TRUE(answer.path.isEmpty());
    }
    EXPECT_EQ(dialogs.requests().size(), std::size(cases));
}

TEST(DialogHost, PanelsAndPromptsCarryTheirTexts)
{
    fw::ScriptedDialogs dialogs;
    fw::DialogAnswer chosen;
    chosen.path = QStringLiteral("/tmp/history.zip");
    // The first scripted answer, with its path, goes to the save panel. The bare Action press that
    // follows goes to the prompt.
    dialogs.answer(chosen);
    dialogs.press(fw::DialogButton::Action);

    fw::DialogRequest save;
    save.kind = fw::DialogKind::SaveFile;
    save.suggestedName = QStringLiteral("Sleep History.zip");
    save.fileTypes = {QStringLiteral("Zip archive (*.zip)")};
    // The returned path is the scripted one, not the suggested name.
    EXPECT_EQ(fw::DialogHost::run(save).path, QStringLiteral("/tmp/history.zip"));

    fw::DialogRequest prompt;
    prompt.kind = fw::DialogKind::Authorization;
    prompt.message = QStringLiteral("Modifying the power management settings requires approval by you, the customer.");
    EXPECT_EQ(fw::DialogHost::run(prompt).button, fw::DialogButton::Action);

    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[0].suggestedName, QStringLiteral("Sleep History.zip"));
    EXPECT_EQ(dialogs.requests()[0].fileTypes, QStringList{QStringLiteral("Zip archive (*.zip)")});
    EXPECT_EQ(dialogs.requests()[1].message, prompt.message);
}

// Each run is recorded by exactly one responder: the inner one while it is in scope, then the
// outer one.
TEST(DialogHost, AnInnerResponderGivesWayToTheOuterOneWhenItEnds)
{
    fw::ScriptedDialogs outer;
    {
        fw::ScriptedDialogs inner;
        fw::DialogHost::run(fw::DialogRequest{});
        EXPECT_EQ(inner.requests().size(), 1u);
    }
    fw::DialogHost::run(fw::DialogRequest{});
    EXPECT_EQ(outer.requests().size(), 1u);
}

}
