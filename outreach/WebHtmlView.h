#pragma once
// The framework's HTML view for a page whose script must run, on QtWebEngine. Every
// navigation the page is about to make (a followed link, a redirect, one its script
// starts) passes CancelLoadHandler first, with the address as the engine normalised it;
// true cancels it. A load that fails raises ErrorHandler with the engine's error number.
//
// Pages are shown from a page text under a web origin that the caller names, never
// under a file URL: the page's scripts cannot read local files, and pages of that origin
// cannot reach them either. Requests to hosts under ".invalid" are stopped before they
// leave the program, so link addresses that stand for actions never reach a resolver.
#include "fw/ui/Control.h"

#include <QString>
#include <QUrl>
#include <QWebEngineView>
#include <functional>

class QKeyEvent;
class QWebEngineProfile;

class WebHtmlView : public QWebEngineView, public fw::Control {
    Q_OBJECT

public:
    explicit WebHtmlView(QWidget* parent);
    ~WebHtmlView() override;

    std::function<bool(const QString& url)> CancelLoadHandler;
    std::function<void(long long errorNumber, const QString& message)> ErrorHandler;
    // Asked about every key pressed in the page before the page sees it; true keeps the
    // key from the page. The engine hands no unused key back to the window, so a window's
    // keys (Escape) come through here.
    std::function<bool(const QKeyEvent& event)> KeyDownHandler;

    // Shows the page text with origin as its address (relative references resolve
    // against it). The load of the text itself does not pass CancelLoadHandler.
    void LoadPage(const QString& html, const QUrl& origin);

    // Whether the view paints a background of its own under the page; without, what
    // lies behind the view shows where the page sets no background.
    void setDrawsBackground(bool draws);
    bool drawsBackground() const { return drawsBackground_; }

    // Runs the script in the page and waits for its result (tests and callers that need
    // the page's state); an invalid QVariant when the page did not answer in time.
    QVariant evaluate(const QString& script, int timeoutMs = 5000);

    // The profile every view of this kind shares: kept in memory only, no cache or
    // cookies on disk, local file access off.
    static QWebEngineProfile& sharedProfile();

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Page;
    friend class Page;
    bool navigationAllowed(const QUrl& url, bool startedByLoadPage);

    bool drawsBackground_ = true;
    bool loadingPageText_ = false;
};
