#pragma once
// A framework toolbar: items in order, each found by its name (without regard to letter
// case); choosing one raises ActionHandler with the item's name.
#include <QIcon>
#include <QString>
#include <QToolBar>

#include <functional>

class QAction;

namespace fw {

class Toolbar : public QToolBar {
public:
    explicit Toolbar(QWidget* parent = nullptr);

    QAction* AddItem(const QString& name, const QString& caption, const QIcon& icon = {});
    int Count() const;
    // The name of the item at the zero-based index; empty beyond the last.
    QString ItemName(int index) const;
    QAction* Item(int index) const;

    std::function<void(const QString& name)> ActionHandler;
};

}
