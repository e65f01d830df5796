#pragma once
// A framework toolbar: items in order, each found by its name (without regard to letter
// case); choosing one raises ActionHandler with the item's name. Items are made from the
// identifiers the program declared, through the installed ToolbarDelegateMessages when
// there are any, so a program can supply items of its own or watch them being added.
#include <QHash>
#include <QIcon>
#include <QString>
#include <QToolBar>

#include <functional>

class QAction;

namespace fw {

class Toolbar;

class ToolbarDelegateMessages {
public:
    virtual ~ToolbarDelegateMessages() = default;

    // The item to insert for identifier, or nullptr for none. The toolbar's own answer is
    // Toolbar::oldItemForItemIdentifier.
    virtual QAction* itemForItemIdentifier(Toolbar& toolbar, const QString& identifier, bool willBeInserted) = 0;
    // item is about to be added to toolbar.
    virtual void toolbarWillAddItem(Toolbar& toolbar, QAction* item) = 0;

    // Not owned; serve every toolbar of the process. nullptr removes them.
    static void install(ToolbarDelegateMessages* messages);
    static ToolbarDelegateMessages* installed();
};

class Toolbar : public QToolBar {
public:
    explicit Toolbar(QWidget* parent = nullptr);

    // Declares the item name and appends it; the item added, or nullptr when none was made.
    QAction* AddItem(const QString& name, const QString& caption, const QIcon& icon = {});
    int Count() const;
    // The name of the item at the zero-based index; empty beyond the last.
    QString ItemName(int index) const;
    QAction* Item(int index) const;

    // Makes the item for identifier and inserts it before the zero-based index (at the
    // end beyond the last); nothing when no item is made.
    void insertItemWithItemIdentifier(const QString& identifier, int index);
    // The toolbar's own item for a declared identifier, owned by the toolbar; nullptr for
    // an identifier it does not know.
    QAction* oldItemForItemIdentifier(const QString& identifier, bool willBeInserted);

    std::function<void(const QString& name)> ActionHandler;

private:
    struct Declared {
        QString caption;
        QIcon icon;
    };
    QHash<QString, Declared> declared_;
};

}
