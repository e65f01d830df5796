#pragma once
// The window that asks the user to spread the word about Nocturo: an editable
// recommendation and five buttons that send it by e-mail, to Facebook, Threads or X, or
// to the clipboard. The Help menu takes its implicit instance and calls showSections,
// which hides the unused header, moves the share section up into its place, shrinks the
// window to fit and shows it. One window at most; closing ends it.
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/TextArea.h"
#include "fw/ui/Window.h"

#include "bridge/nsAppKit.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

class socialMediaWindow : public fw::Window {
    Q_OBJECT

public:
    // The control sets: each member knows its index.
    class shareButton : public fw::PushButton {
    public:
        shareButton(QWidget* parent, int index) : fw::PushButton(parent), Index(index) {}
        const int Index;
    };
    // An image well whose drawing can be tinted and turned about its centre.
    class Image : public fw::ImageWell {
    public:
        Image(QWidget* parent, int index) : fw::ImageWell(parent), Index(index) {}
        const int Index;

        // Every drawn pixel of the image takes this colour; nil draws the image's own.
        void setContentTintColor(const ns::Color* color);
        const ns::Color* contentTintColor() const { return tint_.get(); }
        // Turns the drawing by this many degrees, clockwise, about the well's centre.
        void rotateByAngle(double degrees);
        double rotation() const { return rotation_; }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        ns::Ref<ns::Color> tint_;
        double rotation_ = 0;
    };

    // The buttons' indexes.
    enum Destination { kEmail = 0, kFacebook = 1, kThreads = 2, kX = 3, kCopyMessage = 4 };

    // The window's animation behaviour and tabbing mode as the desktop's window system
    // would take them; this desktop animates and tabs windows its own way, so the
    // values are kept for what asks.
    enum AnimationBehavior { AnimationBehaviorDefault = 0, AnimationBehaviorDocumentWindow = 3 };
    enum TabbingMode { TabbingModeAutomatic = 0, TabbingModeDisallowed = 2 };

    static constexpr int kWidth = 600;
    static constexpr int kHeight = 497;
    static inline const QString kTitle = QStringLiteral("Spread the word");
    static inline const QString kInitialMessage = QStringLiteral(
        "Nocturo is the Mac sleep tool. Shows what's stopping sleep, shows how well it sleeps & wakes. Sleep options "
        "help solve sleep problems, improve battery life & can protect against sniffers.");
    static inline const QString kProductPage = QStringLiteral("https://www.kelvane.com/nocturo");
    static inline const QString kEmailSubject =
        QStringLiteral("Nocturo - View a Mac's sleeping habits, solve issues, improve battery life, stop sniffers");
    static inline const QString kFacebookSharePage = QStringLiteral("https://www.facebook.com/sharer/sharer.php");
    static inline const QString kThreadsPostPage = QStringLiteral("https://www.threads.net/intent/post");
    static inline const QString kXPostPage = QStringLiteral("https://x.com/intent/tweet");

    // The open window, or a new one, hidden until showSections shows it.
    static socialMediaWindow* implicitInstance() { return fw::Window::implicitInstance<socialMediaWindow>(); }

    // Builds the form hidden; create<socialMediaWindow>() then runs the Open events.
    socialMediaWindow();

    // The share message for the field's text: the text as it stands, the promotion line
    // with the product page and the hashtags, a blank line between each, none at the end.
    static QString shareMessage(const QString& fieldText);
    // The link that shares the message at that destination: the e-mail, Facebook, Threads
    // or X address with its parameters, each value percent-encoded. Empty for the
    // clipboard and any other index.
    static QString shareLink(int destination, const QString& message);

    // ---- Window events and menu handlers ----
    void AddMenuHandlers() override;
    void Open() override;
    bool _FileClose_Action();

    // Without the header (showHeader false), moves the share section up into the header's
    // place and shrinks the window by as much; then titles it, fills the explanation,
    // gives the buttons the large control size and shows the window in front. A second
    // call finds the section in place and moves nothing.
    void showSections(bool showHeader);

    int animationBehavior() const { return animationBehavior_; }
    int tabbingMode() const { return tabbingMode_; }

    // ---- Control accessors ----
    fw::Label& titleMessage() const { return *mtitleMessage; }
    fw::Label& subTitle() const { return *msubTitle; }
    shareButton& shareButtonAt(int index) const { return *mshareButton.at(std::size_t(index)); }
    Image& ImageAt(int index) const { return *mImage.at(std::size_t(index)); }
    fw::Label& subTitle1() const { return *msubTitle1; }
    fw::TextArea& TextArea1() const { return *mTextArea1; }
    fw::Label& titleMessage1() const { return *mtitleMessage1; }
    fw::Label& thankYou() const { return *mthankYou; }

    // ---- Control handlers ----
    void shareButton_Action(shareButton& sender);
    void TextArea1_Open();
    void Image_Open(Image& sender);

private:
    void _CreateControls0();
    void centreOnFrontScreen();

    QPointer<fw::Label> mtitleMessage;
    QPointer<fw::Label> msubTitle;
    std::vector<shareButton*> mshareButton;
    std::vector<Image*> mImage;
    QPointer<fw::Label> msubTitle1;
    QPointer<fw::TextArea> mTextArea1;
    QPointer<fw::Label> mtitleMessage1;
    QPointer<fw::Label> mthankYou;
    int animationBehavior_ = AnimationBehaviorDefault;
    int tabbingMode_ = TabbingModeAutomatic;
};
