/*
 * Builds and runs the exception reporter window. reportException builds the report text from the
 * exception and writes its file, then creates the window. It fills the explanation with the title
 * sentence, the shortened report and the version line, sizes the window to that text and shows it
 * centred with a beep and an alert. Send Report (or Return) mails the full report with an Error
 * ID; with Option held it only reveals the file. Cancel (or Escape) closes the window. Quit Now
 * also removes the crash breadcrumb and ends the process. Every path except the Option one deletes
 * the report file.
 */
#include "diagnostics/ui/KIVExceptionReporter.h"

#include "bridge/AppKitImages.h"
#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "diagnostics/KIVAppDiagnostics.h"
#include "diagnostics/diagnosticsFolders.h"
#include "diagnostics/exceptionReport.h"
#include "fw/UserDefaults.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVInfo.h"
#include "kit/KIVReports.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVWindowHelpers.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>

#include <cmath>
#include <cstdlib>

namespace {

// The window's starting size; fill later changes its height to fit the explanation.
constexpr int kReporterWidth = 600;
constexpr int kReporterHeight = 197;
// Below the explanation: the buttons' row and its margins.
constexpr int kBelowExplanation = 73;
// The Mac's small system font beside its regular one.
constexpr double kReporterSmallFontRatio = 11.0 / 13.0;

// The application's window icon at 96 by 96, else the system's generic application image; an empty
// image when neither exists.
QImage reporterApplicationIcon()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(QSize(96, 96)).toImage();
    const auto generic = AppKit::NSImage_withName(QStringLiteral("NSApplicationIcon"));
    return generic ? generic->image() : QImage();
}

// The bridge's standard defaults when one is set, else the ns ones; quitButton_Action removes the
// breadcrumb through them.
ns::UserDefaults& reporterDefaults()
{
    return Foundation::NSUserDefaults_standard ? *Foundation::NSUserDefaults_standard
                                               : *ns::UserDefaults::standardUserDefaults();
}

}

KIVExceptionReporter::KIVExceptionReporter()
{
    CreateControls();
}

void KIVExceptionReporter::CreateControls()
{
    // reportException replaces this with the application's name.
    setWindowTitle(QStringLiteral("Untitled"));
    // A document window without close, minimise or zoom buttons, of a fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kReporterWidth, kReporterHeight);

    // Its image is set by cautionIcon_Open when the well's OpenHandler runs.
    cautionIcon_ = new fw::ImageWell(this);
    cautionIcon_->setBounds(25, 20, 80, 80);
    cautionIcon_->OpenHandler = [this] { cautionIcon_Open(); };

    // A read-only, frameless, transparent text view without scroll bars; fill makes it exactly as
    // tall as its text.
    explanation_ = new QTextEdit(this);
    explanation_->setGeometry(126, 20, 458, 125);
    explanation_->setReadOnly(true);
    explanation_->setFrameShape(QFrame::NoFrame);
    explanation_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    explanation_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    explanation_->setTabChangesFocus(true);
    explanation_->viewport()->setAutoFillBackground(false);
    explanation_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // With no document margin, the document height that fill measures is the text's own.
    explanation_->document()->setDocumentMargin(0);
    explanation_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    actionButton_ = new fw::PushButton(this);
    actionButton_->setBounds(460, 157, 120, 20);
    actionButton_->setLocks(false, false, true, true);
    actionButton_->setText(kSendReport);
    // The default button; KeyDown also routes Return to it.
    actionButton_->setDefault(true);
    actionButton_->ActionHandler = [this] { actionButton_Action(); };

    cancelButton_ = new fw::PushButton(this);
    cancelButton_->setBounds(368, 157, 80, 20);
    cancelButton_->setLocks(false, false, true, true);
    cancelButton_->setText(kCancel);
    cancelButton_->ActionHandler = [this] { cancelButton_Action(); };

    quitButton_ = new fw::PushButton(this);
    quitButton_->setBounds(130, 157, 80, 20);
    quitButton_->setLocks(true, false, false, true);
    quitButton_->setText(kQuitNow);
    // Kept from becoming the default button when it gets focus.
    quitButton_->setAutoDefault(false);
    quitButton_->ActionHandler = [this] { quitButton_Action(); };

    // Over the lower right of the caution symbol.
    appIcon1_ = new fw::ImageWell(this);
    // Created after the caution icon, so it is drawn on top of it.
    appIcon1_->setBounds(57, 52, 48, 48);
    appIcon1_->OpenHandler = [this] { appIcon1_Open(); };
}

void KIVExceptionReporter::cautionIcon_Open()
{
    if (const auto caution = AppKit::NSImage_withName(QStringLiteral("NSImageNameCaution")))
        cautionIcon_->setImage(caution->image());
}

void KIVExceptionReporter::appIcon1_Open()
{
    appIcon1_->setImage(reporterApplicationIcon());
}

bool KIVExceptionReporter::KeyDown(const QString& key)
{
    // Return and "\x03" send the report and Escape cancels; any other key is answered false, so it
    // is not consumed here.
    if (key == QStringLiteral("\r") || key == QStringLiteral("\x03")) {
        actionButton_->click();
        return true;
    }
    if (key == QStringLiteral("\x1b")) {
        cancelButton_->click();
        return true;
    }
    return false;
}

QString KIVExceptionReporter::mailBody(const QString& report)
{
    // The report's UTF-8 bytes hashed with MD5 give 32 upper-case hex digits; that Error ID sits
    // on the body's third line, after two empty lines.
    const QByteArray digest = QCryptographicHash::hash(report.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    return QStringLiteral("\n\nError ID: ") + QString::fromLatin1(digest) + u'\n' + report;
}

void KIVExceptionReporter::removeReportFile(const QString& button)
{
    // Nothing to do when reportException got no file name or the file is already gone.
    if (currentReportFile.isEmpty() || !QFileInfo::exists(currentReportFile))
        return;
    QFile::remove(currentReportFile);
    KIV::log(QStringLiteral("KIVExceptionReporter.") + button + QStringLiteral(".Action removed report file at ")
             + currentReportFile);
}

void KIVExceptionReporter::actionButton_Action()
{
    // With Option held, the button reveals the report file in the Finder and keeps the window
    // open; no mail is made and the file stays.
    const bool option = optionKeyDown ? optionKeyDown()
                                      : QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    if (option) {
        if (!currentReportFile.isEmpty() && QFileInfo::exists(currentReportFile))
            KIV::showInFinder(QFileInfo(currentReportFile));
        return;
    }
    // Mails the full report, not the shorter displayed one, and deletes the file only after the
    // mail is created.
    KIV::createEmailToVendor(KIV::infoLocalizedAppName(kit::application()) + QStringLiteral(" Error Report"),
                             mailBody(errorReport), emailAddress, true, true);
    removeReportFile(QStringLiteral("actionButton"));
    close();
}

void KIVExceptionReporter::cancelButton_Action()
{
    removeReportFile(QStringLiteral("cancelButton"));
    close();
}

void KIVExceptionReporter::quitButton_Action()
{
    removeReportFile(QStringLiteral("quitButton"));
    // With the breadcrumb gone the next launch reports no crash of this run; the user
    // defaults write it at once.
    reporterDefaults().removeObjectForKey(KIVAppDiagnostics::kBreadcrumbKey);
    // std::_Exit ends the process at once, without static destructors or atexit handlers, so the
    // cleanup above must come first.
    if (exitProcess)
        exitProcess(0);
    else
        std::_Exit(0);
}

void KIVExceptionReporter::fill(const QString& title, const QString& report, const QString& versionLine)
{
    // Three runs of text: the title in bold, the report in the regular font and the version line
    // in the small font.
    explanation_->clear();
    QTextCursor cursor(explanation_->document());
    QTextCharFormat format;
    format.setForeground(explanation_->palette().color(QPalette::Text));
    QFont regular = QApplication::font();
    QFont bold = regular;
    bold.setBold(true);
    QFont small = regular;
    small.setPointSizeF(regular.pointSizeF() * kReporterSmallFontRatio);
    format.setFont(bold);
    cursor.insertText(title + QStringLiteral("\n\n"), format);
    format.setFont(regular);
    cursor.insertText(report + QStringLiteral("\n\n"), format);
    format.setFont(small);
    cursor.insertText(versionLine, format);

    // Lays the text out at the view's width to measure its height, then fits the view to that
    // height.
    explanation_->document()->setTextWidth(explanation_->width());
    const int textHeight = int(std::floor(explanation_->document()->size().height()));
    explanation_->resize(explanation_->width(), textHeight);
    // Example: text 300 high gives a view from 20 to bottom() 319, so the window is 319 + 1 + 73 =
    // 393 high.
    setFixedSize(kReporterWidth, explanation_->geometry().bottom() + 1 + kBelowExplanation);
}

KIVExceptionReporter* KIVExceptionReporter::reportException(const std::exception_ptr& error,
                                                            const QString& publisherName,
                                                            const QString& supportAddress, const QString& reference)
{
    const QString report = exceptionReport::reportText(reference, exceptionReport::detailsOf(error));
    // The path is empty when no file name was reached; the buttons then leave the file alone.
    const QString file = exceptionReport::writeReportFile(diagnosticsFolders::userLogs(), report, fw::Date());

    auto* window = fw::Window::create<KIVExceptionReporter>();
    window->currentReportFile = file;
    const QString appName = KIV::infoLocalizedAppName(kit::application());
    // The window shows the report without run-time and framework frames; errorReport keeps the
    // full text for the mail.
    window->fill(exceptionReport::titleSentence(appName, publisherName), exceptionReport::displayedReport(report),
                 exceptionReport::versionLine());
    window->emailAddress = supportAddress;
    window->errorReport = report;
    window->setWindowTitle(appName);
    // Resizes Quit Now to fit its text and keeps its height.
    window->quitButton_->resize(window->quitButton_->sizeHint().width(), window->quitButton_->height());

    // Centres the window on the primary screen's usable area; with no screen, it stays where it
    // was created.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    QApplication::beep();
    // A timeout of 0 keeps alerting until the window becomes active.
    QApplication::alert(window, 0);
    return window;
}
