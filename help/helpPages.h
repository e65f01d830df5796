#pragma once
// What the help window works out without widgets: the help book's layout and its checks,
// the pages it writes itself from one template (the error page, the information page),
// where a page path leads, and where a link goes. The window (help/ui) only shows the
// results.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace help {

// The fixed pieces of the generated pages. "${title}", "${inMessage}" and
// "${inExplaination}" are filled in by plain substitution.
extern const QString kPageHead;
extern const QString kMessageBox;
extern const QString kPageEnd;
extern const QString kResultCard;

// "&", "<" and ">" as character references; nothing else changes.
QString textPreapreForHTML(const QString& text);

// The error page's text: the message in the box's heading, the explanation below it and,
// when both publisherName and supportEmail are set, a link that reports the error.
QString errorPageText(const QString& message, const QString& explanation, const QString& publisherName,
                      const QString& supportEmail);

// The style sheet a book may give its generated pages ("../shared/searchResults.css" from
// the page's base file), put in as a second style element so the text engine applies it.
// The page is unchanged when the file is missing or lies outside bookRoot.
QString inlineBookStyleSheet(const QString& pageText, const QString& baseFile, const QString& bookRoot);

// The help book folder named by the application's "CFBundleHelpBookFolder" ("help" as
// the extension when the name has none), or empty with the reason in errorText.
QString builtInHelpBook(QString& errorText);

// The outcome of opening a help book folder.
struct BookContent {
    bool ok = false;
    QString book;             // set once the folder is known to be a folder
    QString indexPageName;    // "HPDBookAccessPath"
    QString title;            // "HPDBookTitle"
    QString localizedContent; // the language folder chosen
    QString message;          // the error page's heading when !ok
    QString explanation;
};
// Checks a help book folder and chooses its language folder: locale, its language,
// developmentRegion, then the first ".lproj" entry in name order. resourcePath is taken
// off the paths the errors show.
BookContent openHelpBook(const QString& folder, const QString& resourcePath, const QString& locale,
                         const QString& developmentRegion);

// Where loadPage goes with a page path ("path" or "path#anchor").
struct PageTarget {
    QString file;   // the page file, empty on an error
    QString anchor; // text after the first "#"
    QString message;
    QString explanation;
};
PageTarget resolvePage(const QString& localizedContent, const QString& pagePath);

// Where a URL the viewer is about to load goes.
enum class LinkRoute { System, ReportError, Load };
LinkRoute routeFor(const QString& url);
// The e-mail body a "reportError:" link carries.
QString reportBodyFromURL(const QString& url);

// The lines of the help information page between "<pre>" and "</pre>", both included.
struct InformationInputs {
    QString book;             // empty when no book is loaded
    QString localizedContent;
    QString applicationPath;
    QString locale;
    QString osVersion;
};
QStringList informationLines(const InformationInputs& in);
// The page: the template head titled "Help Information", the lines, the page end.
QString informationPageText(const QStringList& lines);

// "Error displaying "<page>"." for a load error of url: its last path component.
QString pageNameOfURL(const QString& url);

}
