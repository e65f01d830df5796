/*
 * Shows the debug options dialog and acts on the answer: Reset Preferences removes the
 * application's persistent defaults, Enable logging starts the log command streaming this
 * process's entries into a dated file on the Desktop and then turns on useDetailedLogging. The
 * capture shell is created once and kept for the life of the process.
 */
#include "kit/KIVDebugOptions.h"

#include "bridge/nsSystem.h"
#include "fw/Date.h"
#include "fw/Format.h"
#include "fw/Shell.h"
#include "fw/UserDefaults.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

namespace KIV {

namespace {

void resetPreferences()
{
    // Removes the defaults domain named by the bundle identifier, through the standard object when
    // it is that domain; an empty identifier removes nothing.
    const QString domain = ns::Bundle::mainBundle()->bundleIdentifier();
    fw::UserDefaults& standard = fw::UserDefaults::standardUserDefaults();
    if (domain == standard.domain())
        standard.removePersistentDomain();
    else if (!domain.isEmpty())
        fw::UserDefaults(domain).removePersistentDomain();
}

void startLogCapture(const QString& appName)
{
    const fw::Date today;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        throw std::runtime_error("KIV.debugOptionsPresent: no Desktop folder");
    // A desktop without icons may have no such folder yet.
    QDir().mkpath(desktop);
    // Month and day are padded to two digits, so month 3 gives 03 in the name.
    const QString file = desktop + u'/' + appName + u'_' + fw::Format(today.Year(), QStringLiteral("0000")) + u'-'
                         + fw::Format(today.Month(), QStringLiteral("00")) + u'-'
                         + fw::Format(today.Day(), QStringLiteral("00")) + QStringLiteral(".log");

    // Made once and never destroyed: the capture goes on until the process ends.
    static fw::Shell* const capture = [] {
        auto* shell = new fw::Shell;
        shell->setExecuteMode(fw::Shell::ExecuteModes::Asynchronous);
        return shell;
    }();
    // The tool path and values go in as $1 to $3 so a Desktop path with spaces stays one word;
    // exec makes the log tool replace the shell.
    capture->ExecuteScript(QStringLiteral("exec \"$1\" stream --process \"$2\" --style compact > \"$3\""),
                           {fw::Shell::resolveCommand(QStringLiteral("/usr/bin/log")),
                            QString::number(QCoreApplication::applicationPid()), file});
    if (capture->ExitCode() == fw::Shell::kNotFound || capture->ExitCode() == fw::Shell::kCannotExecute)
        throw std::runtime_error(capture->errorText().toStdString());
}

}

void debugOptionsPresent()
{
    const QString appName = infoLocalizedAppName(kit::application());
    fw::DialogRequest request;
    request.title = appName;
    request.message = appName + QStringLiteral(" debug options");
    request.explanation = QStringLiteral("These options can help to figure out the causes of some difficult to "
                                         "diagnose issues.");
    request.actionCaption = QStringLiteral("Enable logging");
    request.alternateCaption = QStringLiteral("Reset Preferences");
    request.cancelCaption = fw::DialogRequest::kCancel;

    switch (runDialog(request).button) {
    case fw::DialogButton::Alternate:
        resetPreferences();
        break;
    case fw::DialogButton::Action:
        startLogCapture(appName);
        // Set only after startLogCapture returns, so a throw leaves detailed logging off.
        useDetailedLogging = true;
        break;
    case fw::DialogButton::Cancel:
        break;
    }
    // Reached after every button, but not when a step threw.
    fw::UserDefaults::standardUserDefaults().synchronize();
}

}
