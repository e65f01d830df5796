// The sleep check: who each newly listed process is (its application, its name from the
// process table, or the friendly name of a system process), and its new row at the top of
// the list. A row, once made, keeps what it was given here for its whole life.
#include "sleepcheck/sleepCheckWindow13.h"

#include "bridge/AppKitImages.h"
#include "controls/lists/KIVFlexView.h"
#include "fw/Thread.h"
#include "history/rows/infoPanelInfoListItem.h"
#include "kit/KIVSystem.h"
#include "sleepcheck/sleepCheckProcesses.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "tracking/assertions/runningApplication.h"

#include <array>

namespace {

constexpr quint32 kProcessNameBufferSize = 40;
constexpr quint32 kProcessPathBufferSize = 4096;

struct processLookupBuffers {
    std::array<char, kProcessNameBufferSize> name{};
    std::array<char, kProcessPathBufferSize> path{};
};

// A process that holds its assertion on behalf of another names only itself: the other
// process is named from the process table, else by its executable's file name.
void nameFromProcessTable(sleepPreventer& record, processLookupBuffers& buffers)
{
    buffers.name[0] = '\0';
    sleepCheckProcesses::proc_name(record.pid, buffers.name.data(), kProcessNameBufferSize);
    const QString name = QString::fromUtf8(buffers.name.data());
    if (!name.isEmpty()) {
        record.processName = name;
        return;
    }
    buffers.path[0] = '\0';
    sleepCheckProcesses::proc_pidpath(record.pid, buffers.path.data(), kProcessPathBufferSize);
    const QString path = QString::fromUtf8(buffers.path.data());
    if (!path.isEmpty())
        record.processName = path.section(u'/', -1);
    KIV::log(QStringLiteral("sleepCheckWindow13.updateList proc_pidPath: ") + path);
}

void identifyPreventer(sleepPreventer& record, processLookupBuffers& buffers)
{
    if (const ns::Ref<runningApplication> app = runningApplication::withProcessIdentifier(qint32(record.pid))) {
        record.processName = app->localizedName();
        record.setApp(app.get());
        record.setIcon(app->icon().get());
    } else if (record.originalPID != 0) {
        nameFromProcessTable(record, buffers);
    }
    if (record.icon())
        return;
    QString name = record.processName;
    QString message = record.assertionName;
    ns::Ref<ns::Image> icon;
    sleepCheckWindow13::cleanedUpNameMessage(name, message, icon);
    if (!icon)
        icon = AppKit::NSImage_withClassicIcon(QStringLiteral("APPL"));
    // The desktop's icon theme may lack the generic application icon; ours never does.
    if (!icon)
        icon = pmAssertionManagement::coreTypesIcon(QStringLiteral("GenericApplicationIcon"));
    record.setIcon(icon.get());
    record.assertionName = message;
    record.processName = name;
}

} // namespace

void sleepCheckWindow13::addRows(const preventerTable& preventers)
{
    processLookupBuffers buffers;
    for (const auto& entry : preventers) {
        const sleepPreventerRef& record = entry.second;
        identifyPreventer(*record, buffers);

        auto* row = new sleepPreventerView(&page());
        page().insertView(0, row);
        // The labels show plain text, so the name goes in as it is.
        row->appName().setText(record->processName);
        row->assertionName().setText(record->assertionName);
        row->assertionName().setToolTip(plainToolTip(record->assertionName));
        row->appIcon().setImage(record->icon() ? record->icon()->image() : QImage());
        row->details = record;
        row->hamburgermenu().setVisible(record->app() != nullptr);
        if (record->app())
            row->updateLayout();
        row->show();
        fw::Thread::yield();
    }
}
