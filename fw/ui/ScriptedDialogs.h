#pragma once
// A scripted stand-in for the user in front of the dialogs: while it lives it answers
// every DialogHost request from its script, in order, and records the request. With the
// script used up it takes the way out a dialog offers (Cancel when there is one, the
// default button otherwise), so a forgotten answer never blocks a test.
#include "fw/ui/DialogHost.h"

#include <deque>
#include <vector>

namespace fw {

class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void answer(const DialogAnswer& answer) { script_.push_back(answer); }
    void press(DialogButton button)
    {
        DialogAnswer pressed;
        pressed.button = button;
        answer(pressed);
    }

    const std::vector<DialogRequest>& requests() const { return requests_; }
    const DialogRequest& last() const { return requests_.back(); }

private:
    DialogAnswer respond(const DialogRequest& request);

    std::deque<DialogAnswer> script_;
    std::vector<DialogRequest> requests_;
    DialogHost::Responder previous_;
};

}
