#pragma once
// A row of one recorded setting: its name, and its value as text or as a status light.
// The row lives with the info panel's rows, since it is one of them.
#include "history/rows/infoPanelInfoListItem.h"

#include <QVariant>

namespace fw {
class Label;
}

class settingsView : public infoListItemWithBGColor {
    Q_OBJECT

public:
    // How setDetails shows a value: 0 a status light by the value as an integer, 1 text,
    // 2 a switch shown negated, 3 always on, 4 the texts "true"/"false" as a switch.
    enum typeID : qint64 { statusByValue = 0, text = 1, negatedSwitch = 2, alwaysOn = 3, textualSwitch = 4 };
    // The status lights: none, available, asleep, and partial for any other value.
    enum class status { none, available, asleep, partial };

    struct Display {
        bool isText = false;
        QString text;
        status light = status::none;
        friend bool operator==(const Display&, const Display&) = default;
    };
    static Display displayFor(const QVariant& value, qint64 type);

    explicit settingsView(QWidget* parent);

    void setDetails(const QString& name, const QVariant& value, qint64 type, const QString& explanation);

    fw::Label& nameLabel() const { return *name_; }
    fw::Label& valueLabel() const { return *value_; }
    const Display& display() const { return display_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    fw::Label* name_ = nullptr;
    fw::Label* value_ = nullptr;
    Display display_;
};
