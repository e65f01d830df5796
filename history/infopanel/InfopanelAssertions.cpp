// The assertions section: the process assertions that explain the record, then its
// kernel assertions under "Connections".
#include "history/infopanel/Infopanel.h"

#include "history/rows/processAssertionView.h"
#include "history/rows/settingsView.h"
#include "tracking/items/shChartDarkWake.h"

#include <array>

// Removes in place only process assertions whose type is on the list for the case, compared
// ignoring case; kernel assertions and entries of other kinds always stay. "ExternalMedia" is
// dropped in both cases.
void Infopanel::filterAssertions(pmAssertionList& list, bool didNotSleep)
{
    static const QStringList didNotSleepTypes{"ApplePushServiceTask", "InteractivePushServiceTask", "ExternalMedia"};
    static const QStringList otherTypes{"ExternalMedia",
                                        "NoDisplaySleepAssertion",
                                        "NoIdleSleepAssertion",
                                        "PreventUserIdleDisplaySleep",
                                        "PreventUserIdleSystemSleep",
                                        "SystemIsActive",
                                        "Kernel_Assertion"};
    const QStringList& types = didNotSleep ? didNotSleepTypes : otherTypes;
    std::erase_if(list, [&types](const pmAssertionRef& entry) {
        auto process = std::dynamic_pointer_cast<pmProcessAssertion>(entry);
        return process && types.contains(process->assertionType, Qt::CaseInsensitive);
    });
}

void Infopanel::addAssertionsToPanel(pmAssertionList& assertions)
{
    // With show-all on, nothing is filtered; otherwise the record counts as did-not-sleep when its
    // title matches that identifier, ignoring case.
    if (!showAllAssertions()) {
        const bool didNotSleep =
            mchartGroup && mchartGroup->Title.compare(shChartDarkWake::kIdentifierDidNotSleep(), Qt::CaseInsensitive) == 0;
        filterAssertions(assertions, didNotSleep);
    }
    const auto darkWake = std::dynamic_pointer_cast<shChartDarkWake>(mchartGroup);
    // Kernel assertions are gathered during the pass and listed after every process row, under a
    // single header.
    std::vector<pmKernelAssertionRef> kernel;
    for (const pmAssertionRef& entry : assertions) {
        if (auto connection = std::dynamic_pointer_cast<pmKernelAssertion>(entry)) {
            kernel.push_back(connection);
            continue;
        }
        auto process = std::dynamic_pointer_cast<pmProcessAssertion>(entry);
        if (!process)
            continue;
        auto* row = new processAssertionView(infoListGroup());
        addListItem(row);
        // A dark wake with a start date gives its rows the wake's date and duration; any other
        // record gives the assertion alone.
        if (darkWake && darkWake->startDate)
            row->setAssertionWithDateAndDuration(process, *darkWake->startDate, darkWake->duration());
        else
            row->setAssertion(process);
    }
    // No kernel assertions means no "Connections" header.
    if (kernel.empty())
        return;
    auto* header = new infoListHeader(infoListGroup(), QStringLiteral("Connections"));
    addListItem(header);
    // The header gets a fixed height of 42, whatever its width.
    header->resize(header->width(), 42);
    for (const pmKernelAssertionRef& connection : kernel) {
        auto* row = new settingsView(infoListGroup());
        addListItem(row);
        // A MAGICWAKE connection is shown by its description under the label "Wake on LAN"; any
        // other kind shows its message with the kind as the label.
        if (connection->kind.compare(QStringLiteral("MAGICWAKE"), Qt::CaseInsensitive) == 0)
            row->setDetails(connection->description, QStringLiteral("Wake on LAN"), settingsView::text, {});
        else
            row->setDetails(connection->message, connection->kind, settingsView::text, {});
    }
}
