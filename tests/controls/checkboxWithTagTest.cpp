/*
 * Tests the two tagged check boxes, one with a string tag and one with an integer tag, each of
 * which carries a value that lets a shared action handler tell boxes apart. Setting a tag never
 * raises the action; only a value change or a click does.
 */
#include "controls/dressing/CheckboxWithIntTag.h"
#include "controls/dressing/checkboxWithTag.h"

#include <QDir>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(TaggedCheckBoxes, StartEmptyAndKeepTheirValueWithoutTouchingTheCheckState)
{
    QWidget window;
    checkboxWithTag textBox(&window);
    CheckboxWithIntTag intBox(&window);
    EXPECT_EQ(textBox.tag, QString());
    EXPECT_EQ(intBox.intTag, 0);

    int actions = 0;
    textBox.ActionHandler = [&] { ++actions; };
    // Both boxes have handlers, so a count of 1 below shows that setting neither tag raised an
    // action.
    intBox.ActionHandler = [&] { ++actions; };
    textBox.setValue(true);
    textBox.tag = QStringLiteral("onBatterySleep");
    // 1 << 3 << 16 is 8 << 16 = 524288, so the tag must hold more than 16 bits.
    intBox.intTag = int64_t(1) << 3 << 16;  // a battery mask, above 65535
    EXPECT_EQ(actions, 1) << "only the value change raised Action";
    EXPECT_TRUE(textBox.Value());
    EXPECT_FALSE(intBox.Value());
    EXPECT_EQ(textBox.tag, QStringLiteral("onBatterySleep"));
    EXPECT_EQ(intBox.intTag, 524288);

    // The shared handler tells the boxes apart by their tags.
    QStringList clicked;
    checkboxWithTag other(&window);
    other.tag = QStringLiteral("onACSleep");
    for (checkboxWithTag* box : {&textBox, &other})
        box->ActionHandler = [&clicked, box] { clicked << box->tag; };
    other.click();
    textBox.click();
    // The order follows the clicks.
    EXPECT_EQ(clicked, (QStringList{"onACSleep", "onBatterySleep"}));
}

TEST(TaggedCheckBoxes, Screenshot)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* sleep = new checkboxWithTag(&window);
    sleep->setText(QStringLiteral("Run a script when the Mac goes to sleep"));
    sleep->setValue(true);
    auto* wake = new checkboxWithTag(&window);
    wake->setText(QStringLiteral("Run a script when the Mac wakes"));
    auto* notify = new CheckboxWithIntTag(&window);
    notify->setText(QStringLiteral("Sleep && wake notifications"));
    notify->setValue(true);
    // Checked and disabled, so the shot includes that state.
    notify->setEnabled(false);
    for (QWidget* box : std::initializer_list<QWidget*>{sleep, wake, notify})
        layout->addWidget(box);
    window.resize(320, 110);
    window.show();
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/TaggedCheckBoxes.png")));
    // Reads QCheckBox::text directly, where the escaped pair is kept as typed.
    EXPECT_EQ(notify->QCheckBox::text().count(QLatin1Char('&')), 2) << "shown as one \"&\", no mnemonic";
}

}
