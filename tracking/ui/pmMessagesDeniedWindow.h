#pragma once
// The warning shown when the program cannot read the power daemon's messages in the system
// log: the error it got with the macOS version, and how to give the user's account the
// administrator rights that unblock those messages. A small movable modal dialog; one of
// its two buttons ends it.
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/Window.h"

#include <QString>

class pmMessagesDeniedWindow : public fw::Window {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Nocturo");
    static inline const QString kHeadline =
        QStringLiteral("\"Nocturo\" needs to be able to receive Power Management messages in order to decipher what "
                       "your Mac is doing when the screen is turned off.");
    // Lines separated by carriage returns.
    static inline const QString kInstructions = QStringLiteral(
        "To unblock access to diagnostic messages, you need to make sure your user account is an Administrator "
        "account.\r"
        "\r"
        "1. Open \"System Preferences\".\r"
        "2. Go to \"Users & Groups\".\r"
        "3. Click the padlock icon and enter your password.\r"
        "4. Select your account in the left hand sidebar.\r"
        "5. Select \"Allow user to administer this computer\".\r"
        "6. Restart your Mac.");
    static inline const QString kErrorPlaceholder = QStringLiteral("Untitled");
    static inline const QString kOK = QStringLiteral("OK");
    static inline const QString kMoreInformation = QStringLiteral("More Information...");
    static inline const QString kHelpPage = QStringLiteral("commonProblems/adminAccount.html");

    // NSWindowAnimationBehavior values the window chooses between.
    enum AnimationBehavior { AnimationBehaviorNone = 2, AnimationBehaviorAlertPanel = 5 };

    pmMessagesDeniedWindow();

    // The failed access; set both before showing the window.
    qint64 errorcode = 0;
    QString errorMessage;

    // Fills in the error and shows the window without modality.
    void Show();
    // Fills in the error, sounds the alert and shows the window modally; returns once it
    // has closed, by which time the window is gone.
    void ShowModal();

    int animationBehavior() const { return animationBehavior_; }

    fw::Label& Label1() { return *label1_; }
    fw::ImageWell& ImageWell1() { return *imageWell1_; }
    fw::Label& Label2() { return *label2_; }
    fw::Label& smallLabel() { return *smallLabel_; }
    fw::PushButton& PushButton1() { return *pushButton1_; }
    fw::PushButton& moreInfoButton() { return *moreInfoButton_; }

    void Open() override;
    bool KeyDown(const QString& key) override;

private:
    void CreateControls();
    void fillSmallLabel();

    void ImageWell1_Open();
    void PushButton1_Action();
    void moreInfoButton_Action();

    fw::Label* label1_ = nullptr;
    fw::ImageWell* imageWell1_ = nullptr;
    fw::Label* label2_ = nullptr;
    fw::Label* smallLabel_ = nullptr;
    fw::PushButton* pushButton1_ = nullptr;
    fw::PushButton* moreInfoButton_ = nullptr;
    int animationBehavior_ = AnimationBehaviorNone;
};
