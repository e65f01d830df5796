#include "fw/ui/PopupMenu.h"

#include "fw/Scheduler.h"

#include <QSignalBlocker>

#include <exception>

namespace fw {

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent), Control(static_cast<QWidget&>(*this))
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] { raiseEvent(ChangeHandler); });
}

void PopupMenu::AddRow(const QString& text, const QVariant& tag)
{
    // Adding rows selects nothing, as the framework's pop-up does; QComboBox would pick
    // the first row and raise Change.
    const int selected = currentIndex();
    const QSignalBlocker quiet(this);
    addItem(text, tag);
    setCurrentIndex(selected);
}

}
