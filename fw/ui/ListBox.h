#pragma once
// A framework list box: rows of cells in one or more columns, an optional header, a row
// tag per row, a single selection read through ListIndex, and the Change event when the
// selection changes. Cells show plain text. Rows are numbered from 0; ListIndex is -1
// when no row is selected. It scrolls with fw::Scroller, and its view answers the
// native messages of ListBoxViewMessages.
#include "fw/ui/Control.h"

#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>
#include <functional>

class QPainter;

namespace fw {

class ListBox;

// The native messages of every list box view. Until a program installs its handlers a
// list box is opaque and draws no focus ring; main thread only.
class ListBoxViewMessages {
public:
    virtual ~ListBoxViewMessages() = default;

    // False: the list box fills no background of its own, so its parent shows through.
    virtual bool isOpaque(ListBox& view) = 0;
    virtual void viewDidChangeEffectiveAppearance(ListBox& view) = 0;
    // Paints the focus ring's shape into mask (coordinates of the rows' area).
    virtual void drawFocusRingMask(ListBox& view, QPainter& mask) = 0;
    // Hidden, or shown again after it had been hidden (not when first shown).
    virtual void viewDidHide(ListBox& view) = 0;
    virtual void viewDidUnhide(ListBox& view) = 0;
    // The list box was moved or resized.
    virtual void frameChanged(ListBox& view) = 0;

    // Not owned; serve every list box of the process. nullptr removes them.
    static void install(ListBoxViewMessages* messages);
    static ListBoxViewMessages* installed();
};

class ListBox : public QTreeWidget, public Control {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent, int columnCount = 1);

    int ColumnCount() const { return columnCount(); }
    void setColumnCount(int count);
    bool HasHeader() const { return !isHeaderHidden(); }
    void setHasHeader(bool shown) { setHeaderHidden(!shown); }
    QString HeaderAt(int column) const;
    void setHeaderAt(int column, const QString& heading);

    // Appends a row with the cells from the first column on; the new row's index.
    int AddRow(const QStringList& cells);
    void InsertRow(int row, const QStringList& cells);
    void RemoveRowAt(int row);
    void RemoveAllRows();
    int RowCount() const { return topLevelItemCount(); }
    int LastAddedRowIndex() const { return lastAdded_; }

    // Empty (or invalid) outside the rows and columns.
    QString CellTextAt(int row, int column) const;
    void setCellTextAt(int row, int column, const QString& text);
    QVariant RowTagAt(int row) const;
    void setRowTagAt(int row, const QVariant& tag);

    int ListIndex() const;
    // -1 (or any index outside the rows) clears the selection.
    void setListIndex(int row);
    bool RowSelectedAt(int row) const;

    // Raised when the selection changes; calls ChangeHandler unless a subclass takes it.
    virtual void Change()
    {
        if (ChangeHandler)
            ChangeHandler();
    }
    std::function<void()> ChangeHandler;

    // Whether the view fills its background (ListBoxViewMessages::isOpaque).
    bool isOpaqueView() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTreeWidgetItem* row(int index) const;
    void applyOpacity();

    int lastAdded_ = -1;
    bool hidden_ = false;
};

}
