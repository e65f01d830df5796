#pragma once
// A framework HTML viewer on QTextBrowser: local pages and page texts, no scripts. Every
// URL the view is about to load (a followed link or a load it is asked for) passes
// CancelLoadHandler first; a true answer keeps the view where it is. The view reads files
// only inside the folder it was given access to, so a page cannot pull in anything else.
// Linked style sheets, flex boxes, floats and media queries are beyond the text engine:
// pages render plainly but legibly.
#include "fw/ui/Control.h"

#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

namespace fw {

class HtmlView : public QTextBrowser, public Control {
    Q_OBJECT

public:
    explicit HtmlView(QWidget* parent);

    std::function<void(const QString& url)> DocumentBeginHandler;
    std::function<void(const QString& url)> DocumentCompleteHandler;
    std::function<void(const QString& title)> TitleChangedHandler;
    std::function<void(int errorNumber, const QString& message)> ErrorHandler;
    std::function<bool(const QString& url)> CancelLoadHandler;

    // Error numbers the view reports (as the Mac's URL loading system numbers them).
    static constexpr int kErrorFileDoesNotExist = -1100;
    static constexpr int kErrorUnsupportedURL = -1002;

    // Loads a local file (with an optional fragment to show), reading only files inside
    // folder. The load passes CancelLoadHandler like a followed link.
    void loadFileWithAccessToFolder(const QString& file, const QString& fragment, const QString& folder);
    // Shows a page text whose relative references resolve against baseFile.
    void LoadPage(const QString& html, const QString& baseFile);
    // The URL of the page shown, as a text ("file://..."), fragment dropped.
    QString currentPageURL() const { return pageURL_; }
    QString pageSource() const { return pageSource_; }
    QString accessFolder() const { return accessFolder_; }

    // A page text shown over a page of the history is a step of its own: back leads to
    // that page first.
    bool CanGoBack() const { return isBackwardAvailable() || showsTextOverHistory(); }
    bool CanGoForward() const { return isForwardAvailable(); }
    void GoBack();
    void GoForward() { goThroughHistory(1); }
    // Whether a page text (LoadPage) is shown rather than a file.
    bool showsPageText() const { return showsPageText_; }

    // The text zoom steps of the view's own (one point each).
    void ZoomTextIn() { zoomIn(1); }
    void ZoomTextOut() { zoomOut(1); }
    // The page zoom: a factor of the base font size (1 is unzoomed).
    double pageZoom() const { return pageZoom_; }
    void setPageZoom(double zoom);

    // Follows a link of the shown page as a click does.
    void followLink(const QUrl& url);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    bool insideAccessFolder(const QString& path) const;
    bool showsTextOverHistory() const { return showsPageText_ && !historyUrl(0).isEmpty(); }
    void goThroughHistory(int step);
    void finishLoad(const QUrl& name);

    QString accessFolder_;
    QString pageURL_;
    QString pageSource_;
    double pageZoom_ = 1;
    bool showsPageText_ = false;
    qreal basePointSize_ = 0;
};

}
