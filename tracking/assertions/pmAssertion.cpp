#include "tracking/assertions/pmAssertion.h"

#include "fw/Text.h"

#include <QStringList>

#include <cmath>

namespace {

// The parsers search exact, case-sensitive text and never check that a marker is there:
// a missing marker leaves its field empty and the next search starts where it could.
constexpr auto kExact = Qt::CaseSensitive;

qsizetype find(const QString& line, QStringView what, qsizetype from)
{
    return line.indexOf(what, std::max<qsizetype>(from, 0), kExact);
}

qsizetype nextBlank(const QString& line, qsizetype from)
{
    return find(line, u" ", from);
}

// The text from `from` up to, not including, `to`; a missing end (-1) reaches the end of
// the line, a missing start gives the empty text.
QString between(const QString& line, qsizetype from, qsizetype to)
{
    if (from < 0 || from > line.size())
        return {};
    if (to < 0 || to > line.size())
        to = line.size();
    return to > from ? line.mid(from, to - from) : QString();
}

// A time field is hours, minutes and seconds from the left, so a field of two parts is
// hours and minutes.
double timeFieldSeconds(const QString& field)
{
    const QStringList parts = field.split(u':');
    double seconds = 0;
    const double scale[] = {3600, 60, 1};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        seconds += scale[i] * fw::Val(parts[i]);
    return seconds;
}

QString lastWord(const QString& text, QChar separator)
{
    const qsizetype at = text.lastIndexOf(separator);
    return at < 0 ? text : text.mid(at + 1);
}

QString removeFirst(const QString& text, const QString& what)
{
    if (what.isEmpty())
        return text;
    const qsizetype at = text.indexOf(what, 0, kExact);
    if (at < 0)
        return text;
    return QString(text).remove(at, what.size());
}

} // namespace

pmProcessAssertionRef pmProcessAssertion::createWithPMsetAssertion(const QString& line)
{
    auto record = std::make_shared<pmProcessAssertion>();
    record->action = QStringLiteral("Summary");

    const qsizetype colon = find(line, u":", 0);
    QString owner = between(line, 0, std::max<qsizetype>(colon, 0)).trimmed();
    if (owner.startsWith(u"pid ", Qt::CaseInsensitive))
        owner = owner.mid(4);
    const qsizetype paren = owner.indexOf(u'(');
    record->pid = paren < 0 ? owner : owner.left(paren);
    // "7(foo (bar))": the name is what lies between the first "(" and the last character.
    record->processName = between(owner, record->pid.size() + 1, owner.size() - 1);

    const qsizetype bracket = find(line, u"[", colon);
    if (bracket >= 0)
        record->id = between(line, bracket + 1, find(line, u"]", bracket + 1));

    const qsizetype s1 = bracket < 0 ? -1 : nextBlank(line, bracket + 1);
    const qsizetype s2 = s1 < 0 ? -1 : nextBlank(line, s1 + 2);
    if (s1 >= 0)
        record->duration = timeFieldSeconds(between(line, s1 + 1, s2).trimmed());
    const qsizetype s3 = s2 < 0 ? -1 : nextBlank(line, s2 + 1);
    if (s2 >= 0)
        record->assertionType = between(line, s2 + 1, s3);

    const qsizetype named = s3 < 0 ? -1 : find(line, u"named: \"", s3);
    if (named >= 0) {
        const qsizetype start = named + 8;
        record->message = between(line, start, find(line, u"\"", start));
    }
    return record;
}

pmProcessAssertionRef pmProcessAssertion::createWithLogEntry(const QString& line)
{
    auto record = std::make_shared<pmProcessAssertion>();
    fw::Date created;
    created.setSQLDateTime(fw::LeftB(line, 19));

    static const QString marker = QStringLiteral("powerd:assertions] Process ");
    const qsizetype at = find(line, marker, 0);
    QString rest = at < 0 ? line : line.mid(at + marker.size());
    // The kernel writes its type as two words; make it one so that it reads like the others.
    if (rest.contains(u"kernel_task.", kExact) && rest.contains(u"Kernel Assertion", kExact))
        rest.replace(QStringLiteral("Kernel Assertion"), QStringLiteral("Kernel_Assertion"), kExact);

    const qsizetype quote1 = find(rest, u"\"", 0);
    QString head = between(rest, 0, quote1 < 0 ? rest.size() : quote1).trimmed();
    record->assertionType = lastWord(head, u' ');
    head = removeFirst(head, record->assertionType).trimmed();
    record->action = lastWord(head, u' ');
    head = removeFirst(head, record->action).trimmed();
    record->pid = lastWord(head, u'.');
    record->processName = removeFirst(head, u'.' + record->pid).trimmed();

    const qsizetype quote2 = quote1 < 0 ? -1 : find(rest, u"\"", quote1 + 1);
    if (quote1 >= 0)
        record->message = between(rest, quote1 + 1, quote2);

    const qsizetype age = find(rest, u"age:", quote2 < 0 ? quote1 : quote2);
    qsizetype ageEnd = -1;
    if (age >= 0) {
        ageEnd = nextBlank(rest, age + 4);
        record->duration = timeFieldSeconds(between(rest, age + 4, ageEnd));
    }
    const qsizetype idAt = find(rest, u"id:", ageEnd);
    if (idAt >= 0)
        record->id = between(rest, idAt + 3, nextBlank(rest, idAt + 3));

    created.setTotalSeconds(created.TotalSeconds() - record->duration);
    record->dateTime = created;
    if (record->id.isEmpty() || record->id == u"0")
        record->id = record->message;
    return record;
}

pmKernelAssertionRef pmKernelAssertion::createWithPMSetAssertion(const QString& line)
{
    auto record = std::make_shared<pmKernelAssertion>();

    const qsizetype idAt = find(line, u"id=", 0);
    const qsizetype b1 = idAt < 0 ? -1 : nextBlank(line, idAt + 3);
    if (idAt >= 0)
        record->id = between(line, idAt + 3, b1);

    const qsizetype levelAt = find(line, u"level=", b1);
    const qsizetype b2 = levelAt < 0 ? b1 : nextBlank(line, levelAt + 6);
    if (levelAt >= 0)
        // Beyond the integer range the nearest end; not a number reads 0.
        record->level = fw::realToInteger(fw::Val(between(line, levelAt + 6, b2)));

    const qsizetype maskAt = find(line, u"0x", b2);
    const qsizetype b3 = maskAt < 0 ? b2 : nextBlank(line, maskAt + 2);
    if (maskAt >= 0) {
        record->kind = between(line, maskAt + 2, b3).section(u'=', 1, 1);
        if (fw::eq(record->kind, QStringLiteral("THNDR")))
            record->kind = QStringLiteral("Thunderbolt");
    }

    const qsizetype descriptionAt = find(line, u"description=", b3);
    if (descriptionAt < 0) {
        const qsizetype ownerAt = find(line, u"owner=", b3);
        if (ownerAt >= 0)
            record->message = line.mid(ownerAt + 6).trimmed();
        return record;
    }
    const qsizetype d = descriptionAt + 12;
    const qsizetype ownerAt = find(line, u"owner=", d);
    if (ownerAt >= 0) {
        // The description may hold blanks; it ends at the blank before "owner=".
        record->description = between(line, d, ownerAt - 1);
        record->message = line.mid(ownerAt + 6).trimmed();
    } else {
        record->description = between(line, d, nextBlank(line, d));
        record->message = line.mid(d).trimmed();
    }
    return record;
}
