/*
 * Finds the application's folders and keeps most of them. The support, resources and executable
 * folders live in process-wide QFileInfo values, where an empty path means not yet found.
 * folderCaches asks the Foundation bridge at every call. resetFoldersForTesting clears the three
 * kept values so the next call looks again.
 */
#include "kit/KIVFolders.h"

#include "bridge/Foundation.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"

#include <QDir>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace KIV {

namespace {
QFileInfo& appSupportCache()
{
    static QFileInfo folder;
    return folder;
}
}

QFileInfo folderAppSupport(const kit::ApplicationInfo& app)
{
    QFileInfo& cache = appSupportCache();
    // An empty path marks the cache as unfilled. A missing identifier returns before anything is
    // cached, so the next call tries again.
    if (!cache.filePath().isEmpty())
        return cache;

    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        throw ns::NilObjectException("KIV.folderAppSupport: no Application Support folder");
    const QString identifier = infoBundleIdentifier(app);
    if (identifier.isEmpty()) {
        log(QStringLiteral("KIV.folderAppSupport Application Support folder is NIL."));
        return {};
    }
    QFileInfo child(QDir(data).filePath(identifier));
    // A link is replaced by its target, so the kept folder is the real one.
    if (child.isSymLink())
        child = QFileInfo(child.symLinkTarget());
    // The folder is kept before creation, so one that could not be made is returned on later calls
    // without another attempt or log line.
    cache = child;
    if (child.exists())
        return child;

    // Made with its parents: on a fresh account the data folder itself may be missing.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(child.absoluteFilePath().toStdString()), ec);
    child.refresh();
    if (!child.isDir()) {
        // When no error code was recorded, the log shows EEXIST instead.
        log(QStringLiteral("KIV.folderAppSupport Application Support folder, couldn't be created: %1")
                .arg(ec ? ec.value() : EEXIST));
    }
    return child;
}

QFileInfo folderCaches(const kit::ApplicationInfo& app, QString& error)
{
    const ns::Ref<ns::Array> urls = Foundation::NSFileManagerDefaultManager()->URLsForDirectory(
        ns::FileManager::CachesDirectory, ns::FileManager::UserDomainMask);
    // Only the first URL of the system's answer is used. A missing or empty answer is reported as
    // an unsupported system version.
    const auto* first = urls && urls->count() > 0 ? ns::cast<ns::URL>(urls->objectAtIndex(0)) : nullptr;
    if (!first) {
        error = QStringLiteral("Not supported on macOS ") + infoOSVersion(app);
        return {};
    }
    const ns::Ref<ns::URL> folder = first->URLByAppendingPathComponent(infoBundleIdentifier(app), true);
    // The folder is created only when it cannot be reached, with its missing parents as well.
    if (!folder->checkResourceIsReachable()) {
        ns::Ref<ns::Error> failure;
        if (!Foundation::NSFileManagerDefaultManager()->createDirectoryAtURL(folder.get(), true, &failure)) {
            // A failure without an error object leaves an empty text in `error`.
            error = failure ? failure->localizedDescription() : QString();
            return {};
        }
    }
    return QFileInfo(folder->path());
}

QFileInfo folderResources(const kit::ApplicationInfo&)
{
    // An empty resource path is not kept as found, so it is looked up again at the next call.
    if (mResourcesFolder.filePath().isEmpty())
        mResourcesFolder = QFileInfo(ns::Bundle::mainBundle()->resourcePath());
    return mResourcesFolder;
}

QFileInfo folderMacOS(const kit::ApplicationInfo& app)
{
    if (!mfolderMacOS.filePath().isEmpty())
        return mfolderMacOS;
    const QString executable = app.executablePath();
    if (executable.isEmpty())
        throw ns::NilObjectException("KIV.folderMacOS: the application has no executable file");
    // The kept folder is the executable's parent: "/opt/app/bin/tool" gives "/opt/app/bin".
    mfolderMacOS = QFileInfo(QFileInfo(executable).absolutePath());
    return mfolderMacOS;
}

void resetFoldersForTesting()
{
    appSupportCache() = QFileInfo();
    mResourcesFolder = QFileInfo();
    mfolderMacOS = QFileInfo();
}

}
