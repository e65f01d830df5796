/*
 * Turns a caught exception into a report. detailsOf extracts the class name, error number, message
 * and stack, and reportText formats them. displayedReport strips run-time and framework lines
 * before the text is shown to the user. writeReportFile stores the full text, with a banner and
 * the application, system and hardware information, in DiagnosticReports below the logs folder.
 * The remaining helpers build the report's file name, the banner's date line, the dialog title and
 * the version line.
 */
#include "diagnostics/exceptionReport.h"

#include "diagnostics/throwTrace.h"
#include "fw/Database.h"
#include "fw/Format.h"
#include "kit/KIVFileErrors.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVInfo.h"
#include "kit/KIVReports.h"
#include "kit/KIVSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

const QString kReportRule = QString(58, u'/');

QString demangledName(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // If demangling fails, the raw mangled name is shown instead. Freeing a null result is
    // allowed.
    const QString text = status == 0 && name ? QString::fromUtf8(name) : QString::fromLatin1(type.name());
    std::free(name);
    return text;
}

// The run time's and the framework's frames, which tell the user nothing: the stack's
// innermost lines of the throw itself, the event dispatch of Qt and the scheduler's.
bool shownInReport(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed == QLatin1String("RuntimeRaiseException") || trimmed == QLatin1String("RaiseNilObjectException"))
        return false;
    if (trimmed.isEmpty())
        return false;
    // Qt's own classes and functions.
    if (line.size() > 1 && line[0] == u'Q' && (line[1].isUpper() || line.startsWith(QLatin1String("QtPrivate::"))))
        return false;
    if (line.startsWith(QLatin1String("fw::")))
        return false;
    if (line.startsWith(u'_') || line.startsWith(u'-'))
        return false;
    static const QStringList entries = {QStringLiteral("RuntimeRun"), QStringLiteral("main"), QStringLiteral("start"),
                                        QStringLiteral("Application._CallFunctionWithExceptionHandling%%o<Application>p")};
    // These entries must match the whole untrimmed line, so a line that only contains "main" is
    // kept.
    return !entries.contains(line);
}

void logReport(const QString& text)
{
    KIV::log(QStringLiteral("KIVExceptionReporter.reportException ") + text);
}

}

namespace exceptionReport {

exceptionDetails detailsOf(const std::exception_ptr& error)
{
    exceptionDetails details;
    // The stack comes from the exception pointer itself, whichever catch clause matches below.
    details.stack = throwTrace::stackOf(error);
    try {
        std::rethrow_exception(error);
    } catch (const KIV::IOException& e) {
        details.className = demangledName(typeid(e));
        details.errorNumber = e.errorNumber();
        details.message = QString::fromUtf8(e.what());
    } catch (const fw::DatabaseException& e) {
        details.className = demangledName(typeid(e));
        details.errorNumber = e.ErrorNumber();
        details.message = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        details.className = demangledName(typeid(e));
        details.message = QString::fromUtf8(e.what());
    } catch (...) {
        // For a thrown value that is no std::exception, the type is named through the C++ ABI's
        // current exception type.
        const std::type_info* type = abi::__cxa_current_exception_type();
        details.className = type ? demangledName(*type) : QStringLiteral("unknown exception");
    }
    return details;
}

QString reportText(const QString& reference, const exceptionDetails& exception)
{
    QString text;
    if (!reference.isEmpty())
        text += reference + u'\n';
    // Reference "save.write", class "KIV::IOException", error 13 and message "denied" give
    // "save.write", then "KIV::IOException: 13 message:denied", then the stack lines.
    text += exception.className + QStringLiteral(": ") + QString::number(exception.errorNumber);
    if (!exception.reason.isEmpty())
        text += QStringLiteral(" reason:") + exception.reason;
    if (!exception.message.isEmpty())
        text += QStringLiteral(" message:") + exception.message;
    text += u'\n' + exception.stack.join(u'\n');
    return text;
}

QString displayedReport(const QString& reportText)
{
    QStringList kept;
    // The filter applies to every line, including the reference and class lines, and removes blank
    // lines.
    for (const QString& line : reportText.split(u'\n')) {
        if (shownInReport(line))
            kept << line;
    }
    return kept.join(u'\n');
}

QString reportFileName(const QString& executableName, const fw::Date& date, const QString& computerName)
{
    QString computer = computerName;
    // A computer named "Lab:Mac/1" becomes "Lab-Mac-1". The colons of the date are replaced as
    // well, so the name holds no path separators.
    for (const QChar separator : {u':', u'/', u'\\'})
        computer.replace(separator, u'-');
    return executableName + u'_' + QString(date.SQLDateTime()).replace(u':', u'-') + u'_' + computer
           + QStringLiteral(".error");
}

QString dateLine(const fw::Date& date)
{
    return QStringLiteral("/// Error Report written @ ") + date.SQLDateTime() + QStringLiteral(" (")
           + fw::Format(date.GMTOffset(), QStringLiteral("+0")) + u')';
}

QString writeReportFile(const QString& logsFolder, const QString& reportText, const fw::Date& date)
{
    // The logs folder itself is never created here. Only its DiagnosticReports subfolder is made
    // when missing.
    if (!QFileInfo(logsFolder).isDir()) {
        KIV::log(QStringLiteral("KIVExceptionReporter.reportException report not written because we can't access the "
                                "\"Logs/DiagnosticReports\" folder."));
        return {};
    }
    const QString folder = QDir(logsFolder).filePath(QStringLiteral("DiagnosticReports"));
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder);
    if (!QFileInfo(folder).isDir()) {
        KIV::log(QStringLiteral("KIVExceptionReporter.reportException report not written because we can't access the "
                                "\"DiagnosticReports\" folder."));
        return {};
    }
    const QString path = QDir(folder).filePath(
        reportFileName(QFileInfo(kit::application().executablePath()).fileName(), date,
                       KIV::infoComputerName(kit::application())));
    KIV::log(QStringLiteral("KIVExceptionReporter.reportException writing report data to ") + path);
    QFile file(path);
    const QString contents = kReportRule + u'\n' + dateLine(date) + u'\n' + kReportRule + u'\n' + u'\n' + reportText
                             + QStringLiteral("\n\n") + KIV::reportApplicationInfo() + u'\n'
                             + KIV::reportOSInformation() + u'\n' + KIV::reportHardwareInformation() + u'\n';
    const QByteArray bytes = contents.toUtf8();
    // The file is opened for appending, so a second report with the same name is added to the end.
    // An open, short-write or flush failure logs the error and then the report text, so the text
    // is not lost.
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        const int errorNumber = file.error() == QFileDevice::PermissionsError ? EACCES : EIO;
        logReport(QStringLiteral("Unable to write the error report to disk, because of a IOException ")
                  + KIV::IOExceptionMessageMake(KIV::IOException(errorNumber, file.errorString()), QFileInfo(path)));
        logReport(reportText);
    }
    // The path is returned even after a failed write. Only a folder that cannot be reached gives
    // an empty result.
    return path;
}

QString titleSentence(const QString& appName, const QString& vendorName)
{
    return KIV::replaceMultiple(kExceptionDialogTitle, {{QStringLiteral("<appName>"), appName},
                                                       {QStringLiteral("<vendorName>"), vendorName}});
}

QString versionLine()
{
    QString system = KIV::infoOSVersion(kit::application());
    const qsizetype version = system.indexOf(QStringLiteral("version "), 0, Qt::CaseInsensitive);
    // Removes the first "version " and its eight characters in any case, so "Version 1.2" becomes
    // "1.2".
    if (version >= 0)
        system.remove(version, 8);
    return KIV::infoVersionString(kit::application()) + u' ' + KIV::infoArchitecture(kit::application(), false)
           + QStringLiteral(" - macOS ") + system;
}

}
