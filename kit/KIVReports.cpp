/*
 * Gathers support diagnostics and turns them into a mail link. reportApplicationInfo,
 * reportOSInformation and reportHardwareInformation each build one line from the application info,
 * the kernel's process records, sysctl values, the system profiler's cache and the uptime
 * command's output. emailToVendorLink caps the body, places the three lines before or after it,
 * tags the subject and percent-encodes both into a mailto: link; createEmailToVendor then either
 * copies that link or opens it. When a source is missing, the helpers in the anonymous namespace
 * return nothing or zero instead of failing.
 */
#include "kit/KIVReports.h"

#include "bridge/Foundation.h"
#include "bridge/PropertyList.h"
#include "bridge/Sysctl.h"
#include "bridge/macOSSystem.h"
#include "fw/Format.h"
#include "fw/Scheduler.h"
#include "fw/Shell.h"
#include "fw/Text.h"
#include "fw/Thread.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVInfo.h"
#include "platform/SystemInfo.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QStringList>
#include <QUrl>

#include <cstring>
#include <unistd.h>

namespace KIV {

namespace {

// Mail clients refuse links much longer than this; the reports alone stay well below.
constexpr qsizetype kMaxBodyCharacters = 6000;
const QString kBodyCutNote = QStringLiteral("[The rest of this message was cut to fit into an e-mail.]");

// Seconds since the process started, from the kernel's record of it.
std::optional<qint64> secondsSinceLaunch()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The command name may hold blanks; the fields after it are counted from its ")".
    const QByteArray self = stat.readAll();
    // Skipping ") " puts the state field at index 0, so index 19 is the process start time in
    // clock ticks after boot.
    const QList<QByteArray> fields = self.mid(self.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    const qint64 startTicks = fields[19].toLongLong();
    // The btime line holds the boot moment in seconds since the epoch; without it no launch time
    // can be derived.
    qint64 bootTime = -1;
    for (const QByteArray& line : system.readAll().split('\n'))
        if (line.startsWith("btime "))
            bootTime = line.mid(6).trimmed().toLongLong();
    if (bootTime < 0)
        return std::nullopt;
    // Example: a boot at 1000 and a start 500 ticks later at 100 ticks per second give a launch at
    // 1005; the integer division drops any fraction of a second.
    const qint64 launch = bootTime + startTicks / sysconf(_SC_CLK_TCK);
    return QDateTime::currentSecsSinceEpoch() - launch;
}

quint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field is the resident size in pages; a file with fewer fields gives 0.
    return fields.size() > 1 ? fields[1].toULongLong() * quint64(sysconf(_SC_PAGESIZE)) : 0;
}

std::optional<QByteArray> sysctlValue(const char* name)
{
    // The first call asks only for the size, and the second fills a buffer of that size; the
    // second size may be smaller, hence the truncate.
    size_t size = 0;
    if (ns::sysctlbyname(name, nullptr, &size) != 0)
        return std::nullopt;
    QByteArray value(qsizetype(size), '\0');
    if (ns::sysctlbyname(name, value.data(), &size) != 0)
        return std::nullopt;
    value.truncate(qsizetype(size));
    return value;
}

QString zeroTerminated(const QByteArray& bytes)
{
    // Cuts the text at the first NUL so no terminator reaches the string; without a NUL, all bytes
    // are used.
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

// The model's marketing name from the system profiler's cache, keyed by serial numbers.
QString cachedModelName(const QString& serialNumber)
{
    QFile file(QDir::homePath() + QStringLiteral("/Library/Preferences/com.apple.SystemProfiler.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const ns::Ref<ns::Object> plist = ns::PropertyListSerialization::propertyListWithData(file.readAll(), 0, nullptr, nullptr);
    const auto* root = ns::cast<ns::Dictionary>(plist.get());
    const auto* names = root ? ns::cast<ns::Dictionary>(root->objectForKey(Foundation::NSString(QStringLiteral("CPU Names")).get())) : nullptr;
    if (!names)
        return {};
    QString model;
    // A key matches when its first four characters equal the serial number's last four; with
    // several matches, the last one read wins.
    const QString serialEnd = fw::Right(serialNumber, 4);
    const ns::Ref<ns::Array> keys = names->allKeys();
    for (const ns::Ref<ns::Object>& key : keys->items()) {
        const auto* text = ns::cast<ns::String>(key.get());
        if (text && fw::eq(fw::Left(text->string(), 4), serialEnd))
            if (const auto* value = ns::cast<ns::String>(names->objectForKey(key.get())))
                model = value->string();
        fw::Thread::yield();
    }
    return model;
}

}

QString reportMemoryText(quint64 bytes)
{
    // Example: 1536 bytes divide once to 1.5 and print as "1.5 KB"; 500 stays "500 bytes";
    // division stops at PB however large the value is.
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 5) {
        value /= 1024;
        ++unit;
    }
    if (unit == 0)
        return QString::number(bytes) + QStringLiteral(" bytes");
    return fw::Format(value, QStringLiteral("#0.#")) + u' ' + QLatin1String(units[unit]);
}

QString reportProcessorText(const QString& brand)
{
    QString text = brand;
    // Families are tried from i9 down, and the first one found replaces the whole brand; a brand
    // naming none is returned unchanged.
    for (const char* family : {"i9", "i7", "i5", "i3"})
        if (fw::InStrB(text, QLatin1String(family)) > 0)
            text = QLatin1String(family);
    return text;
}

QString reportUptimeText(const QString& uptimeOutput)
{
    // Rejoins the first two comma fields of the uptime line, since the time after "up" can itself
    // contain a comma, and keeps what follows "up"; reportOSInformation then keeps only the part
    // before the first ", ".
    const QString firstTwo = fw::NthField(uptimeOutput, QStringLiteral(","), 1) + QStringLiteral(", ")
                             + fw::NthField(uptimeOutput, QStringLiteral(","), 2);
    const qsizetype position = fw::InStrB(firstTwo, QStringLiteral("up"));
    return fw::RightB(firstTwo, fw::LenB(firstTwo) - position - 2);
}

QString reportApplicationInfo()
{
    const kit::ApplicationInfo& app = kit::application();
    QStringList parts;
    parts << infoVersionString(app);
    const std::optional<qint64> running = secondsSinceLaunch();
    // Without a readable launch time the part says "unknown launchdate", so the comma list keeps
    // its shape.
    parts << (running ? Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
                            double(*running), Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false)
                      : QStringLiteral("unknown launchdate"));
    parts << reportMemoryText(residentBytes());
    if (macOSSystem::processIsTranslated() == 1)
        parts << QStringLiteral("*X86*");
    // Shortens the certificate prefixes so that the signing part fits on the line.
    parts << replaceMultiple(infoSigningIdentity(app),
                             {{QStringLiteral("Developer ID Application: "), QStringLiteral("Dev.ID: ")},
                              {QStringLiteral("Apple Mac OS Application Signing"), QStringLiteral(" Mac App Store")}});
    if (isTranslocated(app))
        parts << QStringLiteral("⚠️ Translocated");
    return parts.join(QStringLiteral(", "));
}

QString reportHardwareInformation()
{
    QString model = cachedModelName(platform::systemInfo().serialNumber);

    // Read without a message: an Apple-silicon Mac has no such value at all.
    double gigahertz = 0;
    // The value is read as 8 raw bytes in host order; shorter or absent data leaves 0, which
    // prints as "0.0 Ghz".
    if (const auto frequency = sysctlValue("hw.cpufrequency"); frequency && frequency->size() >= 8) {
        quint64 hertz = 0;
        std::memcpy(&hertz, frequency->constData(), sizeof hertz);
        gigahertz = double(hertz) / 1e9;
    }
    // The profiler cache's model name takes precedence; hw.model is only the fallback.
    if (model.isEmpty())
        if (const auto hwModel = sysctlValue("hw.model"))
            model = zeroTerminated(*hwModel);
    QString processor;
    if (const auto brand = sysctlValue("machdep.cpu.brand_string"))
        processor = reportProcessorText(zeroTerminated(*brand));
    quint64 memory = 0;
    if (const auto memsize = sysctlValue("hw.memsize"); memsize && memsize->size() >= 8)
        std::memcpy(&memory, memsize->constData(), sizeof memory);

    // Example shape: the model, the processor family, " @ 2.4 Ghz, " and the memory, such as "16
    // GB".
    return model + u' ' + processor + QStringLiteral(" @ ") + fw::Format(gigahertz, QStringLiteral("0.0"))
           + QStringLiteral(" Ghz, ") + reportMemoryText(memory);
}

QString reportOSInformation()
{
    fw::Shell shell;
    // Runs uptime through bash and parses its output; the language is the English name of the
    // system locale's language.
    shell.Execute(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("uptime")});
    const QString uptime = reportUptimeText(shell.Result());

    const QLocale current = QLocale::system();
    const QString language = QLocale::languageToString(current.language());

    // Turns the leading "Version" of the OS version text into "macOS".
    const QString system = fw::Replace(Foundation::NSProcessInfoCurrent()->operatingSystemVersionString(),
                                       QStringLiteral("Version"), QStringLiteral("macOS"));
    return system + QStringLiteral(", ") + fw::NthField(uptime, QStringLiteral(", "), 1) + QStringLiteral(", ") + language;
}

QString emailReferenceTag(qint64 ticks)
{
    // Example: ticks 123456 hex-encode digit by digit to "313233343536" and are cut to "31323334",
    // so the tag depends only on the first four decimal digits.
    return QString::fromLatin1(QByteArray::number(ticks).toHex()).left(8);
}

QString emailToVendorLink(const QString& subject, const QString& body, const QString& address, bool includeReports,
                          bool reportsAfterBody, const QString& referenceTag)
{
    QString text = body;
    // The cap applies to the caller's text only; the cut note and the reports come on top of it.
    if (text.size() > kMaxBodyCharacters)
        text = text.left(kMaxBodyCharacters) + QStringLiteral("\n\n") + kBodyCutNote;
    if (includeReports) {
        const QString reports = reportApplicationInfo() + u'\n' + reportOSInformation() + u'\n'
                                + reportHardwareInformation() + u'\n';
        // After the body the reports are separated by two newlines; before it they are followed by
        // one extra newline.
        text = reportsAfterBody ? text + QStringLiteral("\n\n") + reports : reports + u'\n' + text;
    }
    // Every "<appName>" becomes the localized application name, and the reference tag is then
    // appended in brackets.
    const QString fullSubject = fw::ReplaceAll(subject, QStringLiteral("<appName>"),
                                               infoLocalizedAppName(kit::application()))
                                + QStringLiteral(" [") + referenceTag + u']';
    // Subject and body are percent-encoded so that blanks, newlines and "&" stay inside their
    // query values; the address goes in as given.
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=")
           + QString::fromLatin1(QUrl::toPercentEncoding(fullSubject)) + QStringLiteral("&body=")
           + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

void createEmailToVendor(const QString& subject, const QString& body, const QString& address, bool includeReports,
                         bool reportsAfterBody)
{
    const QString link =
        emailToVendorLink(subject, body, address, includeReports, reportsAfterBody, emailReferenceTag(fw::Ticks()));
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Holding Alt copies the link to the clipboard instead of opening it; the cast check skips the
    // GUI calls when no QGuiApplication is running.
    if (gui && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier)) {
        QGuiApplication::clipboard()->setText(link);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromEncoded(link.toUtf8()));
}

}
