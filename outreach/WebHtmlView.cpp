#include "outreach/WebHtmlView.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <memory>

namespace {

// Hosts under ".invalid" exist nowhere; pages use them for addresses that stand for an
// action of the window, which the navigation watch takes. Anything else asking for one
// (a prefetch, a subresource) stops here instead of at a resolver.
class invalidHostBlocker : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString host = info.requestUrl().host();
        if (host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid")))
            info.block(true);
    }
};

}

class WebHtmlView::Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile& profile, WebHtmlView& view) : QWebEnginePage(&profile, &view), view_(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        (void)type;
        (void)isMainFrame;
        return view_.navigationAllowed(url, false);
    }

private:
    WebHtmlView& view_;
};

WebHtmlView::WebHtmlView(QWidget* parent) : QWebEngineView(parent), Control(static_cast<QWidget&>(*this))
{
    auto* page = new Page(sharedProfile(), *this);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // Nothing is asked of the page's origin but what the page itself loads.
    page->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    setPage(page);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
            return;
        // A navigation the watch cancelled was never the page's failure.
        if (info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain && info.errorCode() == -3)
            return;
        if (ErrorHandler)
            ErrorHandler(info.errorCode(), info.errorString());
    });
}

WebHtmlView::~WebHtmlView()
{
    // The page goes before the view that its navigation watch calls.
    QWebEnginePage* shown = page();
    setPage(nullptr);
    delete shown;
}

QWebEngineProfile& WebHtmlView::sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // No storage name: an off-the-record profile, nothing of the pages on disk.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        profile->setUrlRequestInterceptor(new invalidHostBlocker(profile));
    }
    return *profile;
}

bool WebHtmlView::navigationAllowed(const QUrl& url, bool startedByLoadPage)
{
    // The page text arrives as a data address; only LoadPage's own load may use one.
    if (url.scheme() == QLatin1String("data")) {
        const bool ours = startedByLoadPage || loadingPageText_;
        loadingPageText_ = false;
        return ours;
    }
    loadingPageText_ = false;
    if (CancelLoadHandler && CancelLoadHandler(url.toString(QUrl::FullyEncoded)))
        return false;
    return true;
}

void WebHtmlView::childEvent(QChildEvent* event)
{
    QWebEngineView::childEvent(event);
    // The page's widget (the focus proxy) is a child the engine makes and may replace.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

bool WebHtmlView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && KeyDownHandler && KeyDownHandler(*static_cast<QKeyEvent*>(event)))
        return true;
    return QWebEngineView::eventFilter(watched, event);
}

void WebHtmlView::LoadPage(const QString& html, const QUrl& origin)
{
    loadingPageText_ = true;
    page()->setHtml(html, origin);
}

void WebHtmlView::setDrawsBackground(bool draws)
{
    drawsBackground_ = draws;
    page()->setBackgroundColor(draws ? QColor(Qt::white) : QColor(Qt::transparent));
    setAttribute(Qt::WA_TranslucentBackground, !draws);
}

QVariant WebHtmlView::evaluate(const QString& script, int timeoutMs)
{
    // The answer may come after the wait gave up: it then lands in the shared state only.
    struct Answer {
        QVariant value;
        bool given = false;
        QPointer<QEventLoop> waiting;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->waiting = &loop;
    page()->runJavaScript(script, [answer](const QVariant& value) {
        answer->value = value;
        answer->given = true;
        if (answer->waiting)
            answer->waiting->quit();
    });
    if (!answer->given) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return answer->given ? answer->value : QVariant();
}
