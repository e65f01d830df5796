/*
 * Names the innermost open method in the crash breadcrumb and, when logging is on, logs its entry,
 * checkpoints and exit. Each trail pushes itself on its diagnostics object's stack when made and
 * removes itself when destroyed. After removal the breadcrumb is renamed after whichever trail is
 * then last on the stack, or cleared of method and checkpoint when none is left.
 */
#include "diagnostics/KIVMethodTrail.h"

#include "bridge/Foundation.h"
#include "bridge/nsCollections.h"
#include "diagnostics/KIVAppDiagnostics.h"
#include "fw/Format.h"
#include "fw/Scheduler.h"
#include "kit/KIVSystem.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kTrailFunctionKey = QStringLiteral("functionName");
const QString kTrailCheckPointKey = QStringLiteral("checkPoint");

// The breadcrumb names `method` and `checkPoint`, or no checkpoint when it is empty.
void nameInBreadcrumb(ns::MutableDictionary& breadcrumb, const QString& method, const QString& checkPoint)
{
    breadcrumb.setObject(Foundation::NSString(method).get(), kTrailFunctionKey);
    if (checkPoint.isEmpty())
        breadcrumb.removeObjectForKey(kTrailCheckPointKey);
    else
        breadcrumb.setObject(Foundation::NSString(checkPoint).get(), kTrailCheckPointKey);
}

}

KIVMethodTrail::KIVMethodTrail(std::shared_ptr<KIVAppDiagnostics> controller, const QString& methodName,
                               const QString& description)
    : startTime_(fw::Microseconds()), mmethodName_(methodName), mcheckPoint_(description),
      controller_(std::move(controller))
{
    KIVAppDiagnostics::changeBreadcrumb(
        [&](ns::MutableDictionary& breadcrumb) { nameInBreadcrumb(breadcrumb, methodName, description); });
    controller_->stack_.push_back(this);
    // One bar per enclosing trail: with two trails already open the stack holds three after the
    // push, so the spacer is "||".
    spacer_ = QString(qsizetype(controller_->stack_.size()) - 1, u'|');
    if (KIVAppDiagnostics::logMessages) {
        KIV::log(spacer_ + QStringLiteral("+ ") + methodName);
        KIV::log(spacer_ + QStringLiteral("├0 ") + description);
    }
}

KIVMethodTrail::~KIVMethodTrail()
{
    // Logged before leaving the stack, with this trail's own indent and elapsed time.
    if (KIVAppDiagnostics::logMessages)
        KIV::log(spacer_ + u'-' + elapsed() + u' ' + mmethodName_);
    std::vector<KIVMethodTrail*>& stack = controller_->stack_;
    // Erases this trail wherever it sits, so a trail destroyed out of nesting order leaves the
    // others in place, and the one then last on the stack names the breadcrumb.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    const KIVMethodTrail* innermost = stack.empty() ? nullptr : stack.back();
    KIVAppDiagnostics::changeBreadcrumb([innermost](ns::MutableDictionary& breadcrumb) {
        if (innermost) {
            nameInBreadcrumb(breadcrumb, innermost->methodName(), innermost->checkPoint());
        } else {
            breadcrumb.removeObjectForKey(kTrailFunctionKey);
            breadcrumb.removeObjectForKey(kTrailCheckPointKey);
        }
    });
}

void KIVMethodTrail::setCheckpoint(const QString& name)
{
    KIVAppDiagnostics::changeBreadcrumb([&name](ns::MutableDictionary& breadcrumb) {
        breadcrumb.setObject(Foundation::NSString(name).get(), kTrailCheckPointKey);
    });
    mcheckPoint_ = name;
    if (KIVAppDiagnostics::logMessages)
        KIV::log(spacer_ + QStringLiteral("├") + elapsed() + u' ' + name);
}

QString KIVMethodTrail::elapsedText(double microseconds)
{
    // Microseconds become whole milliseconds, rounded: 1,234,567 µs is 1234.567 ms, shown as
    // 1,235.
    return fw::Format(std::round(microseconds / 1000.0), QStringLiteral("###,###,###,###"));
}

QString KIVMethodTrail::elapsed() const
{
    return elapsedText(fw::Microseconds() - startTime_);
}
