/*
 * Tests IOExceptionMessageMake, which turns an error number and an optional message into
 * explanation text ending in "errorCode: N". <appName> in the message becomes the application
 * name, and an empty message gets a text chosen from the number. For number 1 the text depends on
 * whether the build is signed, through the signing provider that signedBuild installs. When a file
 * is also given, it depends on a probe that tries to set a user attribute on that file.
 */
#include "kit/KIVFileErrors.h"

#include "KitFixture.h"
#include "bridge/CodeSigning.h"
#include "kit/KIVFileOperations.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

class KIVFileErrors : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        savedName_ = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Nocturo"));
    }
    void TearDown() override
    {
        // Clears the provider so that later tests are not left with this test's signing answer.
        ns::setSigningInformationProvider({});
        QCoreApplication::setApplicationName(savedName_);
        KitFixture::TearDown();
    }
    void signedBuild(bool isSigned)
    {
        // Resets KIV::misCodeSigned before installing a new provider, so each case can choose
        // signed or unsigned on its own.
        KIV::misCodeSigned = 0;
        // An unsigned build gets no signing information, and a signed one gets a valid record with
        // this identity.
        ns::setSigningInformationProvider([isSigned]() -> std::optional<ns::SigningInformation> {
            if (!isSigned)
                return std::nullopt;
            return ns::SigningInformation{true, QStringLiteral("Developer ID Application: Kelvane")};
        });
    }

    QString savedName_;
    QTemporaryDir dir_;
};

TEST_F(KIVFileErrors, ExplanationsEndWithTheErrorNumber)
{
    const QString writable = dir_.filePath(QStringLiteral("KLWindowRestoration.json"));
    QFile(writable).open(QIODevice::WriteOnly);
    const QString link = dir_.filePath(QStringLiteral("link.json"));
    // A symbolic link to the writable file, on which the probe is refused, as the cases below
    // expect.
    ASSERT_TRUE(QFile::link(writable, link));

    struct Case {
        const char* message;
        int number;
        bool isSigned;
        std::optional<QFileInfo> file;
        const char* expected;
    };
    // Messages that are set are kept as given, with "errorCode: N" appended. For number 1,
    // unsigned with a file gives the signing text, and signed with no file gives the generic
    // security text. Signed with a file gives the probe's outcome: success on the writable file,
    // refusal on the link, and errno 2 on the missing path.
    const Case cases[] = {
        {"Disk of <appName> is full", 28, true, std::nullopt, "Disk of Nocturo is full errorCode: 28"},
        {"", 2, true, std::nullopt, "No such file or directory errorCode: 2"},
        {"", 13, true, std::nullopt,
         "The permissions on the file prevent Nocturo from using it. Please contact the owner of the file or use "
         "\"Quorvix\" to fix permissions problems. errorCode: 13"},
        {"", 1, false, QFileInfo(writable), "This copy of Nocturo needs code signing, please contact author. errorCode: 1"},
        {"", 1, true, std::nullopt, "macOS Security intervention errorCode: 1"},
        // The probe's own error decides: none, refused (a link takes no user attribute), other.
        {"", 1, true, QFileInfo(writable),
         "Unknown reason, and trying to get more information came up with nothing (errno=nil). errorCode: 1"},
        {"", 1, true, QFileInfo(link),
         "macOS Security denied access to the file. In System Preferences → Privacy → Files and Folders, select the "
         "checkboxes under the \"Nocturo\" heading. errorCode: 1"},
        {"", 1, true, QFileInfo(dir_.filePath(QStringLiteral("missing"))), "Unknown errno: 2, errorCode: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        signedBuild(c.isSigned);
        EXPECT_EQ(KIV::IOExceptionMessageMake(KIV::IOException(c.number, QString::fromUtf8(c.message)), c.file),
                  QString::fromUtf8(c.expected));
    }
    // The probe's attribute stays on a file it could write.
    EXPECT_EQ(KIV::xattrGet(writable, QStringLiteral("com.kelvane.writableTest")), QByteArray("test"));
}

}
