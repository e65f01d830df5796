/*
 * Tests handing document paths from a later start to a running primary over a local socket whose
 * name lies in a per-test temporary folder. Each fixture test makes a primary with becomePrimary,
 * records its openDocuments and reopen signals through listen, then has a second DocumentHandoff
 * call handOff; the signals are checked right after handOff returns, so they must already have
 * arrived by then. sendRaw acts as a peer that writes arbitrary bytes and reports whether a
 * one-byte "A" acknowledgement came back. The free tests drive the decoder, the argument filter
 * and the socket naming directly.
 */
#include "app/DocumentHandoff.h"

#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Prepends the body's size as four big-endian bytes, so "odoc" becomes 00 00 00 04 followed by
// "odoc". The outer length is then right, which lets a case reach the decoder's checks on the
// contents.
QByteArray lengthPrefixed(const QByteArray& body)
{
    char length[4];
    qToBigEndian(quint32(body.size()), length);
    return QByteArray(length, 4) + body;
}

class DocumentHandoffTest : public testing::Test {
protected:
    // The socket lives in the fixture's own temporary folder, so tests never share a name.
    QString socketName() const { return folder_.filePath(QStringLiteral("handoff")); }

    // What the primary received, as "open:<path>|<path>" or "reopen", in order.
    QStringList received;

    // Each signal is recorded as one string in arrival order, so one handOff carrying two paths
    // shows up as a single "open:" entry.
    void listen(DocumentHandoff& primary)
    {
        QObject::connect(&primary, &DocumentHandoff::openDocuments, [this](const QList<QFileInfo>& files) {
            QStringList paths;
            for (const QFileInfo& file : files)
                paths << file.filePath();
            received << QStringLiteral("open:") + paths.join(u'|');
        });
        QObject::connect(&primary, &DocumentHandoff::reopen, [this] { received << QStringLiteral("reopen"); });
    }

    // Sends raw bytes as a peer would and answers whether the primary acknowledged them.
    bool sendRaw(const QByteArray& bytes)
    {
        QLocalSocket peer;
        peer.connectToServer(socketName());
        // Returns false after 1000 ms when nobody accepts the connection.
        if (!peer.waitForConnected(1000))
            return false;
        peer.write(bytes);
        peer.flush();
        QElapsedTimer waited;
        waited.start();
        // Polls in 10 ms steps for at most 500 ms, stopping early once a byte arrives or the
        // primary closes. qWait keeps the event loop running, so a primary in this same thread can
        // read and answer meanwhile.
        while (waited.elapsed() < 500 && peer.bytesAvailable() == 0 && peer.state() == QLocalSocket::ConnectedState)
            QTest::qWait(10);
        // Silence or a closed connection reads as something other than "A", so both count as
        // refusal.
        return peer.read(1) == "A";
    }

private:
    // Removing the folder at the end of the test also removes any socket file left in it.
    QTemporaryDir folder_;
};

TEST_F(DocumentHandoffTest, PathsAndReopenArriveInOrderAtThePrimary)
{
    DocumentHandoff primary(socketName());
    listen(primary);
    ASSERT_TRUE(primary.becomePrimary());

    DocumentHandoff second(socketName());
    EXPECT_FALSE(second.becomePrimary());
    // A space and a non-ASCII letter in the paths must arrive unchanged.
    EXPECT_TRUE(second.handOff({QStringLiteral("/home/ann/Week 1.sleepHistory"),
                                QStringLiteral("/home/ann/Nächte/night.sleepEvent")}));
    // An empty list must arrive as reopen, not as an open with no paths.
    EXPECT_TRUE(second.handOff({}));
    EXPECT_TRUE(second.handOff({QStringLiteral("/home/ann/Week 2.sleepHistory")}));
    EXPECT_EQ(received, (QStringList{"open:/home/ann/Week 1.sleepHistory|/home/ann/Nächte/night.sleepEvent", "reopen",
                                     "open:/home/ann/Week 2.sleepHistory"}));
}

TEST_F(DocumentHandoffTest, RelativePathsAreMadeAbsoluteBySenderAndDroppedByThePrimary)
{
    DocumentHandoff primary(socketName());
    listen(primary);
    ASSERT_TRUE(primary.becomePrimary());

    // The sending side resolves against its own working folder.
    DocumentHandoff second(socketName());
    EXPECT_TRUE(second.handOff({QStringLiteral("night.sleepEvent")}));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front(), QStringLiteral("open:") + QDir::current().filePath(QStringLiteral("night.sleepEvent")));

    // A peer that sends a relative path anyway: only the absolute one is opened.
    received.clear();
    // encodeRequest builds a well-formed message that keeps the relative path. The primary still
    // acknowledges it and opens only the absolute path.
    EXPECT_TRUE(sendRaw(handoff::encodeRequest({QStringLiteral("../../etc/passwd"), QStringLiteral("/tmp/a.sleepHistory")})));
    EXPECT_EQ(received, QStringList{"open:/tmp/a.sleepHistory"});
}

TEST_F(DocumentHandoffTest, AStaleSocketDoesNotBlockTheNextStart)
{
    // A socket file that nobody listens on, as a crashed primary leaves it.
    {
        const QByteArray path = QFile::encodeName(socketName());
        // Binding without listening leaves a socket file on disk that refuses every connection.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must fit in sun_path with room to spare; address{} zeroed the rest, so the copy
        // ends up NUL-terminated.
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(socketName()));

    DocumentHandoff next(socketName());
    // Nothing answers on the stale file, so handing off fails instead of hanging.
    EXPECT_FALSE(next.handOff({QStringLiteral("/tmp/a.sleepHistory")}, 300));
    // The new primary must take over the name even though the old file exists.
    ASSERT_TRUE(next.becomePrimary());
    listen(next);
    DocumentHandoff second(socketName());
    EXPECT_TRUE(second.handOff({}));
    EXPECT_EQ(received, QStringList{"reopen"});
}

TEST_F(DocumentHandoffTest, GarbageFromAPeerIsDroppedAndTheNextRequestServed)
{
    DocumentHandoff primary(socketName());
    listen(primary);
    ASSERT_TRUE(primary.becomePrimary());

    // Each entry is input the primary must refuse: text that is not a frame, or frames whose
    // contents the decoder rejects.
    const QByteArray garbage[] = {
        QByteArray("GET / HTTP/1.1\r\n\r\n"),
        lengthPrefixed("exec/bin/sh"),
        QByteArray("\xff\xff\xff\xff", 4) + "odoc",
        lengthPrefixed(QByteArray("odoc") + QByteArray("\x00\x00\x00\x09/tmp/\xc3\x28x", 13)),
    };
    for (const QByteArray& bytes : garbage) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        // No acknowledgement may come back for any of them.
        EXPECT_FALSE(sendRaw(bytes));
    }
    EXPECT_TRUE(received.isEmpty());

    DocumentHandoff second(socketName());
    // The primary keeps serving after dropping bad peers.
    EXPECT_TRUE(second.handOff({QStringLiteral("/tmp/b.sleepHistory")}));
    EXPECT_EQ(received, QStringList{"open:/tmp/b.sleepHistory"});
}

TEST(DocumentHandoffDecoder, Messages)
{
    using Status = handoff::DecodedRequest::Status;
    struct Case {
        const char* what;
        QByteArray bytes;
        Status status;
        QStringList paths;
    };
    const QByteArray twoPaths = handoff::encodeRequest({"/a", "/b c"});
    // The four zero bytes are overwritten below with kMaxPathBytes + 1, so the path is exactly one
    // byte over the limit.
    QByteArray oversizePath = QByteArray("odoc") + QByteArray(4, '\0') + QByteArray(handoff::kMaxPathBytes + 1, 'x');
    qToBigEndian(quint32(handoff::kMaxPathBytes + 1), oversizePath.data() + 4);
    // In the second case the two extra bytes belong to a following message; the decoder must stop
    // at the first message's end, which the check on consumed confirms.
    const Case cases[] = {
        {"two paths", twoPaths, Status::Complete, {"/a", "/b c"}},
        {"two paths and the next message's start", twoPaths + "\0\0", Status::Complete, {"/a", "/b c"}},
        {"reopen", handoff::encodeRequest({}), Status::Complete, {}},
        {"a cut message", twoPaths.left(twoPaths.size() - 1), Status::Incomplete, {}},
        {"a cut length", QByteArray(2, '\0'), Status::Incomplete, {}},
        {"a path's length past the end", lengthPrefixed(QByteArray("odoc\0\0\0\x09/a", 10)), Status::Malformed, {}},
        {"an oversize message", QByteArray("\x00\x10\x00\x01", 4), Status::Malformed, {}},
        {"an oversize path", lengthPrefixed(oversizePath), Status::Malformed, {}},
        {"reopen with a tail", lengthPrefixed("rappx"), Status::Malformed, {}},
        {"open without paths", lengthPrefixed("odoc"), Status::Malformed, {}},
        {"a path holding NUL", handoff::encodeRequest({QString::fromUtf8("/a\0b", 4), "/c"}), Status::Complete, {"/c"}},
        {"an unclean path", handoff::encodeRequest({"/a/./b/../c"}), Status::Complete, {"/a/c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const handoff::DecodedRequest request = handoff::decodeRequest(c.bytes);
        EXPECT_EQ(request.status, c.status);
        if (c.status == Status::Complete) {
            EXPECT_EQ(request.paths, c.paths);
            // reopen must hold only when the message carried no paths at all. A message whose
            // paths were all dropped is not a reopen.
            EXPECT_EQ(request.reopen, c.paths.isEmpty() && request.droppedPaths == 0);
        }
    }
    EXPECT_EQ(handoff::decodeRequest(twoPaths + "\0\0").consumed, twoPaths.size());
}

TEST(DocumentHandoffArguments, DocumentsAmongTheArguments)
{
    // Relative documents resolve against the current folder and come out cleaned, as the ../up
    // case shows.
    const QString here = QDir::currentPath();
    struct Case {
        QStringList arguments;
        QStringList documents;
    };
    // The first argument is always the program and is skipped. Qt options that take a value
    // (-platform, -qwindowtitle) skip that value, and unknown options are dropped. After "--" even
    // a name starting with '-' counts as a document.
    const Case cases[] = {
        {{"/opt/nocturo/bin/Nocturo"}, {}},
        {{"Nocturo", "/home/ann/a.sleepHistory", "b.sleepEvent"}, {"/home/ann/a.sleepHistory", here + "/b.sleepEvent"}},
        {{"Nocturo", "-platform", "offscreen", "-style=fusion", "--reverse", "/x/a.sleepHistory"},
         {"/x/a.sleepHistory"}},
        {{"Nocturo", "-qwindowtitle", "My title", "-unknown", "../up/c.sleepEvent"},
         {QDir::cleanPath(here + "/../up/c.sleepEvent")}},
        {{"Nocturo", "--", "-named like an option.sleepHistory"}, {here + "/-named like an option.sleepHistory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(documentArguments(c.arguments), c.documents);
    }
}

TEST(DocumentHandoffName, UserAndSimulatedMacNameTheSocket)
{
    testsupport::TempHome home;
    // Two different simulation roots must give two different names.
    qputenv("NOCTURO_SIM_ROOT", QFile::encodeName(home.path() + "/sim-a"));
    const QString a = DocumentHandoff::defaultServerName();
    qputenv("NOCTURO_SIM_ROOT", QFile::encodeName(home.path() + "/sim-b"));
    const QString b = DocumentHandoff::defaultServerName();
    // The variable is unset before the default name is taken, so none reflects the plain per-user
    // case.
    qunsetenv("NOCTURO_SIM_ROOT");
    const QString none = DocumentHandoff::defaultServerName();

    EXPECT_NE(a, b);
    // Without a simulation root, the file name starts with a fixed prefix followed by the numeric
    // user id.
    EXPECT_TRUE(QFileInfo(none).fileName().startsWith(QStringLiteral("com.kelvane.nocturo-%1").arg(getuid())));
    EXPECT_TRUE(a.startsWith(home.path() + "/run/")) << a.toStdString();
    // Staying under 100 bytes keeps the name within the size a sockaddr_un path can hold.
    EXPECT_LT(QFile::encodeName(a).size(), 100);
}

}
