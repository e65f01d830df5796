#pragma once
// Nocturo runs once per user: a second start hands its documents to the running one and
// ends, as a Mac hands a running application an "open documents" or "reopen" event.
// The first start listens on a local socket that only its user can reach; a later one
// connects, sends the absolute paths of its documents (none: reopen) and waits for the
// acknowledgement. A peer can only ask for files to be opened through the normal document
// path, which checks each file.
//
//     DocumentHandoff handoff;
//     const QStringList paths = documentArguments(QCoreApplication::arguments());
//     if (!handoff.becomePrimary())
//         return handoff.handOff(paths) ? 0 : 1;
//     ... start, then connect openDocuments and reopen to the application object.
#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

class DocumentHandoff : public QObject {
    Q_OBJECT
public:
    // The socket named by defaultServerName().
    explicit DocumentHandoff(QObject* parent = nullptr);
    // A socket of the given name or absolute path (tests keep theirs apart).
    explicit DocumentHandoff(const QString& serverName, QObject* parent = nullptr);
    ~DocumentHandoff() override;

    // The bundle identifier and the user's id, in the user's runtime folder, and a mark of
    // the simulated Mac's root when NOCTURO_SIM_ROOT is set, so that programs running on
    // different simulated Macs never meet.
    static QString defaultServerName();
    QString serverName() const { return serverName_; }

    // Listens as the primary instance. False when another instance already listens; a
    // socket left behind by one that ended without closing it is removed and taken over.
    bool becomePrimary();
    bool isPrimary() const { return server_ != nullptr; }

    // Sends the paths to the primary instance (an empty list asks it to reopen) and waits
    // for its acknowledgement; false when no primary answered within the timeout. Runs the
    // event loop while it waits.
    bool handOff(const QStringList& paths, int timeoutMs = 5000);

signals:
    // On the primary, one per request, in the order requests arrive.
    void openDocuments(const QList<QFileInfo>& files);
    void reopen();

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString serverName_;
    std::unique_ptr<QLocalServer> server_;
};

// The document paths among a command line's arguments, made absolute: the program's path,
// Qt's own options (with their values) and other options are skipped; after "--" every
// argument is a document.
QStringList documentArguments(const QStringList& arguments);

// The hand-off's wire format: a 4-byte big-endian length, then that many bytes holding
// the request kind ("odoc" or "rapp") and, for "odoc", each path as a 4-byte big-endian
// length and its UTF-8 bytes.
namespace handoff {

constexpr qsizetype kMaxMessageBytes = 1 << 20;
constexpr qsizetype kMaxPathBytes = 4096;

QByteArray encodeRequest(const QStringList& paths);

struct DecodedRequest {
    enum class Status { Complete, Incomplete, Malformed };
    Status status = Status::Incomplete;
    bool reopen = false;
    // The absolute paths; relative ones and ones holding a NUL are left out and counted.
    QStringList paths;
    int droppedPaths = 0;
    qsizetype consumed = 0;  // bytes of the buffer the message took (Complete only)
    QString error;           // why a message is malformed
};

// Reads the first message of `bytes`. Incomplete while the message has not fully arrived;
// Malformed for a length over kMaxMessageBytes, an unknown kind, a path over
// kMaxPathBytes, text that is not UTF-8 or lengths that do not add up.
DecodedRequest decodeRequest(const QByteArray& bytes);

}
