#pragma once
// A row of one recorded setting: its name at the left and, at the right, its value as text
// or as a 16-point status icon; the setting's explanation is the row's tooltip. The row
// lives with the info panel's rows, since it is one of them.
#include "history/rows/infoPanelInfoListItem.h"

#include <QImage>
#include <QVariant>

namespace fw {
class ImageWell;
class Label;
}

class settingsView : public infoListItemWithBGColor {
    Q_OBJECT

public:
    // How setDetails shows a value: 0 a status icon by the value as an integer, 1 text,
    // 2 a switch shown negated, 3 always on, 4 the texts "true"/"false" as a switch (any
    // other text as text). Any other kind shows like 0.
    enum typeID : qint64 { statusByValue = 0, text = 1, negatedSwitch = 2, alwaysOn = 3, textualSwitch = 4 };
    // The status icons: none, available, asleep, and partial for any other value.
    enum class status { none, available, asleep, partial };

    struct Display {
        bool isText = false;
        QString text;
        status light = status::none;
        friend bool operator==(const Display&, const Display&) = default;
    };
    static Display displayFor(const QVariant& value, qint64 type);
    // The image name of a status icon ("NSImageNameStatusAvailable", "zzzTemplate" ...).
    static QString imageNameFor(status light);
    // The image of that name, or a drawn stand-in of the status light where the system has
    // none; 16 points square.
    static QImage statusImage(status light);

    explicit settingsView(QWidget* parent);

    // Call after the row has its final width: the labels are measured from it.
    void setDetails(const QString& name, const QVariant& value, qint64 type, const QString& explanation);

    fw::Label* settingName() const { return name_; }
    fw::Label* settingStringValue() const { return value_; }
    fw::ImageWell* settingValueIcon() const { return icon_; }

    fw::Label& nameLabel() const { return *name_; }
    fw::Label& valueLabel() const { return *value_; }
    const Display& display() const { return display_; }

private:
    fw::Label* name_ = nullptr;
    fw::Label* value_ = nullptr;
    fw::ImageWell* icon_ = nullptr;
    Display display_;
};
