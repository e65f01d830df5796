/*
 * Drives KIV::LoginItemService through its whole cycle in a temporary home. It starts with no
 * entry, registers and so writes a desktop autostart file, and reads the status back from that
 * file. It then disables the entry from outside, removes it twice, and finally points the service
 * at an executable that does not exist.
 */
#include "kit/KIVLoginItemService.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(KIVLoginItemService, AutostartEntry)
{
    testsupport::TempHome home;
    // The path contains quotes, "$" and "%" so the Exec line's escaping is checked: quotes and "$"
    // get a backslash, "%" is doubled, and the whole path is quoted.
    const QString executable = home.path() + QStringLiteral("/My \"Apps\" $HOME 100%/bin/Nocturo");
    QDir().mkpath(QFileInfo(executable).absolutePath());
    // The executable only has to exist, so an empty file is enough.
    QFile(executable).open(QIODevice::WriteOnly);
    const QString entry = home.path() + QStringLiteral("/.config/autostart/com.kelvane.nocturo.desktop");
    const KIV::LoginItemService service(entry, executable, QStringLiteral("Nocturo"));

    EXPECT_EQ(service.status(), KIV::LoginItemService::NotRegistered);
    QString error;
    ASSERT_TRUE(service.registerAndReturnError(error)) << error.toStdString();
    EXPECT_EQ(service.status(), KIV::LoginItemService::Enabled);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Nocturo\nExec=\"") + home.path()
                  + QStringLiteral("/My \\\"Apps\\\" \\$HOME 100%%/bin/Nocturo\"\nX-GNOME-Autostart-enabled=true\n"));
    file.close();

    // Switched off by the desktop's own settings.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    // Once Hidden=true is present, status reports NotRegistered even though the file still exists.
    EXPECT_EQ(service.status(), KIV::LoginItemService::NotRegistered);

    EXPECT_TRUE(service.unregisterAndReturnError(error));
    EXPECT_FALSE(QFile::exists(entry));
    // Removing an entry that is already gone still succeeds.
    EXPECT_TRUE(service.unregisterAndReturnError(error));

    const KIV::LoginItemService gone(entry, home.path() + QStringLiteral("/missing"), QStringLiteral("Nocturo"));
    // An executable that does not exist gives NotFound rather than NotRegistered.
    EXPECT_EQ(gone.status(), KIV::LoginItemService::NotFound);
}

}
