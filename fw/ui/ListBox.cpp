/*
 * Presents a QTreeWidget as a flat list whose rows are its top-level items, with index-based
 * accessors that ignore out-of-range rows and columns. A single process-wide ListBoxViewMessages
 * pointer, set through install, receives each list box's lifecycle events after Qt has handled
 * them. It also decides opacity and draws the focus ring over the painted rows. Selection changes
 * go to Change, and exceptions from it are passed to reportUnhandledException.
 */
#include "fw/ui/ListBox.h"

#include "fw/Scheduler.h"
#include "fw/ui/CanvasView.h"
#include "fw/ui/Scroller.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <exception>

namespace fw {

namespace {

ListBoxViewMessages*& listBoxViewMessages()
{
    // A function-local static, null until install is called, shared by every list box.
    static ListBoxViewMessages* messages = nullptr;
    return messages;
}

// The tag lives on column 0 under a user role, so it never touches the shown text.
constexpr int kRowTagRole = Qt::UserRole;

}

void ListBoxViewMessages::install(ListBoxViewMessages* messages)
{
    listBoxViewMessages() = messages;
}

ListBoxViewMessages* ListBoxViewMessages::installed()
{
    return listBoxViewMessages();
}

ListBox::ListBox(QWidget* parent, int columnCount) : QTreeWidget(parent), Control(static_cast<QWidget&>(*this))
{
    setVerticalScrollBar(new Scroller(Qt::Vertical, this));
    setHorizontalScrollBar(new Scroller(Qt::Horizontal, this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderHidden(true);
    setColumnCount(columnCount);
    // An exception thrown by Change or its handler must not unwind through Qt's signal delivery,
    // so it is caught here and reported.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        try {
            Change();
        } catch (...) {
            reportUnhandledException(std::current_exception());
        }
    });
    // Set once at construction; the Polish event sets it again, so handlers installed later still
    // take effect.
    applyOpacity();
}

void ListBox::setColumnCount(int count)
{
    // At least one column: a count of 0 or -3 becomes 1.
    QTreeWidget::setColumnCount(std::max(1, count));
}

QString ListBox::HeaderAt(int column) const
{
    return headerItem()->text(column);
}

void ListBox::setHeaderAt(int column, const QString& heading)
{
    headerItem()->setText(column, heading);
}

int ListBox::AddRow(const QStringList& cells)
{
    // InsertRow records the appended index in lastAdded_, so that index is what is returned.
    InsertRow(RowCount(), cells);
    return lastAdded_;
}

void ListBox::InsertRow(int row, const QStringList& cells)
{
    // An out-of-range index is clamped: -5 becomes 0, and 9 with 3 rows becomes 3, which appends.
    // Cells beyond ColumnCount are dropped.
    row = std::clamp(row, 0, RowCount());
    auto* item = new QTreeWidgetItem;
    for (int column = 0; column < cells.size() && column < ColumnCount(); ++column)
        item->setText(column, cells.at(column));
    insertTopLevelItem(row, item);
    lastAdded_ = row;
}

void ListBox::RemoveRowAt(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // takeTopLevelItem only detaches the item, so it is deleted here.
    delete takeTopLevelItem(row);
    // Keeps lastAdded_ within the rows: with 3 rows and lastAdded_ at 2, removing any row leaves 2
    // rows and sets it to 1.
    if (lastAdded_ >= RowCount())
        lastAdded_ = RowCount() - 1;
}

void ListBox::RemoveAllRows()
{
    clear();
    lastAdded_ = -1;
}

QTreeWidgetItem* ListBox::row(int index) const
{
    // Null outside the rows, so every accessor below tests one pointer instead of the range.
    return index >= 0 && index < RowCount() ? topLevelItem(index) : nullptr;
}

QString ListBox::CellTextAt(int row, int column) const
{
    const QTreeWidgetItem* item = this->row(row);
    return item && column >= 0 && column < ColumnCount() ? item->text(column) : QString();
}

void ListBox::setCellTextAt(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = this->row(row); item && column >= 0 && column < ColumnCount())
        item->setText(column, text);
}

QVariant ListBox::RowTagAt(int row) const
{
    const QTreeWidgetItem* item = this->row(row);
    return item ? item->data(0, kRowTagRole) : QVariant();
}

void ListBox::setRowTagAt(int row, const QVariant& tag)
{
    if (QTreeWidgetItem* item = this->row(row))
        item->setData(0, kRowTagRole, tag);
}

int ListBox::ListIndex() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Single selection, so the first selected item is the only one.
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void ListBox::setListIndex(int row)
{
    // In single selection mode, making an item current also selects it.
    if (QTreeWidgetItem* item = this->row(row))
        setCurrentItem(item);
    else
        clearSelection();
}

bool ListBox::RowSelectedAt(int row) const
{
    const QTreeWidgetItem* item = this->row(row);
    return item && item->isSelected();
}

bool ListBox::isOpaqueView() const
{
    return viewport()->autoFillBackground();
}

void ListBox::applyOpacity()
{
    ListBoxViewMessages* messages = ListBoxViewMessages::installed();
    // Opaque unless handlers are installed and say otherwise.
    const bool opaque = !messages || messages->isOpaque(*this);
    viewport()->setAutoFillBackground(opaque);
}

bool ListBox::event(QEvent* event)
{
    // Qt handles the event first; its answer is returned whatever the handlers do.
    const bool handled = QTreeWidget::event(event);
    ListBoxViewMessages* messages = ListBoxViewMessages::installed();
    if (!messages)
        return handled;
    switch (event->type()) {
    case QEvent::Polish:
        applyOpacity();
        break;
    case QEvent::PaletteChange:
        messages->viewDidChangeEffectiveAppearance(*this);
        break;
    case QEvent::Hide:
        // A window minimised hides its widgets spontaneously; the view itself stays shown.
        if (!event->spontaneous()) {
            hidden_ = true;
            messages->viewDidHide(*this);
        }
        break;
    case QEvent::Show:
        // hidden_ starts false, so the first show is not reported; only a show after a
        // non-spontaneous hide counts as unhiding.
        if (hidden_ && !event->spontaneous()) {
            hidden_ = false;
            messages->viewDidUnhide(*this);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        messages->frameChanged(*this);
        break;
    default:
        break;
    }
    return handled;
}

void ListBox::paintEvent(QPaintEvent* event)
{
    // The ring is drawn on top of the rows Qt has just painted, and only while the list has focus
    // and handlers are installed.
    QTreeWidget::paintEvent(event);
    ListBoxViewMessages* messages = ListBoxViewMessages::installed();
    if (!messages || !hasFocus())
        return;
    QPainter painter(viewport());
    drawFocusRing(*viewport(), painter, [&](QPainter& mask) { messages->drawFocusRingMask(*this, mask); });
}

}
