#pragma once
// AppKit's text objects as our native objects: the paragraph attributes a text area
// honours and an attributed string, one run of text with one set of attributes, which
// is what the program makes and appends to text areas.
#include "bridge/nsObject.h"

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <cstdint>

namespace ns {

// NSParagraphStyle, mutable: alignment (the NSTextAlignment values: 0 left, 1 right,
// 2 centre, 3 justified, 4 natural), extra space between lines and the indent of the
// lines after a paragraph's first (the first line starts at the margin), in points.
class ParagraphStyle : public Object {
public:
    ParagraphStyle();
    // A new copy of the system's default: natural alignment, no spacing, no indent.
    static Ref<ParagraphStyle> defaultParagraphStyle() { return make<ParagraphStyle>(); }

    int64_t alignment() const { return alignment_; }
    void setAlignment(int64_t alignment) { alignment_ = alignment; }
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double points) { lineSpacing_ = points; }
    double headIndent() const { return headIndent_; }
    void setHeadIndent(double points) { headIndent_ = points; }

    // The same paragraph attributes for Qt's text document.
    QTextBlockFormat blockFormat() const;

    bool isEqual(const Object* other) const override;
    Ref<Object> copy() const override;
    Ref<Object> mutableCopy() const override { return copy(); }

private:
    int64_t alignment_ = 4;
    double lineSpacing_ = 0;
    double headIndent_ = 0;
};

// NSAttributedString: a text whose characters all carry the same attributes: font and
// foreground colour as a character format, and the paragraph style when it has one.
class AttributedString : public Object {
public:
    AttributedString(QString string, QTextCharFormat attributes, Ref<ParagraphStyle> paragraphStyle);

    const QString& string() const { return string_; }
    int64_t length() const { return string_.size(); }
    const QTextCharFormat& attributes() const { return attributes_; }
    // Nil when the string has no paragraph style.
    const ParagraphStyle* paragraphStyle() const { return paragraphStyle_.get(); }

    QString description() const override { return string_; }
    Ref<Object> copy() const override { return Ref<Object>::retained(const_cast<AttributedString*>(this)); }

private:
    QString string_;
    QTextCharFormat attributes_;
    Ref<ParagraphStyle> paragraphStyle_;
};

}
