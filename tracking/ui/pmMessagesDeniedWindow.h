#pragma once
// The warning shown when the program cannot read the power daemon's messages in the system
// log: the error it got with the macOS version, and how to give the user's account the
// administrator rights that unblock those messages. A small movable modal dialog; one of
// its two buttons ends it.
#include "fw/ui/Control.h"
#include "fw/ui/Window.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <functional>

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

    class Label : public QLabel, public fw::Control {
    public:
        explicit Label(QWidget* parent);
    };

    // Shows an image without a frame, scaled proportionally up or down to fit.
    class ImageWell : public QWidget, public fw::Control {
    public:
        explicit ImageWell(QWidget* parent);
        std::function<void()> OpenHandler;
        void Open() override;
        const QImage& image() const { return image_; }
        void setImage(const QImage& image);

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        QImage image_;
    };

    class PushButton : public QPushButton, public fw::Control {
    public:
        explicit PushButton(QWidget* parent);
        std::function<void()> ActionHandler;
    };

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

    Label& Label1() { return *label1_; }
    ImageWell& ImageWell1() { return *imageWell1_; }
    Label& Label2() { return *label2_; }
    Label& smallLabel() { return *smallLabel_; }
    PushButton& PushButton1() { return *pushButton1_; }
    PushButton& moreInfoButton() { return *moreInfoButton_; }

    void Open() override;
    bool KeyDown(const QString& key) override;

private:
    void CreateControls();
    void fillSmallLabel();

    void ImageWell1_Open();
    void PushButton1_Action();
    void moreInfoButton_Action();

    Label* label1_ = nullptr;
    ImageWell* imageWell1_ = nullptr;
    Label* label2_ = nullptr;
    Label* smallLabel_ = nullptr;
    PushButton* pushButton1_ = nullptr;
    PushButton* moreInfoButton_ = nullptr;
    int animationBehavior_ = AnimationBehaviorNone;
};
