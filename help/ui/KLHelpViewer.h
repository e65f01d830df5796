#pragma once
// The help window: one window at most, reached through the shared entry points. It shows
// the help book's pages in an HTML viewer under a toolbar of back and forward buttons, an
// action button and a search field; links to the web go to the browser, report links to
// an e-mail, and every fault ends on the window's own error page.
#include "fw/ui/HtmlView.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/SegmentedButton.h"
#include "fw/ui/Window.h"
#include "help/ui/KLHelpViewToolbar.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class KLLexiconReader;

namespace fw {
class MenuItem;
}

class KLHelpViewer : public fw::Window {
    Q_OBJECT

public:
    KLHelpViewer();
    ~KLHelpViewer() override;

    // Shared entry points.
    static bool showPage(const QString& relativePath);
    static void showHelpHome();
    static void showBuiltInHelp();
    // Shows a folder as help: a ".help" folder as a help book, any other as a folder of
    // pages with an index page at its top. Problems go to an error dialog.
    static void showFolder(const QString& folder);
    // Shows a "Missing pages" page for the pages (relative to the content folder) that are
    // not there, or closes the help window when all are.
    static void checkPagePaths(const QStringList& pages);
    static void closeHelpViewer();
    static bool isHelpAvailable();
    // Makes item the application's help item: its caption names the application and a
    // choice of it opens the help home (helpMenuItemAction).
    static void helpMenuItem(fw::MenuItem& item);
    static bool helpMenuItemAction(fw::MenuItem& item);
    static QString kErrorPleaseContactVendor(const QString& language = {});
    // Makes the help window the one that opens every help page of the program.
    static void install();
    // The open help window, or none.
    static KLHelpViewer* current();

    static inline QString sharingLinkHeader;
    // A folder of pages shown instead of the help book when it is set and exists.
    static inline QString helpFolder;
    // The keyboard's modifier state (tests replace these).
    static inline std::function<bool()> optionKeyDown;
    static inline std::function<bool()> commandKeyDown;

    static inline const QString kFrameName = QStringLiteral("KLHelpViewer");
    static inline const QString kFrameKey = QStringLiteral("NSWindow Frame KLHelpViewer");

    void loadHelpBook(const QString& helpBook);
    void loadPage(const QString& pagePath, bool forceReload);
    void displayError(const QString& message, const QString& explanation);
    void displayDiagnosticPage();
    void scrollToAnchor(const QString& anchor);
    // Offers to save the source of the page shown as an HTML file, and shows the file.
    void saveHTML();
    const QString& cachedHTML() const { return cachedHTML_; }
    // The search (KLHelpViewerSearch.cpp): the query's pages, or why there are none.
    void searchKeywords(const QString& query);
    // The search index; the search field is on exactly while there is one.
    const std::shared_ptr<KLLexiconReader>& lexicon() const { return mlexicon_; }
    void setLexicon(std::shared_ptr<KLLexiconReader> reader);

    // The action menu's rows: caption and tag ("-" for a separator, with no tag).
    struct ActionRow {
        QString caption;
        QString tag;
    };
    QList<ActionRow> actionMenuRows() const;
    void actionChosen(const QString& tag);

    fw::HtmlView& HTMLViewer1() { return *htmlViewer1_; }
    fw::SegmentedButton& navButtons() { return *navButtons_; }
    fw::PushButton& actionButton() { return *actionButton_; }
    QLineEdit& SearchField1() { return *searchField1_; }
    KLHelpViewToolbar& KLHelpViewToolbar1() { return *toolbar_; }

    const QString& book() const { return book_; }
    const QString& indexPageName() const { return indexPageName_; }
    const QString& localizedContent() const { return localizedContent_; }
    const QString& currentURL() const { return currentURL_; }
    const QString& anchorToShow() const { return anchorToShow_; }

    void Open() override;
    void Close() override;
    bool KeyDown(const QString& key) override;
    void AddMenuHandlers() override;

    bool HTMLViewer1_CancelLoad(const QString& url);
    void HTMLViewer1_Error(int errorNumber, const QString& message);
    void navButtons_Pressed(int index);
    void KLHelpViewToolbar1_Open();
    void KLHelpViewToolbar1_Action(const QString& itemName);
    void SearchField1_Pressed();

private:
    void Layout();
    void CreateControls();
    void updateNavButtons();
    void actionButton_Action();
    QString baseFile() const;
    void restoreFrame();
    void saveFrame();
    static bool optionDown();
    static bool commandDown();

    fw::HtmlView* htmlViewer1_ = nullptr;
    fw::SegmentedButton* navButtons_ = nullptr;
    fw::PushButton* actionButton_ = nullptr;
    QLineEdit* searchField1_ = nullptr;
    KLHelpViewToolbar* toolbar_ = nullptr;

    QString book_;
    QString indexPageName_;
    QString localizedContent_;
    QString currentURL_;
    QString anchorToShow_;
    QString cachedHTML_;
    std::shared_ptr<KLLexiconReader> mlexicon_;
    // The search page shown last, as written and as the view shows it in the current
    // colours (shown again when the appearance changes).
    QString searchPage_;
    QString searchPageShown_;
    void showSearchPage();

    static inline QPointer<KLHelpViewer> currentHelpViewerRef;
};
