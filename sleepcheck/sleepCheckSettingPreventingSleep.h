#pragma once
// The row of one power setting in the sleep check: a verdict icon, a one-line message and
// a Fix button over a rounded background box. The row knows nothing of power settings:
// the window's check writes the message and says whether the setting is in order and
// whether it can be fixed; a press of Fix raises fixThis for the window to act on.
#include "fw/ui/ContainerControl.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"

#include <functional>

class infoListBackgroundBox;

class sleepCheckSettingPreventingSleep : public fw::ContainerControl {
    Q_OBJECT

public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 26;

    explicit sleepCheckSettingPreventingSleep(QWidget* parent);

    // Stores the flag and shows the check mark (true) or the caution sign (false), also
    // when the value is the one already stored.
    bool isValid() const { return misValid; }
    void setIsValid(bool valid);
    // The enabled state of fixButton; the button stays visible either way.
    bool isFixable() const;
    void setIsFixable(bool fixable);

    // The verdict image, drawn without a frame.
    fw::ImageWell& icon() const { return *icon_; }
    fw::Label& message() const { return *message_; }
    fw::PushButton& fixButton() const { return *fixButton_; }
    // The box behind the row's controls; null until the row has opened, then the same box
    // for the row's life. A handler of Open may recolour it.
    infoListBackgroundBox* backgroundBox = nullptr;

    // Fills the box with element 0 or 1 of the alternating content colours (the
    // palette's base and alternate base), now and after every change of appearance.
    void setBoxColorIndex(qint64 index);

    // Raised once per press of Fix, with nothing else changed.
    std::function<void()> fixThis;
    // The container's Open: builds the background box, then raises OpenHandler.
    void Open() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void fixButton_Action();
    void applyBoxColor();

    bool misValid = false;
    qint64 boxColorIndex_ = 0;
    fw::ImageWell* icon_;
    fw::Label* message_;
    fw::PushButton* fixButton_;
};
