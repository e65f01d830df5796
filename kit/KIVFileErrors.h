#pragma once
// Failed file reads and writes explained to the user in a sentence that ends with the
// error number.
#include <QFileInfo>
#include <QString>
#include <optional>
#include <stdexcept>

namespace KIV {

// The framework's exception for file input and output: a message (often empty) and
// the system's error number.
class IOException : public std::runtime_error {
public:
    explicit IOException(int errorNumber, const QString& message = {});
    int errorNumber() const { return errorNumber_; }
    const QString& message() const { return message_; }

private:
    int errorNumber_;
    QString message_;
};

// The failure's own message, or what most likely went wrong (no code signature, the
// file's permissions, the system's privacy protection, the system's text for the
// error), with "<appName>" filled in, then " errorCode: " and the error number. For
// error 1 with a file it probes the file with the extended attribute
// "com.kelvane.writableTest", which stays on the file when it could be written.
QString IOExceptionMessageMake(const IOException& failure, const std::optional<QFileInfo>& file);

QString kIOExceptionDialogExplainationAppNeedsCodeSigning(const QString& language = {});
QString kIOExceptionDialogExplainationIncorrectFilePermissions(const QString& language = {});
QString kIOExceptionDialogExplainationMacOSPrivacySecurity(const QString& language = {});
QString kIOExceptionDialogExplainationUnknownReasonErrNoNil(const QString& language = {});
QString kIOExceptionDialogExplainationUnknownReasonUnkownCode(const QString& language = {});

}
