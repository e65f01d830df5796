#include "kit/ui/KIVLaunchOnLogin.h"

#include "kit/ApplicationInfo.h"
#include "kit/KIVDialogs.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class TestApp : public kit::ApplicationInfo {
public:
    // Only the executable path matters to these tests; the version is empty and there is no
    // current thread.
    kit::VersionRecord version() const override { return {}; }
    QString executablePath() const override { return executable; }
    fw::Thread* currentThread() const override { return nullptr; }
    QString executable;
};

class KIVLaunchOnLoginTest : public testing::Test {
protected:
    void SetUp() override
    {
        app.executable = home.path() + QStringLiteral("/bin/Nocturo");
        QDir().mkpath(home.path() + QStringLiteral("/bin"));
        QFile(app.executable).open(QIODevice::WriteOnly);
        kit::setApplication(&app);
        // Every dialog is recorded and answered with Cancel, so tests can assert both what was
        // asked and what a refusal does.
        previous_ = KIV::setDialogRunner([this](const fw::DialogRequest& request) {
            requests.push_back(request);
            fw::DialogAnswer answer;
            answer.button = fw::DialogButton::Cancel;
            return answer;
        });
        window.resize(240, 60);
        box = new KIVLaunchOnLogin(&window);
        box->setBounds(20, 20, 200, 24);
        // Opening the box before each test means its initial state is read from the still-empty
        // autostart folder.
        box->Open();
    }
    void TearDown() override
    {
        KIV::setDialogRunner(previous_);
        kit::setApplication(nullptr);
    }
    QString entry() const
    {
        // The autostart entry whose existence the box reflects and creates.
        return home.path() + QStringLiteral("/.config/autostart/com.kelvane.nocturo.desktop");
    }

    testsupport::TempHome home;
    TestApp app;
    QWidget window;
    KIVLaunchOnLogin* box = nullptr;
    std::vector<fw::DialogRequest> requests;

private:
    KIV::DialogRunner previous_;
};

TEST_F(KIVLaunchOnLoginTest, ClickingRegistersAndRemoves)
{
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(QFile::exists(entry()));

    window.show();
    const QString shot = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/KIVLaunchOnLogin.png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    EXPECT_TRUE(window.grab().save(shot));

    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(QFile::exists(entry()));
    // Registering and removing with a present executable shows no dialog at all.
    EXPECT_TRUE(requests.empty());
}

TEST_F(KIVLaunchOnLoginTest, UpdateStatusReadsTheRealStateWithoutActing)
{
    QDir().mkpath(QFileInfo(entry()).absolutePath());
    QFile made(entry());
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.write("[Desktop Entry]\nType=Application\nName=Old\nExec=old\n");
    made.close();

    // updateStatus only reads: it checks the box for the existing entry without rewriting it.
    box->updateStatus();
    EXPECT_TRUE(box->isChecked());
    // The entry the user made is left as it was: nothing was registered again.
    QFile check(entry());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_TRUE(check.readAll().contains("Name=Old"));

    QFile::remove(entry());
    box->updateStatus();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(QFile::exists(entry()));
}

TEST_F(KIVLaunchOnLoginTest, MissingExecutableIsReported)
{
    QFile::remove(app.executable);
    // With the executable gone, the click is reported as a missing service and the box stays
    // unchecked.
    box->click();
    EXPECT_FALSE(box->isChecked());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message, QStringLiteral("Service Not found"));
}

TEST_F(KIVLaunchOnLoginTest, TranslocatedCopyOffersToMoveAndCancelUnchecks)
{
    // An executable path inside an AppTranslocation folder makes the box refuse to register and
    // offer to move the app instead.
    app.executable = QStringLiteral("/private/var/folders/xy/AppTranslocation/Nocturo.app/Contents/MacOS/Nocturo");
    box->click();
    // The runner answers Cancel, so the box is unchecked and no entry is written.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(QFile::exists(entry()));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message, QStringLiteral("Unable to Launch \"") + QCoreApplication::applicationName()
                                       + QStringLiteral("\" on login."));
    EXPECT_EQ(requests[0].within, &window);
    // In Qt captions "&&" stands for one literal ampersand rather than a mnemonic marker.
    EXPECT_EQ(requests[0].actionCaption, QStringLiteral("Quit && Show App location"));
    EXPECT_TRUE(requests[0].explanation.endsWith(QStringLiteral("•\u00A0Try to activate \"Launch On Login\" again.")));
}

}
