/*
 * Tests how macOSSystem names processor type codes, how it reads the processor type and
 * translation state, and its sysctl wrapper. The Mac fixture replaces the system information with
 * a copy that has a chosen architecture and translation flag. It can also collect message box
 * texts instead of showing them. TearDown removes both overrides, so later tests see the real
 * system.
 */
#include "bridge/MessageBox.h"
#include "bridge/macOSSystem.h"
#include "platform/SystemInfo.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs a test on a Mac of the given processor, with message boxes recorded.
class Mac : public testing::Test {
protected:
    void TearDown() override
    {
        platform::setSystemInfoOverride(std::nullopt);
        ns::setMessageBoxPresenter({});
    }
    // Starts from the real system information and changes only the architecture and the
    // translation flag.
    void use(const char* architecture, bool translated)
    {
        platform::SystemInfo info = platform::systemInfo();
        info.architecture = QString::fromLatin1(architecture);
        info.rosettaTranslated = translated;
        platform::setSystemInfoOverride(info);
    }
    void recordMessages()
    {
        ns::setMessageBoxPresenter([this](const QString& text) { messages << text; });
    }
    QStringList messages;
};

}

TEST(macOSSystemNames, ShortAndDisplayNamesOfProcessorTypes)
{
    struct Case {
        uint64_t type;
        const char* shortName;
        const char* displayName;
    };
    // Codes 7 and 15 both map to i386. A code with no name gives an unknown text built from the
    // code in hex, plus 32 or 64 depending on whether the 0x1000000 bit is set.
    const Case cases[] = {
        {0x1000007, "x86_64", "Intel 64-Bit"},
        {7, "i386", "Intel 32-Bit"},
        {0x100000C, "arm64", "Apple Silicon 64-Bit"},
        {12, "arm", "Apple Silicon 32-Bit"},
        {0x1000012, "PPC64", "PowerPC 64-Bit"},
        {18, "PPC", "PowerPC 32-Bit"},
        {15, "i386", "Intel 32-Bit"},
        {1, "unkown 1_32", "Unknown 1 32-Bit"},
        {0x1000001, "unkown 1000001_64", "Unknown 1000001 64-Bit"},
        {0, "unkown 0_32", "Unknown 0 32-Bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortName);
        EXPECT_EQ(macOSSystem::architectureShortName(c.type), QLatin1String(c.shortName));
        EXPECT_EQ(macOSSystem::architectureDisplayName(c.type), QLatin1String(c.displayName));
    }
}

TEST_F(Mac, ProcessorTypeAndTranslationFollowTheSimulatedMac)
{
    struct Case {
        const char* architecture;
        bool translated;
        uint64_t type;
        int isTranslated;
    };
    // A translated process on an arm64 Mac reports the x86_64 code and a translation flag of 1.
    const Case cases[] = {
        {"arm64", false, 0x100000C, 0},
        {"arm64", true, 0x1000007, 1},
        {"x86_64", false, 0x1000007, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.architecture << (c.translated ? " translated" : ""));
        use(c.architecture, c.translated);
        EXPECT_EQ(macOSSystem::systemCPUArchitecture(), c.type);
        EXPECT_EQ(macOSSystem::processIsTranslated(), c.isTranslated);
    }
}

TEST_F(Mac, SysctlReadsValuesAndReportsUnknownNamesOnce)
{
    recordMessages();
    QString error = QStringLiteral("earlier");
    const auto model = macOSSystem::sysctl(QStringLiteral("hw.model"), error);
    ASSERT_TRUE(model);
    // hw.model gives text that matches the model in the system information, and no message is
    // shown.
    EXPECT_EQ(QString::fromUtf8(model->constData()), platform::systemInfo().model);
    EXPECT_TRUE(messages.isEmpty());

    // An unknown name returns nothing and shows one message box naming it, but leaves the error
    // text as it was.
    EXPECT_FALSE(macOSSystem::sysctl(QStringLiteral("hw.nosuchvalue"), error));
    EXPECT_EQ(messages, QStringList{QStringLiteral("There's a problem collecting \"hw.nosuchvalue\" in macOSSystem.sysctl")});
    EXPECT_EQ(error, QStringLiteral("earlier"));
}
