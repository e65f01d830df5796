/*
 * Shows a settings snapshot as an indented two-column key and value list. showSettings parses the
 * text through listSettingsSnapshot and adds one row per entry, storing the entry's level in a
 * custom role on column 0. The delegate reads that level to indent the key, and reads the value
 * column to set bold. resizeEvent keeps the key column at half the width until the user changes
 * it.
 */
#include "history/rows/NCSettingsListView.h"

#include "history/rows/settingsSnapshotListing.h"
#include "kit/KIVErrorDialogs.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kLevelRole = Qt::UserRole + 41;
constexpr int kLevelIndent = 16;

// Indents column 0 by the row's level and sets the text bold on rows without a value.
class settingsListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != 0)
            return;
        // A row is bold exactly when its value cell is empty.
        if (index.siblingAtColumn(1).data().toString().isEmpty())
            option->font.setBold(true);
        // Shifts only the left edge; for example, level 2 starts the key 32 px to the right.
        option->rect.adjust(index.data(kLevelRole).toInt() * kLevelIndent, 0, 0, 0);
    }
};

}

NCSettingsListView::NCSettingsListView(QWidget* parent) : fw::ListBox(parent, 2)
{
    setObjectName(QStringLiteral("NCSettingsListView1"));
    setHasHeader(true);
    setHeaderAt(0, QStringLiteral("Key"));
    setHeaderAt(1, QStringLiteral("Value"));
    setAlternatingRowColors(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new settingsListDelegate(this));
}

void NCSettingsListView::showSettings(const QString& settings)
{
    const settingsSnapshotListing listing = listSettingsSnapshot(settings);
    // An unreadable text shows the error dialog and adds no rows.
    if (!listing.errorMessage.isEmpty()) {
        KIV::msgBoxError(listing.errorMessage, listing.errorExplanation, QStringLiteral("NCSettingsListView.showSettings"));
        return;
    }
    for (const settingsSnapshotRow& row : listing.rows) {
        const int index = AddRow({row.key, row.value});
        topLevelItem(index)->setData(0, kLevelRole, row.level);
    }
}

int NCSettingsListView::RowLevelAt(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // Rows outside the list report level 0.
    return item ? item->data(0, kLevelRole).toInt() : 0;
}

void NCSettingsListView::resizeEvent(QResizeEvent* event)
{
    fw::ListBox::resizeEvent(event);
    // keyColumnWidthSet_ remembers the last width set here. If column 0 no longer matches it, the
    // user has resized the column, and it is left alone from then on. For example, a 400 px
    // viewport gives 200; a later resize to 500 finds 200 still set and gives 250. A user drag to
    // 180 stops the halving for good.
    if (keyColumnWidthSet_ >= 0 && columnWidth(0) != keyColumnWidthSet_)
        return;
    keyColumnWidthSet_ = viewport()->width() / 2;
    setColumnWidth(0, keyColumnWidthSet_);
}
