#include "kit/ui/KIVTextViews.h"

#include "fw/ui/TextArea.h"
#include "kit/KIVSystem.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

namespace KIV {

namespace {

constexpr char kEditCursorProperty[] = "KIV.editingDepth";

}

QTextEdit* NSTextView(fw::TextArea& area)
{
    return &area;
}

void beginEditing(fw::TextArea& area)
{
    const int depth = area.property(kEditCursorProperty).toInt();
    if (depth == 0)
        area.textCursor().beginEditBlock();
    area.setProperty(kEditCursorProperty, depth + 1);
}

void endEditing(fw::TextArea& area)
{
    const int depth = area.property(kEditCursorProperty).toInt();
    if (depth <= 0)
        return;
    area.setProperty(kEditCursorProperty, depth - 1);
    if (depth == 1)
        area.textCursor().endEditBlock();
}

QSizeF contentSize(fw::TextArea& area)
{
    if (area.window() == &area) {
        KIV::log(QStringLiteral("KIV.contentSize class hasn't been added to a window yet"));
        return QSizeF(area.width(), area.height());
    }
    QTextDocument* document = area.document();
    document->setTextWidth(area.viewport()->width());
    const QSizeF laidOut = document->documentLayout()->documentSize();
    const double margins = 2 * document->documentMargin();
    return QSizeF(std::max(0.0, document->idealWidth() - margins), std::max(0.0, laidOut.height() - margins));
}

}
