// The event report viewer through its widgets: a new viewer, the filter pages, the
// settings list and its failures, a viewer of a document, Find, Export and screenshots.
#include "bridge/Foundation.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/MainMenuBar.h"
#include "kit/ui/MainMenuBar.h"
#include "fw/ui/PopupMenu.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/TextArea.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "reports/ui/reportFindBar.h"
#include "history/rows/NCSettingsListView.h"
#include "reports/ui/reportViewer.h"
#include "reports/ui/reportViewerToolbar.h"
#include "support/TempHome.h"
#include "support/TimeZoneScope.h"
#include "tracking/eventReport.h"
#include "support/OpenWindows.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

const char kPlistSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>pmsettings</key><dict><key>sleep</key><integer>10</integer><key>displaysleep</key><integer>5</integer><key>powernap</key><true/></dict>
<key>IOPMScheduledPowerEvents</key><array><dict><key>eventtype</key><string>wake</string></dict></array>
<key>locationServicesEnabled</key><true/>
</dict></plist>)";

const char kJsonSettings[] = R"({"pmsettings": {"sleep": 10}, "hibernatemode": 3})";

std::shared_ptr<eventReport> sampleReport()
{
    auto report = std::make_shared<eventReport>();
    report->title = QStringLiteral("Sleep");
    report->subtitle = QStringLiteral("May 1, 2024 at 1:02 AM for 6h 10m");
    report->header = QStringLiteral("Started\tMay 1, 2024 at 1:02:03 AM\nEnded\tMay 1, 2024 at 7:12:00 AM\n"
                                    "Duration\t6h 10m\nWake Reason\tPower Button");
    report->rowID = 42;
    QString log;
    const char* lines[] = {
        "2024-05-01 01:02:03.000 Df powerd[123:4567] [com.apple.powerd:sleepWake] Entering Sleep state due to "
        "'Idle Sleep':TCPKeepAlive=active Using AC (Charge:80%) 2 secs",
        "2024-05-01 01:02:03.100 Df powerd[123:4567] [com.apple.powerd:assertions] Process coreaudiod.155 Released "
        "PreventUserIdleSystemSleep \"com.apple.audio.context\"",
        "2024-05-01 03:15:00.000 Df powerd[123:4567] [com.apple.powerd:battery] Battery at 79%",
        "    a continuation line",
        "2024-05-01 07:12:00.000 Df powerd[123:4567] [com.apple.powerd:sleepWake] Wake from Normal Sleep [CDNVA] : "
        "due to EC.PowerButton/User",
    };
    for (const char* line : lines)
        log += QString::fromUtf8(line) + QLatin1Char('\n');
    report->rawLogInfo = log;
    report->pmAssertions = QStringLiteral("Assertion status system-wide:\n   PreventUserIdleSystemSleep    0");
    report->sleepSettings = QString::fromUtf8(kPlistSettings);
    return report;
}

class ReportViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        Foundation::init();
        previousRunner_ =
            KIV::setDialogRunner([](const fw::DialogRequest& request) { return fw::DialogHost::run(request); });
        previousBigSur_ = KIV::operatingSystemisAtLeastBigSur;
        KIV::operatingSystemisAtLeastBigSur = true;
    }
    void TearDown() override
    {
        testsupport::deleteOpenWindows();
        KIV::operatingSystemisAtLeastBigSur = previousBigSur_;
        KIV::setDialogRunner(previousRunner_);
        QLocale::setDefault(QLocale::c());
    }

    reportViewer* viewerOf(std::shared_ptr<eventReport> report)
    {
        auto* viewer = fw::Window::create<reportViewer>();
        viewer->setReportObject(std::move(report));
        return viewer;
    }
    static void choose(reportViewer& viewer, const QString& caption)
    {
        viewer.filterMenu()->setListIndex(viewer.filterMenu()->findText(caption));
    }
    static QString shown(reportViewer& viewer) { return viewer.logReport()->toPlainText(); }
    void saveScreenshot(QWidget& window, const QString& name)
    {
        const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(window.grab().toImage().save(folder + QLatin1Char('/') + name));
    }

    testsupport::TempHome home;
    testsupport::TimeZoneScope zone{"America/New_York"};
    fw::ScriptedDialogs dialogs;

private:
    KIV::DialogRunner previousRunner_;
    bool previousBigSur_ = false;
};

TEST_F(ReportViewerTest, ANewViewerShowsShortenedLogWithItsFilterInTheToolbar)
{
    auto* viewer = fw::Window::create<reportViewer>();
    fw::PopupMenu& popup = *viewer->filterMenu();
    ASSERT_EQ(popup.RowCount(), 9);
    EXPECT_EQ(popup.ListIndex(), 3);
    EXPECT_EQ(popup.currentText(), QStringLiteral("Shortened Log"));
    EXPECT_EQ(viewer->logformat, logDisplay::shortenedLog);
    EXPECT_TRUE(popup.itemText(5).isEmpty()) << "a separator";
    EXPECT_EQ(popup.parentWidget(), viewer->toolie()) << "the popup sits in the toolbar";
    EXPECT_EQ(viewer->toolie()->ItemName(0), QStringLiteral("Filter"));
    EXPECT_TRUE(static_cast<QWidget&>(*viewer->NCSettingsListView1()).isHidden());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Untitled"));
    EXPECT_EQ(viewer->minimumWidth(), 800);
    EXPECT_EQ(viewer->MenuBar(), &MainMenuBar::instance());
}

TEST_F(ReportViewerTest, PopupRowsChooseThePagesByTheirTags)
{
    reportViewer* viewer = viewerOf(sampleReport());
    viewer->resize(900, 700);
    viewer->show();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Sleep"));
    EXPECT_TRUE(shown(*viewer).startsWith(QStringLiteral("Started\t")));
    EXPECT_TRUE(shown(*viewer).contains(QStringLiteral("01:02:03 sleepWake     Entering Sleep")));
    struct Case {
        const char* caption;
        logDisplay mode;
        const char* contains;
        bool listShown;
    };
    const Case cases[] = {
        {"Process Activity", logDisplay::processActivityLines, "01:02:03  Process coreaudiod", false},
        {"Battery Info", logDisplay::batteryLines, "03:15:00  Battery at 79%", false},
        {"SleepWake", logDisplay::sleepWakeLines, "07:12:00  Wake from Normal Sleep", false},
        {"RAW Log Data", logDisplay::rawLogData, "[com.apple.powerd:battery] Battery at 79%", false},
        {"Assertions", logDisplay::assertionsText, "Assertion status system-wide", false},
        {"Settings", logDisplay::settingsList, "Started", true},
        {"Shortened Log", logDisplay::shortenedLog, "\t    a continuation line", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        choose(*viewer, QString::fromUtf8(c.caption));
        EXPECT_EQ(viewer->logformat, c.mode);
        EXPECT_TRUE(shown(*viewer).contains(QString::fromUtf8(c.contains)));
        QWidget& list = static_cast<QWidget&>(*viewer->NCSettingsListView1());
        EXPECT_EQ(list.isVisible(), c.listShown);
        EXPECT_EQ(viewer->logReport()->isVisible(), !c.listShown);
        if (c.listShown)
            EXPECT_EQ(list.geometry(), viewer->logReport()->geometry());
        if (c.mode == logDisplay::assertionsText)
            EXPECT_EQ(viewer->logReport()->document()->lastBlock().blockFormat().leftMargin(), 0) << "plain text";
    }
    EXPECT_EQ(viewer->logReport()->document()->firstBlock().blockFormat().leftMargin(), 120)
        << "header paragraphs";
    EXPECT_EQ(viewer->logReport()->document()->lastBlock().blockFormat().leftMargin(), 160) << "log paragraphs";
}

TEST_F(ReportViewerTest, SettingsTextsFromOutsideNeverStopTheViewer)
{
    struct Case {
        const char* name;
        const char* settings;
        int dialogs;
        bool listRows;
    };
    const Case cases[] = {
        {"property list", kPlistSettings, 0, true},
        {"JSON", kJsonSettings, 0, true},
        {"damaged property list", "<?xml version=\"1.0\"?><plist><dict><key>a</key>", 1, false},
        {"rejected JSON", "{\"pmsettings\": ", 1, false},
        {"empty", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::ScriptedDialogs answers;
        auto report = sampleReport();
        report->sleepSettings = QString::fromUtf8(c.settings);
        reportViewer* viewer = viewerOf(report);
        EXPECT_EQ(int(answers.requests().size()), c.dialogs);
        EXPECT_EQ(viewer->NCSettingsListView1()->RowCount() > 0, c.listRows);
        EXPECT_TRUE(shown(*viewer).contains(QStringLiteral("Entering Sleep"))) << "the log is shown all the same";
        choose(*viewer, QStringLiteral("Settings"));
        if (!c.listRows)
            EXPECT_EQ(shown(*viewer), QString::fromUtf8(c.settings)) << "the settings as they stand";
        delete viewer;
    }
}

TEST_F(ReportViewerTest, SettingsListGroupsTheSnapshot)
{
    reportViewer* viewer = viewerOf(sampleReport());
    NCSettingsListView* list = viewer->NCSettingsListView1();
    ASSERT_NE(list, nullptr);
    QStringList keys;
    for (int row = 0; row < list->RowCount(); ++row)
        keys << list->CellTextAt(row, 0) + QLatin1Char('=') + list->CellTextAt(row, 1);
    const QStringList expected{
        "Power Management=", "sleep=10",       "displaysleep=5", "powernap=True", "=",
        "Scheduled Power Events=", "Item 1=", "eventtype=wake", "=",         "Others=", "locationServicesEnabled=YES",
    };
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(list->RowLevelAt(6), 0);
    EXPECT_EQ(list->RowLevelAt(7), 1) << "an array element's values sit one level in";

    viewer->setReportObject(sampleReport());
    EXPECT_EQ(list->RowCount(), expected.size()) << "a second report replaces the first one's listing";
}

TEST_F(ReportViewerTest, AViewerOfADocumentKeepsItsNameAndCannotExportAgain)
{
    const QString path = home.path() + QStringLiteral("/night.sleepEvent");
    QString error;
    ASSERT_TRUE(sampleReport()->exportToFile(path, error)) << error.toStdString();
    reportViewer* viewer = reportViewer::openDocument(QFileInfo(path), error);
    ASSERT_NE(viewer, nullptr) << error.toStdString();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("night.sleepEvent"));
    EXPECT_EQ(viewer->subtitle(), sampleReport()->subtitle);
    EXPECT_TRUE(viewer->reportObject()->header.startsWith(QStringLiteral("Type\tSleep\nStarted\t")));
    EXPECT_EQ(KIV::recentDocumentPaths().value(0), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(KIV::findWindowForFile(kit::application(), QFileInfo(path)), viewer);
    EXPECT_EQ(reportViewer::viewerOfRecord(42), viewer);
    EXPECT_EQ(reportViewer::viewerOfRecord(7), nullptr);

    viewer->EnableMenuItems();
    EXPECT_FALSE(viewer->FileExport()->Enabled());
    EXPECT_TRUE(viewer->EditFind()->Enabled());
    reportViewer* fromHistory = viewerOf(sampleReport());
    fromHistory->EnableMenuItems();
    EXPECT_TRUE(fromHistory->FileExport()->Enabled());
    EXPECT_FALSE(fromHistory->reportObject()->header.startsWith(QStringLiteral("Type")));

    const QString damaged = home.path() + QStringLiteral("/damaged.sleepEvent");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a report");
    file.close();
    EXPECT_EQ(reportViewer::openDocument(QFileInfo(damaged), error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ReportViewerTest, FindAndFindNextSearchTheLogAndWrapAround)
{
    reportViewer* viewer = viewerOf(sampleReport());
    viewer->show();
    ASSERT_TRUE(viewer->performTextFinderAction(1));
    EXPECT_TRUE(viewer->findBar()->isVisible());
    EXPECT_LT(viewer->logReport()->geometry().bottom(), viewer->findBar()->geometry().top());
    viewer->findBar()->field().setText(QStringLiteral("SLEEPWAKE"));
    ASSERT_TRUE(viewer->performTextFinderAction(2));
    const int first = viewer->logReport()->textCursor().selectionStart();
    EXPECT_EQ(viewer->logReport()->textCursor().selectedText(), QStringLiteral("sleepWake"));
    ASSERT_TRUE(viewer->performTextFinderAction(2));
    EXPECT_GT(viewer->logReport()->textCursor().selectionStart(), first);
    ASSERT_TRUE(viewer->performTextFinderAction(2));
    EXPECT_EQ(viewer->logReport()->textCursor().selectionStart(), first) << "wrapped to the first match";
    viewer->findBar()->field().setText(QStringLiteral("absent"));
    EXPECT_FALSE(viewer->performTextFinderAction(2));
    EXPECT_EQ(viewer->findBar()->status(), QStringLiteral("Not found"));
}

TEST_F(ReportViewerTest, ExportWritesTheReportOrSaysWhyNot)
{
    reportViewer* viewer = viewerOf(sampleReport());
    const QString target = home.path() + QStringLiteral("/export.sleepEvent");
    fw::DialogAnswer save;
    save.path = target;
    dialogs.answer(save);
    EXPECT_TRUE(viewer->_fileExport_Action());
    EXPECT_TRUE(dialogs.requests().front().suggestedName.endsWith(QStringLiteral(".sleepEvent")));
    QString error;
    const std::shared_ptr<eventReport> back = eventReport::openFromFile(target, error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->rawLogInfo, sampleReport()->rawLogInfo);

    fw::DialogAnswer cancel;
    cancel.button = fw::DialogButton::Cancel;
    dialogs.answer(cancel);
    EXPECT_FALSE(viewer->_fileExport_Action());

    const size_t before = dialogs.requests().size();
    save.path = home.path() + QStringLiteral("/missing/folder/x.sleepEvent");
    dialogs.answer(save);
    EXPECT_TRUE(viewer->_fileExport_Action());
    ASSERT_EQ(dialogs.requests().size(), before + 2);
    EXPECT_EQ(dialogs.last().message, QStringLiteral("Unable to export this record to the file \"x.sleepEvent\"."));
    EXPECT_TRUE(dialogs.last().explanation.contains(QStringLiteral("reportViewer.fileExport")));
}

TEST_F(ReportViewerTest, Screenshots)
{
    reportViewer* viewer = viewerOf(sampleReport());
    viewer->resize(900, 560);
    viewer->show();
    saveScreenshot(*viewer, QStringLiteral("reportViewer-shortenedLog.png"));
    choose(*viewer, QStringLiteral("Settings"));
    saveScreenshot(*viewer, QStringLiteral("reportViewer-settings.png"));
}

}
