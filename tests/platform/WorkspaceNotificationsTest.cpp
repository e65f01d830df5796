/*
 * Checks that a workspace notification centre calls only the observers registered under the posted
 * name, in the order they registered and with the posted info map; an observer removed during a
 * delivery is skipped at once, while one added during it waits for the next post.
 */
#include "platform/WorkspaceNotifications.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(WorkspaceNotifications, DeliversByNameInTheOrderObserversRegistered)
{
    WorkspaceNotifications centre;
    QStringList heard;
    centre.observe(kWillSleepNotification, [&](const QString& name, const QVariantMap&) { heard << "a " + name; });
    centre.observe(kDidWakeNotification, [&](const QString& name, const QVariantMap&) { heard << "b " + name; });
    centre.observe(kWillSleepNotification,
                   [&](const QString&, const QVariantMap& info) { heard << "c " + info.value("k").toString(); });
    centre.post(kWillSleepNotification, {{"k", "v"}});
    centre.post("NSWorkspaceSomethingElse");
    // b listens for another name and nothing listens for the unknown one, so only a and c run,
    // with c receiving the value "v".
    EXPECT_EQ(heard, QStringList({"a NSWorkspaceWillSleepNotification", "c v"}));
}

TEST(WorkspaceNotifications, ChangesDuringDeliveryTakeEffectForLaterPosts)
{
    WorkspaceNotifications centre;
    QStringList heard;
    int first = 0;
    int second = 0;
    int added = 0;
    first = centre.observe(kDidWakeNotification, [&](const QString&, const QVariantMap&) {
        heard << "first";
        centre.removeObserver(first);
        centre.removeObserver(second);
        added = centre.observe(kDidWakeNotification, [&](const QString&, const QVariantMap&) { heard << "added"; });
    });
    second = centre.observe(kDidWakeNotification, [&](const QString&, const QVariantMap&) { heard << "second"; });
    centre.post(kDidWakeNotification);
    centre.post(kDidWakeNotification);
    // second, removed during the first post, is not called even in that post; added first runs on
    // the second post, when first is already gone.
    EXPECT_EQ(heard, QStringList({"first", "added"}));
    EXPECT_GT(added, 0);
}
