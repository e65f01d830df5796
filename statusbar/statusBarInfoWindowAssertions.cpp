#include "statusbar/statusBarInfoWindow.h"

#include "statusbar/assertionRows.h"

#include "bridge/AppKitImages.h"
#include "kit/KIVSystem.h"
#include "platform/Services.h"
#include "sleepcheck/sleepCheckWindow13.h"
#include "tracking/assertions/runningApplication.h"

namespace {

sleepPreventerRef assertionRowOf(const QVariant& value)
{
    return value.canConvert<sleepPreventerRef>() ? value.value<sleepPreventerRef>() : nullptr;
}

// Names and icons are looked up once, when a row is new.
void nameNewAssertionRow(sleepPreventer& row, const QMap<qint64, QVariantList>& byProcess)
{
    if (const ns::Ref<runningApplication> app = runningApplication::withProcessIdentifier(qint32(row.pid))) {
        row.processName = app->localizedName();
        row.setApp(app.get());
        row.setIcon(app->icon().get());
    } else if (row.originalPID != 0) {
        // The listing's name is the holder's; the process stood for has its own.
        const QString name = assertionRows::processName(byProcess, row.pid);
        if (!name.isEmpty()) {
            row.processName = name;
        } else {
            // The simulated Mac keeps no executable paths, so there is no path to name it by.
            KIV::log(QStringLiteral("statusBarInfoWindow.displayCurrentAssertions_New proc_pidPath: "));
        }
    }
    if (row.icon())
        return;
    QString name = row.processName;
    QString message = row.assertionName;
    ns::Ref<ns::Image> icon;
    sleepCheckWindow13::cleanedUpNameMessage(name, message, icon);
    if (!icon)
        icon = AppKit::NSImage_withClassicIcon(QStringLiteral("APPL"));
    row.setIcon(icon.get());
    row.assertionName = message;
    row.processName = name;
}

}

void statusBarInfoWindow::displayCurrentAssertions_New(bool firstFill)
{
    const std::optional<QMap<qint64, QVariantList>> byProcess = platform::assertions().copyAssertionsByProcess();
    const QMap<qint64, QVariantList> listing = byProcess.value_or(QMap<qint64, QVariantList>());
    QMap<qint64, sleepPreventerRef> pending = assertionRows::collect(listing);

    // From the last cell up, so that removing one never moves a cell still to be visited.
    for (qint64 index = simpleList_->listCount(); index >= 0; --index) {
        const sleepPreventerRef row = assertionRowOf(simpleList_->cellTag(index));
        if (!row)
            continue;
        const auto match = pending.find(row->pid);
        if (match == pending.end()) {
            switch (assertionRows::missing(*row)) {
            case assertionRows::refresh::redraw:
                simpleList_->invalidateCell(index);
                break;
            case assertionRows::refresh::remove:
                simpleList_->removeCell(index);
                break;
            case assertionRows::refresh::unchanged:
                break;
            }
            continue;
        }
        // A listed row keeps the texts and icon it got when it was inserted.
        pending.erase(match);
        if (assertionRows::found(*row) == assertionRows::refresh::redraw)
            simpleList_->invalidateCell(index);
    }

    for (const sleepPreventerRef& row : std::as_const(pending)) {
        nameNewAssertionRow(*row, listing);
        simpleList_->insertCell(0, QVariant::fromValue(row));
    }
    simpleList_->updateLayout(!firstFill);
}
