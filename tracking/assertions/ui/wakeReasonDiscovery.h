#pragma once
// A maintenance window that derives the wake reason of every stored sleep again with the
// current classifier and lists it beside the reason stored when the sleep was recorded,
// marking where they differ. It only reads the history database.
#include "fw/ui/Control.h"
#include "fw/ui/Window.h"
#include "tracking/assertions/wakeReasonRescan.h"

#include <QTreeWidget>

#include <memory>

namespace fw {
class Database;
}

class wakeReasonDiscovery : public fw::Window {
    Q_OBJECT

public:
    // The window's list: five columns, the first 100 points and the last 30 wide, the
    // three between sharing the rest.
    class List : public QTreeWidget, public fw::Control {
    public:
        explicit List(QWidget* parent);

    protected:
        void resizeEvent(QResizeEvent* event) override;
    };

    wakeReasonDiscovery();

    // Fills the list once, oldest sleep first, with the reasons the current wake-reason
    // classifier derives; the list is neither cleared nor sorted. Keeps `database` while
    // the window lives. No database raises std::invalid_argument; a statement the database
    // rejects raises its error before a row is added.
    void scan(std::shared_ptr<fw::Database> database);
    // The same with another classifier.
    void scan(std::shared_ptr<fw::Database> database, const wakeReasonClassifier& classify);

    List& Listbox1() { return *listbox1_; }

private:
    List* listbox1_;
    std::shared_ptr<fw::Database> database_;
};
