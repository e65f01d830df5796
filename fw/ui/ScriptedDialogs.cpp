/*
 * Installs itself as DialogHost's responder when constructed and restores the responder it
 * replaced when destroyed.
 */
#include "fw/ui/ScriptedDialogs.h"

namespace fw {

ScriptedDialogs::ScriptedDialogs()
{
    previous_ = DialogHost::setResponder([this](const DialogRequest& request) { return respond(request); });
}

ScriptedDialogs::~ScriptedDialogs()
{
    DialogHost::setResponder(std::move(previous_));
}

DialogAnswer ScriptedDialogs::respond(const DialogRequest& request)
{
    requests_.push_back(request);
    if (!script_.empty()) {
        DialogAnswer next = script_.front();
        script_.pop_front();
        return next;
    }
    // A message without a cancel caption offers only its action button, so the default answer
    // presses that. The suppression box is left as the request had it.
    const bool offersCancel = request.kind != DialogKind::Message || !request.cancelCaption.isEmpty();
    DialogAnswer wayOut;
    wayOut.button = offersCancel ? DialogButton::Cancel : DialogButton::Action;
    wayOut.suppressionChecked = request.suppressionChecked;
    return wayOut;
}

}
