/*
 * The process-wide Foundation objects: process info, bundles, the file manager and the
 * notification center. The main bundle is built lazily from a root folder, either the override or
 * the folder above the executable's folder, with its info dictionary read from Info.plist under
 * that root. setMainBundleRoot drops the built bundle so that the next mainBundle call rebuilds
 * it. A framework bundle is recognised by its path alone, under the frameworks folder with a
 * listed name. The file manager's directory lookup can be replaced wholesale by a hook.
 */
#include "bridge/nsSystem.h"

#include "bridge/PropertyList.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <filesystem>
#include <system_error>

namespace ns {

namespace {

const QString kFrameworksFolder = QStringLiteral("/System/Library/Frameworks/");

// The frameworks the stand-in system provides.
const QStringList kFrameworks = {
    QStringLiteral("AppKit"),          QStringLiteral("Cocoa"),        QStringLiteral("CoreFoundation"),
    QStringLiteral("CoreGraphics"),    QStringLiteral("CoreImage"),    QStringLiteral("CoreServices"),
    QStringLiteral("Foundation"),      QStringLiteral("IOBluetooth"),  QStringLiteral("IOKit"),
    QStringLiteral("QuartzCore"),      QStringLiteral("Security"),     QStringLiteral("ServiceManagement"),
    QStringLiteral("SystemConfiguration"), QStringLiteral("CoreWLAN"), QStringLiteral("CoreLocation"),
    QStringLiteral("CoreBluetooth"),   QStringLiteral("UserNotifications"),
};

// "/System/Library/Frameworks/AppKit.framework/" loses the prefix, the slash and the suffix,
// leaving "AppKit", which is listed. A path inside a framework, such as
// ".../AppKit.framework/Versions", fails the suffix test.
bool isStandInFramework(const QString& path)
{
    if (!path.startsWith(kFrameworksFolder))
        return false;
    QString name = path.mid(kFrameworksFolder.size());
    if (name.endsWith(u'/'))
        name.chop(1);
    if (!name.endsWith(QLatin1String(".framework")))
        return false;
    name.chop(int(qstrlen(".framework")));
    return kFrameworks.contains(name);
}

// An empty string means no override.
QString& mainRootOverride()
{
    static QString root;
    return root;
}

Ref<Bundle>& mainBundleInstance()
{
    static Ref<Bundle> bundle;
    return bundle;
}

// An executable in /opt/app/bin gives /opt/app. Without a QCoreApplication the current directory
// stands in for the executable's folder.
QString defaultMainRoot()
{
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    return QDir::cleanPath(exeDir + QStringLiteral("/.."));
}

// A missing or unreadable file, or a property list whose top level is not a dictionary, yields an
// empty dictionary, so a bundle always has info.
Ref<Dictionary> readInfo(const QString& root)
{
    QFile file(root + QStringLiteral("/share/nocturo/Info.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return make<Dictionary>();
    Ref<Object> plist = PropertyListSerialization::propertyListWithData(file.readAll(), 0, nullptr, nullptr);
    if (auto* info = cast<Dictionary>(plist.get()))
        return Ref<Dictionary>::retained(info);
    return make<Dictionary>();
}

// An empty function means the default lookup is used.
FileManager::DirectoryLookup& directoryLookupOverride()
{
    static FileManager::DirectoryLookup lookup;
    return lookup;
}

}

// ---- ProcessInfo

ProcessInfo::ProcessInfo() : Object(requireClass(u"NSProcessInfo")) {}

ProcessInfo* ProcessInfo::current()
{
    // The instance is never deleted, so it stays valid during static destruction.
    static ProcessInfo* const info = new ProcessInfo;
    return info;
}

// "14.2" gives 14, 2 and 0: a missing or non-numeric part becomes 0.
Foundation::NSOperatingSystemVersion ProcessInfo::operatingSystemVersion() const
{
    const QStringList parts = platform::systemInfo().productVersion.split(u'.');
    Foundation::NSOperatingSystemVersion v;
    v.majorVersion = parts.value(0).toLongLong();
    v.minorVersion = parts.value(1).toLongLong();
    v.patchVersion = parts.value(2).toLongLong();
    return v;
}

QString ProcessInfo::operatingSystemVersionString() const
{
    const platform::SystemInfo info = platform::systemInfo();
    return QStringLiteral("Version %1 (Build %2)").arg(info.productVersion, info.buildVersion);
}

// ---- Bundle

Bundle::Bundle(QString path, Ref<Dictionary> info)
    : Object(requireClass(u"NSBundle")), path_(std::move(path)), info_(info ? std::move(info) : make<Dictionary>())
{
}

// The built bundle stays in a static Ref, and the returned pointer is borrowed from that
// reference.
Bundle* Bundle::mainBundle()
{
    Ref<Bundle>& bundle = mainBundleInstance();
    if (!bundle) {
        const QString root = mainRootOverride().isEmpty() ? defaultMainRoot() : mainRootOverride();
        bundle = make<Bundle>(root, readInfo(root));
    }
    return bundle.get();
}

// An empty root restores the default root on the next rebuild.
void Bundle::setMainBundleRoot(const QString& root)
{
    mainRootOverride() = root;
    mainBundleInstance() = nullptr;
}

// A listed framework path is accepted even when it is absent from disk. Any other path must be an
// existing directory, or the result is nil. Such bundles get an empty info dictionary.
Ref<Bundle> Bundle::withPath(const QString& path)
{
    if (isStandInFramework(path) || QFileInfo(path).isDir())
        return make<Bundle>(path);
    return nullptr;
}

QString Bundle::resourcePath() const
{
    return path_ + QStringLiteral("/share/nocturo");
}

// A missing key or a value that is not a String gives an empty string.
QString Bundle::bundleIdentifier() const
{
    const auto* id = cast<String>(info_->valueForKey(QStringLiteral("CFBundleIdentifier")));
    return id ? id->string() : QString();
}

Object* Bundle::objectForInfoDictionaryKey(const QString& key) const
{
    return info_->valueForKey(key);
}

// Only listed framework paths load. Any other path fails and names the bundle by its base name, so
// "/x/Plugin.bundle" becomes "Plugin".
bool Bundle::load(Ref<Error>* error)
{
    if (isStandInFramework(path_))
        return true;
    if (error) {
        *error = Error::make(QStringLiteral("NSCocoaErrorDomain"), 4,
                             QStringLiteral("The bundle “%1” couldn’t be loaded because its executable couldn’t be located.")
                                 .arg(QFileInfo(path_).completeBaseName()));
    }
    return false;
}

// ---- FileManager

FileManager::FileManager() : Object(requireClass(u"NSFileManager")) {}

FileManager* FileManager::defaultManager()
{
    static FileManager* const manager = new FileManager;
    return manager;
}

void FileManager::setDirectoryLookupOverride(DirectoryLookup lookup)
{
    directoryLookupOverride() = std::move(lookup);
}

// A set override answers every query on its own. Otherwise only the user domain with the caches or
// application support directory yields a URL; any other combination gives an empty array.
Ref<Array> FileManager::URLsForDirectory(unsigned long directory, unsigned long domains) const
{
    if (directoryLookupOverride())
        return directoryLookupOverride()(directory, domains);
    QList<Ref<Object>> urls;
    if (domains & UserDomainMask) {
        QString path;
        if (directory == CachesDirectory)
            path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        else if (directory == ApplicationSupportDirectory)
            path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!path.isEmpty())
            urls.append(URL::fileURLWithPath(path, true));
    }
    return Array::withObjects(std::move(urls));
}

// An existing directory succeeds in both modes, because success is judged by is_directory after
// the create call.
bool FileManager::createDirectoryAtURL(const URL* url, bool withIntermediateDirectories, Ref<Error>* error) const
{
    if (!url || !url->isFileURL()) {
        if (error)
            *error = Error::make(QStringLiteral("NSCocoaErrorDomain"), 518, QStringLiteral("The operation couldn’t be completed. (Not a file URL.)"));
        return false;
    }
    const std::filesystem::path path(url->path().toStdString());
    std::error_code ec;
    if (withIntermediateDirectories)
        std::filesystem::create_directories(path, ec);
    else
        std::filesystem::create_directory(path, ec);
    if (!ec && std::filesystem::is_directory(path, ec))
        return true;
    // An error from either call is reported through fromErrno. With no error code but no directory
    // at the path, EEXIST is reported.
    if (error)
        *error = Error::fromErrno(ec ? ec.value() : EEXIST);
    return false;
}

// ---- NotificationCenter

NotificationCenter::NotificationCenter() : Object(requireClass(u"NSNotificationCenter")) {}

NotificationCenter* NotificationCenter::defaultCenter()
{
    // The instance is never deleted, so the pointer stays valid for the life of the process.
    static NotificationCenter* const center = new NotificationCenter;
    return center;
}

}
