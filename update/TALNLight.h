#pragma once
// A small HTTP client for one remote resource: HEAD, GET into memory or into a file, each
// request with its own reply and attributes ("command", "folderItem"), reported through
// optional events on the main thread. TLS certificates are checked as Qt checks them.
#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

class TALNLight : public QObject {
    Q_OBJECT
public:
    using Socket = QNetworkReply*;

    explicit TALNLight(QObject* parent = nullptr);
    ~TALNLight() override;

    QString URL;
    QVariant Tag;
    QString remoteModificationDate;
    QString remoteContentSize;
    QByteArray signingPublicKey;
    // A body longer than this ends its request with an error (0: no limit).
    qint64 maximumBodySize = 0;

    bool isConnected() const { return !requests_.isEmpty(); }
    Socket currentSocket() const { return currentSocket_; }

    virtual void flushCache();
    virtual void getHeaders();
    virtual void getContent();
    virtual bool validateSignedData(const QByteArray& blob, QByteArray& payload, QString& errorMessage);
    virtual void getFile(const QFileInfo& target);
    virtual void disconnect();

    // Events; one nobody handles is skipped.
    std::function<void(Socket, const QVariantMap&, qint64 code, const QString& message)> onError;
    std::function<void(Socket, const QVariantMap&, const QString& url, int status, const QByteArray&)> onReceivedContent;
    std::function<void(Socket, const QVariantMap&, const QString& url, int status)> onReceivedHeaders;
    std::function<void()> onConnectionChanged;
    std::function<void(Socket, const QVariantMap&, const QString& url, int status, const QFileInfo&)> onReceivedFile;
    std::function<void(Socket, const QVariantMap&, qint64 received, qint64 total)> onReceiveProgress;

    // The code of a body over maximumBodySize.
    static constexpr qint64 kBodyTooLarge = -3;

protected:
    // What a subclass implements of the events; the defaults raise them to the owner.
    virtual void Error(Socket socket, const QVariantMap& attributes, qint64 code, const QString& message);
    virtual void receivedContent(Socket socket, const QVariantMap& attributes, const QString& url, int status,
                                 const QByteArray& content);
    virtual void receivedHeaders(Socket socket, const QVariantMap& attributes, const QString& url, int status);
    virtual void receivedFile(Socket socket, const QVariantMap& attributes, const QString& url, int status,
                              const QFileInfo& file);

private:
    struct Request {
        QVariantMap attributes;
        std::unique_ptr<QFile> file;
        QByteArray content;
        bool headersSeen = false;
    };

    void createNewSocket(const QByteArray& method, const std::optional<QFileInfo>& target);
    void destroySocket(Socket socket);
    void handleHeaders(Socket socket);
    void handleReadyRead(Socket socket);
    void handleFinished(Socket socket);
    void handleProgress(Socket socket, qint64 received, qint64 total);

    QNetworkAccessManager* manager_;
    QHash<Socket, std::shared_ptr<Request>> requests_;
    Socket currentSocket_ = nullptr;
};
