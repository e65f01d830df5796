/*
 * Keeps the process's one dialog runner in a function-local static; runDialog hands each request
 * to it, or logs a warning and answers Cancel when it is empty.
 */
#include "kit/KIVDialogs.h"

#include <QDebug>

namespace KIV {

namespace {

DialogRunner& runner()
{
    static DialogRunner current;
    return current;
}

}

DialogRunner setDialogRunner(DialogRunner next)
{
    return std::exchange(runner(), std::move(next));
}

fw::DialogAnswer runDialog(const fw::DialogRequest& request)
{
    if (const DialogRunner& run = runner())
        return run(request);
    qWarning().noquote() << "KIV.runDialog no dialog runner for" << request.message;
    fw::DialogAnswer cancelled;
    cancelled.button = fw::DialogButton::Cancel;
    return cancelled;
}

}
