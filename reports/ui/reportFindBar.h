#pragma once
// The log area's find bar: a search field with Previous, Next and Done below the log.
// It searches the text area's document (QTextDocument::find), without regard to letter
// case, and wraps around at either end.
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextEdit;

class reportFindBar : public QWidget {
    Q_OBJECT

public:
    reportFindBar(QTextEdit& text, QWidget* parent);

    // Shows the bar with its field focused and selected.
    void showFind();
    // Selects the next match (backward: the one before); false when there is none. With
    // an empty field it shows the bar instead.
    bool findNext(bool backward = false);

    QLineEdit& field() const { return *field_; }
    QString status() const;

signals:
    void visibilityChanged();

private:
    void hideFind();

    QTextEdit& text_;
    QLineEdit* field_;
    QLabel* status_;
};
