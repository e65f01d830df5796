/*
 * Turns an IOException into a sentence for the user. The localized text functions supply sentences
 * with "<appName>" and "<errorCode>" placeholders. IOExceptionMessageMake picks one by the
 * exception's own message or its error number, fills in the application's name and appends the
 * number. For a permission error in a signed application with a file, the file is probed with an
 * extended-attribute write to tell the privacy protection apart from other causes.
 */
#include "kit/KIVFileErrors.h"

#include "fw/Text.h"
#include "kit/KIVFileOperations.h"
#include "kit/KIVInfo.h"
#include "kit/KIVLocalizedText.h"

#include <cerrno>
#include <cstring>

namespace KIV {

QString kIOExceptionDialogExplainationAppNeedsCodeSigning(const QString& language)
{
    return localizedText("KIV.kIOExceptionDialogExplainationAppNeedsCodeSigning",
                         "This copy of <appName> needs code signing, please contact author.", language);
}

QString kIOExceptionDialogExplainationIncorrectFilePermissions(const QString& language)
{
    return localizedText("KIV.kIOExceptionDialogExplainationIncorrectFilePermissions",
                         "The permissions on the file prevent <appName> from using it. Please contact the owner of "
                         "the file or use \"Quorvix\" to fix permissions problems.",
                         language);
}

QString kIOExceptionDialogExplainationMacOSPrivacySecurity(const QString& language)
{
    return localizedText("KIV.kIOExceptionDialogExplainationMacOSPrivacySecurity",
                         "macOS Security denied access to the file. In System Preferences → Privacy → Files and "
                         "Folders, select the checkboxes under the \"<appName>\" heading.",
                         language);
}

QString kIOExceptionDialogExplainationUnknownReasonErrNoNil(const QString& language)
{
    return localizedText("KIV.kIOExceptionDialogExplainationUnknownReasonErrNoNil",
                         "Unknown reason, and trying to get more information came up with nothing (errno=nil).",
                         language);
}

QString kIOExceptionDialogExplainationUnknownReasonUnkownCode(const QString& language)
{
    return localizedText("KIV.kIOExceptionDialogExplainationUnknownReasonUnkownCode", "Unknown errno: <errorCode>,",
                         language);
}

// what() gets the given message, or the system's text for the error number when the message is
// empty. message() keeps the empty string, which tells IOExceptionMessageMake that no message was
// given.
IOException::IOException(int errorNumber, const QString& message)
    : std::runtime_error(message.isEmpty() ? std::strerror(errorNumber) : message.toStdString())
    , errorNumber_(errorNumber)
    , message_(message)
{
}

namespace {

// Whether the file can take an extended attribute. A failed write leaves its reason in
// errno; a write that worked leaves no reason at all (whatever errno held before).
QString writeProbeExplanation(const QFileInfo& file)
{
    // errno is cleared first so that an old value cannot be taken for the probe's result. A
    // successful write is forced to 0 as well.
    errno = 0;
    const bool written =
        xattrSet(file.absoluteFilePath(), QStringLiteral("com.kelvane.writableTest"), QByteArrayLiteral("test"));
    const int error = written ? 0 : errno;
    if (error == 0)
        return kIOExceptionDialogExplainationUnknownReasonErrNoNil();
    // EPERM from the probe itself points to the privacy protection. Any other code, e.g. 5, gives
    // "Unknown errno: 5,".
    if (error == EPERM)
        return kIOExceptionDialogExplainationMacOSPrivacySecurity();
    return fw::Replace(kIOExceptionDialogExplainationUnknownReasonUnkownCode(), QStringLiteral("<errorCode>"),
                       QString::number(error));
}

}

QString IOExceptionMessageMake(const IOException& failure, const std::optional<QFileInfo>& file)
{
    QString text;
    // A message given with the exception wins over every guess from the error number.
    if (!failure.message().isEmpty()) {
        text = failure.message();
    } else if (failure.errorNumber() == EPERM) {
        // An unsigned application is blamed first. Without a file there is nothing to probe, so a
        // fixed text is used.
        if (!infoIsCodeSigned(kit::application()))
            text = kIOExceptionDialogExplainationAppNeedsCodeSigning();
        else if (!file)
            text = QStringLiteral("macOS Security intervention");
        else
            text = writeProbeExplanation(*file);
    } else if (failure.errorNumber() == EACCES) {
        text = kIOExceptionDialogExplainationIncorrectFilePermissions();
    } else {
        // Every other number falls back to the system's own description of it.
        text = QString::fromLocal8Bit(std::strerror(failure.errorNumber()));
    }
    // Every "<appName>" is filled in, including any inside the exception's own message.
    text = fw::ReplaceAll(text, QStringLiteral("<appName>"), infoLocalizedAppName(kit::application()));
    // EACCES with no message gives the permissions sentence with the application's name, then "
    // errorCode: " and the number.
    return text + QStringLiteral(" errorCode: ") + QString::number(failure.errorNumber());
}

}
