/*
 * Keeps one presenter in a function-local static; showMessageBox calls it, and logs the text when
 * none is installed.
 */
#include "bridge/MessageBox.h"

#include "bridge/Log.h"

namespace ns {

namespace {
MessageBoxPresenter& presenter()
{
    static MessageBoxPresenter p;
    return p;
}
}

void setMessageBoxPresenter(MessageBoxPresenter p)
{
    presenter() = std::move(p);
}

void showMessageBox(const QString& text)
{
    if (presenter())
        presenter()(text);
    else
        log(text);
}

}
