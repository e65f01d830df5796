/*
 * Tests the kit's attributed text, link detection and link clicks, control sizes, destructive menu
 * items and alternating row drawing on real widgets. LinkRecorder catches the web links a text
 * area asks the desktop to open. AppearanceScope switches the application between light and dark.
 * sendMouse and clickFromTo deliver synthetic clicks, while pixelsOfColor and screenshotPath count
 * and save rendered pixels. The menu test saves the system version flags and writes them back at
 * its end.
 */
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVControls.h"
#include "kit/ui/KIVDrawing.h"
#include "kit/ui/KIVMenus.h"
#include "kit/ui/KIVTextViews.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/SystemVersion.h"
#include "bridge/nsText.h"
#include "fw/ui/Application.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/Label.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/TextArea.h"
#include "fw/ui/Window.h"
#include "support/LogLines.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

namespace kivtextandmenus {

// Records what the area asks the desktop to open.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    LinkRecorder()
    {
        // Routes http and https to this object's open method, so QDesktopServices::openUrl records
        // the URL and opens nothing. The slot name must match the Q_INVOKABLE method below.
        for (const QString& scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~LinkRecorder() override
    {
        // Unregisters both schemes so later openUrl calls never reach a destroyed recorder.
        for (const QString& scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    Q_INVOKABLE void open(const QUrl& url) { opened << url.toString(); }
    // Each URL opened, in order, as text.
    QStringList opened;

private:
    static QStringList schemes() { return {QStringLiteral("http"), QStringLiteral("https")}; }
};


// The application light or dark for the scope, light again afterwards.
class AppearanceScope {
public:
    explicit AppearanceScope(bool dark) { use(dark); }
    // The destructor always returns to light, whatever was set before the scope began.
    ~AppearanceScope() { use(false); }

private:
    static void use(bool dark)
    {
        using Scheme = KIV::DesktopSettings::ColorScheme;
        KIV::DesktopSettings::instance().setColorScheme(dark ? Scheme::PrefersDark : Scheme::PrefersLight);
        KIV::followDesktopAppearance(false);
    }
};

void sendMouse(QWidget* view, QEvent::Type type, const QPoint& at)
{
    // A press holds the left button and a release holds none, matching the button state after each
    // event.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}

// Pressed at one point and released at another (the same for a click).
void clickFromTo(QWidget* view, const QPoint& pressed, const QPoint& released)
{
    sendMouse(view, QEvent::MouseButtonPress, pressed);
    sendMouse(view, QEvent::MouseButtonRelease, released);
}

QString screenshotPath(const QString& name)
{
    // Screenshots go into a "screenshots" folder next to the test binary, created when missing.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

int pixelsOfColor(const QImage& image, const QRect& area, const QColor& color)
{
    int count = 0;
    // Both edges are inclusive, since QRect's right and bottom are its last pixels. rgb() drops
    // alpha, so only the colour itself is compared.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb();
    }
    return count;
}

// The area's links: each linked stretch of text and where it leads.
QList<QPair<QString, QString>> linksOf(const QTextDocument& document)
{
    QList<QPair<QString, QString>> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only fragments whose character format is an anchor are kept, in document order,
            // paired with their href.
            if (fragment.charFormat().isAnchor())
                links << qMakePair(fragment.text(), fragment.charFormat().anchorHref());
        }
    }
    return links;
}

TEST(KIVTextViews, NSAttributedStringTakesTheGivenAttributesOnly)
{
    QFont bold(QStringLiteral("DejaVu Sans"), 14);
    bold.setBold(true);
    const ns::Ref<ns::Color> red = ns::Color::fromQColor(QColor(200, 30, 20));
    const ns::Ref<ns::ParagraphStyle> centred = ns::ParagraphStyle::defaultParagraphStyle();
    centred->setAlignment(AppKit::NSTextAlignmentCenter);
    struct Case {
        const ns::Color* color;
        const ns::ParagraphStyle* style;
    };
    // The three cases are font only, font with colour, and all three. The font is always set,
    // while colour and paragraph style appear only when passed.
    for (const Case& c : {Case{nullptr, nullptr}, Case{red.get(), nullptr}, Case{red.get(), centred.get()}}) {
        SCOPED_TRACE(testing::Message() << "colour " << bool(c.color) << ", style " << bool(c.style));
        const ns::Ref<ns::AttributedString> string =
            KIV::NSAttributedString(QStringLiteral("Schlaf · 7 h"), &bold, c.color, c.style);
        ASSERT_TRUE(string);
        EXPECT_EQ(string->className(), QStringLiteral("NSAttributedString"));
        EXPECT_EQ(string->string(), QStringLiteral("Schlaf · 7 h"));
        EXPECT_EQ(string->attributes().font(), bold);
        EXPECT_EQ(string->attributes().hasProperty(QTextFormat::ForegroundBrush), c.color != nullptr);
        if (c.color)
            EXPECT_EQ(string->attributes().foreground().color(), QColor(200, 30, 20));
        ASSERT_EQ(string->paragraphStyle() != nullptr, c.style != nullptr);
        if (c.style)
            EXPECT_TRUE(string->paragraphStyle()->isEqual(c.style));
    }

    // The string keeps the style it was made with when the caller changes its own.
    const ns::Ref<ns::AttributedString> made = KIV::NSAttributedString(QStringLiteral("x"), &bold, nullptr, centred.get());
    // The test expects the string to hold its own copy of the style, so this later change must not
    // reach it.
    centred->setAlignment(AppKit::NSTextAlignmentRight);
    EXPECT_EQ(made->paragraphStyle()->alignment(), AppKit::NSTextAlignmentCenter);

    LogLines log;
    // A null font gives a null string and one log line.
    EXPECT_FALSE(KIV::NSAttributedString(QStringLiteral("x"), nullptr, red.get(), nullptr));
    EXPECT_EQ(log.lines(), QStringList{"KIV.NSAttributedString inNSFont = nil"});
}

TEST(KIVTextViews, AppendedStringsKeepTheirFontColourAndParagraph)
{
    auto* window = fw::Window::create<fw::Window>();
    auto* area = new fw::TextArea(window);
    area->setReadOnly(true);
    const QFont title(QStringLiteral("DejaVu Sans"), 15, QFont::Bold);
    const QFont body(QStringLiteral("DejaVu Sans"), 10);
    const ns::Ref<ns::Color> red = ns::Color::fromQColor(QColor(200, 30, 20));
    const ns::Ref<ns::ParagraphStyle> lines = ns::ParagraphStyle::defaultParagraphStyle();
    lines->setAlignment(AppKit::NSTextAlignmentRight);
    lines->setLineSpacing(4);
    lines->setHeadIndent(20);

    // Appends are bracketed by beginEditing and endEditing, and a null string is skipped without
    // error.
    KIV::beginEditing(*area);
    KIV::appendAttributedString(*area, KIV::NSAttributedString(QStringLiteral("Night\n"), &title, red.get(), nullptr).get());
    KIV::appendAttributedString(*area,
                                KIV::NSAttributedString(QStringLiteral("Asleep 7 h"), &body, nullptr, lines.get()).get());
    KIV::appendAttributedString(*area, nullptr);
    KIV::endEditing(*area);

    QTextDocument& document = *area->document();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Night\nAsleep 7 h"));
    QTextCursor cursor(&document);
    // Position 1 lies inside "Night". Position 8 lies inside "Asleep": the six characters of
    // "Night\n" plus "As".
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().font().pointSize(), 15);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(200, 30, 20));
    // The first paragraph, appended without a style, keeps the default leading alignment.
    EXPECT_EQ(document.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeading);
    cursor.setPosition(8);
    EXPECT_EQ(cursor.charFormat().font().pointSize(), 10);
    EXPECT_FALSE(cursor.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    const QTextBlockFormat paragraph = document.lastBlock().blockFormat();
    // Right alignment maps to AlignRight | AlignAbsolute, and line spacing 4 to a fixed line
    // distance of 4. Head indent 20 maps to a left margin of 20 with a first-line indent of -20,
    // so the first line starts at 0 and the rest hang at 20.
    EXPECT_EQ(paragraph.alignment(), Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_EQ(paragraph.lineHeight(), 4);
    EXPECT_EQ(paragraph.lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
    EXPECT_EQ(paragraph.leftMargin(), 20);
    EXPECT_EQ(paragraph.textIndent(), -20);
    EXPECT_TRUE(area->isReadOnly());
    delete window;
}

TEST(KIVTextViews, UpdateLinksLinksWebAddressesOnly)
{
    using Links = QList<QPair<QString, QString>>;
    struct Case {
        QString text;
        Links links;
    };
    const Case cases[] = {
        {"No address here, nor in example.com.", {}},
        {"Download: https://kelvane.com/nocturo/3.2.zip.",
         {{"https://kelvane.com/nocturo/3.2.zip", "https://kelvane.com/nocturo/3.2.zip"}}},
        {"See www.kelvane.com, or (http://kelvane.com/help) and\nHTTP://KELVANE.COM/a_(b)!",
         {{"www.kelvane.com", "http://www.kelvane.com"},
          {"http://kelvane.com/help", "http://kelvane.com/help"},
          {"HTTP://KELVANE.COM/a_(b)", "HTTP://KELVANE.COM/a_(b)"}}},
    };
    auto* window = fw::Window::create<fw::Window>();
    auto* area = new fw::TextArea(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        area->setText(c.text);
        KIV::updateLinks(*area);
        EXPECT_EQ(linksOf(*area->document()), c.links);
        KIV::updateLinks(*area);  // a second pass finds them linked already
        EXPECT_EQ(linksOf(*area->document()), c.links);
    }

    // The read-only state and the modified flag stay as they were, either way.
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        area->setText(QStringLiteral("https://kelvane.com"));
        area->setReadOnly(readOnly);
        // Cleared so that any change updateLinks made would show as modified.
        area->document()->setModified(false);
        KIV::updateLinks(*area);
        EXPECT_EQ(area->isReadOnly(), readOnly);
        EXPECT_FALSE(area->document()->isModified());
        EXPECT_EQ(linksOf(*area->document()).size(), 1);
    }
    delete window;
}

TEST(KIVTextViews, ClickingALinkOpensItAndDraggingDoesNot)
{
    auto* window = fw::Window::create<fw::Window>();
    window->resize(400, 120);
    auto* area = new fw::TextArea(window);
    area->setBounds(10, 10, 380, 100);
    area->setReadOnly(true);
    area->setText(QStringLiteral("Release notes: https://kelvane.com/notes here"));
    KIV::updateLinks(*area);
    window->show();

    QTextCursor cursor(area->document());
    // The cursor sits at the start of the host name, inside the link. Two pixels right of the
    // cursor's centre lands on the glyph rather than its edge. offLink is at position 0, in the
    // plain text before it.
    cursor.setPosition(int(area->Text().indexOf(QLatin1String("kelvane"))));
    const QPoint onLink = area->cursorRect(cursor).center() + QPoint(2, 0);
    const QPoint offLink = area->cursorRect(QTextCursor(area->document())).center() + QPoint(2, 0);
    ASSERT_EQ(area->anchorAt(onLink), QStringLiteral("https://kelvane.com/notes"));

    LinkRecorder desktop;
    // A click off the link, and a press on it released 40 pixels away, must both open nothing.
    // Only a press and release on the link opens it, once.
    clickFromTo(area->viewport(), offLink, offLink);
    EXPECT_TRUE(desktop.opened.isEmpty());
    clickFromTo(area->viewport(), onLink, onLink + QPoint(40, 0));
    EXPECT_TRUE(desktop.opened.isEmpty());
    clickFromTo(area->viewport(), onLink, onLink);
    EXPECT_EQ(desktop.opened, QStringList{"https://kelvane.com/notes"});
    EXPECT_TRUE(area->isReadOnly());
    delete window;
}

TEST(KIVControls, ControlSizeGivesTheSystemFontOfThatSize)
{
    const double application = QApplication::font().pointSizeF();
    ASSERT_GT(application, 0);
    struct Case {
        int64_t size;
        double points;  // on the system, where the application font stands for 13
    };
    auto* window = fw::Window::create<fw::Window>();
    auto* label = new fw::Label(window);
    // Each size scales the application font by points / 13. With a 10-point application font,
    // small gives 10 × 11 / 13 ≈ 8.46. The unknown size 7 keeps the regular 13 points, yet
    // controlSize reports 7 back.
    for (const Case& c : {Case{KIV::NSControlSizeSmall, 11}, Case{KIV::NSControlSizeMini, 9},
                          Case{KIV::NSControlSizeLarge, 13}, Case{KIV::NSControlSizeRegular, 13}, Case{7, 13}}) {
        SCOPED_TRACE(c.size);
        KIV::setControlSize(label, c.size);
        EXPECT_EQ(KIV::controlSize(*label), c.size);
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), application * c.points / 13);
        EXPECT_EQ(label->font().family(), QApplication::font().family());
    }
    // A null control throws rather than being ignored.
    EXPECT_THROW(KIV::setControlSize(nullptr, KIV::NSControlSizeSmall), ns::NilObjectException);
    delete window;
}

TEST(KIVMenus, DestructiveItemShowsItsTextInRedAndStillWorks)
{
    // Saved here and written back at the end, since this test changes the shared flags.
    const ns::SystemVersionFlags system = ns::systemVersionFlags();
    ns::systemVersionFlags().atLeastBigSur = true;  // a dark variant of its own
    fw::Application application;
    fw::MainMenuBar bar;
    fw::MenuItem& history = bar.addMenu(QStringLiteral("HistoryMenu"), QStringLiteral("History"));
    fw::MenuItem& keep = history.addItem(QStringLiteral("HistoryExport"), QStringLiteral("Export Nights…"));
    fw::MenuItem& erase = history.addItem(QStringLiteral("HistoryErase"), QStringLiteral("Erase All Nights"),
                                          QStringLiteral("Cmd+Shift+E"));
    fw::MenuItem& forget = history.addItem(QStringLiteral("HistoryForget"), QStringLiteral("Forget This Mac"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    KIV::NSImage(erase, ns::make<ns::Image>(icon).get());
    int erased = 0;
    application.AddMenuHandler(QStringLiteral("HistoryExport"), [] { return true; });
    application.AddMenuHandler(QStringLiteral("HistoryErase"), [&erased] { return ++erased, true; });
    KIV::markAsDestructive(erase);
    KIV::markAsDestructive(forget);  // no handler: disabled
    bar.enableMenuItems();
    ASSERT_TRUE(erase.Enabled());
    ASSERT_FALSE(forget.Enabled());

    QMenu& menu = *history.menu();
    // The two reds must differ, or the pixel counts could not tell which appearance drew the menu.
    const QColor lightRed = ns::Color::system(QStringLiteral("systemRedColor"))->rgb();
    const QColor darkRed = AppKit::NSColor_destructiveLabelDarkVariant()->rgb();
    ASSERT_NE(lightRed, darkRed);
    struct Case {
        bool dark;
        QColor red;
        QColor otherRed;
        const char* file;
    };
    for (const Case& c : {Case{false, lightRed, darkRed, "kivmenu-destructive-light.png"},
                          Case{true, darkRed, lightRed, "kivmenu-destructive-dark.png"}}) {
        SCOPED_TRACE(c.dark);
        AppearanceScope appearance(c.dark);
        // Without a running event loop the application's palette reaches no widget.
        QEvent paletteChange(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(&menu, &paletteChange);
        EXPECT_EQ(KIV::destructiveColor(&menu), c.red);
        menu.popup(QPoint(0, 0));
        const QImage image = menu.grab().toImage();
        // Saved for inspection only; the test does not check the save.
        image.save(screenshotPath(QString::fromLatin1(c.file)));
        menu.hide();
        const QRect erasing = menu.actionGeometry(erase.action());
        // The text and the tinted icon (a solid square) in this appearance's red only.
        EXPECT_GT(pixelsOfColor(image, erasing, c.red), 150);
        EXPECT_EQ(pixelsOfColor(image, erasing, c.otherRed), 0);
        for (const fw::MenuItem* plain : {&keep, &forget}) {
            SCOPED_TRACE(plain->Name().toStdString());
            // The other items, enabled or disabled, show none of that red.
            EXPECT_EQ(pixelsOfColor(image, menu.actionGeometry(plain->action()), c.red), 0);
        }
    }

    // Still the framework's item: found by name, its shortcut and its handler.
    EXPECT_EQ(bar.Child(QStringLiteral("HistoryErase")), &erase);
    EXPECT_EQ(erase.action()->shortcut(), fw::MenuItem::keySequence(QStringLiteral("Cmd+Shift+E")));
    // Triggering runs the handler exactly once, so marking the item destructive kept its handler.
    erase.action()->trigger();
    EXPECT_EQ(erased, 1);
    ns::systemVersionFlags() = system;
}

TEST(KIVDrawing, AlternatingRowsFollowTheListBoxWindowsAppearance)
{
    AppearanceScope light(false);
    auto* window = fw::Window::create<fw::Window>();
    auto* list = new fw::Label(window);
    // toggleTheme on the window makes its child dark while the application stays light. That is
    // why the list's own Base must differ from the application's.
    KIV::toggleTheme(*window);
    ASSERT_TRUE(KIV::isDark(*list));
    const QPalette own = list->palette();
    ASSERT_NE(own.color(QPalette::Active, QPalette::Base), QApplication::palette().color(QPalette::Active, QPalette::Base));
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        QImage image(20, 10, QImage::Format_ARGB32);
        // Magenta marks any pixel the row drawing leaves unpainted.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        fw::Graphics g(painter, 20, 10);
        KIV::drawAlternatingRows(list, g, row, 0);
        painter.end();
        // Row 0 paints the list's own Base and row 1 its AlternateBase, not the application
        // palette's colours.
        EXPECT_EQ(image.pixelColor(10, 5), own.color(QPalette::Active, row ? QPalette::AlternateBase : QPalette::Base));
    }
    delete window;
}

TEST(KIVTextViews, ScreenshotOfAttributedTextWithALink)
{
    AppearanceScope light(false);
    auto* window = fw::Window::create<fw::Window>();
    window->resize(360, 150);
    auto* area = new fw::TextArea(window);
    area->setBounds(10, 10, 340, 130);
    area->setReadOnly(true);
    const QFont title(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
    const QFont body(QStringLiteral("DejaVu Sans"), 10);
    const ns::Ref<ns::Color> red = ns::Color::fromQColor(QColor(200, 30, 20));
    const ns::Ref<ns::ParagraphStyle> indented = ns::ParagraphStyle::defaultParagraphStyle();
    indented->setHeadIndent(24);
    indented->setLineSpacing(3);
    // A red bold title is followed by a body whose long lines hang 24 pixels under its first line
    // and whose last line holds a web link.
    KIV::appendAttributedString(*area, KIV::NSAttributedString(QStringLiteral("Last night\n"), &title, red.get(), nullptr).get());
    KIV::appendAttributedString(
        *area, KIV::NSAttributedString(QStringLiteral("Asleep 7 h 12 min, 3 dark wakes; the long lines of this "
                                                      "paragraph hang under its first.\nNotes: https://kelvane.com/notes"),
                                       &body, nullptr, indented.get())
                   .get());
    KIV::updateLinks(*area);
    window->show();
    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(shot.save(screenshotPath(QStringLiteral("kivtext-attributed-link.png"))));
    // More than 50 pixels of the title red and more than 20 of the palette's link colour show that
    // both the styles and the link were drawn.
    EXPECT_GT(pixelsOfColor(shot, shot.rect(), QColor(200, 30, 20)), 50);
    const QColor link = area->palette().color(QPalette::Link);
    EXPECT_GT(pixelsOfColor(shot, shot.rect(), link), 20);
    delete window;
}

}

#include "test_kivtextandmenus.moc"
