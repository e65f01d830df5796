#include "tracking/trackingKit.h"

#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <QtDebug>

#include <cmath>

namespace trackingKit {

namespace {

bool& detailedLogging()
{
    static bool on = false;
    return on;
}

ErrorDialogHandler& errorDialogHandler()
{
    static ErrorDialogHandler handler;
    return handler;
}

}

void log(const QString& text)
{
    qInfo().noquote() << text;
}

bool useDetailedLogging()
{
    return detailedLogging();
}

void setUseDetailedLogging(bool on)
{
    detailedLogging() = on;
}

void msgBoxError(const QString& message, const QString& explanation, const QString& context)
{
    if (errorDialogHandler()) {
        errorDialogHandler()(message, explanation, context);
        return;
    }
    log(context + " " + message + ": " + explanation);
}

void setErrorDialogHandler(ErrorDialogHandler handler)
{
    errorDialogHandler() = std::move(handler);
}

QString UUIDCreate()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QStringList grepAsArray(const QString& text, const QString& search)
{
    QStringList found;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& line : lines) {
        if (line.contains(search, Qt::CaseSensitive))
            found << line;
    }
    return found;
}

QString abbreviatedDateAndTime(const fw::Date& date)
{
    return date.AbbreviatedDate() + QStringLiteral(" at ") + date.ShortTime();
}

QString abbreviatedDuration(double seconds)
{
    qint64 rest = static_cast<qint64>(std::trunc(std::fabs(seconds)));
    const qint64 days = rest / 86400;
    const qint64 hours = rest / 3600 % 24;
    const qint64 minutes = rest / 60 % 60;
    const qint64 secs = rest % 60;
    QStringList parts;
    if (days)
        parts << QString::number(days) + "d";
    if (hours)
        parts << QString::number(hours) + "h";
    if (minutes)
        parts << QString::number(minutes) + "m";
    if (secs || parts.isEmpty())
        parts << QString::number(secs) + "s";
    return (seconds < 0 ? QStringLiteral("-") : QString()) + parts.join(u' ');
}

QString infoOSVersion()
{
    const platform::SystemInfo info = platform::systemInfo();
    return QStringLiteral("Version %1 (Build %2)").arg(info.productVersion, info.buildVersion);
}

QString infoVersionString()
{
    return QCoreApplication::applicationVersion();
}

QString reportHardwareInformation()
{
    const platform::SystemInfo info = platform::systemInfo();
    return info.model + u' ' + info.architecture;
}

bool hasBattery()
{
    return platform::systemInfo().hasBattery;
}

}
