// The sleep check: the live list of processes that hold sleep-preventing power
// assertions. One refresh reads every assertion anew, keeps the rows whose process still
// holds a kept assertion as they are, dims and later removes the others, and adds rows at
// the top for the processes that have none yet (sleepCheckWindow13Identity.cpp).
#include "sleepcheck/sleepCheckWindow13.h"

#include "bridge/nsVariant.h"
#include "controls/animation/KLAnimationContext.h"
#include "controls/animation/KLAnimationTiming.h"
#include "controls/animation/KLControlAnimator.h"
#include "controls/lists/KIVFlexView.h"
#include "fw/Text.h"
#include "fw/Thread.h"
#include "platform/Services.h"

#include <QGraphicsOpacityEffect>

namespace {

// The assertion types that keep the Mac from idle sleep, in the order they are tested.
const QString kKeptAssertionTypes[] = {
    QStringLiteral("MaintenanceWake"),
    QStringLiteral("InternalPreventDisplaySleep"),
    QStringLiteral("InternalPreventSleep"),
    QStringLiteral("BackgroundTask"),
    QStringLiteral("DenySystemSleep"),
    QStringLiteral("InteractivePushServiceTask"),
    QStringLiteral("RequiresDisplayAudio"),
    QStringLiteral("PreventSystemSleep"),
    QStringLiteral("NoIdleSleepAssertion"),
    QStringLiteral("PreventUserIdleDisplaySleep"),
    QStringLiteral("PreventUserIdleSystemSleep"),
    QStringLiteral("NetworkClientActive"),
};

bool isKeptAssertionType(const QString& type)
{
    for (const QString& kept : kKeptAssertionTypes) {
        if (fw::eq(type, kept))
            return true;
    }
    return false;
}

// A number object of the Mac: what "isKindOfClass:" NSNumber answers yes for, booleans
// included.
std::optional<qint64> numberValue(const QVariant& value)
{
    if (!ns::isNumberVariant(value))
        return std::nullopt;
    return value.toLongLong();
}

// The object the row's fade belongs to: its opacity effect, so that the list's relayout,
// which stops the row's frame glides, leaves the fade running.
QObject* preventerRowFadeTarget(QWidget& row)
{
    if (!row.graphicsEffect())
        row.setGraphicsEffect(new QGraphicsOpacityEffect(&row));
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row.graphicsEffect()))
        return effect;
    return &row;
}

void dimPreventerRow(QWidget& row)
{
    constexpr double kDimmed = 0.5;
    QObject* target = preventerRowFadeTarget(row);
    KLAnimationContext::stopAnimationsOf(target);
    const double from = KLControlAnimator::alphaOf(row);
    QPointer<QWidget> weakRow(&row);
    std::vector<KLAnimationContext::Track> tracks;
    tracks.push_back({target, [weakRow, from](double progress) {
                          if (weakRow)
                              KLControlAnimator::setAlpha(*weakRow, from + (kDimmed - from) * progress);
                      }});
    KLAnimationContext::run(KIVFlexView::kAnimationDuration, KLAnimationTiming::functionNamed(QStringLiteral("default")),
                            std::move(tracks), {});
}

} // namespace

void sleepCheckWindow13::updateList(bool animate)
{
    preventerTable preventers = readPreventers();
    matchRows(preventers);
    addRows(preventers);
    page().updateLayout(animate);
}

sleepCheckWindow13::preventerTable sleepCheckWindow13::readPreventers() const
{
    preventerTable preventers;
    const auto byProcess = platform::assertions().copyAssertionsByProcess();
    if (!byProcess)
        return preventers;

    static const QString trueType = QStringLiteral("AssertionTrueType");
    static const QString onBehalfOf = QStringLiteral("AssertionOnBehalfOfPID");
    static const QString processName = QStringLiteral("Process Name");
    static const QString assertName = QStringLiteral("AssertName");
    const auto makeRecord = [](qint64 pid, const QVariantMap& assertion) {
        return std::make_shared<sleepPreventer>(pid, assertion.value(processName).toString(),
                                                assertion.value(assertName).toString());
    };

    for (auto process = byProcess->constBegin(); process != byProcess->constEnd(); ++process) {
        const qint64 holder = process.key();
        // Set by the process's first kept assertion of its own; later ones change nothing.
        bool ownAssertion = false;
        for (const QVariant& element : process.value()) {
            const QVariantMap assertion = element.toMap();
            if (!assertion.isEmpty() && isKeptAssertionType(assertion.value(trueType).toString())) {
                const std::optional<qint64> forPID = numberValue(assertion.value(onBehalfOf));
                if (forPID) {
                    if (!preventers.contains(*forPID)) {
                        auto record = makeRecord(*forPID, assertion);
                        record->originalPID = holder;
                        preventers.emplace(*forPID, std::move(record));
                    }
                } else if (!ownAssertion) {
                    if (!preventers.contains(holder))
                        preventers.emplace(holder, makeRecord(holder, assertion));
                    ownAssertion = true;
                }
            }
            fw::Thread::yield();
        }
        fw::Thread::yield();
    }
    return preventers;
}

void sleepCheckWindow13::matchRows(preventerTable& preventers)
{
    std::vector<QPointer<fw::ContainerControl>>& items = page().items;
    for (qint64 k = qint64(items.size()) - 1; k >= 0; --k) {
        auto* row = qobject_cast<sleepPreventerView*>(items[size_t(k)].data());
        if (row && row->details) {
            sleepPreventer& details = *row->details;
            if (preventers.erase(details.pid) == 0) {
                // Nothing brings a row back to full opacity or an earlier stage.
                switch (details.state) {
                case 0:
                    dimPreventerRow(*row);
                    details.state = 1;
                    break;
                case 1:
                    details.state = 2;
                    break;
                case 2:
                    delete row;
                    items.erase(items.begin() + k);
                    break;
                default:
                    break;
                }
            }
        }
        fw::Thread::yield();
    }
}
