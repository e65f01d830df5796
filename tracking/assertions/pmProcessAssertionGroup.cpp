/*
 * Builds a group's two derived views of its members: a text summary with one line per member, and
 * the total time they cover. The total comes from merging each member's hold, [start, start +
 * duration], into a list of disjoint intervals. Both walk `item` in order. Both stop at the first
 * member that is null or has no dateTime, through the shared check in dated.
 */
#include "tracking/assertions/pmProcessAssertionGroup.h"

#include "bridge/Foundation.h"
#include "kit/KIVRelativeDates.h"

#include <QStringList>

#include <vector>

namespace {

struct Interval {
    double start;
    double end;
};

// Closed interval test: a point on either end counts as inside.
bool holds(const Interval& i, double t)
{
    return i.start <= t && t <= i.end;
}

// True when the two closed intervals overlap or only touch, so [0,10] and [10,20] meet.
bool meets(const Interval& a, const Interval& b)
{
    return a.start <= b.end && b.start <= a.end;
}

// `operation` names the calling method in the exception's message.
const pmProcessAssertion& dated(const pmProcessAssertionRef& member, const char* operation)
{
    if (!member || !member->dateTime)
        throw pmAssertionMissingDate(std::string("pmProcessAssertionGroup.") + operation + ": a member has no date");
    return *member;
}

} // namespace

QString pmProcessAssertionGroup::itemSummary() const
{
    QStringList lines;
    for (const pmProcessAssertionRef& entry : item) {
        const pmProcessAssertion& member = dated(entry, "itemSummary");
        QString line = KIV::abbreviatedDateAndTime(*member.dateTime) + QStringLiteral(" - ")
                       + Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
                           member.duration, Foundation::NSDateComponentsFormatterUnitsStyleAbbreviated, false, false);
        // The application name wins over the PID; with neither, the line ends after the duration.
        if (!member.createdForApplicationName.isEmpty())
            line += QStringLiteral(" - Created for \"") + member.createdForApplicationName + QStringLiteral("\".");
        else if (!member.createdForPID.isEmpty())
            line += QStringLiteral(" - Created for PID \"") + member.createdForPID + QStringLiteral("\".");
        lines << line;
    }
    return lines.join(u'\n');
}

void pmProcessAssertionGroup::calculateTime()
{
    std::vector<Interval> list;
    for (const pmProcessAssertionRef& entry : item) {
        const pmProcessAssertion& member = dated(entry, "calculateTime");
        const double s = member.dateTime->TotalSeconds();
        const double e = s + member.duration;

        // Starting at list.size() means that no interval took the new hold; the scan below uses
        // only the first interval that holds either end.
        std::size_t changed = list.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const bool hasStart = holds(list[i], s);
            const bool hasEnd = holds(list[i], e);
            // With both ends inside, the interval already covers the hold and stays as it is. A
            // hold that encloses an interval without either end inside is appended and then merged
            // below.
            if (!hasStart && !hasEnd)
                continue;
            if (hasStart && !hasEnd)
                list[i].end = e;
            else if (hasEnd && !hasStart)
                list[i].start = s;
            changed = i;
            break;
        }
        if (changed == list.size())
            list.push_back({s, e});

        // The grown interval swallows every other one it now reaches, so the list stays
        // disjoint and no stretch of time is counted twice.
        Interval grown = list[changed];
        std::vector<Interval> kept;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i == changed)
                continue;
            if (meets(grown, list[i])) {
                grown.start = std::min(grown.start, list[i].start);
                grown.end = std::max(grown.end, list[i].end);
            } else {
                kept.push_back(list[i]);
            }
        }
        // Puts the grown interval back at or near its old slot; only the sum below uses the list.
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(std::min(changed, kept.size())), grown);
        list = std::move(kept);
    }

    // Example: holds [0,10], [5,20] and [30,40] leave [0,20] and [30,40]. Adding [15,35] extends
    // [0,20] to [0,35], which then swallows [30,40], leaving [0,40] and a total of 40 seconds.
    double total = 0;
    for (const Interval& i : list)
        total += i.end - i.start;
    duration = total;
}
