/*
 * Builds the find bar's row and connects its controls. Return and Next search forward, Previous
 * searches backward, and Done or Escape hides the bar and gives focus back to the text area.
 * Typing clears the status label; findNext then sets it to "Not found" or clears it again.
 */
#include "reports/ui/reportFindBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

reportFindBar::reportFindBar(QTextEdit& text, QWidget* parent)
    : QWidget(parent), text_(text), field_(new QLineEdit(this)), status_(new QLabel(this))
{
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(true);
    field_->setObjectName(QStringLiteral("findField"));
    field_->setPlaceholderText(QStringLiteral("Find"));
    field_->setClearButtonEnabled(true);
    status_->setTextFormat(Qt::PlainText);
    auto* previous = new QPushButton(QStringLiteral("Previous"), this);
    auto* next = new QPushButton(QStringLiteral("Next"), this);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    previous->setObjectName(QStringLiteral("findPrevious"));
    next->setObjectName(QStringLiteral("findNext"));
    done->setObjectName(QStringLiteral("findDone"));
    // The buttons take no focus, so clicking one keeps typing focus in the field.
    for (QPushButton* button : {previous, next, done})
        button->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(field_, 1);
    row->addWidget(status_);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(done);

    connect(field_, &QLineEdit::returnPressed, this, [this] { findNext(); });
    connect(field_, &QLineEdit::textChanged, this, [this] { status_->clear(); });
    connect(previous, &QPushButton::clicked, this, [this] { findNext(true); });
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(done, &QPushButton::clicked, this, &reportFindBar::hideFind);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &reportFindBar::hideFind);
    // Escape works while focus is in the bar or any of its children, such as the field.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    hide();
}

QString reportFindBar::status() const
{
    return status_->text();
}

void reportFindBar::showFind()
{
    // visibilityChanged is emitted only when the bar was hidden; showing it again just focuses the
    // field and selects its text.
    const bool wasHidden = isHidden();
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    if (wasHidden)
        emit visibilityChanged();
}

void reportFindBar::hideFind()
{
    hide();
    text_.setFocus(Qt::OtherFocusReason);
    // Emitted on every hide, even when the bar was already hidden.
    emit visibilityChanged();
}

bool reportFindBar::findNext(bool backward)
{
    const QString word = field_->text();
    if (word.isEmpty()) {
        showFind();
        return false;
    }
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextDocument& document = *text_.document();
    // The search starts at the text cursor. When the cursor holds the previous match as a
    // selection, the search starts past it, so repeated Next moves on.
    QTextCursor found = document.find(word, text_.textCursor(), flags);
    if (found.isNull()) {
        // When nothing is found, one more search from the document's start (or its end, going
        // backward) gives the wrap-around; a second miss means the word is nowhere in the
        // document.
        QTextCursor wrapped(&document);
        wrapped.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        found = document.find(word, wrapped, flags);
    }
    if (found.isNull()) {
        status_->setText(QStringLiteral("Not found"));
        return false;
    }
    status_->clear();
    // Setting the cursor selects the match.
    text_.setTextCursor(found);
    text_.ensureCursorVisible();
    return true;
}
