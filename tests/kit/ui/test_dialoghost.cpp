/*
 * Checks that once the runner is cleared and the dialog host is in use, a kit dialog reaches the
 * scripted user and returns that user's answer.
 */
#include "kit/ui/KIVDialogHost.h"

#include "fw/ui/ScriptedDialogs.h"
#include "kit/KIVDialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(KIVDialogHost, KitDialogsGoThroughTheDialogHost)
{
    // setDialogRunner hands back the runner it replaces, which is restored at the end for later
    // tests.
    const KIV::DialogRunner previous = KIV::setDialogRunner({});
    KIV::useDialogHost();
    fw::ScriptedDialogs user;
    user.press(fw::DialogButton::Alternate);
    fw::DialogRequest request;
    request.message = QStringLiteral("Nocturo debug options");
    EXPECT_EQ(KIV::runDialog(request).button, fw::DialogButton::Alternate);
    ASSERT_EQ(user.requests().size(), 1u);
    EXPECT_EQ(user.last().message, QStringLiteral("Nocturo debug options"));
    KIV::setDialogRunner(previous);
}

}
