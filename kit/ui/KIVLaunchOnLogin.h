#pragma once
// A check box that makes the application open when the user logs in, and shows whether
// it does. The preferences window places one and calls updateStatus when it is
// activated.
#include "fw/ui/Control.h"
#include "kit/KIVLoginItemService.h"

#include <QCheckBox>
#include <optional>

class KIVLaunchOnLogin : public QCheckBox, public fw::Control {
public:
    explicit KIVLaunchOnLogin(QWidget* parent);

    // Finds the application's login-item service.
    void Open() override;
    // The value was changed: registers or removes the login item, then shows the real
    // state. Changes the class makes itself (while `updating`) do nothing.
    virtual void Action();
    // Reads the real state into the check box.
    virtual void updateStatus();

    static QString kCaption(const QString& language = {});

    std::optional<KIV::LoginItemService> mySMAppServiceApp;
    bool updating = false;

private:
    void setValueQuietly(bool checked);
    void showMessage(const QString& text);
    void offerToMoveTheApplication();
};
