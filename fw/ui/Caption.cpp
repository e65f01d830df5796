/*
 * Maps a caption to its shown text and to text Qt shows without a mnemonic.
 */
#include "fw/ui/Caption.h"

namespace fw {

QString shownCaption(const QString& caption)
{
    return QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString mnemonicFreeText(const QString& caption)
{
    // "A&&B&C" shows as "A&B&C" and reaches Qt as "A&&B&&C".
    return shownCaption(caption).replace(u'&', QStringLiteral("&&"));
}

}
