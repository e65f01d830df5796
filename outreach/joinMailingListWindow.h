#pragma once
// The mailing-list window: offered at start-up on every fifth counted launch until the
// user has answered, it shows the built-in sign-up page (signupPage.h) and turns the
// page's special links into window actions. The application object asks shouldShow
// once per launch and shows the implicit instance only when it answers true.
//
// The page never closes its window from inside the view's callbacks: it starts safeClose,
// whose Action closes the window 1 ms later from the event loop, through the fade.
#include "fw/Timer.h"
#include "fw/ui/Window.h"

#include <QPointer>
#include <QString>
#include <memory>

class NSWindowCloseAnimation;
class WebHtmlView;

class joinMailingListWindow : public fw::Window {
    Q_OBJECT

public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 226;
    static inline const QString kLaunchCountKey = QStringLiteral("maillingList.launchCount");
    static inline const QString kHasInteractedKey = QStringLiteral("maillingList.hasInteracted");

    // The launch interval of the schedule; the application object sets it before it asks.
    static inline long long showOnLaunchNumber = 3;
    // Launches counted while the user has not answered, and whether the user has.
    static long long launchCount();
    static void setLaunchCount(long long count);
    static bool hasInteracted();
    static void setHasInteracted(bool answered);
    // The publisher's sign-up confirmation page ("KLMailingListConfirmURL" of Info.plist);
    // a navigation to exactly this address means the user signed up. Empty: none.
    static QString& signupConfirmURL();

    // Counts this launch and answers whether the window is due at it.
    static bool shouldShow();
    // The open window of this class, or a new one, still hidden.
    static joinMailingListWindow* joinMailingListWindowInstance();

    joinMailingListWindow();

    // Centres the window on its screen, then shows it.
    void Show();

    NSWindowCloseAnimation* closeAnimation() const;
    WebHtmlView* HTMLViewer1() const;
    fw::Timer& safeClose() const { return *msafeClose; }

    // The page text as loaded into the view.
    QString currentPage;

    virtual void HTMLViewer1_Open(WebHtmlView& view);
    virtual bool HTMLViewer1_CancelLoad(WebHtmlView& view, const QString& url);
    virtual void HTMLViewer1_Error(WebHtmlView& view, long long errorNumber, const QString& message);
    virtual void safeClose_Action(fw::Timer& timer);

    void AddMenuHandlers() override;
    void Open() override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;
    bool CancelClose(bool appQuitting) override;
    bool KeyDown(const QString& key) override;
    virtual bool _FileClose_Action();

protected:
    // The page follows the window's appearance as it changes.
    void changeEvent(QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    QPointer<NSWindowCloseAnimation> mcloseAnimation;
    QPointer<WebHtmlView> mHTMLViewer1;
    std::unique_ptr<fw::Timer> msafeClose;
    bool pageDark_ = false;
};
