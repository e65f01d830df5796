#include "tracking/cpumonitor/VHProcessUsage.h"

#include "bridge/AppKitImages.h"
#include "kit/KIVSystem.h"
#include "platform/DesktopApplications.h"
#include "tracking/assertions/runningApplication.h"

#include <QFile>
#include <QPainter>

#include <optional>

namespace {

std::optional<QImage>& sharedDefaultIcon()
{
    static std::optional<QImage> icon;
    return icon;
}

// The image drawn into a 16 × 16 point picture that also carries the double-resolution
// pixels; a missing image leaves it blank.
QImage hostPicture(const ns::Image* image)
{
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setDevicePixelRatio(2.0);
    if (image != nullptr && !image->image().isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRectF(0, 0, 16, 16), image->image());
    }
    return picture;
}

// The application that a desktop entry makes of a process of this user: a visible entry
// is a regular application, a NoDisplay one an accessory; its "bundle" is the executable,
// so that the folder shown is the program's.
ns::Ref<runningApplication> desktopApplicationOfProcess(qint64 pid)
{
    const auto process = platform::processIdentity(pid);
    if (!process)
        return nullptr;
    const auto entry = platform::applicationForProcess(*process);
    if (!entry)
        return nullptr;
    platform::RunningApplicationInfo info;
    info.pid = pid;
    info.localizedName = entry->name.isEmpty() ? process->command : entry->name;
    info.bundleIdentifier = entry->id;
    info.bundlePath = process->executable;
    info.activationPolicy = entry->noDisplay ? runningApplication::Accessory : runningApplication::Regular;
    return ns::make<runningApplication>(info);
}

}

VHProcessUsage::VHProcessUsage(qint64 pid_, qint64 ppid_, double time_, const QString& name_)
    : name(name_), pid(pid_), ppid(ppid_), time(time_)
{
}

double VHProcessUsage::totalTime() const
{
    double total = time;
    for (const auto& child : children)
        total += child->totalTime();
    return total;
}

double VHProcessUsage::totalTimeStrippingIdleProcesses()
{
    double total = time;
    for (auto i = static_cast<qsizetype>(children.size()) - 1; i >= 0; --i) {
        const double childTotal = children[i]->totalTimeStrippingIdleProcesses();
        if (childTotal == 0)
            children.erase(children.begin() + i);
        else
            total += childTotal;
    }
    return total;
}

void VHProcessUsage::getDetails()
{
    // The measured processes are this machine's: a desktop entry that names one says what
    // it is before a simulated application that happens to share its process ID.
    auto application = desktopApplicationOfProcess(pid);
    if (!application)
        application = runningApplication::withProcessIdentifier(pid);
    if (application) {
        const auto image = application->icon();
        icon = image && !image->image().isNull() ? hostPicture(image.get()) : defaultProcessIcon();
        name = application->localizedName();
        if (auto bundle = application->bundleURL()) {
            QString folder = bundle->path();
            const auto slash = folder.lastIndexOf(QLatin1Char('/'));
            path = slash > 0 ? folder.left(slash) : QStringLiteral("/");
        }
        canActivate = application->activationPolicy() == runningApplication::Regular;
        return;
    }
    const QString executable = executablePath(pid);
    if (!executable.isEmpty())
        path = executable.left(qMax<qsizetype>(0, executable.size() - name.size()));
    else
        KIV::log(QStringLiteral("VHProcessUsage.getDetails Unable to get the path for pid: ") + QString::number(pid));
    icon = defaultProcessIcon();
}

QImage VHProcessUsage::defaultProcessIcon()
{
    auto& icon = sharedDefaultIcon();
    if (!icon)
        icon = hostPicture(AppKit::NSImage_withClassicIcon(QStringLiteral("APPL")).get());
    return *icon;
}

void VHProcessUsage::setDefaultProcessIcon(const QImage& icon)
{
    sharedDefaultIcon() = icon;
}

QString VHProcessUsage::applicationIdentifier(qint64 pid)
{
    const auto process = platform::processIdentity(pid);
    if (!process)
        return {};
    const auto entry = platform::applicationForProcess(*process);
    return entry ? entry->id : QString();
}

QString VHProcessUsage::executablePath(qint64 pid)
{
    if (pid <= 0)
        return {};
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}
