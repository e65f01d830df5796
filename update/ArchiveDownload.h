#pragma once
// The download of a release's archive. The body goes into a hidden temporary file beside
// the destination; only once the size and the fingerprint match the signed feed is it
// renamed to the destination and marked with where it came from. Nothing partial or
// unverified ever sits at the destination's name.
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

// What a downloaded archive must be: the release's "c" and "h".
struct ArchiveExpectation {
    std::uint64_t size = 0;
    QString fingerprint;
};

// The checks of a received archive, in order; false with the reason in errorText.
bool validateDownloadedFile(const std::optional<QFileInfo>& file, const ArchiveExpectation& expected, QString& errorText);
bool createFileHASH(const QFileInfo& file, QString& fingerprint, QString& errorText);

class ArchiveDownload : public QObject {
    Q_OBJECT
public:
    explicit ArchiveDownload(QObject* parent = nullptr);
    ~ArchiveDownload() override;

    // Starts fetching url for the destination; reports through the events below.
    void start(const QString& url, const QFileInfo& destination, const ArchiveExpectation& expected);
    // Stops the transfer and removes what was written.
    void disconnect();
    bool isRunning() const { return reply_ != nullptr; }

    // The response's status and headers in the order they came.
    std::function<void(const QString& url, int status, const QList<QPair<QByteArray, QByteArray>>& headers)>
        onHeadersReceived;
    std::function<void(qint64 received, qint64 total)> onReceivingProgressed;
    // The verified archive, now at the destination.
    std::function<void(const QString& url, const QFileInfo& file)> onFileReceived;
    // A refusal: a transport error, a status other than 200, a size that differs from
    // the feed's (announced or received), or a fingerprint that does not match.
    std::function<void(const QString& title, const QString& message)> onFailed;

private:
    void headers();
    void readBody();
    void finished();
    void fail(const QString& title, const QString& message);
    void finish();

    QNetworkAccessManager* manager_;
    QNetworkReply* reply_ = nullptr;
    std::unique_ptr<QTemporaryFile> part_;
    QFileInfo destination_;
    ArchiveExpectation expected_;
    QString url_;
    bool headersSeen_ = false;
};
