/*
 * Checks fw controls against their Qt bases. Captions keep doubled ampersands as given but display
 * them as one and register no shortcut. Labels show markup literally unless rich text is
 * requested. Button and check-box actions report what they throw through the framework's
 * unhandled-exception handler, and an image well scales its picture to fit and centres it.
 * unhandledExceptions installs a collecting handler for its own lifetime, so each test sees only
 * its own reports.
 */
#include "fw/Scheduler.h"
#include "fw/ui/CheckBox.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// text() gives back the caption as set, while the Qt base text is what is drawn. For buttons and
// check boxes the base text is compared after collapsing "&&", as Qt draws it. An empty shortcut
// shows that no single ampersand became a mnemonic, so "&Quit" keeps its ampersand visible.
TEST(Controls, CaptionsShowADoubledAmpersandAsOneAndTakeNoMnemonic)
{
    struct Case {
        QString caption;
        QString shown;
    };
    const Case cases[] = {
        {"OK", "OK"},
        {"Music && Podcasts", "Music & Podcasts"},
        {"Q&A", "Q&A"},
        {"&Quit", "&Quit"},
        {"Date && Time & more", "Date & Time & more"},
    };
    QWidget window;
    fw::Label label(&window);
    fw::PushButton button(&window);
    fw::CheckBox box(&window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        label.setText(c.caption);
        button.setText(c.caption);
        EXPECT_EQ(label.text(), c.caption);
        EXPECT_EQ(button.text(), c.caption);
        EXPECT_EQ(label.QLabel::text(), c.shown);
        // Qt draws a button's "&&" as "&" and takes a single "&" as a mnemonic.
        EXPECT_EQ(QString(button.QPushButton::text()).replace("&&", "&"), c.shown);
        EXPECT_TRUE(button.shortcut().isEmpty());
        box.setText(c.caption);
        EXPECT_EQ(box.text(), c.caption);
        EXPECT_EQ(QString(box.QCheckBox::text()).replace("&&", "&"), c.shown);
        EXPECT_TRUE(box.shortcut().isEmpty());
    }
}

TEST(Controls, LabelShowsMarkupAsTextUnlessTheCallerAsksForRichText)
{
    QWidget window;
    fw::Label plain(&window);
    fw::Label rich(&window);
    rich.setTextFormat(Qt::RichText);
    for (fw::Label* label : {&plain, &rich})
        label->setText("<b>12</b> wakes");
    // The plain label shows the tags as characters, so its size hint is wider than that of the
    // rich label, which renders only the words in bold.
    EXPECT_GT(plain.sizeHint().width(), rich.sizeHint().width()) << "the tags are shown as they stand";
}

// Collects what the framework reports as unhandled while it lives.
struct unhandledExceptions {
    unhandledExceptions()
    {
        // The handler rethrows the pointer to read its message. Only std::exception subclasses are
        // caught and recorded.
        fw::setUnhandledExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reported.emplace_back(e.what());
            }
        });
    }
    // Replaces the handler with an empty one, because the installed lambda captures this object.
    ~unhandledExceptions() { fw::setUnhandledExceptionHandler({}); }
    std::vector<std::string> reported;
};

// One click runs the action once. The exception it throws does not escape click() but reaches the
// handler, which records its message.
TEST(Controls, PushButtonRaisesItsActionAndReportsWhatTheActionThrows)
{
    unhandledExceptions unhandled;
    const std::vector<std::string>& reported = unhandled.reported;
    QWidget window;
    fw::PushButton button(&window);
    int actions = 0;
    button.ActionHandler = [&] {
        ++actions;
        throw std::runtime_error("no history");
    };
    button.click();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(reported, std::vector<std::string>{"no history"});
}

// click turns the value true, the first setValue(false) turns it false, and the repeated one
// raises nothing. setValue(true) then runs the throwing action, which is reported while the new
// value stays set.
TEST(Controls, CheckBoxRaisesItsActionOnEveryChangeOfValueAndReportsWhatItThrows)
{
    unhandledExceptions unhandled;
    const std::vector<std::string>& reported = unhandled.reported;
    QWidget window;
    fw::CheckBox box(&window);
    std::vector<bool> seen;
    box.ActionHandler = [&] { seen.push_back(box.Value()); };
    EXPECT_FALSE(box.Value());
    box.click();
    box.setValue(false);
    box.setValue(false);  // no change, no Action
    box.ActionHandler = [] { throw std::runtime_error("no setting"); };
    box.setValue(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(reported, std::vector<std::string>{"no setting"});
    EXPECT_TRUE(box.Value()) << "a failing Action leaves the value as set";
}

// The scale is bound by width: 64/20 = 3.2 against 64/10 = 6.4, and taking the smaller factor
// keeps the 2:1 proportion, leaving 16 pixels of margin above and below.
TEST(Controls, ImageWellScalesItsPictureProportionallyIntoItsBoundsAndCentresIt)
{
    QWidget window;
    fw::ImageWell well(&window);
    well.setBounds(0, 0, 64, 64);
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    well.setImage(picture);

    QImage shot(64, 64, QImage::Format_ARGB32);
    shot.fill(Qt::white);
    // Renders into a white image, so uncovered pixels stay white.
    well.render(&shot, {}, {}, QWidget::RenderFlags());
    // 64 by 32, from y 16 to 48.
    EXPECT_EQ(shot.pixelColor(1, 32), QColor(Qt::red)) << "scaled up to the full width";
    EXPECT_EQ(shot.pixelColor(62, 20), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(32, 10), QColor(Qt::white)) << "the margin above";
    EXPECT_EQ(shot.pixelColor(32, 54), QColor(Qt::white)) << "the margin below";
}

}
