/*
 * Keeps a document's URL and, for a file that existed when the URL was set, a FileReference whose
 * current path fileURL prefers over the stored URL.
 */
#include "bridge/nsDocument.h"

#include <QFileInfo>

namespace ns {

Document::Document() : Object(requireClass(u"NSDocument")) {}

Ref<URL> Document::fileURL() const
{
    if (!followed_.isEmpty()) {
        const QString now = followed_.currentPath();
        if (!now.isEmpty())
            return URL::fileURLWithPath(now);
    }
    return url_;
}

void Document::setFileURL(const URL* url)
{
    url_ = Ref<URL>::retained(const_cast<URL*>(url));
    // A nil, non-file or missing URL clears the reference, so fileURL then returns the stored URL
    // unchanged.
    followed_ = url && url->isFileURL() && QFileInfo::exists(url->path()) ? FileReference(url->path())
                                                                           : FileReference();
}

QString Document::displayName() const
{
    const Ref<URL> url = fileURL();
    return url ? QFileInfo(url->path()).fileName() : QStringLiteral("Untitled");
}

}
