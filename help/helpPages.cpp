/*
 * Builds the help viewer's generated HTML pages from fixed template strings, and works out from
 * the file system which help book, language folder and page file to show. openHelpBook checks a
 * book and picks its language folder, and resolvePage turns a page path inside that folder into a
 * file and an anchor. Each failure carries a message and an explanation that errorPageText can
 * turn into a page. routeFor sorts the links the viewer meets, and informationLines with
 * informationPageText describe the loaded book. The functions keep no state between calls.
 */
#include "help/helpPages.h"

#include "bridge/NSDictionary.h"
#include "bridge/nsSystem.h"
#include "kit/KIVFileNames.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVTypeIdentifiers.h"
#include "kit/KIVValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace help {

// Opens every generated page, with ${title} as its only placeholder. The stylesheet link near its
// end is the exact text inlineBookStyleSheet searches for, so changing either string stops the
// inlining.
const QString kPageHead = QStringLiteral(
    "<html>\n"
    "\t<head>\n"
    "\t\t<title>${title}</title>\n"
    "\t\t<style type=\"text/css\">\n"
    "\t\t\tbody { font-family: -apple-system; padding: 20px; font-size: 15px }\n"
    "\t\t\t\n"
    "\t\t\t.searchWrapper { display: block; width: 100% }\n"
    "\t\t\t.searchResult { border-radius: 8px; padding: 15px; margin: 0px 0px 12px 0px; box-sizing: border-box; "
    "width: 100% }\n"
    "\t\t\t.searchResult h4, .searchResult p, .searchResult h5 { margin-top: 0px; margin-bottom: 0px }\n"
    "\t\t\t.searchResult a  { text-decoration: none }\n"
    "\t\t\t.searchResult a:link { color: unset }\n"
    "\t\t\t.searchResult a:visited { color: green }\n"
    "\t\t\t.searchResult a:hover { text-decoration: underline }\n"
    "\t\t\t.searchResult h4, .searchResult h5 { display: inline-block }\n"
    "\t\t\t.searchResult h5.index { float: right; background-color: #0085ff; padding: 5px 10px; border-radius: "
    "16px; color: #fff; margin-left: 12px}\n"
    "\t\t\t\n"
    "\t\t\t.searchResult:nth-child(odd) { background: rgba(0, 0, 0, 0.05); }\n"
    "\t\t\t.searchResult:nth-child(even) { background: rgba(0, 0, 0, 0.025); }\n"
    "\t\t\t\n"
    "\t\t\t.messageWrapper { display: flex; justify-content: center }\n"
    "\t\t\t.messageBox { background-color: rgba(0, 0, 0, 0.15); display: inline-block; margin: 0px 0px 12px 0px;\n"
    "\t\t\t\ttext-align: center; padding: 20px; border-radius: 16px; max-width: 100% }\n"
    "\t\t\t.messageBox h2 { margin-top: 0px; margin-bottom: 12px }\n"
    "\t\t\t.messageBox p { margin-bottom: 0px; margin-top: 12px }\n"
    "\t\t\t\t\t\t\n"
    "\t\t\t @media (prefers-color-scheme: dark) {\n"
    "\t\t\t\thtml, body { color: #eee; background-color: #121212 }\n"
    "\t\t\t\t.searchResult:nth-child(odd) { background: rgba(255, 255, 255, 0.05); }\n"
    "\t\t\t\t.searchResult:nth-child(even) { background: rgba(255, 255, 255, 0.1); }\n"
    "\t\t\t}\n"
    "\t\t</style>\n"
    "\t\t<link rel='stylesheet' href='../shared/searchResults.css' type='text/css'/>\n"
    "\t</head>\n"
    "\t<body>");

// Centred box used by the error page and the empty search page; ${inMessage} and ${inExplaination}
// are filled with text already escaped as needed.
const QString kMessageBox = QStringLiteral(
    "\t\t<div class=\"messageWrapper\">\n"
    "\t\t\t<div class=\"messageBox\">\n"
    "\t\t\t\t<h2>${inMessage}</h2>\n"
    "\t\t\t\t<p>${inExplaination}</p>\n"
    "\t\t\t</div>\n"
    "\t\t</div>");

const QString kPageEnd = QStringLiteral("\t</body>\n</html>");

// One search result card; helpSearch fills ${url}, ${pageName}, ${description} and ${relevancy}.
// The badge put in for ${relevancy} follows "</h4>" directly, which the text-view conversion
// depends on.
const QString kResultCard = QStringLiteral(
    "\t\t<div class=\"searchResult\">\n"
    "\t\t\t<a href=\"${url}\" title=\"${url}\">\n"
    "\t\t\t\t<h4>${pageName}</h4>${relevancy}\n"
    "\t\t\t\t<p>${description}</p>\n"
    "\t\t\t</a>\n"
    "\t\t</div>");

namespace {

const QString kQuote = QStringLiteral("\"");

QString quoted(const QString& text)
{
    return kQuote + text + kQuote;
}

// Removes the first occurrence of part wherever it appears, not only at the start:
// withoutFirst("/R/book.help", "/R") gives "/book.help". An empty part returns text as it is.
QString withoutFirst(const QString& text, const QString& part)
{
    if (part.isEmpty())
        return text;
    QString result = text;
    const qsizetype at = result.indexOf(part);
    if (at >= 0)
        result.remove(at, part.size());
    return result;
}

// Converts a bridged object to text through KIV::HostValue; mainBundleInfoText uses it for keys of
// the main bundle's info dictionary.
QString bookInfoText(const ns::Object* object)
{
    return KIV::HostValue(object).toString();
}

QString mainBundleInfoText(const QString& key)
{
    return bookInfoText(ns::Bundle::mainBundle()->objectForInfoDictionaryKey(key));
}

// Compares canonical paths, so links are resolved, and a path that does not exist gives empty text
// and therefore false. The added slash keeps a sibling with a longer name out: "/a/book2/x" does
// not start with "/a/book/".
bool insideFolder(const QString& path, const QString& root)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString base = QFileInfo(root).canonicalFilePath();
    return !canonical.isEmpty() && !base.isEmpty() && canonical.startsWith(base + u'/');
}

}

// Escapes character by character into a string reserved at the input's length. Quotes pass through
// unchanged: a<"b" gives a&lt;"b".
QString textPreapreForHTML(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            result += QStringLiteral("&amp;");
        else if (c == u'<')
            result += QStringLiteral("&lt;");
        else if (c == u'>')
            result += QStringLiteral("&gt;");
        else
            result += c;
    }
    return result;
}

QString errorPageText(const QString& message, const QString& explanation, const QString& publisherName,
                      const QString& supportEmail)
{
    QString reportLink;
    if (!publisherName.isEmpty() && !supportEmail.isEmpty()) {
        const QString report = QStringLiteral("HelpViewer ran into an error: ") + message + u'\n' + explanation;
        // The link closes the explanation's paragraph and opens a new one, so it sits below the
        // explanation inside the box. The report text is percent-encoded into the href, and
        // reportBodyFromURL decodes it again.
        reportLink = QStringLiteral("</p><p><a href=\"reportError:") +
                     QString::fromLatin1(QUrl::toPercentEncoding(report)) +
                     QStringLiteral("\">Click here to report this error to ") + publisherName + QStringLiteral("</a>");
    }
    const QString page = kPageHead + u'\n' + kMessageBox + u'\n' + kPageEnd;
    // Message and explanation are escaped, but reportLink is appended after escaping because it is
    // markup. The message gets a warning-sign emoji in front.
    return KIV::replaceMultiple(
        page, {{QStringLiteral("${title}"), textPreapreForHTML(QStringLiteral("Error"))},
               {QStringLiteral("${inMessage}"), QStringLiteral("\u26A0\uFE0F ") + textPreapreForHTML(message)},
               {QStringLiteral("${inExplaination}"), textPreapreForHTML(explanation) + reportLink}});
}

QString inlineBookStyleSheet(const QString& pageText, const QString& baseFile, const QString& bookRoot)
{
    // The sheet is looked for in a "shared" folder beside the base file's folder: base
    // "/B/en.lproj/p.html" gives "/B/en.lproj/../shared/searchResults.css".
    const QString sheet = QFileInfo(baseFile).absolutePath() + QStringLiteral("/../shared/searchResults.css");
    // An empty bookRoot, a missing file, or a file whose canonical path lies outside bookRoot all
    // return the page unchanged.
    if (bookRoot.isEmpty() || !QFileInfo(sheet).isFile() || !insideFolder(sheet, bookRoot))
        return pageText;
    QFile file(sheet);
    if (!file.open(QIODevice::ReadOnly))
        return pageText;
    const QString link = QStringLiteral("<link rel='stylesheet' href='../shared/searchResults.css' type='text/css'/>");
    QString result = pageText;
    // Only the first copy of kPageHead's exact link text is replaced; a page without that text
    // comes back unchanged.
    const qsizetype at = result.indexOf(link);
    if (at < 0)
        return pageText;
    // The file's bytes are read as UTF-8 and wrapped in a style element in the link's place.
    result.replace(at, link.size(),
                   QStringLiteral("<style type=\"text/css\">\n") + QString::fromUtf8(file.readAll()) +
                       QStringLiteral("\n\t\t</style>"));
    return result;
}

QString builtInHelpBook(QString& errorText)
{
    // The application's own info dictionary names the book relative to the bundle's resources.
    const QString name = mainBundleInfoText(QStringLiteral("CFBundleHelpBookFolder"));
    if (name.isEmpty()) {
        errorText = QStringLiteral("No CFBundleHelpBookFolder in the \"Info.plist\" file of the application.");
        return {};
    }
    const QString base = KIV::nameWithoutExtension(name);
    QString extension = KIV::nameExtension(name);
    // A name without an extension gets "help": "Guide" becomes "<resources>/Guide.help", while
    // "Guide.help" is kept as it is.
    if (extension.isEmpty())
        extension = QStringLiteral("help");
    const QString path = ns::Bundle::mainBundle()->resourcePath() + u'/' + base + u'.' + extension;
    if (!QFileInfo::exists(path)) {
        errorText = QStringLiteral("Unable to find the help book ") + quoted(base + u'.' + extension) +
                    QStringLiteral(" in the application bundle.");
        return {};
    }
    return path;
}

BookContent openHelpBook(const QString& folder, const QString& resourcePath, const QString& locale,
                         const QString& developmentRegion)
{
    BookContent result;
    // Each failure returns a copy of result with the fields filled so far. Once the folder checks
    // pass, book (and later indexPageName, title or localizedContent) stays set alongside the
    // message.
    const auto fail = [&result](const QString& message, const QString& explanation) {
        result.message = message;
        result.explanation = explanation;
        return result;
    };
    // Error texts show the folder with the first occurrence of resourcePath removed, which keeps
    // them short.
    const QString shownPath = withoutFirst(folder, resourcePath);
    const QFileInfo bookInfo(folder);
    if (!bookInfo.exists())
        return fail(QStringLiteral("The help book doesn't exist at ") + quoted(shownPath) + u'.', {});
    if (!bookInfo.isDir())
        return fail(QStringLiteral("The help book is not a folder ") + quoted(shownPath) + u'.', {});
    result.book = folder;

    const QString plist = folder + QStringLiteral("/Contents/Info.plist");
    if (!QFileInfo::exists(plist))
        return fail(QStringLiteral("The Help Book is missing it's \"Info.plist\" file"),
                    QStringLiteral("The file was not found at ") + quoted(withoutFirst(plist, resourcePath)) + u'.');
    QString readError;
    const auto dictionary = NSDictionary::createWithFile(QFileInfo(plist), readError);
    if (!dictionary)
        return fail(QStringLiteral("Unable to read the Help Book contents"), readError);
    // This is the book's entry page. An empty or absent value stops the open, while a missing
    // title is allowed.
    result.indexPageName = dictionary->value(QStringLiteral("HPDBookAccessPath")).toString();
    if (result.indexPageName.isEmpty())
        return fail(QStringLiteral("HPDBookAccessPath is NIL"),
                    QStringLiteral("The value for \"HPDBookAccessPath\" is \" in the plist file \"Contents/Info.plist\"."));
    result.title = dictionary->value(QStringLiteral("HPDBookTitle")).toString();

    const QString resources = folder + QStringLiteral("/Contents/Resources");
    const QFileInfo resourcesInfo(resources);
    if (!resourcesInfo.exists())
        return fail(QStringLiteral("There are no \"Resources\" for this helpBook"),
                    QStringLiteral("No Resources found at ") + quoted(folder) + u'.');
    if (!resourcesInfo.isDir())
        return fail(quoted(QStringLiteral("Resources")) + QStringLiteral(" should be a folder and not a ") +
                        quoted(KIV::UTIDescription(resourcesInfo)) + QStringLiteral(" file."),
                    {});

    const QDir resourcesDir(resources);
    // Language folders are tried in order and the first that exists wins. Locale "en_GB" tries
    // "en_GB.lproj", then "en.lproj" from its first two characters, then developmentRegion's
    // folder, then the first entry ending in ".lproj" (any case) in name order.
    QString content = resourcesDir.filePath(locale + QStringLiteral(".lproj"));
    if (!QFileInfo::exists(content))
        content = resourcesDir.filePath(locale.left(2) + QStringLiteral(".lproj"));
    if (!QFileInfo::exists(content) && !developmentRegion.isEmpty())
        content = resourcesDir.filePath(developmentRegion + QStringLiteral(".lproj"));
    if (!QFileInfo::exists(content)) {
        const QStringList entries = resourcesDir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& entry : entries) {
            if (entry.endsWith(QStringLiteral(".lproj"), Qt::CaseInsensitive)) {
                content = resourcesDir.filePath(entry);
                break;
            }
        }
    }
    // Stored before the checks, so a failed open still reports the path that was tried last.
    result.localizedContent = content;
    const QFileInfo contentInfo(content);
    if (!contentInfo.exists())
        return fail(QStringLiteral("Help Book content not found for ") + quoted(locale) +
                        QStringLiteral(", nor a default value either."),
                    QStringLiteral("We even checked for ") + quoted(developmentRegion) +
                        QStringLiteral(" and manually tried to load the first language we could find."));
    if (!contentInfo.isDir())
        return fail(QStringLiteral("Help Book content ") + quoted(contentInfo.fileName()) +
                        QStringLiteral(" should be a folder and not a ") + KIV::UTIDescription(contentInfo) +
                        QStringLiteral("\" file"),
                    {});
    result.ok = true;
    return result;
}

PageTarget resolvePage(const QString& localizedContent, const QString& pagePath)
{
    PageTarget target;
    QString page = pagePath;
    // Only the first "#" splits: "p.html#a#b" gives page "p.html" and anchor "a#b".
    const qsizetype hash = pagePath.indexOf(u'#');
    if (hash >= 0) {
        target.anchor = pagePath.mid(hash + 1);
        page = pagePath.left(hash);
    }
    const QString full = localizedContent + u'/' + page;
    const QFileInfo file(full);
    // A page path is only ever a path inside the content: one that climbs out of it is
    // treated as a page the content lacks.
    const QString contentRoot = QDir::cleanPath(localizedContent);
    // cleanPath folds "." and ".." as text. With content "/B/en.lproj", the page "../other/x.html"
    // cleans to "/B/other/x.html", which lacks the "/B/en.lproj/" prefix and so fails.
    const QString cleaned = QDir::cleanPath(full);
    const bool inside = cleaned.startsWith(contentRoot + u'/');
    if (!inside || !file.exists() || page.isEmpty()) {
        // The error names the folder relative to the content's parent: content "/B/en.lproj" and
        // page "sub/x.html" give folder "en.lproj/sub/".
        const QString parentOfContent = QFileInfo(localizedContent).absolutePath() + u'/';
        const QString folder = withoutFirst(QFileInfo(cleaned).absolutePath(), parentOfContent) + u'/';
        target.message = QStringLiteral("Unable to display ") + quoted(file.fileName());
        target.explanation = QStringLiteral("The file ") + quoted(file.fileName()) +
                             QStringLiteral(" doesn't exist in the folder ") + quoted(folder) + u'.';
        return target;
    }
    target.file = cleaned;
    return target;
}

LinkRoute routeFor(const QString& url)
{
    // Web links and "x-apple." schemes go to the system, matched without regard to case.
    // "reportError:" links are handled as reports, and anything else, including relative paths,
    // loads in the viewer.
    for (const auto* prefix : {"https://", "http://", "x-apple."}) {
        if (url.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return LinkRoute::System;
    }
    if (url.startsWith(QStringLiteral("reportError:"), Qt::CaseInsensitive))
        return LinkRoute::ReportError;
    return LinkRoute::Load;
}

QString reportBodyFromURL(const QString& url)
{
    // 12 is the length of "reportError:"; the rest is decoded from percent-encoding as UTF-8.
    return QUrl::fromPercentEncoding(url.mid(12).toUtf8());
}

QStringList informationLines(const InformationInputs& in)
{
    QStringList lines{QStringLiteral("<pre>"), QStringLiteral("# Help Book")};
    // Returns false at the first missing piece: no book, no language folder, or no valid
    // modification time. Lines added before that point stay, and the not-valid line is appended
    // after them.
    const auto bookSection = [&]() -> bool {
        if (in.book.isEmpty())
            return false;
        const QString plist = in.book + QStringLiteral("/Contents/Info.plist");
        QString error;
        const auto dictionary = NSDictionary::createWithFile(QFileInfo(plist), error);
        // An unreadable plist leaves dictionary empty, so each key reads as empty text instead of
        // failing.
        const auto value = [&dictionary](const char* key) {
            return dictionary ? dictionary->value(QLatin1String(key)).toString() : QString();
        };
        lines << QStringLiteral("Title:      ") + value("HPDBookTitle")
              << QStringLiteral("Index:      ") + value("HPDBookAccessPath")
              << QStringLiteral("Identifier: ") + value("CFBundleIdentifier")
              << QStringLiteral("Version:    ") + value("CFBundleShortVersionString") + QStringLiteral(" (") +
                     value("CFBundleVersion") + u')';
        if (in.localizedContent.isEmpty())
            return false;
        lines << QStringLiteral("Language:   ") + KIV::nameWithoutExtension(QFileInfo(in.localizedContent).fileName());
        const QDateTime modified = QFileInfo(in.book).lastModified();
        if (!modified.isValid())
            return false;
        // The book folder's modification time, shown in the default locale's short date-and-time
        // format.
        lines << QStringLiteral("Published:  ") + QLocale().toString(modified, QLocale::ShortFormat);
        lines << QStringLiteral("Where:      ") +
                     KIV::pathRemoveAncestors(QFileInfo(in.book).absolutePath(), in.applicationPath);
        return true;
    };
    if (!bookSection())
        lines << QStringLiteral("This is not a valid Apple Help Book, no \"Info.plist\" file was found.");
    lines << QString() << QStringLiteral("# KLHelpViewer") << QStringLiteral("Version:    1.0 (0.1)") << QString()
          << QStringLiteral("# System") << QStringLiteral("Language:   ") + in.locale
          << QStringLiteral("OS Version: ") + in.osVersion << QStringLiteral("</pre>");
    return lines;
}

QString informationPageText(const QStringList& lines)
{
    QString head = kPageHead;
    const qsizetype at = head.indexOf(QStringLiteral("${title}"));
    // 8 is the length of "${title}". Only its first occurrence in the head is replaced, and the
    // title goes in unescaped.
    head.replace(at, 8, QStringLiteral("Help Information"));
    return head + lines.join(u'\n') + kPageEnd;
}

QString pageNameOfURL(const QString& url)
{
    QString path = url;
    if (path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

}
