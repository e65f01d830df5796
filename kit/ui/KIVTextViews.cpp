/*
 * Helpers over a framework text area, which is itself the QTextEdit: nested batch edits counted in
 * a dynamic property, attributed strings built from a font, a colour and a copied paragraph style,
 * appending through a cursor of their own, and the size of the laid-out content. updateLinks finds
 * web addresses in the plain text, trims sentence punctuation from each and merges an anchor
 * format over it. On its first call for an area it also attaches a TextAreaLinkOpener. The opener
 * is an event filter on the viewport that opens a clicked link and shows the pointing hand while
 * the mouse is over one.
 */
#include "kit/ui/KIVTextViews.h"

#include "fw/ui/TextArea.h"
#include "kit/KIVSystem.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFont>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace KIV {

namespace {

// Dynamic property holding how deeply beginEditing calls are nested; a property that was never set
// reads as 0.
constexpr char kEditCursorProperty[] = "KIV.editingDepth";
// Set once the area has its link opener, so repeated updateLinks calls attach only one.
constexpr char kLinksOpenProperty[] = "KIV.linksOpen";

// Opens a link of the area's text when it is clicked (pressed and released on the same
// link, without dragging a selection) and shows the pointing hand over links. A text
// edit, unlike a text browser, has no signal for a clicked link.
class TextAreaLinkOpener : public QObject {
public:
    // Parented to the area, so the opener is deleted with it. Mouse tracking makes the viewport
    // report moves with no button held, which the cursor swap needs.
    explicit TextAreaLinkOpener(fw::TextArea& area) : QObject(&area), area_(area)
    {
        area.viewport()->setMouseTracking(true);
        area.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != area_.viewport())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressedAt_ = mouse->position().toPoint();
            // Only a left press on a link arms a click; any other press clears the remembered
            // link.
            pressedLink_ = mouse->button() == Qt::LeftButton ? area_.anchorAt(pressedAt_) : QString();
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            // The release counts as a click when it lands less than 4 pixels (Manhattan distance)
            // from the press: moving 2 right and 1 down gives 3, which still opens the link.
            const bool click = (at - pressedAt_).manhattanLength() < 4;
            if (mouse->button() == Qt::LeftButton && click && !pressedLink_.isEmpty()
                && area_.anchorAt(at) == pressedLink_)
                QDesktopServices::openUrl(QUrl(pressedLink_));
            pressedLink_.clear();
            break;
        }
        case QEvent::MouseMove:
            showPointingHand(!area_.anchorAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isEmpty());
            break;
        default:
            break;
        }
        // Never consumes the event, so the text edit still selects text and places its caret as
        // usual.
        return false;
    }

private:
    void showPointingHand(bool overLink)
    {
        // Acts only on a change, so the saved cursor is the one in force before the mouse entered
        // a link, not the pointing hand.
        if (overLink == overLink_)
            return;
        overLink_ = overLink;
        if (overLink) {
            cursorBefore_ = area_.viewport()->cursor();
            area_.viewport()->setCursor(Qt::PointingHandCursor);
        } else {
            area_.viewport()->setCursor(cursorBefore_);
        }
    }

    fw::TextArea& area_;
    QPoint pressedAt_;
    QString pressedLink_;
    bool overLink_ = false;
    QCursor cursorBefore_;
};

const QRegularExpression& webAddressPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?:\b(?:https?|ftp)://|\bwww\.)[^\s<>"]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The address without the punctuation of the sentence around it: a full stop or comma
// after it, a closing bracket that it did not open.
QString withoutTrailingPunctuation(QString address)
{
    static const QString sentencePunctuation = QStringLiteral(".,;:!?'\"");
    while (!address.isEmpty()) {
        const QChar last = address.back();
        // A closing bracket is trimmed only while the address holds more closers than openers. For
        // "(see <address>)," the comma goes first, then the ")" with no "(" inside, leaving the
        // bare address; a bracket the address opened itself stays.
        const bool unopened = (last == u')' && address.count(u'(') < address.count(u')'))
            || (last == u']' && address.count(u'[') < address.count(u']'));
        if (!sentencePunctuation.contains(last) && !unopened)
            break;
        address.chop(1);
    }
    return address;
}

}

QTextEdit* NSTextView(fw::TextArea& area)
{
    return &area;
}

void beginEditing(fw::TextArea& area)
{
    // Only the outermost call opens the document's edit block; inner calls just count.
    const int depth = area.property(kEditCursorProperty).toInt();
    if (depth == 0)
        area.textCursor().beginEditBlock();
    area.setProperty(kEditCursorProperty, depth + 1);
}

void endEditing(fw::TextArea& area)
{
    const int depth = area.property(kEditCursorProperty).toInt();
    // An end without a matching begin is ignored, which keeps the depth from going negative.
    if (depth <= 0)
        return;
    area.setProperty(kEditCursorProperty, depth - 1);
    if (depth == 1)
        area.textCursor().endEditBlock();
}

QSizeF contentSize(fw::TextArea& area)
{
    // An area with no parent is its own top-level window.
    if (area.window() == &area) {
        KIV::log(QStringLiteral("KIV.contentSize class hasn't been added to a window yet"));
        return QSizeF(area.width(), area.height());
    }
    QTextDocument* document = area.document();
    // Lays the text out at the viewport's width, so lines wrap as they are shown before measuring.
    document->setTextWidth(area.viewport()->width());
    const QSizeF laidOut = document->documentLayout()->documentSize();
    // The document margin lies on both sides: with a margin of 4 and a laid-out height of 108, the
    // answer's height is 100.
    const double margins = 2 * document->documentMargin();
    return QSizeF(std::max(0.0, document->idealWidth() - margins), std::max(0.0, laidOut.height() - margins));
}

ns::Ref<ns::AttributedString> NSAttributedString(const QString& text, const QFont* font, const ns::Color* color,
                                                 const ns::ParagraphStyle* paragraphStyle)
{
    if (!font) {
        KIV::log(QStringLiteral("KIV.NSAttributedString inNSFont = nil"));
        return nullptr;
    }
    QTextCharFormat attributes;
    attributes.setFont(*font, QTextCharFormat::FontPropertiesAll);
    if (color)
        attributes.setForeground(color->isPattern() ? QBrush(color->patternImage()) : QBrush(color->rgb()));
    // A snapshot of the style: callers keep one style and change it between strings.
    ns::Ref<ns::ParagraphStyle> style;
    if (paragraphStyle)
        style = ns::Ref<ns::ParagraphStyle>::adopt(static_cast<ns::ParagraphStyle*>(paragraphStyle->copy().take()));
    return ns::make<ns::AttributedString>(text, attributes, style);
}

void appendAttributedString(fw::TextArea& area, const ns::AttributedString* string)
{
    if (!string)
        return;
    // Uses a cursor of its own rather than the area's, so the user's caret and selection stay put;
    // the edit block makes the append a single undo step.
    QTextCursor cursor(area.document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    const int start = cursor.position();
    cursor.insertText(string->string(), string->attributes());
    if (const ns::ParagraphStyle* style = string->paragraphStyle()) {
        // Selecting back to the start makes the block format reach every paragraph the new text
        // touches, including the existing one it was appended to.
        cursor.setPosition(start, QTextCursor::KeepAnchor);
        cursor.mergeBlockFormat(style->blockFormat());
    }
    cursor.endEditBlock();
}

void updateLinks(fw::TextArea& area)
{
    QTextDocument* document = area.document();
    // Merging link formats marks the document modified; the flag is put back at the end.
    const bool wasModified = document->isModified();
    // Plain text and document positions agree: each paragraph break is one character.
    const QString text = document->toPlainText();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (auto matches = webAddressPattern().globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QString address = withoutTrailingPunctuation(match.captured());
        const int start = int(match.capturedStart());
        // The format at start + 1 is that of the match's first character, so an address already
        // inside a link is skipped.
        cursor.setPosition(start + 1);
        if (address.isEmpty() || cursor.charFormat().isAnchor())
            continue;
        const bool schemeless = address.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(schemeless ? QStringLiteral("http://") + address : address);
        link.setFontUnderline(true);
        link.setForeground(area.palette().brush(QPalette::Link));
        cursor.setPosition(start);
        cursor.setPosition(start + int(address.size()), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(link);
    }
    cursor.endEditBlock();
    document->setModified(wasModified);
    if (!area.property(kLinksOpenProperty).toBool()) {
        area.setProperty(kLinksOpenProperty, true);
        new TextAreaLinkOpener(area);
    }
}

}
