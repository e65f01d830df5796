#pragma once
// Foundation's process-wide objects on our native objects: the process information, the
// bundles, the file manager and the default notification centre.
#include "bridge/FoundationTypes.h"
#include "bridge/nsCollections.h"

#include <functional>

namespace ns {

// NSProcessInfo's processInfo: what the running system is, from the simulated Mac.
class ProcessInfo : public Object {
public:
    static ProcessInfo* current();
    Foundation::NSOperatingSystemVersion operatingSystemVersion() const;
    // "Version 14.5 (Build 23F79)".
    QString operatingSystemVersionString() const;

private:
    ProcessInfo();
};

// NSBundle. The main bundle is the relocatable tree the program runs from: its root holds
// bin/ (the executable) and share/nocturo/ (Info.plist and the resources).
class Bundle : public Object {
public:
    explicit Bundle(QString path, Ref<Dictionary> info = nullptr);

    static Bundle* mainBundle();
    // Points the main bundle at another root (tests, or a tree run from elsewhere); an
    // empty text goes back to the root found from the executable.
    static void setMainBundleRoot(const QString& root);
    // bundleWithPath: nil when nothing is there. The stand-in system's frameworks under
    // "/System/Library/Frameworks" are there although Linux has no such folder.
    static Ref<Bundle> withPath(const QString& path);

    const QString& bundlePath() const { return path_; }
    QString resourcePath() const;
    QString bundleIdentifier() const;
    Dictionary* infoDictionary() const { return info_.get(); }
    // objectForInfoDictionaryKey:
    Object* objectForInfoDictionaryKey(const QString& key) const;
    // loadAndReturnError:
    bool load(Ref<Error>* error);

private:
    QString path_;
    Ref<Dictionary> info_;
};

// NSFileManager's defaultManager.
class FileManager : public Object {
public:
    enum SearchPathDirectory : unsigned long { ApplicationSupportDirectory = 14, CachesDirectory = 13 };
    enum SearchPathDomainMask : unsigned long { UserDomainMask = 1 };

    static FileManager* defaultManager();

    // URLsForDirectory:inDomains: the user's folders, from the XDG locations.
    Ref<Array> URLsForDirectory(unsigned long directory, unsigned long domains) const;
    // createDirectoryAtURL:withIntermediateDirectories:attributes:error:
    bool createDirectoryAtURL(const URL* url, bool withIntermediateDirectories, Ref<Error>* error) const;

    // Replaces the answer of URLsForDirectory (tests reach the "no such folder" path).
    using DirectoryLookup = std::function<Ref<Array>(unsigned long directory, unsigned long domains)>;
    static void setDirectoryLookupOverride(DirectoryLookup lookup);

private:
    FileManager();
};

// NSNotificationCenter's defaultCenter.
class NotificationCenter : public Object {
public:
    static NotificationCenter* defaultCenter();

private:
    NotificationCenter();
};

}
