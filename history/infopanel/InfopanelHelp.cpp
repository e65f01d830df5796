// Error lines of the header, and the help page that explains the record on show.
#include "history/infopanel/Infopanel.h"

#include "fw/ui/TextArea.h"
#include "help/helpBook.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// The page that every unmatched record falls back to, and the page used when the panel has no
// record.
const QString kInfopanelHelpIndex = QStringLiteral("index.html");

// Titles and wake reasons are compared without regard to case, so "ABC" and "abc" pick the same
// page.
bool infopanelHelpSame(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}

// Appends the message as a new paragraph after everything already in the text area, so it falls
// below the header lines. An invalid colour leaves the text in the document's default colour.
void Infopanel::addErrorToHeader(const QString& text, const QFont& font, const QColor& color)
{
    // A hanging indent: a wrapped warning continues 20 points in, under its text.
    QTextBlockFormat paragraph;
    paragraph.setTabPositions({QTextOption::Tab(20, QTextOption::LeftTab)});
    paragraph.setLeftMargin(20);
    paragraph.setTextIndent(-20);
    QTextCharFormat characters;
    characters.setFont(font);
    if (color.isValid())
        characters.setForeground(color);
    QTextCursor cursor(textArea_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(paragraph, characters);
    cursor.insertText(text, characters);
}

// Notes are tested first and are matched on their numeric type alone, so a note never reaches the
// title table. Other records are matched on Title, and for two titles also on the record's own
// class and data. forSuggestions changes only the fallback for a screen-off sleep.
QString Infopanel::contextualHelpPage(bool forSuggestions) const
{
    if (!mchartGroup)
        return kInfopanelHelpIndex;
    if (auto note = std::dynamic_pointer_cast<shChartNote>(mchartGroup)) {
        switch (note->type) {
        case 15:
            return QStringLiteral("commonProblems/bluetoothWake.html");
        case 17:
            return QStringLiteral("commonProblems/siriWake.html");
        case 11:
            return QStringLiteral("itemsOfInterest/notificationWake.html");
        case 14:
            return QStringLiteral("itemsOfInterest/darkWakeThermalEmergency.html");
        default:
            return kInfopanelHelpIndex;
        }
    }
    const QString& title = mchartGroup->Title;
    // The table is checked in order, and the first case-insensitive match wins.
    const std::pair<QString, QString> byTitle[] = {
        {shChartDarkWake::kIdentifierDidNotSleep(), QStringLiteral("itemsOfInterest/didnotsleep.html")},
        {shChartDarkWake::kIdentifierLongInsomnia(), QStringLiteral("itemsOfInterest/longInsomnia.html")},
        {shChartScreenEvent::kIdentifierExcessiveDarkWakes(), QStringLiteral("itemsOfInterest/excessiveInsomnia.html")},
        {shChartDarkWake::kIdentifierBluetoothWake(), QStringLiteral("itemsOfInterest/bluetoothAche.html")},
        {shChartDarkWake::kIdentifierAdaptiveStandbyWake(), QStringLiteral("itemsOfInterest/adaptiveStandbyWake.html")},
        {shChartDarkWake::kIdentifierNotificationWake(), QStringLiteral("itemsOfInterest/notificationWake.html")},
        {shChartScreenEvent::kIdentifierInstaWake(), QStringLiteral("commonProblems/wakeDirectlyAfterSleep.html")},
        {shChartDarkWake::kIdentifierInsuffcientData(), QStringLiteral("commonProblems/adminAccount.html")},
    };
    for (const auto& [constant, page] : byTitle)
        if (infopanelHelpSame(title, constant))
            return page;
    // A screen-off sleep picks its page by wake reason. With none of the three known reasons it
    // gets the screen-off interface page, or the index when the page is for suggestions.
    if (infopanelHelpSame(title, shChartScreenEvent::kIdentifierScreenOff())) {
        // Only sleeps carry this title; anything else gets the index.
        auto sleep = std::dynamic_pointer_cast<shChartScreenEvent>(mchartGroup);
        if (!sleep)
            return kInfopanelHelpIndex;
        if (infopanelHelpSame(sleep->wakeReason, shChartDarkWake::kIdentifierNotificationWake()))
            return QStringLiteral("itemsOfInterest/notificationWake.html");
        if (infopanelHelpSame(sleep->wakeReason, shChartScreenEvent::kWakeReasonBluetooth()))
            return QStringLiteral("commonProblems/bluetoothWake.html");
        if (infopanelHelpSame(sleep->wakeReason, shChartScreenEvent::kWakeReasonSiri()))
            return QStringLiteral("commonProblems/siriWake.html");
        return forSuggestions ? kInfopanelHelpIndex : QStringLiteral("interface/infoPanelScreenOff.html");
    }
    // An insomnia record gets the network wakes page only when it is a dark wake that
    // networkWakeWeBelieve accepts; otherwise it gets the index.
    if (infopanelHelpSame(title, shChartDarkWake::kIdentifierInsomnia())) {
        auto darkWake = std::dynamic_pointer_cast<shChartDarkWake>(mchartGroup);
        return darkWake && darkWake->networkWakeWeBelieve() ? QStringLiteral("itemsOfInterest/networkWakes.html")
                                                            : kInfopanelHelpIndex;
    }
    return kInfopanelHelpIndex;
}

void Infopanel::displayContextHelp()
{
    // Interactive help always asks for the full page choice, never the suggestions variant.
    help::showPage(contextualHelpPage(false));
}
