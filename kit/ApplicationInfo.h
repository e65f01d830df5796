#pragma once
// What the kit reads of the application object: its version record, its executable and the
// cooperative thread code runs on. The application core's `App` provides it and registers
// itself; until then the kit serves a default built from the main bundle's Info.plist and
// the running executable.
#include <QString>

namespace fw {
class Thread;
}

namespace kit {

// Set once while the application object is made, before the kit runs.
struct VersionRecord {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;
    int nonReleaseVersion = 0;  // the build number
    QString shortVersion;       // may be empty
};

class ApplicationInfo {
public:
    virtual ~ApplicationInfo() = default;
    virtual VersionRecord version() const = 0;
    // The native path of the program's executable file.
    virtual QString executablePath() const = 0;
    // The framework thread the caller runs on; null on the main thread.
    virtual fw::Thread* currentThread() const = 0;
};

// The default: version 1.5.0 build 130 from the bundle's "CFBundleShortVersionString" and
// "CFBundleVersion", the running executable, and the framework's current thread.
class BundleApplicationInfo : public ApplicationInfo {
public:
    VersionRecord version() const override;
    QString executablePath() const override;
    fw::Thread* currentThread() const override;
};

// The application object: the registered one, else the default.
ApplicationInfo& application();
// Registers the application object (nullptr puts the default back). It must outlive its
// registration.
void setApplication(ApplicationInfo* app);

}
