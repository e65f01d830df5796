/*
 * Serves the kit's application object: the one registered through setApplication, or else a static
 * BundleApplicationInfo that builds its answers from the main bundle's info dictionary, the Qt
 * application and the framework thread.
 */
#include "kit/ApplicationInfo.h"

#include "bridge/nsSystem.h"
#include "fw/Thread.h"

#include <QCoreApplication>
#include <QStringList>

namespace kit {

namespace {
ApplicationInfo*& registered()
{
    // Null until setApplication is called, so application() falls back to the default.
    static ApplicationInfo* app = nullptr;
    return app;
}

QString infoText(const char* key)
{
    const auto* s = ns::cast<ns::String>(ns::Bundle::mainBundle()->objectForInfoDictionaryKey(QLatin1String(key)));
    return s ? s->string() : QString();
}
}

VersionRecord BundleApplicationInfo::version() const
{
    VersionRecord v;
    v.shortVersion = infoText("CFBundleShortVersionString");
    // "2.10" gives major 2, minor 10 and patch 0, because missing parts come back as empty strings
    // that toInt turns into 0. A missing key gives all zeros.
    const QStringList parts = v.shortVersion.split(u'.');
    v.majorVersion = parts.value(0).toInt();
    v.minorVersion = parts.value(1).toInt();
    v.patchVersion = parts.value(2).toInt();
    v.nonReleaseVersion = infoText("CFBundleVersion").toInt();
    return v;
}

QString BundleApplicationInfo::executablePath() const
{
    // Returns an empty path when no QCoreApplication exists yet.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

fw::Thread* BundleApplicationInfo::currentThread() const
{
    return fw::Thread::current();
}

ApplicationInfo& application()
{
    static BundleApplicationInfo fallback;
    return registered() ? *registered() : fallback;
}

void setApplication(ApplicationInfo* app)
{
    registered() = app;
}

}
