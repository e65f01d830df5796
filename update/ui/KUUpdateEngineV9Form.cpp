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

#include <QDesktopServices>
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
    explicit updateNotesShadowBand(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("notesShadow"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor color(2, 2, 2);
        if (!KIV::isDark(*this)) {
            color = AppKit::NSColor_seperatorColorToUse ? KIV::hostColorFromNSColor(AppKit::NSColor_seperatorColorToUse)
                                                        : palette().color(QPalette::Mid);
        }
        const qreal alphas[] = {1.0, 0.35, 0.15};
        for (int row = 0; row < 3; ++row) {
            QColor line = color;
            line.setAlphaF(float(line.alphaF() * alphas[row]));
            painter.setPen(line);
            painter.drawLine(0, row, width(), row);
        }
    }
};

template <class C>
C* placed(QWidget* page, const char* name, int left, int top, int width, int height, bool right = false,
          bool bottom = false, bool lockLeft = true, bool lockTop = true)
{
    auto* control = new C(page);
    control->setObjectName(QLatin1String(name));
    control->setBounds(left, top, width, height);
    control->setLocks(lockLeft, lockTop, right, bottom);
    return control;
}

}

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

    auto* wheel = new QProgressBar(page[0]);
    wheel->setObjectName(QStringLiteral("ProgressWheel1"));
    wheel->setRange(0, 0);
    wheel->setTextVisible(false);
    wheel->setGeometry(20, 30, 32, 12);
    ProgressWheel1 = wheel;

    alertIcon = placed<fw::ImageWell>(page[0], "alertIcon", 20, 64, 32, 32);
    alertIcon->hide();
    progressMessage = placed<fw::Label>(page[0], "progressMessage", 64, 50, 516, 71, true);
    progressMessage->setWordWrap(true);
    progressMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    progressMessage->hide();
    checkAgainButton[1] = placed<fw::PushButton>(page[0], "checkAgainButton", 470, 360, 110, 20, true, true, false, false);
    checkAgainButton[1]->setText(QStringLiteral("Check Again"));
    checkAgainButton[1]->setDefault(true);
    checkAgainButton[1]->hide();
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
    optionsButton = placed<fw::PopupMenu>(page[2], "optionsButton", 500, 23, 80, 26, true, false, false);
    updateSubTitle = placed<fw::Label>(page[2], "updateSubTitle", 80, 45, 398, 20, true);
    updateSubTitle->setWordWrap(true);
    updateSubTitle->setText(QStringLiteral("Untitled"));
    changeInformation = placed<fw::TextArea>(page[2], "changeInformation", -1, 84, 602, 317, true, true);
    changeInformation->setReadOnly(true);
    notesShadow = new updateNotesShadowBand(page[2]);
    notesShadow->hide();
    connect(changeInformation->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { changeInformation_scrolled(value != 0); });

    for (int index = 0; index < 2; ++index) {
        backButton[index] = placed<fw::PushButton>(page[index == 0 ? 1 : 3], "backButton", 20, 13, 70, 20);
        backButton[index]->setText(QStringLiteral("Back"));
        backButton[index]->ActionHandler = [this] { backButton_Action(); };
    }
    preferencesButton = placed<fw::PushButton>(page[0], "preferencesButton", 20, 360, 100, 20, false, true, true, false);
    preferencesButton->setText(QStringLiteral("Settings"));
    preferencesButton->hide();

    const char* labels[] = {"Check frequency", "Prereleases", "Data last updated", "Next update check"};
    for (int index = 0; index < 4; ++index) {
        prefsLabel[index] = placed<fw::Label>(page[3], "prefsLabel", 136, 52 + 32 * index, 130, 20);
        prefsLabel[index]->setText(QLatin1String(labels[index]));
        prefsLabel[index]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    prefsFrequencyMenu = placed<fw::PopupMenu>(page[3], "prefsFrequencyMenu", 278, 50, 170, 26);
    prefsFrequencyMenu->AddRow(QStringLiteral("Every Launch"), QVariant::fromValue<qint64>(everyLaunch));
    prefsFrequencyMenu->AddRow(QStringLiteral("Daily"), QVariant::fromValue<qint64>(daily));
    prefsFrequencyMenu->AddRow(QStringLiteral("Weekly"), QVariant::fromValue<qint64>(weekly));
    prefsFrequencyMenu->AddRow(QStringLiteral("Monthly"), QVariant::fromValue<qint64>(monthly));
    prefsFrequencyMenu->AddRow(QStringLiteral("-"));
    prefsFrequencyMenu->AddRow(QStringLiteral("Never"), QVariant::fromValue<qint64>(never));
    prefsIncludePrereleases = placed<fw::CheckBox>(page[3], "prefsIncludePrereleases", 278, 84, 170, 20);
    prefsIncludePrereleases->setText(QStringLiteral("Include when checking"));
    checkAgainButton[0] = placed<fw::PushButton>(page[3], "checkAgainButton", 245, 227, 110, 20);
    checkAgainButton[0]->setText(QStringLiteral("Check Again"));
    checkAgainButton[0]->setDefault(true);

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
    fileSync->maximumBodySize = kMaximumFeedSize;
    downloader = new ArchiveDownload(this);
    progressCalculator.setPeriod(1000);
    safeQuit.setPeriod(100);
    safeClose.setPeriod(100);

    // Handlers.
    connect(PagePanel1, &QStackedWidget::currentChanged, this, [this] { PagePanel1_Change(); });
    for (fw::PushButton* button : checkAgainButton)
        button->ActionHandler = [this] {
            progressMessage->setText(QString());
            run();
        };
    productPageButton->ActionHandler = [] {
        const QString product = KIV::infoProductURL(kit::application());
        QDesktopServices::openUrl(QUrl(product.isEmpty() ? KIV::infoPublisherURL(kit::application()) : product));
    };
    optionsButton->ChangeHandler = [this] { optionsButton_Change(); };
    optionsButton->installEventFilter(this);
    preferencesButton->ActionHandler = [this] { showPreferences(); };
    prefsFrequencyMenu->ChangeHandler = [this] { prefsFrequencyMenu_Change(); };
    prefsIncludePrereleases->ActionHandler = [this] {
        if (!updating)
            setShowPrereleases(prefsIncludePrereleases->Value());
    };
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
        if (status == 200 && !fw::eq(url, currentText("u")))
            addToLog(QStringLiteral("KUUpdateEngineV9.downloader.HeadersReceived redirected to \"") + url + QStringLiteral("\"."));
        for (const auto& header : headers) {
            addToLog(QString::fromLatin1(header.first) + QLatin1Char('\t') + QString::fromLatin1(header.second));
            if (fw::eq(QString::fromLatin1(header.first), QStringLiteral("Content-Length")) &&
                header.second.toDouble() == static_cast<double>(currentInteger("c")))
                downloadProgress->setRange(0, 100);
        }
    };
    downloader->onReceivingProgressed = [this](qint64 received, qint64 total) {
        if (total > 0)
            downloadProgress->setValue(static_cast<int>(static_cast<double>(received) / static_cast<double>(total) * 100));
        downloadProgressCurrentValue = static_cast<std::uint64_t>(std::max<qint64>(0, received));
        downloadProgressTotalSize = static_cast<std::uint64_t>(std::max<qint64>(0, total));
    };
    downloader->onFileReceived = [this](const QString& url, const QFileInfo& file) { downloader_FileReceived(url, file); };
    downloader->onFailed = [this](const QString& title, const QString& message) {
        progressCalculator.setRunMode(fw::Timer::RunModes::Off);
        isDownloading = false;
        displayError(title, message);
    };
    progressCalculator.setActionHandler([this](fw::Timer&) { progressCalculator_Action(); });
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

void KUUpdateEngineV9::PagePanel1_Change()
{
    const int page = PagePanel1->currentIndex();
    if (page == 1) {
        if (height() - contentOrigin().y() < 500)
            resizeContent(width(), 500);
        logViewer->setText(updateLog.join(QLatin1Char('\n')));
    } else if (page == 3) {
        updating = true;
        for (int row = 0; row < prefsFrequencyMenu->RowCount(); ++row) {
            const QVariant tag = prefsFrequencyMenu->RowTag(row);
            if (tag.isValid() && tag.toLongLong() == frequency())
                prefsFrequencyMenu->setListIndex(row);
        }
        prefsIncludePrereleases->setValue(showPrereleases());
        PrefsLastDataUpdate->setText(fileSync->localFileLastDate());
        prefsFrequencyMenu_Change();
        resizeContent(width(), prefsResetCache->Top() + prefsResetCache->height() + 20);
        updating = false;
    }
}

void KUUpdateEngineV9::prefsFrequencyMenu_Change()
{
    const QVariant tag = prefsFrequencyMenu->RowTag(prefsFrequencyMenu->ListIndex());
    if (!tag.isValid())
        return;
    if (!updating)
        setFrequency(tag.toLongLong());
    const std::int64_t code = tag.toLongLong();
    QString next;
    if (code == weekly || code == monthly) {
        fw::Date date = lastUpdateCheck().value_or(fw::Date());
        date.setDay(date.Day() + (code == weekly ? 7 : 28));
        next = KIV::relativeDateAndTime(date);
    } else if (code == daily) {
        next = QStringLiteral("Tomorrow");
    } else if (code == everyLaunch) {
        next = QStringLiteral("Next Launch");
    } else {
        next = QStringLiteral("Never");
    }
    prefsNextCheckDate->setText(next);
}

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

void KUUpdateEngineV9::backButton_Action()
{
    PagePanel1->setCurrentIndex(lastViewedPanel);
    resizeContent(width(), lastWindowHeight);
}

void KUUpdateEngineV9::changeInformation_scrolled(bool scrolled)
{
    if (scrolled == showsPocket)
        return;
    showsPocket = scrolled;
    placeNotesShadow();
}

void KUUpdateEngineV9::placeNotesShadow()
{
    // The band starts one point above the notes, as the top line of the shadow does.
    notesShadow->setGeometry(0, changeInformation->Top() - 1, PagePanel1->width(), 3);
    notesShadow->setVisible(showsPocket);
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
