// Showing a record: the header text, the gauge's scale and needle, and the rows of each
// kind of record (sleeps, dark wakes, other groups, notes).
#include "history/infopanel/Infopanel.h"

#include "bridge/Foundation.h"
#include "controls/gauges/KLGaugeInsomnia.h"
#include "fw/ui/TextArea.h"
#include "history/calendar/calendarViewBase.h"
#include "history/rows/infoPanelWakeReasonView.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/trackingApplication.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

// The header's lines: the value after a tab lines up at 80 points, and a value that
// wraps goes on under itself.
QTextBlockFormat infopanelHeaderParagraph()
{
    // The first line starts 80 points left of the margin, so a label begins at the edge and its
    // tab jumps to the 80-point column, where wrapped lines also start. For example,
    // "Started\t10:00" puts "10:00" at 80.
    QTextBlockFormat format;
    format.setTabPositions({QTextOption::Tab(80, QTextOption::LeftTab)});
    format.setLeftMargin(80);
    format.setTextIndent(-80);
    return format;
}

QTextCharFormat infopanelCharFormat(const QFont& font, const QColor& color)
{
    QTextCharFormat format;
    format.setFont(font);
    // An invalid colour leaves the foreground unset, so the text follows the palette.
    if (color.isValid())
        format.setForeground(color);
    return format;
}

// Inserts text whose line ends begin new paragraphs of `paragraph`; the text is never
// read as markup.
void infopanelAppend(QTextCursor& cursor, const QString& text, const QTextCharFormat& characters,
                     const std::optional<QTextBlockFormat>& paragraph)
{
    const QStringList pieces = text.split(QLatin1Char('\n'));
    // The first piece continues the block the cursor is in, merging `paragraph` into it when one
    // is given. Each later piece opens a new block with `paragraph`, or with the current block's
    // format. For example, "a\nb" leaves "a" in the current block and puts "b" in a new one.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(paragraph.value_or(cursor.blockFormat()), characters);
        else if (paragraph)
            cursor.mergeBlockFormat(*paragraph);
        cursor.insertText(pieces[i], characters);
    }
}

QString infopanelLineEnds(QString text)
{
    // Pairs are replaced first so that "\r\n" becomes one "\n" and not two; any lone "\r" then
    // becomes "\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool infopanelSameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One batch of header changes; ended on every path out of the rebuild.
class infopanelEditBlock {
public:
    // Holds a reference, so the cursor must outlive the block.
    explicit infopanelEditBlock(QTextCursor& cursor) : cursor_(cursor) {}
    // Ends any open batch, so every early exit still closes it.
    ~infopanelEditBlock() { end(); }
    infopanelEditBlock(const infopanelEditBlock&) = delete;
    infopanelEditBlock& operator=(const infopanelEditBlock&) = delete;

    // begin and end may each be called again; only the first begin, and the first end after it,
    // reach the cursor, which keeps the cursor's calls paired.
    void begin()
    {
        if (!open_)
            cursor_.beginEditBlock();
        open_ = true;
    }
    void end()
    {
        if (open_)
            cursor_.endEditBlock();
        open_ = false;
    }

private:
    QTextCursor& cursor_;
    bool open_ = false;
};

}

// Per-call scratch that the show methods fill in and setChartItem uses after the header is
// written; it lives on setChartItem's stack.
struct Infopanel::Rebuild {
    std::unique_ptr<KIVMethodTracker> trail;
    QStringList headerLines;
    QStringList settingKeys;
    QString settingsText;
    pmAssertionList assertions;
    QString headerError;
    QFont bold;
    QFont regular;
    QColor textColor;
    // Points at setChartItem's local edit block so showNote can open it; it must not be used after
    // setChartItem returns.
    infopanelEditBlock* block = nullptr;

    void checkpoint(const QString& name) const { trackingApplication::checkpoint(trail, name); }
};

QStringList Infopanel::sleepSettingKeys(bool macBook)
{
    // The order here is the row order in the settings section.
    QStringList keys{"NocturoDidPauseAppleMusic", "NCWifiRadioStatus", "NCBluetoothRadioStatus",
                     "DarkWakeBackgroundTasks", "NocturoBackgroundTasksDelayed", "WKGTEnabled", "TCPKeepAlivePref",
                     "Wake On LAN", "ProximityDarkWake", "dndDisplaySleep", "PrioritizeNetworkReachabilityOverSleep",
                     "TTYSPreventSleep", "System Sleep Timer", "LowPowerMode", "IOPMRepeatingPowerEvents",
                     "IOPMScheduledPowerEvents", "screenTimeEnabled", "heySiriEnabled", "locationServicesEnabled"};
    if (macBook) {
        // The second insert sees indices already shifted by the first. "AppleClamshellState" lands
        // before "DarkWakeBackgroundTasks", and "Wake On AC Change" lands before "Wake On LAN".
        keys.insert(3, QStringLiteral("AppleClamshellState"));
        keys.insert(8, QStringLiteral("Wake On AC Change"));
    }
    return keys;
}

QStringList Infopanel::darkWakeSettingKeys(bool macBook)
{
    QStringList keys{"NocturoDidPauseAppleMusic", "NCWifiRadioStatus", "NCBluetoothRadioStatus",
                     "DarkWakeBackgroundTasks", "NocturoBackgroundTasksDelayed", "WKGTEnabled", "TCPKeepAlivePref",
                     "Wake On LAN", "ProximityDarkWake", "dndDisplaySleep", "IOPMRepeatingPowerEvents",
                     "IOPMScheduledPowerEvents", "screenTimeEnabled", "heySiriEnabled", "locationServicesEnabled"};
    if (macBook) {
        keys.insert(3, QStringLiteral("AppleClamshellState"));
        keys.insert(8, QStringLiteral("Wake On AC Change"));
    }
    return keys;
}

QStringList Infopanel::didNotSleepSettingKeys()
{
    return {"PrioritizeNetworkReachabilityOverSleep", "TTYSPreventSleep", "System Sleep Timer"};
}

QStringList Infopanel::noteSettingKeys(bool macBook)
{
    QStringList keys{"NocturoDidPauseAppleMusic", "NCWifiRadioStatus",      "NCBluetoothRadioStatus",
                     "DarkWakeBackgroundTasks",   "NocturoBackgroundTasksDelayed", "TCPKeepAlivePref",
                     "Wake On LAN",               "ProximityDarkWake",      "dndDisplaySleep"};
    if (macBook) {
        keys.insert(3, QStringLiteral("AppleClamshellState"));
        keys.insert(8, QStringLiteral("Wake On AC Change"));
    }
    return keys;
}

// Clears the list and the header, then fills the header by record kind. Notes go through showNote.
// Other records get a title and header lines built here, plus the sleep or dark-wake extras.
// Assertions and the settings section are then added from what the show methods left in state; a
// null item leaves both empty.
void Infopanel::setChartItem(const std::shared_ptr<shChartTimedItem>& item)
{
    Rebuild state;
    state.trail = trackingApplication::methodTrail(QStringLiteral("Infopanel.chartItem.Set"),
                                                   QStringLiteral("declare properties"));
    // Stored first because showScreenOff and showNote read mchartGroup, not the argument.
    mchartGroup = item;
    removeListItems();
    // Points of the design are the panel's logical pixels.
    state.bold = font();
    state.bold.setBold(true);
    state.bold.setPixelSize(15);
    state.regular = font();
    state.regular.setBold(false);
    state.regular.setPixelSize(12);
    // No colour of its own: the text takes the panel's text colour of whichever appearance.
    state.textColor = QColor();

    // Cleared before the cursor is made, so writing starts in an empty document.
    textArea_->clear();
    QTextCursor cursor(textArea_->document());
    infopanelEditBlock block(cursor);
    state.block = &block;

    if (auto note = std::dynamic_pointer_cast<shChartNote>(item)) {
        showNote(state, cursor);
    } else if (item) {
        state.checkpoint(QStringLiteral("value isn't nil"));
        block.begin();
        cursor.insertText(item->Title, infopanelCharFormat(state.bold, state.textColor));

        QString overview = infopanelLineEnds(item->overview);
        // Turns "Label: value" into "Label\tvalue" so the value sits at the header's 80-point tab.
        overview.replace(QStringLiteral(": "), QStringLiteral("\t"));
        // A record without a summary adds no empty line for it.
        if (!overview.isEmpty())
            state.headerLines = overview.split(QLatin1Char('\n'));
        // Once the lines are joined with newlines, this leading "\n" becomes two line breaks after
        // the title, leaving one blank line before the first header line.
        state.headerLines.insert(0, QStringLiteral("\n"));
        // Insert positions are fixed. With a start and an end date the lines read: blank, Started,
        // Ended, Duration, then the summary lines.
        if (item->startDate)
            state.headerLines.insert(1, kCaptionStarted() + QLatin1Char('\t') +
                                            calendarViewBase::displayDateTime(*item->startDate));
        if (auto group = std::dynamic_pointer_cast<shChartGroup>(item); group && group->endDate) {
            state.headerLines.insert(2, kCaptionEnded() + QLatin1Char('\t') +
                                            calendarViewBase::displayDateTime(*group->endDate));
            state.headerLines.insert(3, kCaptionDuration() + QLatin1Char('\t') +
                                            Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
                                                group->duration(), Foundation::NSDateComponentsFormatterUnitsStyleShort,
                                                false, false));
        }
        if (overviewData) {
            // Both ends are scaled by 3600, as the screen-off needle is: average 0.5 with radius
            // 0.25 gives a range of 900 to 2700. Without overview data the gauge keeps its
            // previous range.
            gauge_->setMinValue((overviewData->wakeupTimeAveragePercent - overviewData->wakeupTimeAverageRadius) *
                                3600);
            gauge_->setMaxValue((overviewData->wakeupTimeAveragePercent + overviewData->wakeupTimeAverageRadius) *
                                3600);
        }
        gauge_->setTickMarkCount(6);

        // Screen events go to showScreenOff and dark wakes to showDarkWake. Any other record shows
        // only its title and header lines.
        if (std::dynamic_pointer_cast<shChartScreenEvent>(item))
            showScreenOff(state);
        else if (auto darkWake = std::dynamic_pointer_cast<shChartDarkWake>(item))
            showDarkWake(state, *darkWake);
        // Written after the show methods, because they append to headerLines and headerError.
        writeHeaderBlock(state, cursor);
    }

    // Closed here, before measuring; the destructor's later end then does nothing.
    block.end();
    sizeHeader();
    state.checkpoint(QStringLiteral("add assertions (%1)").arg(qsizetype(state.assertions.size()) - 1));
    if (!state.assertions.empty())
        addAssertionsToPanel(state.assertions);
    // The section heading is added only when a show method asked for settings. The rows come from
    // the chosen record's settings text.
    if (!state.settingKeys.isEmpty()) {
        auto* header = new infoListHeader(infoListGroup(), kCaptionSystemSettings());
        addListItem(header);
        header->resize(header->width(), 42);
        addSettingsToPanel(state.settingsText, state.settingKeys);
    }
    state.checkpoint(QStringLiteral("update layout"));
    updateLayout();
    // The optional callback is told only after the layout is updated.
    if (changed)
        changed();
}

void Infopanel::showDarkWake(Rebuild& state, shChartDarkWake& darkWake)
{
    state.checkpoint(QStringLiteral("dark wake"));
    const std::shared_ptr<shChartScreenEvent> sleep = darkWake.screenEvent();
    // Battery lines are shown only when the dark wake lasts at least as long as its sleep.
    if (sleep && darkWake.duration() >= sleep->duration()) {
        QString battery = infopanelLineEnds(sleep->batteryInfo);
        battery.replace(QStringLiteral(": "), QStringLiteral("\t"));
        state.headerLines << battery.trimmed();
    }
    if (sleep)
        state.settingsText = sleep->settings;
    pmAssertionList displayWakes;
    // The needle takes the raw duration, without the 3600 factor used for screen-off sleeps.
    gauge_->setCurrentValue(darkWake.duration());

    // There are three title cases. Insufficient data shows only an error line. Did-not-sleep lists
    // possible causes and its short settings list. Anything else lists activity, with display
    // wakes moved to the top.
    if (infopanelSameText(darkWake.Title, shChartDarkWake::kIdentifierInsuffcientData())) {
        state.headerError = kErrorMessageInsuffcientData();
    } else if (infopanelSameText(darkWake.Title, shChartDarkWake::kIdentifierDidNotSleep())) {
        if (sleep)
            state.headerLines << kCaptionWokenBy() + QLatin1Char('\t') + sleep->wakeReason;
        addListItem(new infoListHeader(infoListGroup(), kCaptionPotentialSoftwareCauses()));
        // A copy: what the filters drop must come back when every assertion is asked for.
        state.assertions = darkWake.possibleCauses;
        if (!showAllAssertions()) {
            // Kernel assertions of kind MAGICWAKE are hidden unless all assertions are to be
            // shown.
            std::erase_if(state.assertions, [](const pmAssertionRef& entry) {
                auto kernel = std::dynamic_pointer_cast<pmKernelAssertion>(entry);
                return kernel && infopanelSameText(kernel->kind, QStringLiteral("MAGICWAKE"));
            });
        }
        state.settingKeys = didNotSleepSettingKeys();
    } else {
        state.checkpoint(QStringLiteral("full wake"));
        addListItem(new infoListHeader(infoListGroup(), kCaptionActivity()));
        state.assertions = darkWake.summerizeActivityAssertions();
        // Walking backwards keeps the indices valid across each erase. For example,
        // [A(DisplayWake), B, C(DisplayWake)] leaves [B] and collects [C, A].
        for (qsizetype i = qsizetype(state.assertions.size()) - 1; i >= 0; --i) {
            auto process = std::dynamic_pointer_cast<pmProcessAssertion>(state.assertions[std::size_t(i)]);
            if (process && infopanelSameText(process->assertionType, QStringLiteral("DisplayWake"))) {
                displayWakes.push_back(process);
                state.assertions.erase(state.assertions.begin() + i);
            }
        }
        state.settingKeys = darkWakeSettingKeys(isMacBook);
    }

    if (!darkWake.wakeReason.isEmpty())
        state.headerLines << kCaptionWokenBy() + QLatin1Char('\t') +
                                 infoPanelWakeReasonView::filterWakeReasonName(darkWake.wakeReason);
    if (!darkWake.sleepReason.isEmpty())
        state.headerLines << kCaptionSleepBy() + QLatin1Char('\t') + darkWake.sleepReason;
    // Each collected display wake goes to the front. Since they were collected back to front, they
    // end up in their original order ahead of the rest: [A, C, B] in the example above.
    for (const pmAssertionRef& displayWake : displayWakes)
        state.assertions.insert(state.assertions.begin(), displayWake);
}

void Infopanel::showScreenOff(Rebuild& state)
{
    // The static cast holds only because setChartItem calls this after checking that mchartGroup
    // is a screen event.
    auto sleep = std::static_pointer_cast<shChartScreenEvent>(mchartGroup);
    state.checkpoint(QStringLiteral("displaying screen off"));
    state.settingsText = sleep->settings;
    state.assertions = pmAssertionManagement::assertionsAtScreenOff(sleep->assertions, false);
    // Except for instant-wake records, process assertions other than screensharingd are hidden;
    // kernel and other kinds stay.
    if (!infopanelSameText(sleep->Title, shChartScreenEvent::kIdentifierInstaWake())) {
        std::erase_if(state.assertions, [](const pmAssertionRef& entry) {
            auto process = std::dynamic_pointer_cast<pmProcessAssertion>(entry);
            return process && !infopanelSameText(process->processName, QStringLiteral("screensharingd"));
        });
    }
    state.settingKeys = sleepSettingKeys(isMacBook);
    gauge_->setCurrentValue(sleep->insomniaPercent * 3600);
    // One wake-reason row is added per recorded reason, with its count, and tied to the sleep by
    // UUID.
    for (const auto& [count, reason] : sleep->insomniaReasons) {
        auto* row = new infoPanelWakeReasonView(infoListGroup());
        addListItem(row);
        row->setDetails(reason, count, 5, 0);
        row->sessionID = sleep->UUID;
    }
}

void Infopanel::showNote(Rebuild& state, QTextCursor& cursor)
{
    auto note = std::static_pointer_cast<shChartNote>(mchartGroup);
    state.checkpoint(QStringLiteral("Displaying a Note"));
    // Notes open the edit block themselves, since they skip setChartItem's header code.
    state.block->begin();
    cursor.insertText(note->typeName(), infopanelCharFormat(state.bold, state.textColor));
    QString dateLine;
    // Without a start date the date line is empty, and the blank lines around it remain.
    if (note->startDate)
        dateLine = note->startDate->AbbreviatedDate() + QStringLiteral(" at ") + note->startDate->LongTime();
    // No paragraph format is given, so note text wraps at the margin without the header's hanging
    // indent.
    infopanelAppend(cursor, QStringLiteral("\n\n") + dateLine + QStringLiteral("\n\n") + infopanelLineEnds(note->message),
                    infopanelCharFormat(state.regular, state.textColor), std::nullopt);
    // Settings are shown only for a note attached to a sleep, using that sleep's settings.
    if (note->parent) {
        state.settingsText = note->parent->settings;
        state.settingKeys = noteSettingKeys(isMacBook);
    }
}

void Infopanel::writeHeaderBlock(Rebuild& state, QTextCursor& cursor)
{
    state.checkpoint(QStringLiteral("populate header block"));
    infopanelAppend(cursor, state.headerLines.join(QLatin1Char('\n')),
                    infopanelCharFormat(state.regular, state.textColor), infopanelHeaderParagraph());
    // The error line follows the header lines as its own paragraph.
    if (!state.headerError.isEmpty())
        addErrorToHeader(state.headerError, state.regular, state.textColor);
}

void Infopanel::sizeHeader()
{
    QTextDocument* document = textArea_->document();
    // The widget width is used until the viewport has a width. The height is then rounded down to
    // whole pixels: 183.6 becomes 183.
    document->setTextWidth(textArea_->viewport()->width() > 0 ? textArea_->viewport()->width() : textArea_->width());
    textArea_->resize(textArea_->width(), int(std::floor(document->size().height())));
}
