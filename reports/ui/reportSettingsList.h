#pragma once
// The list of a report's settings snapshot on the viewer's "Settings" page. The viewer
// reaches it through this seam, so that the application can give it the settings
// snapshot list of the recorded settings display; until one is installed the viewer
// makes reportSettingsStandIn, a plain two-column listing of the snapshot.
#include <QString>
#include <functional>

class QWidget;

class reportSettingsList {
public:
    virtual ~reportSettingsList() = default;

    // The list's widget, a child of the viewer. The list lives exactly as long as it.
    virtual QWidget& listWidget() = 0;
    // Appends the listing of a snapshot (an XML property list when it begins "<?xml",
    // else JSON). A property list that cannot be read shows the error dialog and adds
    // no row; a JSON text that cannot be read throws a std::exception and adds no row.
    virtual void showSettings(const QString& text) = 0;
    virtual int RowCount() const = 0;
    virtual void RemoveAllRows() = 0;

    // Makes the list for a new viewer (parent is the viewer).
    using Factory = std::function<reportSettingsList*(QWidget& parent)>;
    // An empty factory puts the stand-in back.
    static void setFactory(Factory factory);
    static reportSettingsList* create(QWidget& parent);
};
