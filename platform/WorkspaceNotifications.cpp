/*
 * Keeps one process-wide list of observers, each with its token, name and shared callback. post
 * first collects the tokens whose name matches. It then looks each token up again just before
 * calling it, which gives the header's rules for observers added or removed during delivery.
 */
#include "platform/WorkspaceNotifications.h"

#include <algorithm>

namespace platform {

WorkspaceNotifications& WorkspaceNotifications::shared()
{
    static WorkspaceNotifications centre;
    return centre;
}

int WorkspaceNotifications::observe(const QString& name, Callback callback)
{
    // Tokens start at 1 and rise by one each time, so two observers never share a token.
    const int token = nextToken_++;
    observers_.push_back({token, name, std::make_shared<Callback>(std::move(callback))});
    return token;
}

void WorkspaceNotifications::removeObserver(int token)
{
    std::erase_if(observers_, [token](const Observer& observer) { return observer.token == token; });
}

void WorkspaceNotifications::post(const QString& name, const QVariantMap& userInfo)
{
    std::vector<int> tokens;
    for (const Observer& observer : observers_)
        if (observer.name == name)
            tokens.push_back(observer.token);
    // Each token is searched for anew because an earlier callback may have erased entries and
    // shifted the vector.
    for (const int token : tokens) {
        const auto found = std::find_if(observers_.begin(), observers_.end(),
                                        [token](const Observer& observer) { return observer.token == token; });
        if (found == observers_.end())
            continue;
        // Held here so that a callback removing itself stays alive until it returns.
        const std::shared_ptr<Callback> callback = found->callback;
        (*callback)(name, userInfo);
    }
}

}
