// The update window's form: four pages in one panel, their controls where the form puts
// them, and the handlers attached to each.
#include "update/ui/KUUpdateEngineV9.h"

#include "fw/ui/CheckBox.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/PopupMenu.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/TextArea.h"
#include "kit/KIVRelativeDates.h"

#include "fw/Text.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVInfo.h"
#include "kit/ui/KIVWindowHelpers.h"

#include "bridge/AppKit.h"
#include "kit/KIVValues.h"
#include "kit/ui/KIVAppearance.h"

#include "bridge/AppKitImages.h"
#include "controls/dressing/ProgressWheel.h"
#include "kit/ui/KIVControls.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QPainter>
#include <QScrollBar>
#include <QFontDatabase>
#include <QUrl>
#include <QProgressBar>
#include <QStackedWidget>

namespace {

// The shadow over scrolled release notes: three lines along the notes' top edge, fading
// downwards. It lies over the notes' frame, so it is a band of its own above them.
class updateNotesShadowBand : public QWidget {
public:
    // Ignores the mouse, so clicks and scrolling pass through the band to the notes beneath it.
    explicit updateNotesShadowBand(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("notesShadow"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // In the dark appearance the shadow is near black; in the light appearance it uses the
        // separator colour when available, and the palette's Mid colour otherwise.
        QColor color(2, 2, 2);
        if (!KIV::isDark(*this)) {
            color = AppKit::NSColor_seperatorColorToUse ? KIV::hostColorFromNSColor(AppKit::NSColor_seperatorColorToUse)
                                                        : palette().color(QPalette::Mid);
        }
        // Each line scales the colour's own alpha. For an opaque colour the three lines come out
        // at 1.0, 0.35 and 0.15, from top to bottom.
        const qreal alphas[] = {1.0, 0.35, 0.15};
        for (int row = 0; row < 3; ++row) {
            QColor line = color;
            line.setAlphaF(float(line.alphaF() * alphas[row]));
            painter.setPen(line);
            painter.drawLine(0, row, width(), row);
        }
    }
};

// Names a control, sets its bounds, and sets which edges it keeps its distance to. The locks are
// passed as left, top, right, bottom.
template <class C>
C* placedOn(C* control, const char* name, int left, int top, int width, int height, bool right, bool bottom,
            bool lockLeft, bool lockTop)
{
    control->setObjectName(QLatin1String(name));
    control->setBounds(left, top, width, height);
    control->setLocks(lockLeft, lockTop, right, bottom);
    return control;
}

// Most controls stay at the left and top edges; right and bottom are opted into.
template <class C>
C* placed(QWidget* page, const char* name, int left, int top, int width, int height, bool right = false,
          bool bottom = false, bool lockLeft = true, bool lockTop = true)
{
    return placedOn(new C(page), name, left, top, width, height, right, bottom, lockLeft, lockTop);
}

// A member of a control array: created with its index, under the array's name.
template <class C>
C* placedMember(QWidget* page, const char* name, int index, int left, int top, int width, int height,
                bool right = false, bool bottom = false, bool lockLeft = true, bool lockTop = true)
{
    return placedOn(new C(page, index), name, left, top, width, height, right, bottom, lockLeft, lockTop);
}

// The options button pulls down a menu of its rows under a face that always shows the
// title row, as a pull-down button does: the title row itself is not offered, separator
// rows are separators, a row's check state shows as its check mark, and choosing a row
// selects it (raising Change) just as a choice from a pop-up list would.
class updateOptionsPullDown : public fw::PopupMenu {
public:
    using fw::PopupMenu::PopupMenu;

    // Builds a fresh menu from rows 1 onwards each time, skipping the face row. Separators are the
    // rows marked "separator" in their accessible description.
    void showPopup() override
    {
        QMenu menu(this);
        // The menu is a window of its own: it takes the appearance of the button's window.
        QPalette appearance = palette();
        // Marking every palette role as set makes the menu use the button's whole palette, rather
        // than inheriting parts from the application.
        appearance.setResolveMask(~QPalette::ResolveMask(0));
        menu.setPalette(appearance);
        menu.setStyle(&checkMarkStyle_);
        for (int row = 1; row < count(); ++row) {
            if (itemData(row, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(itemIcon(row), itemText(row));
            // The action carries its row number, so the choice can be mapped back to a row.
            action->setData(row);
            const QVariant check = itemData(row, Qt::CheckStateRole);
            // Only rows with a check state are checkable. At present that is just the Ignore row.
            action->setCheckable(check.isValid());
            action->setChecked(check.toInt() == Qt::Checked);
        }
        // The menu opens below the button's bottom-left corner. A dismissed menu returns null and
        // leaves the selection alone; a choice selects its row, which raises Change.
        if (const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height()))))
            setListIndex(chosen->data().toInt());
    }

protected:
    // A pull-down acts only on a row chosen from its menu: the wheel and the arrow keys
    // that step a pop-up's selection must not run an option unseen.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    // Keys that would step or open a pop-up list open the menu instead. All other keys are
    // ignored, so they reach the window.
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            showPopup();
            break;
        default:
            event->ignore();
        }
    }

private:
    // The desktop's style draws a checked row that has an image as a pressed image; this
    // one keeps the image as it is and draws the check mark in a column of its own at the
    // row's end.
    class checkMarkColumnStyle : public QProxyStyle {
    public:
        void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const override
        {
            // Rows that are not checkable, and other elements, are drawn by the base style
            // unchanged.
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            if (element != CE_MenuItem || !item || item->checkType == QStyleOptionMenuItem::NotCheckable) {
                QProxyStyle::drawControl(element, option, painter, widget);
                return;
            }
            // The row is drawn as if it could not be checked, so its image stays plain; the tick
            // is painted afterwards if needed.
            QStyleOptionMenuItem plain(*item);
            plain.checkType = QStyleOptionMenuItem::NotCheckable;
            plain.checked = false;
            QProxyStyle::drawControl(element, &plain, painter, widget);
            if (!item->checked)
                return;
            // The 12-point tick box sits 5 points into the extra column and is centred vertically
            // on the row.
            const QRectF box(item->rect.right() - kColumn + 5, item->rect.center().y() - 6, 12, 12);
            const bool selected = item->state & State_Selected;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // On a highlighted row the tick uses the highlighted text colour, so it stays visible
            // on the selection.
            painter->setPen(QPen(item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 2,
                                 Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPolyline(QPolygonF{QPointF(box.left() + 1, box.center().y()),
                                            QPointF(box.left() + 4.5, box.bottom() - 1.5),
                                            QPointF(box.right() - 1, box.top() + 1.5)});
            painter->restore();
        }
        QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                               const QWidget* widget) const override
        {
            QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
            // Every menu row is widened by the column, so the tick has room at the row's end.
            if (type == CT_MenuItem)
                result.rwidth() += kColumn;
            return result;
        }

    private:
        static constexpr int kColumn = 22;
    };
    checkMarkColumnStyle checkMarkStyle_;
};

}

// Builds the four pages: 0 for checking and messages, 1 for the log, 2 for the offered release, 3
// for the settings. It places their controls, then attaches every handler and callback.
void KUUpdateEngineV9::createControls()
{
    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    PagePanel1->setGeometry(QRect(contentOrigin(), QSize(600, 400)));
    std::array<QWidget*, 4> page{};
    for (QWidget*& p : page) {
        p = new QWidget(PagePanel1);
        PagePanel1->addWidget(p);
        // Controls keep their distances to the edges of the page as it is when they are made.
        p->resize(600, 400);
    }

    // The log fills the page below the Back button and follows its right and bottom edges.
    logViewer = placed<fw::TextArea>(page[1], "logViewer", 0, 46, 600, 354, true, true);
    logViewer->setReadOnly(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(11);
    logViewer->setFont(mono);

    progressTitle = placed<fw::Label>(page[0], "progressTitle", 64, 20, 516, 32, true);
    QFont titleFont = progressTitle->font();
    titleFont.setPointSize(18);
    titleFont.setWeight(QFont::Medium);
    progressTitle->setFont(titleFont);
    progressTitle->setText(QStringLiteral("Untitled"));

    ProgressWheel1 = placed<ProgressWheel>(page[0], "ProgressWheel1", 20, 20, 32, 32);

    alertIcon = placed<fw::ImageWell>(page[0], "alertIcon", 20, 64, 32, 32);
    alertIcon->hide();
    progressMessage = placed<fw::Label>(page[0], "progressMessage", 64, 50, 516, 71, true);
    progressMessage->setWordWrap(true);
    progressMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    progressMessage->hide();
    // The checking page's Check Again sits at the bottom right and follows those edges. It is the
    // default button, hidden until a check ends.
    mcheckAgainButton[1] =
        placedMember<checkAgainButton>(page[0], "checkAgainButton", 1, 470, 360, 110, 20, true, true, false, false);
    mcheckAgainButton[1]->setText(QStringLiteral("Check Again"));
    mcheckAgainButton[1]->setDefault(true);
    mcheckAgainButton[1]->hide();
    productPageButton = placed<fw::PushButton>(page[0], "productPageButton", 348, 360, 110, 20, true, true, false, false);
    productPageButton->setText(QStringLiteral("Product Page"));
    productPageButton->hide();

    appIcon = placed<fw::ImageWell>(page[2], "appIcon", 20, 20, 48, 48);
    updateTitle = placed<fw::Label>(page[2], "updateTitle", 80, 23, 398, 20, true);
    QFont updateFont = updateTitle->font();
    updateFont.setPointSize(15);
    updateFont.setWeight(QFont::Medium);
    updateTitle->setFont(updateFont);
    updateTitle->setText(QStringLiteral("Untitled"));
    // The options button follows the right edge only, so it stays at the top right when the window
    // widens.
    optionsButton = placed<updateOptionsPullDown>(page[2], "optionsButton", 530, 23, 50, 26, true, false, false);
    updateSubTitle = placed<fw::Label>(page[2], "updateSubTitle", 80, 45, 398, 20, true);
    updateSubTitle->setWordWrap(true);
    updateSubTitle->setText(QStringLiteral("Untitled"));
    // The notes start at -1 and are 602 wide, so their side borders fall just outside the page.
    changeInformation = placed<fw::TextArea>(page[2], "changeInformation", -1, 84, 602, 317, true, true);
    changeInformation->setReadOnly(true);
    notesShadow = new updateNotesShadowBand(page[2]);
    notesShadow->hide();

    for (int index = 0; index < 2; ++index) {
        // Back button 0 goes on the log page and 1 on the settings page. Each handler captures its
        // own member.
        backButton* member = placedMember<backButton>(page[index == 0 ? 1 : 3], "backButton", index, 20, 13, 70, 20);
        member->setText(QStringLiteral("Back"));
        member->ActionHandler = [this, member] { backButton_Action(*member); };
        member->OpenHandler = [this, member] { backButton_Open(*member); };
        mbackButton[size_t(index)] = member;
    }
    preferencesButton = placed<fw::PushButton>(page[0], "preferencesButton", 20, 360, 100, 20, false, true, true, false);
    preferencesButton->setText(QStringLiteral("Settings"));
    preferencesButton->hide();

    const char* labels[] = {"Check frequency", "Prereleases", "Data last updated", "Next update check"};
    for (int index = 0; index < 4; ++index) {
        // Captions sit 32 points apart, at 52, 84, 116 and 148, level with the settings controls
        // beside them.
        mprefsLabel[size_t(index)] = placedMember<prefsLabel>(page[3], "prefsLabel", index, 136, 52 + 32 * index, 130, 20);
        mprefsLabel[size_t(index)]->setText(QLatin1String(labels[index]));
        mprefsLabel[size_t(index)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    prefsFrequencyMenu = placed<fw::PopupMenu>(page[3], "prefsFrequencyMenu", 278, 50, 170, 26);
    // Row 4 is a separator, so Never is row 5. prefsFrequencyMenu_Open relies on this when it tags
    // the rows.
    for (const char* row : {"Every Launch", "Daily", "Weekly", "Monthly", "-", "Never"})
        addMenuRow(*prefsFrequencyMenu, QLatin1String(row));
    prefsFrequencyMenu->setListIndex(0);
    prefsIncludePrereleases = placed<fw::CheckBox>(page[3], "prefsIncludePrereleases", 278, 84, 170, 20);
    prefsIncludePrereleases->setText(QStringLiteral("Include when checking"));
    // Check Again on the settings page is member 0. It must exist before the handler loop below,
    // which dereferences both members.
    mcheckAgainButton[0] = placedMember<checkAgainButton>(page[3], "checkAgainButton", 0, 245, 227, 110, 20);
    mcheckAgainButton[0]->setText(QStringLiteral("Check Again"));
    mcheckAgainButton[0]->setDefault(true);

    downloadProgress = new QProgressBar(page[2]);
    downloadProgress->setObjectName(QStringLiteral("downloadProgress"));
    downloadProgress->setGeometry(80, 61, 398, 20);
    downloadProgress->setRange(0, 0);
    downloadProgress->hide();
    buttonUpdateAction = placed<fw::PushButton>(page[2], "buttonUpdateAction", 490, 57, 90, 20, true, false, false);
    buttonUpdateAction->setText(kCaptionCancel());
    buttonUpdateAction->hide();
    prefsResetCache = placed<fw::PushButton>(page[3], "prefsResetCache", 244, 259, 110, 20);
    prefsResetCache->setText(QStringLiteral("Reset Cache"));
    PrefsLastDataUpdate = placed<fw::Label>(page[3], "PrefsLastDataUpdate", 278, 116, 270, 20);
    prefsNextCheckDate = placed<fw::Label>(page[3], "prefsNextCheckDate", 278, 148, 270, 20);

    fileSync = new TALNFileSync(this);
    // Caps the size of the feed body the sync accepts.
    fileSync->maximumBodySize = kMaximumFeedSize;
    downloader = new ArchiveDownload(this);
    // The 1000 ms period is the interval that progressCalculator_Action divides by to get bytes
    // per second.
    progressCalculator.setPeriod(1000);
    safeQuit.setPeriod(100);
    safeClose.setPeriod(100);

    // Handlers.
    connect(PagePanel1, &QStackedWidget::currentChanged, this, [this] { PagePanel1_Change(); });
    for (checkAgainButton* member : mcheckAgainButton)
        member->ActionHandler = [this, member] { checkAgainButton_Action(*member); };
    productPageButton->ActionHandler = [this] { productPageButton_Action(); };
    optionsButton->ChangeHandler = [this] { optionsButton_Change(); };
    optionsButton->OpenHandler = [this] { optionsButton_Open(); };
    optionsButton->installEventFilter(this);
    preferencesButton->ActionHandler = [this] { showPreferences(); };
    prefsFrequencyMenu->OpenHandler = [this] { prefsFrequencyMenu_Open(); };
    prefsFrequencyMenu->ChangeHandler = [this] { prefsFrequencyMenu_Change(); };
    prefsIncludePrereleases->ActionHandler = [this] { prefsIncludePrereleases_Action(); };
    buttonUpdateAction->ActionHandler = [this] { buttonUpdateAction_Action(); };
    prefsResetCache->ActionHandler = [this] { prefsResetCache_Action(); };
    fileSync->onComplete = [this] { fileSync_complete(); };
    fileSync->onConnectionChanged = [this] {
        addToLog(QStringLiteral("KUUpdateEngineV9.fileSync.connectionChanged isConnected: ") +
                 (fileSync->isConnected() ? QStringLiteral("YES") : QStringLiteral("NO")));
    };
    fileSync->onSyncError = [this](qint64 code, const QString& message) {
        displayError(QStringLiteral("Unable to check for new version"), QString::number(code) + QLatin1Char(' ') + message);
    };
    fileSync->onUpdatingLocalContent = [] { addToLog(QStringLiteral("KUUpdateEngineV9.fileSync.updatingLocalContent")); };
    fileSync->onValidateFile = [this](const QFileInfo& file) { return fileSync_validateFile(file); };
    downloader->onHeadersReceived = [this](const QString& url, int status, const QList<QPair<QByteArray, QByteArray>>& headers) {
        addToLog(QStringLiteral("KUUpdateEngineV9.downloader.HeadersReceived Status: ") + QString::number(status));
        // A successful response from a URL other than the release link is logged as a redirect.
        if (status == 200 && !fw::eq(url, currentText("u")))
            addToLog(QStringLiteral("KUUpdateEngineV9.downloader.HeadersReceived redirected to \"") + url + QStringLiteral("\"."));
        for (const auto& header : headers) {
            addToLog(QString::fromLatin1(header.first) + QLatin1Char('\t') + QString::fromLatin1(header.second));
            // The bar switches to percentages only when Content-Length equals the release's
            // expected size. Otherwise it stays a busy bar.
            if (fw::eq(QString::fromLatin1(header.first), QStringLiteral("Content-Length")) &&
                header.second.toDouble() == static_cast<double>(currentInteger("c")))
                downloadProgress->setRange(0, 100);
        }
    };
    downloader->onReceivingProgressed = [this](qint64 received, qint64 total) {
        // For example, 3,000,000 of 12,000,000 bytes sets the bar to 25. Without a known total the
        // bar is left as it is.
        if (total > 0)
            downloadProgress->setValue(static_cast<int>(static_cast<double>(received) / static_cast<double>(total) * 100));
        // Negative counts are stored as 0, so the unsigned counters used for the rate never take a
        // negative value.
        downloadProgressCurrentValue = static_cast<std::uint64_t>(std::max<qint64>(0, received));
        downloadProgressTotalSize = static_cast<std::uint64_t>(std::max<qint64>(0, total));
    };
    downloader->onFileReceived = [this](const QString& url, const QFileInfo& file) { downloader_FileReceived(url, file); };
    downloader->onFailed = [this](const QString& title, const QString& message) {
        // A failure stops the rate timer before the error is shown, so the subtitle is not
        // overwritten afterwards.
        progressCalculator.setRunMode(fw::Timer::RunModes::Off);
        isDownloading = false;
        displayError(title, message);
    };
    progressCalculator.setActionHandler([this](fw::Timer&) { progressCalculator_Action(); });
    // Quits through the test hook when one is set, otherwise through the running application.
    safeQuit.setActionHandler([](fw::Timer&) {
        if (quitApplication)
            quitApplication();
        else if (fw::Application* app = fw::Application::instance())
            app->Quit();
    });
    safeClose.setActionHandler([this](fw::Timer&) {
        addToLog(QStringLiteral("KUUpdateEngineV9.safeClose.Action"));
        close();
    });
}

// Adds a text row with its tag, or a separator for "-".
void KUUpdateEngineV9::addMenuRow(fw::PopupMenu& popup, const QString& text, const QVariant& tag)
{
    if (text == QLatin1String("-")) {
        // A separator carries no tag and cannot be chosen.
        const QSignalBlocker quiet(&popup);
        // Inserting the separator can move the selection, so the old selection is put back while
        // signals are blocked.
        const int selected = popup.ListIndex();
        popup.insertSeparator(popup.RowCount());
        popup.setListIndex(selected);
        return;
    }
    popup.AddRow(text, tag);
}

// Refreshes a page as it comes up: the log page gets the current log text, and the settings page
// shows the stored values and fits the window to its height.
void KUUpdateEngineV9::PagePanel1_Change()
{
    const int page = PagePanel1->currentIndex();
    if (page == 1) {
        // The log page makes the content at least 500 points tall; a taller window is left as it
        // is.
        if (height() - contentOrigin().y() < 500)
            resizeContent(width(), 500);
        logViewer->setText(updateLog.join(QLatin1Char('\n')));
    } else if (page == 3) {
        // While set, the settings handlers only refresh their labels and do not write the stored
        // values back.
        updating = true;
        // Selecting the row that is selected already raises no Change; the next check
        // is brought up to date all the same.
        const int before = prefsFrequencyMenu->ListIndex();
        KIV::selectViaTag(*prefsFrequencyMenu, QVariant::fromValue<qint64>(frequency()));
        if (prefsFrequencyMenu->ListIndex() == before)
            prefsFrequencyMenu_Change();
        prefsIncludePrereleases->setValue(showPrereleases());
        PrefsLastDataUpdate->setText(fileSync->localFileLastDate());
        updating = false;
        // The height reaches 20 points below Reset Cache: 259 + 20 + 20 = 299 with the form's
        // positions.
        resizeContent(width(), prefsResetCache->Top() + prefsResetCache->height() + 20);
    }
}

// Tags each frequency row with its setting value. Row 4, the separator, is skipped.
void KUUpdateEngineV9::prefsFrequencyMenu_Open()
{
    const std::pair<int, std::int64_t> tags[] = {{0, everyLaunch}, {1, daily}, {2, weekly}, {3, monthly}, {5, never}};
    for (const auto& [row, tag] : tags)
        prefsFrequencyMenu->setItemData(row, QVariant::fromValue<qint64>(tag));
}

void KUUpdateEngineV9::prefsFrequencyMenu_Change()
{
    // Writes the setting only when the user changed the row, then always refreshes the next-check
    // label.
    if (!updating) {
        const QVariant tag = prefsFrequencyMenu->RowTag(prefsFrequencyMenu->ListIndex());
        if (tag.isValid())
            setFrequency(tag.toLongLong());
    }
    // Without a recorded check, the count starts from a default date.
    fw::Date date = lastUpdateCheck().value_or(fw::Date());
    const std::int64_t stored = frequency();
    if (stored == weekly || stored == monthly) {
        // Weekly adds 7 days and monthly adds 28 to the last check. Any other stored value sets a
        // fixed caption, and an unknown value leaves the label unchanged.
        date.setDay(date.Day() + (stored == weekly ? 7 : 28));
        prefsNextCheckDate->setText(KIV::relativeDate(date));
    } else if (stored == daily) {
        prefsNextCheckDate->setText(QStringLiteral("Tomorrow"));
    } else if (stored == everyLaunch) {
        prefsNextCheckDate->setText(QStringLiteral("Next Launch"));
    } else if (stored == never) {
        prefsNextCheckDate->setText(QStringLiteral("Never"));
    }
}

void KUUpdateEngineV9::prefsIncludePrereleases_Action()
{
    // A change made while the page fills itself in is not written back.
    if (!updating)
        setShowPrereleases(prefsIncludePrereleases->Value());
}

// Remembers the page and content height, so that Back can restore both.
void KUUpdateEngineV9::showLog()
{
    lastViewedPanel = PagePanel1->currentIndex();
    lastWindowHeight = height() - contentOrigin().y();
    PagePanel1->setCurrentIndex(1);
}

void KUUpdateEngineV9::showPreferences()
{
    lastViewedPanel = PagePanel1->currentIndex();
    lastWindowHeight = height() - contentOrigin().y();
    PagePanel1->setCurrentIndex(3);
}

// Both Back buttons return to the remembered page and content height.
void KUUpdateEngineV9::backButton_Action(backButton&)
{
    PagePanel1->setCurrentIndex(lastViewedPanel);
    resizeContent(width(), lastWindowHeight);
}

void KUUpdateEngineV9::backButton_Open(backButton&)
{
    // The arrow image is loaded once and reused on later opens.
    if (goLeftImage.isNull())
        if (const ns::Ref<ns::Image> image = AppKit::NSImage_withName(QStringLiteral("NSImageNameGoLeftTemplate")))
            goLeftImage = image->image();
    // QPushButton puts its image to the left of the caption.
    applyTemplateImages();
}

void KUUpdateEngineV9::checkAgainButton_Action(checkAgainButton&)
{
    // Clears the old message before a new check starts.
    progressMessage->setText(QString());
    run();
}

void KUUpdateEngineV9::productPageButton_Action()
{
    // The publisher's site stands in for a product page the bundle does not name.
    const QString product = KIV::infoProductURL(kit::application());
    // An empty product URL falls back to the publisher URL; when both are empty, nothing opens.
    const QString page = product.isEmpty() ? KIV::infoPublisherURL(kit::application()) : product;
    if (!page.isEmpty())
        QDesktopServices::openUrl(QUrl(page));
}

// Loads the gear face image, ensures row 0 exists and gives it the image, then tints every row for
// the current appearance.
void KUUpdateEngineV9::optionsButton_Open()
{
    // The face shows the action image at its own size; the desktop's stand-in for it may
    // be an icon larger than a menu image, and is then fitted into one.
    if (const ns::Ref<ns::Image> face = AppKit::NSImage_withName(QStringLiteral("NSimageNameActionTemplate"))) {
        optionsFaceImage = face->image();
        // For example, a 32 by 32 image is scaled and padded down to 16 by 16; an image of 16 or
        // smaller keeps its size.
        if (optionsFaceImage.width() > 16 || optionsFaceImage.height() > 16)
            optionsFaceImage = AppKit::NSImage_scaleAndPadToSize(face.get(), 16, 16)->image();
        // The desktop's stand-in is a picture rather than a shape: it is shown as it is.
        AppKit::setTemplateImage(optionsFaceImage, false);
    }
    // Row 0 is the face that showPopup skips, so it must exist before any other row.
    if (optionsButton->RowCount() == 0)
        optionsButton->AddRow(QString());
    optionsButton->setItemData(0, optionsFaceImage, kSourceImageRole);
    applyTemplateImages();
}

// Offers a single "View log..." item, tagged "log", wherever the click lands.
bool KUUpdateEngineV9::ConstructContextualMenu(QMenu& base, int, int)
{
    QAction* item = base.addAction(QStringLiteral("View log..."));
    item->setData(QStringLiteral("log"));
    return true;
}

bool KUUpdateEngineV9::ContextualMenuAction(QAction* item)
{
    // A dismissed menu passes null; that, or an item without the "log" tag, is not handled.
    if (!item || item->data().toString() != QLatin1String("log"))
        return false;
    showLog();
    return true;
}

void KUUpdateEngineV9::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // The click position is passed relative to the content area, below the menu bar.
    const QPoint at = event->pos() - contentOrigin();
    if (!ConstructContextualMenu(menu, at.x(), at.y()) || menu.isEmpty()) {
        event->ignore();
        return;
    }
    ContextualMenuAction(menu.exec(event->globalPos()));
}

void KUUpdateEngineV9::changeEvent(QEvent* event)
{
    fw::Window::changeEvent(event);
    // A change of appearance tints the template images again.
    if (event->type() == QEvent::PaletteChange)
        applyTemplateImages();
}

void KUUpdateEngineV9::applyTemplateImages()
{
    // A template image is a shape, drawn in the colour of the text beside it. The window's
    // palette is read: its controls take it over only after the window saw it change.
    const QColor text = palette().color(QPalette::ButtonText);
    // Leaves images that are not templates unchanged. A template keeps its alpha shape, and
    // SourceIn fills it with the button text colour.
    const auto tinted = [&text](const QImage& image) {
        if (image.isNull() || !AppKit::isTemplateImage(image))
            return image;
        QImage shape = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&shape);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(shape.rect(), text);
        return shape;
    };
    for (backButton* member : mbackButton) {
        if (member && !goLeftImage.isNull())
            member->setIcon(QIcon(QPixmap::fromImage(tinted(goLeftImage))));
    }
    if (!optionsButton)
        return;
    // Each row is tinted from its untinted source, so repeated changes of appearance do not tint
    // an image that was already tinted.
    for (int row = 0; row < optionsButton->RowCount(); ++row) {
        const QImage source = optionsButton->itemData(row, kSourceImageRole).value<QImage>();
        if (!source.isNull())
            KIV::rowNSImage(*optionsButton, row, ns::make<ns::Image>(tinted(source)).get());
    }
}

void KUUpdateEngineV9::changeInformation_scrolled(bool scrolled)
{
    // Acts only when the scrolled state changes, so that scrolling within the notes does not move
    // the band each time.
    if (scrolled == showsPocket)
        return;
    showsPocket = scrolled;
    placeNotesShadow();
}

void KUUpdateEngineV9::placeNotesShadow()
{
    // The band starts one point above the notes, as the top line of the shadow does.
    notesShadow->setGeometry(0, changeInformation->geometry().top() - 1, PagePanel1->width(), 3);
    notesShadow->setVisible(showsPocket);
    // Raised, so the band draws above the notes' frame it overlaps.
    notesShadow->raise();
}

bool KUUpdateEngineV9::eventFilter(QObject* watched, QEvent* event)
{
    // An Option-click on the options button switches the window between light and dark
    // instead of opening the menu.
    if (watched == optionsButton && event->type() == QEvent::MouseButtonPress && optionHeldNow()) {
        KIV::toggleTheme(*this);
        return true;
    }
    return fw::Window::eventFilter(watched, event);
}
