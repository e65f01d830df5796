/*
 * Maps a paragraph style's attributes onto Qt's block format for text areas, and gives
 * ParagraphStyle value equality and copying; AttributedString only stores its text, one character
 * format and an optional style.
 */
#include "bridge/nsText.h"

#include "bridge/AppKitFunctions.h"

namespace ns {

ParagraphStyle::ParagraphStyle() : Object(requireClass(u"NSParagraphStyle")) {}

QTextBlockFormat ParagraphStyle::blockFormat() const
{
    QTextBlockFormat format;
    // Left and right add AlignAbsolute so they stay put in right-to-left text; natural (4) and any
    // value outside 0 to 3 become AlignLeading, which follows the text direction.
    switch (alignment_) {
    case AppKit::NSTextAlignmentLeft:
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case AppKit::NSTextAlignmentRight:
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case AppKit::NSTextAlignmentCenter:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case AppKit::NSTextAlignmentJustified:
        format.setAlignment(Qt::AlignJustify);
        break;
    default:
        format.setAlignment(Qt::AlignLeading);
        break;
    }
    // LineDistanceHeight adds the given points between lines rather than setting the line's full
    // height, so the default 0 keeps Qt's normal spacing.
    format.setLineHeight(lineSpacing_, QTextBlockFormat::LineDistanceHeight);
    // The first line starts at the margin and the others at the head indent: a hanging
    // indent, which Qt writes as a left margin and a negative first-line indent.
    format.setLeftMargin(headIndent_);
    format.setTextIndent(-headIndent_);
    return format;
}

bool ParagraphStyle::isEqual(const Object* other) const
{
    const auto* style = cast<ParagraphStyle>(other);
    return style && style->alignment_ == alignment_ && style->lineSpacing_ == lineSpacing_
        && style->headIndent_ == headIndent_;
}

Ref<Object> ParagraphStyle::copy() const
{
    Ref<ParagraphStyle> copied = make<ParagraphStyle>();
    copied->alignment_ = alignment_;
    copied->lineSpacing_ = lineSpacing_;
    copied->headIndent_ = headIndent_;
    return copied;
}

AttributedString::AttributedString(QString string, QTextCharFormat attributes, Ref<ParagraphStyle> paragraphStyle)
    : Object(requireClass(u"NSAttributedString")), string_(std::move(string)), attributes_(std::move(attributes)),
      paragraphStyle_(std::move(paragraphStyle))
{
}

}
