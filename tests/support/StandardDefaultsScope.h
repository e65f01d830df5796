#pragma once
// Gives a test standard user defaults of its own, kept in a temporary folder, and puts
// the previous ones back when it ends.
#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "fw/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class StandardDefaultsScope {
public:
    StandardDefaultsScope()
        : store(std::make_unique<fw::UserDefaults>(QStringLiteral("com.kelvane.nocturo"),
                                                   QDir(folder.path()).filePath(QStringLiteral("defaults.plist")),
                                                   fw::UserDefaults::Access::ReadWrite)),
          defaults(ns::make<ns::UserDefaults>(*store)),
          previous_(Foundation::NSUserDefaults_standard)
    {
        Foundation::NSUserDefaults_standard = defaults.get();
    }
    ~StandardDefaultsScope() { Foundation::NSUserDefaults_standard = previous_; }
    StandardDefaultsScope(const StandardDefaultsScope&) = delete;
    StandardDefaultsScope& operator=(const StandardDefaultsScope&) = delete;

    QTemporaryDir folder;
    std::unique_ptr<fw::UserDefaults> store;
    ns::Ref<ns::UserDefaults> defaults;

private:
    ns::UserDefaults* previous_;
};

}
