#pragma once
// The framework's modal message box with a single button, for the few bridge operations
// that tell the user of a failure themselves. The application installs a presenter that
// shows it; until then the text goes to the log, so nothing is lost without a display.
#include <QString>
#include <functional>

namespace ns {

using MessageBoxPresenter = std::function<void(const QString& text)>;

// An empty function puts the log back.
void setMessageBoxPresenter(MessageBoxPresenter presenter);
void showMessageBox(const QString& text);

}
