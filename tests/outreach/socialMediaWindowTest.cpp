// The share window: the links and the clipboard text its buttons produce, how its
// controls are prepared when it opens, the sections showSections arranges, and
// screenshots in light and dark.
#include "outreach/socialMediaWindow.h"

#include "bridge/AppKitFunctions.h"
#include "fw/ui/MainMenuBar.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVControls.h"
#include "tests/support/StandardDefaultsScope.h"
#include "tests/support/TempHome.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Every link handed to the desktop's opener, as it arrived.
class shareOpenedLinks : public QObject {
    Q_OBJECT
public slots:
    // Stores url.toEncoded(), so the tests compare the exact percent-encoded form the window
    // produced rather than a decoded one. It is a slot because QDesktopServices calls it by name.
    void open(const QUrl& url) { links << QString::fromLatin1(url.toEncoded()); }

public:
    QStringList links;
};

// The message's fixed lines after the field's text, encoded as one URL component.
const QString kShareEncodedTail = QStringLiteral(
    "%0A%0ATry%20Nocturo%20Today%20https%3A%2F%2Fwww.kelvane.com%2Fnocturo%0A%0A%23indieMacDev%20%23indiedev");

// SetUp forces the newer-system flag and animations on, routes mailto and https links to `opened`
// so no browser starts, and puts "before" on the clipboard so any change can be seen. TearDown
// undoes each step and deletes every open window, so each test builds its own window.
class ShareWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousBigSur_ = KIV::operatingSystemisAtLeastBigSur;
        KIV::operatingSystemisAtLeastBigSur = true;
        KIV::DesktopSettings::instance().setAnimationsEnabled(true);
        for (const char* scheme : {"mailto", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        for (const char* scheme : {"mailto", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        testsupport::deleteOpenWindows();
        // std::nullopt takes away the override set in SetUp.
        KIV::DesktopSettings::instance().setAnimationsEnabled(std::nullopt);
        KIV::operatingSystemisAtLeastBigSur = previousBigSur_;
    }

    // The window as the Help menu shows it.
    socialMediaWindow* shown()
    {
        // implicitInstance followed by showSections(false) is the path the Help menu takes.
        socialMediaWindow* window = socialMediaWindow::implicitInstance();
        window->showSections(false);
        return window;
    }

    testsupport::TempHome home;
    testsupport::StandardDefaultsScope defaults;
    shareOpenedLinks opened;

private:
    // The newer-system flag as it was before SetUp, restored by TearDown.
    bool previousBigSur_ = false;
};

// Three field texts are tried: reserved characters, non-ASCII text with a newline, and empty. Each
// button is pressed twice and must open the same link twice. An '&' or '#' in the field is
// encoded, so the e-mail link keeps one '&' between subject and body. The kFacebook link has one
// '&' and never carries the text, and the kThreads and kX links have none. Indexes outside the
// buttons give an empty link.
TEST_F(ShareWindow, EachButtonOpensItsLinkWithEveryValueEncoded)
{
    socialMediaWindow* window = shown();
    const struct {
        const char* field;
        const char* encodedField;
    } texts[] = {
        {"Sleeps & wakes = fine? #1 + more", "Sleeps%20%26%20wakes%20%3D%20fine%3F%20%231%20%2B%20more"},
        {"Caf\u00e9 \xF0\x9F\x98\xB4\nnext line", "Caf%C3%A9%20%F0%9F%98%B4%0Anext%20line"},
        {"", ""},
    };
    // The subject is the same whatever the field holds.
    const QString subject = QStringLiteral(
        "subject=Nocturo%20-%20View%20a%20Mac%27s%20sleeping%20habits%2C%20solve%20issues%2C%20improve%20battery%20life"
        "%2C%20stop%20sniffers");
    const QString facebook =
        QStringLiteral("https://www.facebook.com/sharer/sharer.php?display=page&u=https%3A%2F%2Fwww.kelvane.com%2Fnocturo");
    for (const auto& text : texts) {
        SCOPED_TRACE(text.field);
        window->TextArea1().setText(QString::fromUtf8(text.field));
        // The field's encoded text runs straight into the fixed tail; an empty field leaves only
        // the tail.
        const QString message = QString::fromLatin1(text.encodedField) + kShareEncodedTail;
        const struct {
            int button;
            QString link;
        } cases[] = {
            {socialMediaWindow::kEmail, QStringLiteral("mailto:?") + subject + QStringLiteral("&body=") + message},
            {socialMediaWindow::kFacebook, facebook},
            {socialMediaWindow::kThreads, QStringLiteral("https://www.threads.net/intent/post?text=") + message},
            {socialMediaWindow::kX, QStringLiteral("https://x.com/intent/tweet?text=") + message},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.button);
            opened.links.clear();
            window->shareButtonAt(c.button).click();
            window->shareButtonAt(c.button).click();
            EXPECT_EQ(opened.links, QStringList({c.link, c.link})) << "each press opens the link again";
            const QString& link = opened.links.value(0);
            EXPECT_EQ(link.count(u'&'), c.button == socialMediaWindow::kThreads || c.button == socialMediaWindow::kX ? 0 : 1);
            EXPECT_FALSE(link.contains(u'#')) << "the hashtags belong to the value, not to a fragment";
        }
    }
    EXPECT_TRUE(window->isVisible()) << "the window stays as it was";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "no link button touches the clipboard";
    EXPECT_EQ(socialMediaWindow::shareLink(5, QStringLiteral("x")), QString());
    EXPECT_EQ(socialMediaWindow::shareLink(-1, QStringLiteral("x")), QString());
}

// The clipboard gets the field's raw text plus the tail, with spaces and newlines kept. The tail's
// four newlines give 5 lines after a one-line field, and 6 after "  two\nlines  ". The field's
// text and cursor position must stay unchanged, and no link is opened.
TEST_F(ShareWindow, CopyMessagePutsTheComposedMessageOnTheClipboard)
{
    socialMediaWindow* window = shown();
    const QString tail = QStringLiteral("\n\nTry Nocturo Today https://www.kelvane.com/nocturo\n\n#indieMacDev #indiedev");
    const struct {
        QString field;
        QString message;
        int lines;
    } cases[] = {
        {socialMediaWindow::kInitialMessage, socialMediaWindow::kInitialMessage + tail, 5},
        {QString(), tail, 5},
        {QStringLiteral("  two\nlines  "), QStringLiteral("  two\nlines  ") + tail, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        window->TextArea1().setText(c.field);
        QTextCursor cursor = window->TextArea1().textCursor();
        // Position 1, or 0 for an empty field, so the check below shows the copy did not move the
        // cursor.
        cursor.setPosition(std::min<int>(1, c.field.size()));
        window->TextArea1().setTextCursor(cursor);
        // Cleared first, so an old clipboard text cannot satisfy the check.
        QGuiApplication::clipboard()->clear();
        window->shareButtonAt(socialMediaWindow::kCopyMessage).click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.message);
        EXPECT_EQ(QGuiApplication::clipboard()->text().split(u'\n').size(), c.lines);
        EXPECT_EQ(window->TextArea1().Text(), c.field) << "the field keeps its text";
        EXPECT_EQ(window->TextArea1().textCursor().position(), std::min<int>(1, c.field.size()));
    }
    EXPECT_TRUE(opened.links.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

// All four combinations of system flag and animations. The window stays hidden until showSections
// is called, and its animation behaviour follows the animations setting. The heart is ImageAt(1),
// turned 30 degrees. Both the heart's tint and the copy button's icon exist only on the newer
// system, and the other buttons never get icons. The initial message starts out selected.
TEST_F(ShareWindow, OpeningPreparesTheHeartTheCopyButtonAndTheField)
{
    for (bool bigSur : {true, false})
        for (bool animations : {true, false}) {
            SCOPED_TRACE(testing::Message() << "big sur " << bigSur << ", animations " << animations);
            KIV::operatingSystemisAtLeastBigSur = bigSur;
            KIV::DesktopSettings::instance().setAnimationsEnabled(animations);
            auto* window = fw::Window::create<socialMediaWindow>();
            EXPECT_FALSE(window->isVisible()) << "hidden until showSections";
            EXPECT_EQ(window->animationBehavior(), animations ? socialMediaWindow::AnimationBehaviorDocumentWindow
                                                              : socialMediaWindow::AnimationBehaviorDefault);
            EXPECT_EQ(window->tabbingMode(), socialMediaWindow::TabbingModeDisallowed);

            socialMediaWindow::Image& heart = window->ImageAt(1);
            EXPECT_FALSE(heart.image().isNull());
            EXPECT_EQ(heart.rotation(), 30.0);
            EXPECT_EQ(heart.contentTintColor() != nullptr, bigSur);
            EXPECT_EQ(window->shareButtonAt(socialMediaWindow::kCopyMessage).icon().isNull(), !bigSur);
            for (int i = 0; i < socialMediaWindow::kCopyMessage; ++i)
                EXPECT_TRUE(window->shareButtonAt(i).icon().isNull());
            EXPECT_FALSE(window->ImageAt(0).image().isNull()) << "the application icon";

            EXPECT_EQ(window->TextArea1().textCursor().selectedText(), socialMediaWindow::kInitialMessage);
            // Deleted within the loop, so every combination builds its window anew.
            delete window;
        }
}

// Three rounds: opening once, calling showSections a second time and then closing through
// _FileClose_Action, and opening again after that close. Every round expects the same bounds, so
// the share section moves up only once per window, not once per call. Content height is window
// height minus the content origin, so a 28-pixel origin gives 408.
TEST_F(ShareWindow, ShowSectionsHidesTheHeaderAndMovesTheShareSectionUpOnce)
{
    const struct {
        const char* name;
        fw::Control& (*control)(socialMediaWindow&);
        QRect bounds;
    } cases[] = {
        {"titleMessage1", [](socialMediaWindow& w) -> fw::Control& { return w.titleMessage1(); }, {109, 19, 400, 48}},
        {"Image 1", [](socialMediaWindow& w) -> fw::Control& { return w.ImageAt(1); }, {57, 27, 32, 32}},
        {"subTitle1", [](socialMediaWindow& w) -> fw::Control& { return w.subTitle1(); }, {109, 69, 421, 57}},
        {"TextArea1", [](socialMediaWindow& w) -> fw::Control& { return w.TextArea1(); }, {109, 132, 421, 62}},
        {"e-mail", [](socialMediaWindow& w) -> fw::Control& { return w.shareButtonAt(0); }, {101, 206, 139, 30}},
        {"Facebook", [](socialMediaWindow& w) -> fw::Control& { return w.shareButtonAt(1); }, {240, 206, 157, 30}},
        {"Threads", [](socialMediaWindow& w) -> fw::Control& { return w.shareButtonAt(2); }, {398, 206, 139, 30}},
        {"X", [](socialMediaWindow& w) -> fw::Control& { return w.shareButtonAt(3); }, {186, 246, 139, 30}},
        {"Copy", [](socialMediaWindow& w) -> fw::Control& { return w.shareButtonAt(4); }, {325, 246, 157, 30}},
        {"thankYou", [](socialMediaWindow& w) -> fw::Control& { return w.thankYou(); }, {109, 288, 421, 54}},
        {"subTitle", [](socialMediaWindow& w) -> fw::Control& { return w.subTitle(); }, {109, 69, 421, 55}},
    };
    const QString explanation = QStringLiteral(
        "We need your help to get Nocturo into the hands of other people who could benefit from it. Please use the "
        "field and buttons below to share a short message on your favorite social media.");

    // The menu command twice, then again after the window was closed.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        socialMediaWindow* window = shown();
        if (round == 1)
            window->showSections(false);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), "Spread the word");
        EXPECT_EQ(window->height() - window->contentOrigin().y(), 380);
        EXPECT_EQ(window->width(), 600);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            fw::Control& control = c.control(*window);
            EXPECT_EQ(QRect(control.Left(), control.Top(), control.Width(), control.Height()), c.bounds);
        }
        EXPECT_FALSE(window->subTitle().isVisibleTo(window));
        EXPECT_FALSE(window->titleMessage().isVisibleTo(window));
        EXPECT_FALSE(window->ImageAt(0).isVisibleTo(window));
        EXPECT_TRUE(window->titleMessage1().isVisibleTo(window));
        EXPECT_EQ(window->titleMessage1().text(), "Help us to spread the word");
        EXPECT_TRUE(window->titleMessage1().font().bold());
        EXPECT_EQ(window->subTitle1().text(), explanation);
        for (int i = 0; i <= socialMediaWindow::kCopyMessage; ++i)
            EXPECT_EQ(KIV::controlSize(window->shareButtonAt(i)), KIV::NSControlSizeLarge);
        EXPECT_EQ(window->shareButtonAt(0).text(), "Share via e-mail");
        EXPECT_EQ(window->shareButtonAt(4).text(), "Copy Message");
        if (round == 1) {
            QPointer<socialMediaWindow> closing = window;
            EXPECT_TRUE(window->_FileClose_Action());
            // After the close the window is either destroyed or no longer open.
            EXPECT_TRUE(closing.isNull() || !closing->isOpen());
        }
    }
}

// The field takes the focus with the message selected, so typing replaces it. Tab then visits the
// five buttons in index order and returns to the field without inserting a tab character.
TEST_F(ShareWindow, TheMessageTakesTheFocusAndTabGoesOnThroughTheButtons)
{
    socialMediaWindow* window = shown();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(QApplication::focusWidget(), &window->TextArea1()) << "typing replaces the selected message";
    EXPECT_EQ(window->TextArea1().textCursor().selectedText(), socialMediaWindow::kInitialMessage);
    for (int i = 0; i <= socialMediaWindow::kCopyMessage; ++i) {
        SCOPED_TRACE(i);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), &window->shareButtonAt(i));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &window->TextArea1());
    EXPECT_EQ(window->TextArea1().Text(), socialMediaWindow::kInitialMessage) << "Tab enters no tab";
}

// Each round switches palette and appearance, shows the window and saves a grab. Positions in the
// window are scaled by the ratio of image width to window width; at a ratio of 2, point (10, 10)
// is read at (20, 20). More than 100 red pixels must fall inside the heart, and one of the first
// 100 pixels on the title's middle row must differ from the background.
TEST_F(ShareWindow, Screenshots)
{
    const QPalette before = QApplication::palette();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        if (dark)
            QApplication::setPalette(KIV::darkPalette());
        socialMediaWindow* window = socialMediaWindow::implicitInstance();
        if (dark)
            window->setProperty(AppKit::kAppearanceNameProperty, QStringLiteral("NSAppearanceNameDarkAqua"));
        window->showSections(false);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        const QImage shot = window->grab().toImage();
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/shareWindow%1.png").arg(dark ? "Dark" : "Light")));

        // The heart is drawn red, and the title is inked.
        const double scale = double(shot.width()) / window->width();
        const QPoint origin = window->contentOrigin();
        const QRect heart = window->ImageAt(1).geometry();
        int red = 0;
        for (int y = heart.top(); y <= heart.bottom(); ++y)
            for (int x = heart.left(); x <= heart.right(); ++x) {
                const QColor pixel = shot.pixelColor(int(x * scale), int(y * scale));
                red += pixel.red() > 200 && pixel.green() < 100 && pixel.blue() < 100;
            }
        EXPECT_GT(red, 100);
        // Sampled 5 points inside the content area's top-left corner, where no control is
        // expected.
        const QColor background = shot.pixelColor(int(5 * scale), int((origin.y() + 5) * scale));
        bool inked = false;
        const QRect title = window->titleMessage1().geometry();
        for (int x = title.left(); x < title.left() + 100 && !inked; ++x)
            inked = shot.pixelColor(int(x * scale), int(title.center().y() * scale)) != background;
        EXPECT_TRUE(inked);
        // Deleted and the palette restored each round, so the light round does not inherit the
        // dark settings and the dark round starts from its own window.
        delete window;
        QApplication::setPalette(before);
    }
}

} // namespace

#include "socialMediaWindowTest.moc"
