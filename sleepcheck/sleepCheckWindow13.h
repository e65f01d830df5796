#pragma once
// The sleep check: a sheet of the history window that shows what keeps the Mac from idle
// sleep now (three settings, each with a verdict and a fix) and the processes that hold
// sleep-preventing power assertions, refreshed every second while it can be seen.
#include "bridge/nsAppKit.h"
#include "fw/ui/Window.h"

#include <QString>

class sleepCheckWindow13 : public fw::Window {
    Q_OBJECT

public:
    // Builds the window hidden; create<sleepCheckWindow13>() runs its Open, and the caller
    // shows it with ShowWithin on the history window.
    explicit sleepCheckWindow13(QWidget* parent = nullptr);
    ~sleepCheckWindow13() override;

    // Whether a sleep check window is open now (from its Open to its Close), so that
    // callers open at most one.
    static bool windowIsOpen() { return isOpen_; }

    // The owner-name table: replaces the name of a process or assertion owner that it
    // knows with a friendly one and the message with an explanation, and gives its icon
    // (nil when it has none). What it does not know comes back unchanged, icon nil. Needs
    // no window.
    static void cleanedUpNameMessage(QString& name, QString& message, ns::Ref<ns::Image>& icon);

    void Open() override;
    void Close() override;

private:
    static inline bool isOpen_ = false;
};
