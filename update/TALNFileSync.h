#pragma once
// Keeps one local file in step with the remote resource at URL: a HEAD first, and a GET
// into a temporary folder beside the file (then an atomic replace) only when the remote
// "Last-Modified" differs from the one stored on the file, or none is stored.
#include "update/TALNLight.h"

#include <optional>

class TALNFileSync : public TALNLight {
    Q_OBJECT
public:
    enum statusValue : qint64 { noSync = 0, started = 1, downloading = 2, current = 3, failed = 4 };

    using TALNLight::TALNLight;

    std::optional<QFileInfo> localFile;
    bool logActions = false;
    qint64 connectionStatus = noSync;

    // The stored remote date for display; shows the error dialog when an existing file
    // has none.
    QString localFileLastDate();

    void syncWithFile(const QFileInfo& file);

    std::function<void(qint64 code, const QString& message)> onSyncError;
    std::function<void()> onComplete;
    std::function<void()> onUpdatingLocalContent;
    // The download has arrived; true lets it replace the local file. Unhandled: false.
    std::function<bool(const QFileInfo&)> onValidateFile;

    static const QString kRemoteDateAttribute;

protected:
    void Error(Socket socket, const QVariantMap& attributes, qint64 code, const QString& message) override;
    void receivedContent(Socket socket, const QVariantMap& attributes, const QString& url, int status,
                         const QByteArray& content) override;
    void receivedHeaders(Socket socket, const QVariantMap& attributes, const QString& url, int status) override;
    void receivedFile(Socket socket, const QVariantMap& attributes, const QString& url, int status,
                      const QFileInfo& file) override;

private:
    void downloadToTempFile();
    void logAction(const QString& line) const;
    void raiseComplete();
    QString storedDate() const;

    std::optional<QFileInfo> tempFile;
};
