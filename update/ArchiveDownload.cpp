/*
 * Downloads an archive over HTTP into a hidden temporary file beside the destination, checks it
 * against an expected size and fingerprint, and renames it into place only after every check
 * passes. start() opens the temporary file and sends the request, and the reply's signals then
 * drive headers(), readBody() and finished(). Any of these may call fail(), which tears the
 * transfer down through finish() before reporting. Because a failure or a user callback can clear
 * reply_, each step checks reply_ again before going on. finish() is the teardown shared by start,
 * the destructor, disconnect and fail.
 */
#include "update/ArchiveDownload.h"

#include "fw/Text.h"
#include "kit/KIVFileOperations.h"
#include "update/NetworkReplies.h"
#include "update/UpdateCrypto.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Quotes only the file name, not its folder, for use in messages.
QString quotedName(const QFileInfo& file)
{
    return QLatin1Char('"') + file.fileName() + QLatin1Char('"');
}

}

bool createFileHASH(const QFileInfo& file, QString& fingerprint, QString& errorText)
{
    return updateCrypto::fileFingerprint(file.absoluteFilePath(), fingerprint, errorText);
}

// Runs the cheapest checks first and hashes only after the size matches. A zero-byte file is
// refused as empty before the size comparison, even when expected.size is 0. Example: expected
// 1000 bytes and a file of 999 gives the size message without hashing.
bool validateDownloadedFile(const std::optional<QFileInfo>& file, const ArchiveExpectation& expected, QString& errorText)
{
    if (!file || file->filePath().isEmpty()) {
        errorText = QStringLiteral("Downloaded file is invalid");
        return false;
    }
    const QFileInfo info(file->absoluteFilePath());
    if (!info.exists()) {
        errorText = QLatin1Char('"') + info.absoluteFilePath() + QStringLiteral("\" doesn't exist.");
        return false;
    }
    if (!info.isReadable()) {
        errorText = QStringLiteral("Unable to read the contents of ") + quotedName(info) +
                    QStringLiteral(" as the permissions prevent us from doing so.");
        return false;
    }
    if (info.size() == 0) {
        errorText = quotedName(info) + QStringLiteral(" is empty.");
        return false;
    }
    if (static_cast<std::uint64_t>(info.size()) != expected.size) {
        errorText = quotedName(info) + QStringLiteral(" is not the same file size as we were expecting.");
        return false;
    }
    QString fingerprint;
    QString hashError;
    if (!createFileHASH(info, fingerprint, hashError)) {
        errorText = QStringLiteral("Unable to validate the contents of ") + quotedName(info) + QStringLiteral(". ") + hashError;
        return false;
    }
    if (!fw::eq(fingerprint, expected.fingerprint)) {
        errorText = quotedName(info) + QStringLiteral(" does not match the contents that we were expecting.");
        return false;
    }
    return true;
}

ArchiveDownload::ArchiveDownload(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this))
{
    // Qt aborts the transfer when no bytes move for 60000 ms, which is 60 seconds, so a stalled
    // server ends in finished() with an error.
    manager_->setTransferTimeout(60000);
}

ArchiveDownload::~ArchiveDownload()
{
    // Detaches the reply so its deferred abort cannot call back into a destroyed object, and drops
    // the partial file.
    finish();
}

void ArchiveDownload::start(const QString& url, const QFileInfo& destination, const ArchiveExpectation& expected)
{
    // A second start abandons any earlier transfer and its temporary file first.
    finish();
    url_ = url;
    destination_ = QFileInfo(destination.absoluteFilePath());
    expected_ = expected;
    headersSeen_ = false;
    // QTemporaryFile replaces XXXXXX with a unique suffix. The leading dot hides the file, and
    // putting it in the destination's folder keeps the later rename on one file system. Example:
    // /dl/App.zip gives /dl/.App.zip.<suffix>.part.
    part_ = std::make_unique<QTemporaryFile>(QDir(destination_.absolutePath())
                                                 .filePath(QStringLiteral(".") + destination_.fileName() +
                                                           QStringLiteral(".XXXXXX.part")));
    if (!part_->open()) {
        // The reason is read before reset() destroys the object that holds it.
        const QString reason = part_->errorString();
        part_.reset();
        fail(QStringLiteral("Unable to download new version"), reason);
        return;
    }
    reply_ = manager_->get(QNetworkRequest(QUrl(url)));
    connect(reply_, &QNetworkReply::metaDataChanged, this, &ArchiveDownload::headers);
    connect(reply_, &QNetworkReply::readyRead, this, &ArchiveDownload::readBody);
    // Progress is forwarded only when a handler is set.
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (onReceivingProgressed)
            onReceivingProgressed(received, total);
    });
    connect(reply_, &QNetworkReply::finished, this, &ArchiveDownload::finished);
}

void ArchiveDownload::disconnect()
{
    finish();
}

void ArchiveDownload::finish()
{
    if (reply_) {
        // Cuts every signal from the reply to this object first, so the abort's own finished or
        // error signals cannot re-enter these handlers.
        QObject::disconnect(reply_, nullptr, this, nullptr);
        // The abort and deletion wait for the event loop because finish() can run inside one of
        // the reply's own signal handlers.
        abortLater(reply_);
        reply_ = nullptr;
    }
    part_.reset();  // removes the temporary file unless it was renamed
}

void ArchiveDownload::fail(const QString& title, const QString& message)
{
    // Teardown happens before the callback, so the handler sees isRunning() as false and may call
    // start() again.
    finish();
    if (onFailed)
        onFailed(title, message);
}

void ArchiveDownload::headers()
{
    // metaDataChanged can fire more than once; headersSeen_ makes the report happen once, and a
    // reply without a status yet is left for a later call.
    if (!reply_ || headersSeen_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    // A 3xx with a redirect target is an intermediate hop, so only the final response is reported.
    if (code >= 300 && code < 400 && reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;
    headersSeen_ = true;
    const QString url = reply_->url().toString();
    if (onHeadersReceived)
        onHeadersReceived(url, code, reply_->rawHeaderPairs());
    // The headers callback may have called disconnect() or start(), which clears or replaces
    // reply_.
    if (!reply_)
        return;
    // Any status but 200, 206 and 204 included, fails with the URL as the message.
    if (code != 200) {
        fail(QStringLiteral("Error accessing URL: ") + QString::number(code), url);
        return;
    }
    const QByteArray length = reply_->rawHeader("Content-Length");
    // A missing header passes. Text that is not a number reads as 0 and so fails unless 0 bytes
    // are expected. Example: "1048576" against an expected 1048576 passes.
    if (!length.isEmpty() && length.toDouble() != static_cast<double>(expected_.size))
        fail(QStringLiteral("The file size doesn't match"),
             QStringLiteral("Please contact Kelvane as there may be a configuration error: ") + url);
}

void ArchiveDownload::readBody()
{
    if (!reply_ || !part_)
        return;
    // The check comes before the write, so the temporary file never grows past the expected size.
    // Example: expected 1000, 900 already written and a 200-byte chunk gives 1100 > 1000, which
    // fails.
    const QByteArray data = reply_->readAll();
    // More than the feed announced can only be the wrong file.
    if (static_cast<std::uint64_t>(part_->size() + data.size()) > expected_.size) {
        fail(QStringLiteral("The file size doesn't match"),
             QStringLiteral("Please contact Kelvane as there may be a configuration error: ") + url_);
        return;
    }
    // A short write fails with the file's error.
    if (part_->write(data) != data.size())
        fail(QStringLiteral("Unable to download new version"), part_->errorString());
}

void ArchiveDownload::finished()
{
    if (!reply_)
        return;
    // The final metadata or bytes may arrive together with finished, so both handlers run once
    // more. Either may fail and clear reply_, hence the checks after each.
    headers();
    if (!reply_)
        return;
    readBody();
    if (!reply_)
        return;
    if (reply_->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Unable to download new version"),
             QString::number(reply_->error()) + QLatin1Char(' ') + reply_->errorString());
        return;
    }
    // The URL is read now because finish() below releases the reply.
    const QString url = reply_->url().toString();
    // Flushing puts every byte on disk before QFileInfo reads the size and the hash reads the
    // contents.
    part_->flush();
    QString error;
    if (!validateDownloadedFile(QFileInfo(part_->fileName()), expected_, error)) {
        fail(QStringLiteral("Unable to validate the downloaded file"),
             error.replace(QFileInfo(part_->fileName()).fileName(), destination_.fileName()));
        return;
    }
    part_->close();
    // The file is closed first. std::rename replaces an existing destination, and errno holds its
    // reason on failure.
    if (std::rename(QFile::encodeName(part_->fileName()).constData(),
                    QFile::encodeName(destination_.absoluteFilePath()).constData()) != 0) {
        fail(QStringLiteral("Unable to download new version"), QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The archive no longer sits at the temporary name, so auto-removal is turned off before
    // finish() drops part_.
    part_->setAutoRemove(false);
    finish();
    // The final URL is recorded as the file's origin in an extended attribute.
    KIV::xattrSet(destination_.absoluteFilePath(), QStringLiteral("xdg.origin.url"), url.toUtf8());
    if (onFileReceived)
        onFileReceived(url, QFileInfo(destination_.absoluteFilePath()));
}
