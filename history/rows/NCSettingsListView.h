#pragma once
// The list of one whole recorded settings snapshot: keys and values in two columns, grouped
// by the snapshot's top-level entries, nested entries indented. Captions, heads of nested
// entries and blank rows (every row without a value) are drawn bold.
//
// Usage: create it, call showSettings(text) once; RowCount() is 0 when the text held
// nothing or could not be read (an unreadable text has shown the error dialog).
#include "fw/ui/ListBox.h"

class NCSettingsListView : public fw::ListBox {
    Q_OBJECT

public:
    explicit NCSettingsListView(QWidget* parent);

    // Appends the listing of the snapshot to the rows already there.
    void showSettings(const QString& settings);

    // The indentation level of a row (0 at the top).
    int RowLevelAt(int row) const;

protected:
    // The two columns share the width until the user resizes the key column.
    void resizeEvent(QResizeEvent* event) override;

private:
    int keyColumnWidthSet_ = -1;
};
