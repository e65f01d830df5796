/*
 * Cuts a caption to at most kBytes of UTF-8, measuring one character at a time and stopping before
 * the first that would overflow.
 */
#include "controls/gauges/onScreenLabel.h"

#include <QStringView>

onScreenCaption::onScreenCaption(const QString& text)
{
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A surrogate pair is measured as one character, so its bytes are kept or dropped
        // together.
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const int size = int(QStringView(text).mid(end, length).toUtf8().size());
        if (bytes + size > kBytes)
            break;
        bytes += size;
        end += length;
    }
    text_ = text.left(end);
}
