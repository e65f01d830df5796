#pragma once
// A test's own world for the kit: a temporary home, the staged bundle as the main bundle,
// a user-defaults store of its own as the standard one, and a simulated Mac whose system
// version the test chooses. Everything is put back afterwards.
#include "bridge/AppKit.h"
#include "bridge/Foundation.h"
#include "bridge/SystemVersion.h"
#include "bridge/nsUserDefaults.h"
#include "fw/UserDefaults.h"
#include "kit/KIV.h"
#include "platform/SystemInfo.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <memory>

class KitFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
        Foundation::resetForTesting();
        AppKit::resetForTesting();
        store_ = std::make_unique<fw::UserDefaults>();
        defaults_ = ns::make<ns::UserDefaults>(*store_);
        Foundation::NSUserDefaults_standard = defaults_.get();
        defaults_->retain();
    }

    void TearDown() override
    {
        Foundation::resetForTesting();
        AppKit::resetForTesting();
        ns::systemVersionFlags() = {};
        KIV::appearanceFunctionSelector.clear();
        KIV::pinstripesShouldDraw = false;
        KIV::windowBackgroundUseTexture = false;
        KIV::misCodeSigned = 0;
        KIV::resetFoldersForTesting();
        kit::setApplication(nullptr);
        platform::setSystemInfoOverride(std::nullopt);
        ns::Bundle::setMainBundleRoot(QString());
    }

    void runOn(const char* productVersion)
    {
        platform::SystemInfo info = platform::systemInfo();
        info.productVersion = QString::fromLatin1(productVersion);
        platform::setSystemInfoOverride(info);
    }

    fw::UserDefaults& store() { return *store_; }

    testsupport::TempHome home_;

private:
    std::unique_ptr<fw::UserDefaults> store_;
    ns::Ref<ns::UserDefaults> defaults_;
};

// An application object whose version record and executable a test sets.
class FakeApp : public kit::ApplicationInfo {
public:
    kit::VersionRecord record;
    QString executable = QStringLiteral("/Applications/Nocturo.app/Contents/MacOS/Nocturo");

    kit::VersionRecord version() const override { return record; }
    QString executablePath() const override { return executable; }
    fw::Thread* currentThread() const override { return nullptr; }
};
