/*
 * The help window shows a help book's pages in an HTML view. Its toolbar holds back and forward
 * buttons, an action menu button and a search field. Layout builds the toolbar and sets the window
 * size. CreateControls builds the controls and puts them into toolbar items by index. Static entry
 * points find the open window through currentHelpViewerRef, or create one, and loadHelpBook
 * resolves the book's folders, loads the search index and opens the index page. The view's
 * handlers keep currentURL_ and the navigation state up to date. A page anchor waits in
 * anchorToShow_ until its load completes. The frame is saved to user defaults on Close and
 * restored on Open.
 */
#include "help/ui/KLHelpViewer.h"

#include "bridge/nsSystem.h"
#include "fw/UserDefaults.h"
#include "help/KLLexiconReader.h"
#include "help/helpBook.h"
#include "help/helpPages.h"
#include "help/helpSearch.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVInfo.h"
#include "kit/KIVReports.h"
#include "kit/KIVSystem.h"
#include "kit/KIVValues.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "kit/ui/MainMenuBar.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// The content area starts at 500 by 500. The window height adds the toolbar chrome on top of
// these.
constexpr int kHelpContentWidth = 500;
constexpr int kHelpContentHeight = 500;
constexpr int kHelpMinimumHeight = 400;
constexpr int kHelpMaximum = 32000;
// The toolbar height is fixed so that contentOrigin() does not change when the views go into the
// toolbar.
constexpr int kHelpToolbarHeight = 36;
// The page zoom never falls to nothing.
constexpr double kHelpMinimumPageZoom = 0.2;

// The default locale's name in QLocale's language_territory form, such as "en_US".
QString helpLocaleIdentifier()
{
    return QLocale().name();
}

QString helpBundleInfo(const QString& key)
{
    return KIV::HostValue(ns::Bundle::mainBundle()->objectForInfoDictionaryKey(key)).toString();
}

}

KLHelpViewer::KLHelpViewer()
{
    // Layout must run first, because CreateControls puts its views into the toolbar that Layout
    // creates.
    Layout();
    CreateControls();
}

KLHelpViewer::~KLHelpViewer() = default;

void KLHelpViewer::Layout()
{
    setMenuBar(&MainMenuBar::instance());
    toolbar_ = new KLHelpViewToolbar(this);
    toolbar_->setObjectName(QStringLiteral("KLHelpViewToolbar1"));
    // One height, so that window coordinates stay put when the controls go into it.
    toolbar_->setFixedHeight(kHelpToolbarHeight);
    setToolbar(toolbar_);
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    // The space above the content is added to every height, so the limits apply to the content
    // area. For example, with 36 pixels of chrome the window opens at 500 by 536 and cannot get
    // shorter than 436.
    const int chrome = contentOrigin().y();
    setMinimumSize(kHelpContentWidth, kHelpMinimumHeight + chrome);
    setMaximumSize(kHelpMaximum, kHelpMaximum);
    resize(kHelpContentWidth, kHelpContentHeight + chrome);
}

void KLHelpViewer::CreateControls()
{
    htmlViewer1_ = new fw::HtmlView(this);
    htmlViewer1_->setObjectName(QStringLiteral("HTMLViewer1"));
    htmlViewer1_->setBounds(0, 0, kHelpContentWidth, kHelpContentHeight);
    htmlViewer1_->setLocks(true, true, true, true);
    // currentURL_ is set here for each new document. It is also set in HTMLViewer1_CancelLoad for
    // loads that go ahead.
    htmlViewer1_->DocumentBeginHandler = [this](const QString& url) {
        currentURL_ = url;
        updateNavButtons();
    };
    htmlViewer1_->DocumentCompleteHandler = [this](const QString&) {
        // This applies an anchor that loadPage left for a new load, and only once. Clearing it
        // stops later loads from scrolling to it.
        if (!anchorToShow_.isEmpty()) {
            htmlViewer1_->scrollToAnchor(anchorToShow_);
            anchorToShow_.clear();
        }
        updateNavButtons();
    };
    htmlViewer1_->TitleChangedHandler = [this](const QString& title) { setWindowTitle(title); };
    htmlViewer1_->ErrorHandler = [this](int number, const QString& message) { HTMLViewer1_Error(number, message); };
    // Returning true from this handler cancels the load.
    htmlViewer1_->CancelLoadHandler = [this](const QString& url) { return HTMLViewer1_CancelLoad(url); };

    navButtons_ = new fw::SegmentedButton(this);
    navButtons_->setObjectName(QStringLiteral("navButtons"));
    navButtons_->setFixedSize(50, 24);
    // The segments only act and never stay selected. navButtons_Pressed treats segment 0 as back
    // and segment 1 as forward.
    navButtons_->SelectionStyle = fw::SegmentedButton::SelectNone;
    navButtons_->setFocusPolicy(Qt::NoFocus);
    navButtons_->AddSegment({QStringLiteral("\u2039"), 25, false});
    navButtons_->AddSegment({QStringLiteral("\u203A"), 25, false});
    navButtons_->ResizeSegmentsToFit();
    navButtons_->setToolTip({});
    navButtons_->PressedHandler = [this](int index) { navButtons_Pressed(index); };

    actionButton_ = new fw::PushButton(this);
    actionButton_->setObjectName(QStringLiteral("actionButton"));
    actionButton_->setText(QStringLiteral("\u22EF"));
    actionButton_->setFixedSize(32, 24);
    actionButton_->ActionHandler = [this] { actionButton_Action(); };

    searchField1_ = new QLineEdit(this);
    searchField1_->setObjectName(QStringLiteral("SearchField1"));
    searchField1_->setPlaceholderText(QStringLiteral("Search"));
    searchField1_->setClearButtonEnabled(true);
    searchField1_->setFixedSize(160, 24);
    // Off until a search index is loaded (setLexicon).
    searchField1_->setEnabled(false);
    connect(searchField1_, &QLineEdit::returnPressed, this, [this] { SearchField1_Pressed(); });
    // Emptying the field, with its clear button or by deleting its text, goes back.
    connect(searchField1_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The enabled check keeps an empty field from searching before an index has been loaded.
        if (text.isEmpty() && searchField1_->isEnabled())
            SearchField1_Pressed();
    });

    toolbar_->ActionHandler = [this](const QString& name) { KLHelpViewToolbar1_Action(name); };
    KLHelpViewToolbar1_Open();
}

void KLHelpViewer::KLHelpViewToolbar1_Open()
{
    // The items go by index: the toolbar class adds them in this order.
    toolbar_->setItemView(0, *navButtons_);
    // Index 1 is the flexible space, which keeps its own spacer view.
    toolbar_->setItemView(2, *actionButton_);
    toolbar_->setItemView(3, *searchField1_);
}

void KLHelpViewer::AddMenuHandlers()
{
    AddMenuHandler(QStringLiteral("fileClose"), [this] {
        close();
        return true;
    });
}

bool KLHelpViewer::optionDown()
{
    // A test hook that replaces the live keyboard state when it is set.
    if (optionKeyDown)
        return optionKeyDown();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

bool KLHelpViewer::commandDown()
{
    if (commandKeyDown)
        return commandKeyDown();
    // Qt reports the Command key as ControlModifier on macOS.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

void KLHelpViewer::Open()
{
    updateNavButtons();
    // Holding Option while the window opens keeps the default frame.
    if (!optionDown())
        restoreFrame();
    currentHelpViewerRef = this;
}

void KLHelpViewer::Close()
{
    // The window stops being current before its frame is saved.
    currentHelpViewerRef = nullptr;
    saveFrame();
}

void KLHelpViewer::restoreFrame()
{
    // The frame is saved as "x y width height". Anything other than four integers leaves the
    // window as it is.
    const QStringList parts =
        fw::UserDefaults::standardUserDefaults().stringForKey(kFrameKey).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return;
    }
    // The size is clamped to the window's minimum and kHelpMaximum, then reduced to the available
    // area of the screen at the saved origin, or of the primary screen. For example, "100 50 3000
    // 2000" on a 1440 by 875 area becomes 1440 by 875 at 100, 50.
    int width = std::clamp(values[2], minimumWidth(), kHelpMaximum);
    int height = std::clamp(values[3], minimumHeight(), kHelpMaximum);
    // A frame saved on a larger display is fitted to this one, its position kept.
    if (const QScreen* screen = QGuiApplication::screenAt(QPoint(values[0], values[1])) ?: QGuiApplication::primaryScreen()) {
        const QRect visible = screen->availableGeometry();
        height = std::min(height, visible.height());
        width = std::min(width, visible.width());
    }
    move(values[0], values[1]);
    resize(width, height);
}

void KLHelpViewer::saveFrame()
{
    // Same format that restoreFrame parses.
    const QString frame = QStringLiteral("%1 %2 %3 %4").arg(x()).arg(y()).arg(width()).arg(height());
    fw::UserDefaults::standardUserDefaults().setString(frame, kFrameKey);
}

bool KLHelpViewer::KeyDown(const QString& key)
{
    // Escape (code 27) closes the window, and Command with = or - zooms the text. Returning false
    // leaves any other key unhandled.
    if (key.size() == 1 && key.at(0).unicode() == 27) {
        close();
        return true;
    }
    if (key == QStringLiteral("=") && commandDown()) {
        htmlViewer1_->ZoomTextIn();
        return true;
    }
    if (key == QStringLiteral("-") && commandDown()) {
        htmlViewer1_->ZoomTextOut();
        return true;
    }
    return false;
}

// Entry points -----------------------------------------------------------------------------

KLHelpViewer* KLHelpViewer::current()
{
    // A window that is gone, or that is no longer open, counts as none.
    KLHelpViewer* viewer = currentHelpViewerRef.data();
    return viewer && viewer->isOpen() ? viewer : nullptr;
}

void KLHelpViewer::install()
{
    // After this call, help page requests made through help::setPageHandler are shown in this
    // window class.
    help::setPageHandler([](const QString& path) { return showPage(path); });
}

bool KLHelpViewer::showPage(const QString& relativePath)
{
    // With no window open, the home help opens first, and then the requested page replaces its
    // start page.
    if (!current())
        showHelpHome();
    KLHelpViewer* viewer = current();
    // Returns false only when no window could be opened.
    if (!viewer)
        return false;
    // Without its content the window already shows why on its error page.
    if (!viewer->localizedContent_.isEmpty())
        viewer->loadPage(relativePath, false);
    KIV::showWhenReady(*viewer);
    return true;
}

void KLHelpViewer::showHelpHome()
{
    // A help folder that exists takes precedence over the built-in book.
    if (!helpFolder.isEmpty() && QFileInfo::exists(helpFolder)) {
        showFolder(helpFolder);
        return;
    }
    showBuiltInHelp();
}

void KLHelpViewer::showBuiltInHelp()
{
    // A window that is already open is brought forward and not reloaded.
    if (KLHelpViewer* viewer = current()) {
        KIV::showWhenReady(*viewer);
        return;
    }
    KLHelpViewer* viewer = fw::Window::create<KLHelpViewer>();
    // The window is shown before the book loads, so a failure shows up in it as an error page.
    KIV::showWhenReady(*viewer);
    QString error;
    const QString folder = help::builtInHelpBook(error);
    if (folder.isEmpty())
        viewer->displayError(error, {});
    else
        viewer->loadHelpBook(folder);
}

void KLHelpViewer::closeHelpViewer()
{
    if (KLHelpViewer* viewer = current())
        viewer->close();
}

bool KLHelpViewer::isHelpAvailable()
{
    if (!helpFolder.isEmpty() && QFileInfo::exists(helpFolder))
        return true;
    QString error;
    const QString folder = help::builtInHelpBook(error);
    if (!folder.isEmpty() && QFileInfo::exists(folder))
        return true;
    // The reason given by builtInHelpBook is logged before reporting that no help is available.
    KIV::log(QStringLiteral("KLHelpViewer.isHelpAvailable Unable to find help book: ") + error);
    return false;
}

// Content ----------------------------------------------------------------------------------

void KLHelpViewer::loadHelpBook(const QString& helpBook)
{
    const help::BookContent content = help::openHelpBook(helpBook, ns::Bundle::mainBundle()->resourcePath(),
                                                         helpLocaleIdentifier(),
                                                         helpBundleInfo(QStringLiteral("CFBundleDevelopmentRegion")));
    // Each field is replaced only by a non-empty value, and this happens before the ok check. That
    // way an error page can still use the book folder for its style sheet.
    if (!content.book.isEmpty())
        book_ = content.book;
    if (!content.indexPageName.isEmpty())
        indexPageName_ = content.indexPageName;
    if (!content.localizedContent.isEmpty())
        localizedContent_ = content.localizedContent;
    if (!content.ok) {
        displayError(content.message, content.explanation);
        return;
    }
    setWindowTitle(content.title);
    QString lexiconError;
    setLexicon(KLLexiconReader::createReaderWithFile(localizedContent_ + QStringLiteral("/KLHelpViewer.klex"),
                                                     lexiconError));
    // A missing index only disables search. The index page still loads.
    if (!mlexicon_)
        KIV::log(QStringLiteral("KLHelpViewer.loadHelpBook failed to load search keys: ") + lexiconError);
    loadPage(indexPageName_, false);
}

void KLHelpViewer::loadPage(const QString& pagePath, bool forceReload)
{
    const help::PageTarget target = help::resolvePage(localizedContent_, pagePath);
    if (target.file.isEmpty()) {
        displayError(target.message, target.explanation);
        return;
    }
    const QString url = QUrl::fromLocalFile(target.file).toString(QUrl::FullyEncoded);
    // The current page is compared without its fragment and ignoring case, against both the
    // address this window last saw and the view's own page address.
    const QString shownPage = QUrl(currentURL_).adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    // A page text of the window's own carries the start page's address without being it.
    const bool shown = !htmlViewer1_->showsPageText() && shownPage.compare(url, Qt::CaseInsensitive) == 0 &&
                       htmlViewer1_->currentPageURL().compare(url, Qt::CaseInsensitive) == 0;
    // For example, with "index.html#top" shown, a request for "index.html#faq" only scrolls to
    // faq.
    if (!forceReload && shown) {
        if (!target.anchor.isEmpty())
            htmlViewer1_->scrollToAnchor(target.anchor);
        return;
    }
    if (!target.anchor.isEmpty())
        anchorToShow_ = target.anchor;
    // A forced load of the page already shown reloads it and then scrolls at once, without waiting
    // for the complete handler.
    if (forceReload && shown) {
        htmlViewer1_->reload();
        if (!anchorToShow_.isEmpty()) {
            htmlViewer1_->scrollToAnchor(anchorToShow_);
            anchorToShow_.clear();
        }
        return;
    }
    // Any other case loads the file with access to the book folder, or to the localized content
    // when there is no book. The anchor is applied by the complete handler.
    htmlViewer1_->loadFileWithAccessToFolder(target.file, {}, book_.isEmpty() ? localizedContent_ : book_);
}

QString KLHelpViewer::baseFile() const
{
    // Base address for pages the window builds itself. Without content it is a file in the
    // temporary folder, and otherwise it is the index page with its fragment removed.
    if (localizedContent_.isEmpty())
        return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("dumbness.html"));
    return localizedContent_ + u'/' + indexPageName_.section(u'#', 0, 0);
}

void KLHelpViewer::displayError(const QString& message, const QString& explanation)
{
    const kit::ApplicationInfo& app = kit::application();
    // The error page names the publisher and its support email, and displayError inlines the
    // book's style sheet into it.
    const QString page = help::errorPageText(message, explanation, KIV::infoPublisherName(app),
                                             KIV::infoPublisherSupportEmail(app));
    const QString base = baseFile();
    htmlViewer1_->LoadPage(help::inlineBookStyleSheet(page, base, book_.isEmpty() ? localizedContent_ : book_), base);
}

void KLHelpViewer::displayDiagnosticPage()
{
    const kit::ApplicationInfo& app = kit::application();
    QStringList lines = help::informationLines(
        {book_, localizedContent_, KIV::infoApplicationPath(app), helpLocaleIdentifier(), KIV::infoOSVersion(app)});
    // The search index lines are added only when an index was loaded.
    if (mlexicon_)
        help::insertLexiconInformation(lines, *mlexicon_);
    const QString base = baseFile();
    htmlViewer1_->LoadPage(
        help::inlineBookStyleSheet(help::informationPageText(lines), base, book_.isEmpty() ? localizedContent_ : book_),
        base);
}

// Navigation -------------------------------------------------------------------------------

void KLHelpViewer::updateNavButtons()
{
    // The segmented button has no per-segment state: the window keeps it and a press of
    // an unavailable segment does nothing.
    navButtons_->setProperty("backEnabled", htmlViewer1_->CanGoBack());
    navButtons_->setProperty("forwardEnabled", htmlViewer1_->CanGoForward());
}

bool KLHelpViewer::HTMLViewer1_CancelLoad(const QString& url)
{
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("KLHelpViewer.HTMLViewer1.CancelLoad ") + url);
    // System links open outside the window, and error-report links start an email to the vendor.
    // Both cancel the load. Only loads that go ahead update currentURL_.
    switch (help::routeFor(url)) {
    case help::LinkRoute::System:
        QDesktopServices::openUrl(QUrl(url));
        return true;
    case help::LinkRoute::ReportError:
        KIV::createEmailToVendor(QStringLiteral("HelpViewer error"), help::reportBodyFromURL(url),
                                 KIV::infoPublisherSupportEmail(kit::application()), true, true);
        return true;
    case help::LinkRoute::Load:
        break;
    }
    currentURL_ = url;
    return false;
}

void KLHelpViewer::HTMLViewer1_Error(int errorNumber, const QString& message)
{
    const QString pageName = help::pageNameOfURL(currentURL_);
    const QString details = QString::number(errorNumber) + QStringLiteral(" - ") + message +
                            QStringLiteral(". URL: ") + currentURL_;
    // Error -999 on a local file is only logged, and the current page stays.
    if (errorNumber == -999 && currentURL_.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive)) {
        KIV::log(QStringLiteral("KLHelpViewer.HTMLViewer1.Error ignored error ") + details);
        return;
    }
    // The shown details read "<number> - <message>. URL: <address>".
    displayError(QStringLiteral("Error displaying \"") + pageName + QStringLiteral("\"."), details);
}

void KLHelpViewer::navButtons_Pressed(int index)
{
    // The back segment has two modifier shortcuts: Option with Command opens the diagnostic page,
    // and Option alone opens the home page. Pressing an unavailable direction does nothing.
    if (index == 0) {
        if (optionDown() && commandDown())
            displayDiagnosticPage();
        else if (optionDown())
            loadPage(indexPageName_, false);
        else if (htmlViewer1_->CanGoBack())
            htmlViewer1_->GoBack();
    } else if (index == 1 && htmlViewer1_->CanGoForward()) {
        htmlViewer1_->GoForward();
    }
}

void KLHelpViewer::KLHelpViewToolbar1_Action(const QString& itemName)
{
    // Only the "info" item is handled here. Pressing it while the executable's own file address is
    // shown returns to the home page, and otherwise it opens the diagnostic page.
    if (itemName != QStringLiteral("info"))
        return;
    KIV::log(QStringLiteral("KLHelpViewer.KLHelpViewToolbar1.Action \"") + currentURL_ + QStringLiteral("\"."));
    const QString executable = QUrl::fromLocalFile(QCoreApplication::applicationFilePath()).toString();
    if (currentURL_ == executable)
        loadPage(indexPageName_, false);
    else
        displayDiagnosticPage();
}

// The action menu --------------------------------------------------------------------------

QList<KLHelpViewer::ActionRow> KLHelpViewer::actionMenuRows() const
{
    // A caption of "-" marks a separator. Each other row's tag becomes its action's data and is
    // passed to actionChosen.
    QList<ActionRow> rows{{QStringLiteral("Zoom In"), QStringLiteral("zin")},
                          {QStringLiteral("Zoom Out"), QStringLiteral("zot")},
                          {QStringLiteral("-"), {}},
                          {QStringLiteral("Home"), QStringLiteral("home")}};
    // The sharing link row appears only when there is a header to put in front of the link.
    if (!sharingLinkHeader.isEmpty())
        rows << ActionRow{QStringLiteral("-"), {}} << ActionRow{QStringLiteral("Copy Sharing Link"), QStringLiteral("copy")};
    rows << ActionRow{QStringLiteral("-"), {}} << ActionRow{QStringLiteral("Help Info"), QStringLiteral("hbi")};
    return rows;
}

void KLHelpViewer::actionButton_Action()
{
    QMenu menu(this);
    for (const ActionRow& row : actionMenuRows()) {
        if (row.caption == QStringLiteral("-"))
            menu.addSeparator();
        else
            menu.addAction(row.caption)->setData(row.tag);
    }
    // The menu opens 8 pixels below the button and blocks until the user chooses. Dismissing it
    // gives a null action.
    const QAction* chosen = menu.exec(actionButton_->mapToGlobal(QPoint(0, actionButton_->height() + 8)));
    if (chosen)
        actionChosen(chosen->data().toString());
}

void KLHelpViewer::actionChosen(const QString& tag)
{
    if (tag == QStringLiteral("zin")) {
        // Zoom changes in steps of 0.2. Zooming out stops at kHelpMinimumPageZoom, so a zoom of
        // 0.3 goes to max(0.2, 0.1) = 0.2.
        htmlViewer1_->setPageZoom(htmlViewer1_->pageZoom() + 0.2);
    } else if (tag == QStringLiteral("zot")) {
        htmlViewer1_->setPageZoom(std::max(kHelpMinimumPageZoom, htmlViewer1_->pageZoom() - 0.2));
    } else if (tag == QStringLiteral("home")) {
        // Home forces a reload even when the index page is already shown.
        loadPage(indexPageName_, true);
    } else if (tag == QStringLiteral("hbi")) {
        displayDiagnosticPage();
    } else if (tag == QStringLiteral("epht")) {
        saveHTML();
    } else if (tag == QStringLiteral("copy")) {
        // Drops as many leading characters of currentURL_ as the content folder's address has. The
        // rest is then fully percent-encoded, slashes included. For example,
        // ".../guide/intro.html" gives "guide%2Fintro.html" after the header.
        const QString prefix = QUrl::fromLocalFile(localizedContent_ + u'/').toString(QUrl::FullyEncoded);
        const QString page = currentURL_.mid(prefix.size());
        QGuiApplication::clipboard()->setText(sharingLinkHeader + QString::fromLatin1(QUrl::toPercentEncoding(page)));
    }
}
