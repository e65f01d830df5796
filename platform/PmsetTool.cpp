/*
 * Emulates pmset's command line over the saved Mac state at a root folder. runPmset reads the
 * first word and does one of three things: it loads the state and prints a listing, it replaces
 * the whole pmPreferences object with defaults, or it passes setting/value pairs to
 * changeSettings. Writes go through MacState::update, whose callback edits the state and returns
 * false with a message to refuse the change. The kSettings table drives both name lookup and print
 * order, so a setting absent from it can be neither printed nor changed.
 */
#include "platform/PmsetTool.h"

#include <QJsonArray>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// pmset's setting names and the preference keys they change, in the order pmset lists them.
const std::pair<const char*, const char*> kSettings[] = {
    {"standby", "Standby Enabled"},
    {"hibernatemode", "Hibernate Mode"},
    {"powernap", "DarkWakeBackgroundTasks"},
    {"networkoversleep", "PrioritizeNetworkReachabilityOverSleep"},
    {"disksleep", "Disk Sleep Timer"},
    {"sleep", "System Sleep Timer"},
    {"ttyskeepawake", "TTYSPreventSleep"},
    {"displaysleep", "Display Sleep Timer"},
    {"tcpkeepalive", "TCPKeepAlivePref"},
    {"lowpowermode", "LowPowerMode"},
    {"womp", "Wake On LAN"},
    {"proximitywake", "ProximityDarkWake"},
    {"acwake", "Wake On AC Change"},
};

// Printed in this fixed order in the system-wide summary, each with 1 when any per-process
// assertion has that type, else 0; a stored type outside this list still gets its per-process line
// but never a summary row.
const char* const kAssertionTypes[] = {"BackgroundTask",          "ApplePushServiceTask",
                                       "UserIsActive",            "PreventUserIdleDisplaySleep",
                                       "PreventSystemSleep",      "ExternalMedia",
                                       "PreventUserIdleSystemSleep", "NetworkClientActive"};

// Printed on err after most argument errors.
const QString kUsage = QStringLiteral(
    "usage: pmset -g [assertions | custom]\n"
    "       pmset [-a | -b | -c] SETTING VALUE [SETTING VALUE ...]\n"
    "       pmset restoredefaults\n");

// Elapsed seconds as HH:MM:SS with hours unwrapped, so 90061 gives 25:01:01; a negative age, such
// as a start time after `now`, shows as 00:00:00.
QString clockText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// One line per kSettings entry whose key is present, in table order; absent keys are skipped
// rather than printed empty. The name is padded to 20 columns, so "sleep" is followed by 15 spaces
// and then the value's variant text.
QString settingLines(const QJsonObject& preferences)
{
    QString text;
    for (const auto& [setting, key] : kSettings) {
        const QJsonValue value = preferences.value(QLatin1String(key));
        if (value.isUndefined())
            continue;
        text += QStringLiteral(" %1 %2\n")
                    .arg(QString::fromLatin1(setting).leftJustified(20), value.toVariant().toString());
    }
    return text;
}

// Applies SETTING VALUE pairs. An optional leading -a, -c or -b selects both sources, AC only or
// battery only; with no flag, both are changed. Every pair is checked before the state is touched,
// so one bad pair leaves all settings as they were.
int changeSettings(const QString& root, const QStringList& arguments, QTextStream& err)
{
    qsizetype first = 0;
    QStringList sources = {QStringLiteral("AC Power"), QStringLiteral("Battery Power")};
    // arguments is non-empty here, because runPmset returns before calling with an empty list.
    if (arguments.first() == QLatin1String("-c"))
        sources = {QStringLiteral("AC Power")}, first = 1;
    else if (arguments.first() == QLatin1String("-b"))
        sources = {QStringLiteral("Battery Power")}, first = 1;
    else if (arguments.first() == QLatin1String("-a"))
        first = 1;
    const QStringList pairs = arguments.mid(first);
    // After the flag, the word count must be even and nonzero: "-c sleep" leaves one word and is
    // refused, and so is a bare "-a".
    if (pairs.isEmpty() || pairs.size() % 2) {
        err << "pmset: every setting needs a value\n" << kUsage;
        return 1;
    }
    std::vector<std::pair<QString, qint64>> changes;
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        const QString key = preferenceKeyForSetting(pairs.at(i));
        bool ok = false;
        // The value is parsed before the key is checked, but an unknown setting is reported first,
        // so "foo x" names the setting, not the value.
        const qint64 value = pairs.at(i + 1).toLongLong(&ok);
        if (key.isEmpty()) {
            err << "pmset: unknown setting \"" << pairs.at(i) << "\"\n" << kUsage;
            return 1;
        }
        // Only non-negative whole numbers pass; "-5" and "10m" are both refused.
        if (!ok || value < 0) {
            err << "pmset: \"" << pairs.at(i + 1) << "\" is not a value for " << pairs.at(i) << "\n";
            return 1;
        }
        changes.emplace_back(key, value);
    }
    QString error;
    const bool stored = MacState::update(
        root,
        [&](MacState& state, QString* message) {
            // Only a request limited to the battery is refused on a Mac without one; a request for
            // both sources just skips the missing table below.
            if (sources == QStringList{QStringLiteral("Battery Power")} && !state.hasBattery()) {
                *message = QStringLiteral("this Mac has no battery");
                return false;
            }
            for (const QString& source : sources) {
                // A source with no preferences object is skipped rather than created, so a change
                // never adds a source the state does not already have.
                if (!state.value({"pmPreferences", source}).isObject())
                    continue;
                for (const auto& [key, value] : changes)
                    state.setValue({"pmPreferences", source, key}, value);
            }
            return true;
        },
        &error);
    if (!stored) {
        err << "pmset: " << error << "\n";
        return 1;
    }
    return 0;
}

}

// Exact, case-sensitive search of kSettings: "Sleep" finds nothing and returns the empty string,
// which changeSettings reports as an unknown setting.
QString preferenceKeyForSetting(const QString& setting)
{
    for (const auto& [name, key] : kSettings)
        if (setting == QLatin1String(name))
            return QString::fromLatin1(key);
    return {};
}

// Built in four parts: a header with the local time and UTC offset, the per-type summary, one line
// per process-held assertion, and the kernel assertions.
QString assertionsListing(const MacState& state, const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    const int offset = local.offsetFromUtc();
    // The offset is printed as sign, hours and minutes: -18000 seconds gives "-0500".
    QString text = QStringLiteral("%1 %2%3%4 \nAssertion status system-wide:\n")
                       .arg(local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                       .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                       .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                       .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));

    const QJsonArray byProcess = state.value({"assertions", "byProcess"}).toArray();
    for (const char* type : kAssertionTypes) {
        const bool held = std::any_of(byProcess.begin(), byProcess.end(), [type](const QJsonValue& assertion) {
            return assertion.toObject().value("AssertType").toString() == QLatin1String(type);
        });
        text += QStringLiteral("   %1 %2\n").arg(QString::fromLatin1(type).leftJustified(30)).arg(held ? 1 : 0);
    }

    text += QStringLiteral("Listed by owning process:\n");
    for (const QJsonValue& stored : byProcess) {
        const QJsonObject assertion = stored.toObject();
        const QDateTime started =
            QDateTime::fromString(assertion.value("AssertStartWhen").toString(), Qt::ISODate);
        // Age is measured against the `now` passed in; a start time that is missing or unreadable
        // counts as zero.
        const qint64 held = started.isValid() ? started.secsTo(now) : 0;
        text += QStringLiteral("   pid %1(%2): [0x%3] %4 %5 named: \"%6\" \n")
                    .arg(assertion.value("AssertPID").toInteger())
                    .arg(assertion.value("Process Name").toString(),
                         QString::number(assertion.value("AssertionId").toInteger(), 16).rightJustified(16, '0'),
                         clockText(held), assertion.value("AssertType").toString(),
                         assertion.value("AssertName").toString());
        // The "Created for" line appears only when the assertion records a PID it was made on
        // behalf of.
        if (assertion.contains("AssertionOnBehalfOfPID"))
            text += QStringLiteral("\tCreated for PID: %1.\n")
                        .arg(assertion.value("AssertionOnBehalfOfPID").toInteger());
    }

    const QJsonArray kernel = state.value({"assertions", "kernel"}).toArray();
    // The heading lists each kernel assertion whose mask shares no bit with an earlier one. Masks
    // 0x4, 0x4 and 0x10 give two entries, 0x4 and 0x10, and "0x0" is printed when none is listed.
    qint64 mask = 0;
    QStringList kinds;
    for (const QJsonValue& stored : kernel) {
        const QJsonObject assertion = stored.toObject();
        const QString kind = QStringLiteral("0x%1=%2")
                                 .arg(QString::number(assertion.value("mask").toInteger(), 16),
                                      assertion.value("kind").toString());
        if (!(mask & assertion.value("mask").toInteger()))
            kinds << kind;
        mask |= assertion.value("mask").toInteger();
    }
    text += QStringLiteral("Kernel Assertions: %1\n").arg(kinds.isEmpty() ? QStringLiteral("0x0") : kinds.join(','));
    for (const QJsonValue& stored : kernel) {
        const QJsonObject assertion = stored.toObject();
        // Every kernel assertion gets its own line, including those left out of the heading. The
        // mod column shows the listing's local time for all of them.
        text += QStringLiteral("   id=%1  level=%2 0x%3=%4 mod=%5 description=%6 owner=%7\n")
                    .arg(assertion.value("id").toInteger())
                    .arg(assertion.value("level").toInteger())
                    .arg(QString::number(assertion.value("mask").toInteger(), 16), assertion.value("kind").toString(),
                         local.toString(QStringLiteral("M/d/yy, h:mm AP")), assertion.value("description").toString(),
                         assertion.value("owner").toString());
    }
    return text;
}

// powerSourceState() chooses which source's table is printed; when it names no object, only the
// two headings appear.
QString currentSettingsListing(const MacState& state)
{
    return QStringLiteral("System-wide power settings:\nCurrently in use:\n") +
           settingLines(state.value({"pmPreferences", state.powerSourceState()}).toObject());
}

// Battery is listed before AC, and a source without a preferences object is left out entirely.
QString customSettingsListing(const MacState& state)
{
    QString text;
    for (const QString& source : {QStringLiteral("Battery Power"), QStringLiteral("AC Power")}) {
        const QJsonValue preferences = state.value({"pmPreferences", source});
        if (preferences.isObject())
            text += source + QStringLiteral(":\n") + settingLines(preferences.toObject());
    }
    return text;
}

// Returns 0 on success and 1 on any usage or state error, with the message written to err.
int runPmset(const QString& root, const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.isEmpty()) {
        err << kUsage;
        return 1;
    }
    const QString& verb = arguments.first();
    if (verb == QLatin1String("-g")) {
        // value(1) is empty when there is no second word, which selects the plain settings
        // listing.
        const QString what = arguments.value(1);
        // -g takes at most one more word, and only "assertions" or "custom".
        if (arguments.size() > 2 || !(what.isEmpty() || what == QLatin1String("assertions") ||
                                      what == QLatin1String("custom"))) {
            err << "pmset: unknown -g option \"" << arguments.mid(1).join(' ') << "\"\n" << kUsage;
            return 1;
        }
        QString error;
        const std::optional<MacState> state = MacState::loadOrCreate(root, &error);
        if (!state) {
            err << "pmset: " << error << "\n";
            return 1;
        }
        if (what == QLatin1String("assertions"))
            out << assertionsListing(*state, state->now());
        else if (what == QLatin1String("custom"))
            out << customSettingsListing(*state);
        else
            out << currentSettingsListing(*state);
        return 0;
    }
    if (verb == QLatin1String("restoredefaults")) {
        // restoredefaults accepts no further words.
        if (arguments.size() != 1) {
            err << kUsage;
            return 1;
        }
        QString error;
        const bool stored = MacState::update(
            root,
            [](MacState& state, QString*) {
                // The whole pmPreferences object is replaced, so any source or key missing from
                // the defaults is dropped; the defaults are built according to whether this Mac
                // has a battery.
                state.setValue({"pmPreferences"}, MacState::defaultPmPreferences(state.hasBattery()));
                return true;
            },
            &error);
        if (!stored)
            err << "pmset: " << error << "\n";
        return stored ? 0 : 1;
    }
    // Any other word starting with '-' is refused. A leading -a, -b or -c, or a bare setting name,
    // goes on to changeSettings.
    if (verb.startsWith(QLatin1Char('-')) && verb != QLatin1String("-a") && verb != QLatin1String("-b") &&
        verb != QLatin1String("-c")) {
        err << "pmset: unknown option \"" << verb << "\"\n" << kUsage;
        return 1;
    }
    return changeSettings(root, arguments, err);
}

}
