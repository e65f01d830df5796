#pragma once
// A plain listing of a settings snapshot: a caption row per top-level dictionary or
// array, its entries indented by depth, a blank row after each group, and the simple
// top-level values in a last group, "Others". Rows whose value is empty are bold.
#include "fw/ui/ListBox.h"
#include "reports/ui/reportSettingsList.h"

#include <QVariant>

class reportSettingsStandIn : public fw::ListBox, public reportSettingsList {
public:
    explicit reportSettingsStandIn(QWidget* parent);

    QWidget& listWidget() override { return *this; }
    void showSettings(const QString& text) override;
    int RowCount() const override { return fw::ListBox::RowCount(); }
    void RemoveAllRows() override { fw::ListBox::RemoveAllRows(); }

    // Column 0 without its indentation, and the indentation level.
    QString keyAt(int row) const;
    int levelAt(int row) const;

private:
    void listGroups(const QVariantMap& root);
    void listValue(const QVariant& value, int level);
    void addRow(const QString& key, const QString& value, int level);
};
