/*
 * Checks NSScrollView, which hosts a separate document canvas in a QScrollArea created when the
 * window opens. Scrolling moves the document's top, resizing the document resizes the scroll page,
 * and each placement is reported through scrollChanged. Properties set before opening are stored
 * and applied once the scroll area exists. The test window wires the callbacks and the document in
 * its open handler, so they are in place only after the window is shown.
 */
#include "controls/integration/NSScrollView.h"

#include "fw/ui/Canvas.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

// A tall document: bands of colour, 100 points each.
class StripedTestCanvas : public fw::Canvas {
public:
    using fw::Canvas::Canvas;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Bands alternate yellow for even indexes and blue for odd ones, so a pixel's colour tells
        // which hundred points of the document are showing.
        for (int band = 0; band * 100 < height(); ++band)
            painter.fillRect(0, band * 100, width(), 100, band % 2 ? QColor(40, 90, 200) : QColor(240, 200, 60));
    }
};

class HostTestWindow : public fw::Window {
public:
    HostTestWindow()
    {
        resize(400, 300);
        header = new fw::Canvas(this);
        header->setBounds(0, 0, 400, 20);
        host = new NSScrollView(this);
        host->setBounds(10, 20, 300, 200);
        // The document starts as a sibling placed at the host's origin; setDocumentView then takes
        // it over.
        document = new StripedTestCanvas(this);
        document->setBounds(10, 20, 280, 1000);
        host->setHasVerticalScroller(true);
        // Runs when the window opens, once the scroll area exists, so the callbacks are set before
        // the first report.
        host->OpenHandler = [this] {
            host->scrollChanged = [this](NSScrollView&, const Foundation::NSRect& r) { reported.push_back(r); };
            host->scrollerStyleChanged = [this] { ++styleChanges; };
            host->setDocumentView(document);
        };
    }
    fw::Canvas* header = nullptr;
    NSScrollView* host = nullptr;
    StripedTestCanvas* document = nullptr;
    std::vector<Foundation::NSRect> reported;
    int styleChanges = 0;
};

class ScrollViewHost : public testing::Test {
protected:
    void SetUp() override
    {
        window = fw::Window::create<HostTestWindow>();
        window->show();
        // Processing events lets the open handler run before a test reads positions.
        QApplication::processEvents();
    }
    void TearDown() override { delete window; }
    // The scroll area's vertical bar, reachable only once the window has opened.
    QScrollBar& vertical() const { return *window->host->NSScrollViewHandle()->verticalScrollBar(); }

    HostTestWindow* window = nullptr;
};

TEST_F(ScrollViewHost, ScrollingMovesTheDocumentsTopAndReportsIt)
{
    // Setting the document reports its place first.
    ASSERT_FALSE(window->reported.empty());
    EXPECT_EQ(window->reported.back(), Foundation::NSMakeRect(10, 20, 280, 1000));
    const size_t before = window->reported.size();
    EXPECT_EQ(window->document->Top(), 20);
    EXPECT_EQ(window->host->pageNSView()->size(), QSize(280, 1000));
    ASSERT_GT(vertical().maximum(), 0);

    // Scrolling by 150 moves the document's top from 20 to -130 and reports that frame once.
    vertical().setValue(150);
    EXPECT_EQ(window->document->Top(), 20 - 150);
    EXPECT_EQ(window->document->Left(), 10);
    ASSERT_EQ(window->reported.size(), before + 1);
    EXPECT_EQ(window->reported.back(), Foundation::NSMakeRect(10, -130, 280, 1000));

    const QString path = QDir(QStringLiteral(NOCTURO_BINARY_DIR)).filePath(QStringLiteral("screenshots/scrollViewHost.png"));
    QDir().mkpath(QFileInfo(path).path());
    const QImage shot = window->grab().toImage();
    shot.save(path);
    // 150 points down the first band is gone: the host's top shows the second, blue band.
    EXPECT_EQ(shot.pixelColor(50, 25 + window->contentOrigin().y()), QColor(40, 90, 200));
    // Sixty points lower, at document y 85 - 20 + 150 = 215, the third band shows yellow again.
    EXPECT_EQ(shot.pixelColor(50, 25 + 60 + window->contentOrigin().y()), QColor(240, 200, 60));
}

TEST_F(ScrollViewHost, ADraggedScrollBarRepositionsOnceUnlessLiveScrollingIsOn)
{
    // Without live scrolling, a drag reports nothing until release and then reports once at the
    // final place, 20 - 200 = -180. With live scrolling, each value change reports, the style
    // change is passed on, and the release adds a third report.
    for (bool live : {false, true}) {
        SCOPED_TRACE(live);
        window->host->liveScrollingViaTrackpad = live;
        vertical().setValue(0);
        window->reported.clear();
        window->styleChanges = 0;
        emit vertical().sliderPressed();
        vertical().setValue(100);
        vertical().setValue(200);
        // Setting the style again under its own name produces a style change in the middle of the
        // drag.
        QApplication::setStyle(QApplication::style()->name());
        EXPECT_EQ(window->reported.size(), live ? 2u : 0u);
        EXPECT_EQ(window->styleChanges, live ? 1 : 0);
        emit vertical().sliderReleased();
        EXPECT_EQ(window->reported.size(), live ? 3u : 1u);
        EXPECT_EQ(window->reported.back().origin.y, 20 - 200);
    }
}

TEST_F(ScrollViewHost, AGrowingDocumentResizesThePageAndIsReported)
{
    window->reported.clear();
    // Growing the document to 1500 resizes the page to match and reports the new height.
    window->document->setHeight(1500);
    EXPECT_EQ(window->host->pageNSView()->size(), QSize(280, 1500));
    ASSERT_FALSE(window->reported.empty());
    EXPECT_EQ(window->reported.back().size.height, 1500);

    // Setting it again observes it once and sizes the page again.
    window->reported.clear();
    window->host->setDocumentView(window->document);
    window->document->setHeight(1600);
    // One report comes from setDocumentView and one from the resize, so the document is not
    // observed twice.
    EXPECT_EQ(window->reported.size(), 2u);
}

TEST_F(ScrollViewHost, ScrollRectToVisibleBringsTheRectangleIntoView)
{
    // The rectangle spans document y 800 to 900. The shown offset is how far the top has moved
    // above 20, and the viewport must cover the whole span.
    window->host->scrollRectToVisible(0, 800, 50, 100);
    const int shown = -(window->document->Top() - 20);
    EXPECT_LE(shown, 800);
    EXPECT_GE(shown + window->host->NSScrollViewHandle()->viewport()->height(), 900);
    EXPECT_EQ(window->reported.back().origin.y, window->document->Top());
}

TEST(ScrollViewHostProperties, StoredBeforeOpeningAndAppliedAtOpening)
{
    auto* window = new fw::Window;
    auto* host = new NSScrollView(window);
    host->setBounds(0, 0, 100, 100);
    host->setBorder(NSScrollView::NSBezelBorder);
    host->setDrawsBackground(true);
    host->setContentInsets(Foundation::NSEdgeInsets(4, 3, 2, 1));
    // Before the window opens there is no scroll area, and the getters answer from stored values.
    EXPECT_EQ(host->NSScrollViewHandle(), nullptr);
    EXPECT_TRUE(host->drawsBackground());
    EXPECT_FALSE(host->hasVerticalScroller());
    // Opening creates the scroll area and applies the stored values: a bezel border becomes
    // StyledPanel, drawing the background fills the viewport, and having no vertical scroller
    // turns the bar off.
    window->runOpenEvents();

    QScrollArea* scroll = host->NSScrollViewHandle();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(host->border(), NSScrollView::NSBezelBorder);
    EXPECT_TRUE(scroll->viewport()->autoFillBackground());
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll->geometry(), QRect(0, 0, 100, 100));
    // Insets are the scroll area's own once it exists.
    EXPECT_EQ(host->contentInsets(), Foundation::NSEdgeInsets());
    host->setContentInsets(Foundation::NSEdgeInsets(4, 3, 2, 1));
    EXPECT_EQ(host->contentInsets(), Foundation::NSEdgeInsets(4, 3, 2, 1));
    // Once the window is open, setters act on the scroll area at once.
    host->setHasVerticalScroller(true);
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    window->show();
    host->setWidth(160);
    EXPECT_EQ(scroll->width(), 160);
    // Content counts as overlaid when the style's scroll bars are transient.
    EXPECT_EQ(NSScrollView::overlaysContent(),
              QApplication::style()->styleHint(QStyle::SH_ScrollBar_Transient) != 0);

    // Without a document every update still reports.
    int reports = 0;
    host->scrollChanged = [&](NSScrollView&, const Foundation::NSRect&) { ++reports; };
    // With no document, setDocumentView(nullptr) and updateControlLcation each still report, two
    // reports in all.
    host->setDocumentView(nullptr);
    host->updateControlLcation();
    EXPECT_EQ(reports, 2);
    delete window;
}

}
