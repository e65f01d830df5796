// The help window's search: the search field, the search index it needs and the result
// page the search shows.
#include "help/KLLexiconReader.h"
#include "help/helpPages.h"
#include "help/helpSearch.h"
#include "help/ui/KLHelpViewer.h"

#include <QEvent>

namespace {

// Shows the search page again in the new colours when the view's palette changes (the
// text view has no dark media query of its own).
class searchPaletteWatcher : public QObject {
public:
    searchPaletteWatcher(QObject* parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange)
            changed_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
};

}

void KLHelpViewer::setLexicon(std::shared_ptr<KLLexiconReader> reader)
{
    mlexicon_ = std::move(reader);
    searchField1_->setEnabled(mlexicon_ != nullptr);
    searchField1_->setToolTip(mlexicon_ ? QStringLiteral("Search Help")
                                        : QStringLiteral("Help searching unable at this time"));
}

void KLHelpViewer::searchKeywords(const QString& query)
{
    if (searchPage_.isNull()) {
        htmlViewer1_->installEventFilter(new searchPaletteWatcher(htmlViewer1_, [this] {
            if (!searchPageShown_.isEmpty() && htmlViewer1_->showsPageText() &&
                htmlViewer1_->pageSource() == searchPageShown_)
                showSearchPage();
        }));
    }
    searchPage_ = mlexicon_ ? help::searchPageText(query, *mlexicon_)
                            : help::searchPageText(query, std::vector<help::SearchHit>{}, QString());
    showSearchPage();
}

void KLHelpViewer::showSearchPage()
{
    // The cards' links and the book's style sheet resolve against the start page.
    const QString base = baseFile();
    const QString shown = help::searchPageForTextView(searchPage_, htmlViewer1_->palette().color(QPalette::Text).name());
    searchPageShown_ = help::inlineBookStyleSheet(shown, base, book_.isEmpty() ? localizedContent_ : book_);
    htmlViewer1_->LoadPage(searchPageShown_, base);
}

void KLHelpViewer::SearchField1_Pressed()
{
    const QString text = searchField1_->text();
    if (!text.isEmpty()) {
        searchKeywords(text);
        return;
    }
    if (htmlViewer1_->CanGoBack())
        htmlViewer1_->GoBack();
    else
        loadPage(indexPageName_, true);
}
