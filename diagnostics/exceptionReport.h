#pragma once
// The text and the file of an exception that nothing caught: the report the exception
// reporter window shows and mails, and the ".error" file in the user's
// "Logs/DiagnosticReports" folder.
#include "fw/Date.h"

#include <QString>
#include <QStringList>

#include <exception>

namespace exceptionReport {

inline const QString kExceptionDialogTitle = QStringLiteral(
    "Sorry, <appName> has encountered a problem. Please click \"Send Report\" to share this report with "
    "<vendorName>.");

// What the report tells of the exception.
struct exceptionDetails {
    QString className;  // with its namespace
    qint64 errorNumber = 0;
    QString reason;
    QString message;
    QStringList stack;  // one function per line, innermost first
};
exceptionDetails detailsOf(const std::exception_ptr& error);

// The reference line (when not empty), the exception line and the stack's lines.
QString reportText(const QString& reference, const exceptionDetails& exception);
// The report as the window shows it: without the run time's and the framework's frames.
QString displayedReport(const QString& reportText);

// "<executable>_<YYYY-MM-DD HH-MM-SS>_<computer>.error"; a computer name cannot lead
// the file out of its folder.
QString reportFileName(const QString& executableName, const fw::Date& date, const QString& computerName);
// "/// Error Report written @ <YYYY-MM-DD HH:MM:SS> (<+hours>)".
QString dateLine(const fw::Date& date);

// Appends the report to its file in "<Logs>/DiagnosticReports" (made when missing; Logs
// must exist) and answers the file's path; empty when no file name was reached. Failures
// go to the log.
QString writeReportFile(const QString& logsFolder, const QString& reportText, const fw::Date& date);

// The window's title sentence and its version line.
QString titleSentence(const QString& appName, const QString& vendorName);
QString versionLine();

}
