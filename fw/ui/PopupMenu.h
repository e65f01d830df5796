#pragma once
// A framework pop-up menu: rows of text, each with an optional tag, one of them selected.
// Every change of the selection raises ChangeHandler, whether the user or the program
// made it. The control's name (QObject::objectName) is what messages call it by.
#include "fw/ui/Control.h"

#include <QComboBox>
#include <QString>
#include <QVariant>

#include <functional>

namespace fw {

class PopupMenu : public QComboBox, public Control {
public:
    explicit PopupMenu(QWidget* parent);

    void AddRow(const QString& text, const QVariant& tag = {});
    int RowCount() const { return count(); }
    QVariant RowTag(int row) const { return itemData(row); }
    // -1 when no row is selected.
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int row) { setCurrentIndex(row); }
    QString Name() const { return objectName(); }

    // The Change event. An exception from it goes to fw::reportUnhandledException.
    std::function<void()> ChangeHandler;
};

}
