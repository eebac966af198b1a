// tests/core/TestHttpServer.h
#pragma once
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <map>
#include <memory>
#include <string>

namespace quib {

// A certificate and key for "127.0.0.1" that signs itself, made fresh for a test.
struct TTestCertificate {
    QSslCertificate Certificate;
    QSslKey Key;

    static TTestCertificate Make() {
        TTestCertificate result;
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                          std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(cert, key, EVP_sha256());
        BIO* certPem = BIO_new(BIO_s_mem());
        BIO* keyPem = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(certPem, cert);
        PEM_write_bio_PrivateKey(keyPem, key, nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        long size = BIO_get_mem_data(certPem, &data);
        result.Certificate = QSslCertificate(QByteArray(data, size), QSsl::Pem);
        size = BIO_get_mem_data(keyPem, &data);
        result.Key = QSslKey(QByteArray(data, size), QSsl::Ec, QSsl::Pem);
        BIO_free(certPem);
        BIO_free(keyPem);
        X509_free(cert);
        EVP_PKEY_free(key);
        return result;
    }
};

// A small HTTP/1.1 server on 127.0.0.1 for download tests, plain or, with a certificate, over
// TLS. It runs in the thread that creates it and answers while that thread processes events (a
// nested event loop of a download in the same thread counts). Each path has a canned answer;
// unknown paths get 404.
class TTestHttpServer {
public:
    struct TAnswer {
        int Status = 200;
        QByteArray Body;
        QByteArray Location;          // for redirects
        qint64 DeclaredLength = -1;   // Content-Length when it is to differ from the body
        int ChunkSize = 0;            // 0: the body at once
        int ChunkDelayMs = 0;
        bool StallAfterFirstChunk = false;  // send one chunk, then hold the connection silent
    };

    // The body, in chunks of chunkSize bytes chunkDelayMs apart (0: at once).
    static TAnswer Ok(QByteArray body, int chunkSize = 0, int chunkDelayMs = 0) {
        TAnswer a;
        a.Body = std::move(body);
        a.ChunkSize = chunkSize;
        a.ChunkDelayMs = chunkDelayMs;
        return a;
    }
    // Announces declaredLength bytes, sends firstChunk and then nothing more.
    static TAnswer Stalling(QByteArray firstChunk, qint64 declaredLength) {
        TAnswer a = Ok(std::move(firstChunk));
        a.DeclaredLength = declaredLength;
        a.StallAfterFirstChunk = true;
        return a;
    }
    static TAnswer Redirect(QByteArray location) {
        TAnswer a;
        a.Status = 302;
        a.Location = std::move(location);
        return a;
    }

    explicit TTestHttpServer(const TTestCertificate* tls = nullptr) {
        if (tls) {
            auto* ssl = new QSslServer;
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(tls->Certificate);
            config.setPrivateKey(tls->Key);
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->setSslConfiguration(config);
            Server.reset(ssl);
        } else {
            Server = std::make_unique<QTcpServer>();
        }
        Server->listen(QHostAddress::LocalHost, 0);
        // Over TLS a connection is pending once its handshake is done.
        QObject::connect(Server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = Server->nextPendingConnection()) Accept(socket);
        });
        Scheme = tls ? "https" : "http";
    }

    void Route(const std::string& path, TAnswer answer) { Answers[path] = std::move(answer); }
    std::string Url(const std::string& path) const {
        return Scheme + "://127.0.0.1:" + std::to_string(Server->serverPort()) + path;
    }
    int Requests(const std::string& path) const {
        const auto it = RequestCount.find(path);
        return it == RequestCount.end() ? 0 : it->second;
    }

private:
    struct TConnection {
        QByteArray Request;
        QByteArray Body;
        qsizetype Sent = 0;
        TAnswer Answer;
        bool Answered = false;
    };

    void Accept(QTcpSocket* socket) {
        socket->setParent(Server.get());
        auto connection = std::make_shared<TConnection>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, connection] {
            connection->Request += socket->readAll();
            if (connection->Answered || !connection->Request.contains("\r\n\r\n")) return;
            connection->Answered = true;
            Answer(socket, connection);
        });
    }

    static QByteArray Reason(int status) {
        switch (status) {
            case 200: return "OK";
            case 302: return "Found";
            case 404: return "Not Found";
            default: return "Status";
        }
    }

    void Answer(QTcpSocket* socket, const std::shared_ptr<TConnection>& connection) {
        const QList<QByteArray> requestLine = connection->Request.left(connection->Request.indexOf("\r\n")).split(' ');
        const std::string path = requestLine.size() > 1 ? requestLine[1].toStdString() : std::string();
        ++RequestCount[path];
        const auto it = Answers.find(path);
        TAnswer answer;
        if (it != Answers.end()) {
            answer = it->second;
        } else {
            answer.Status = 404;
            answer.Body = "not here";
        }
        const qint64 length = answer.DeclaredLength >= 0 ? answer.DeclaredLength : answer.Body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.Status) + " " + Reason(answer.Status) + "\r\n";
        head += "Content-Type: application/octet-stream\r\n";
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        if (!answer.Location.isEmpty()) head += "Location: " + answer.Location + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        connection->Answer = answer;
        connection->Body = answer.Body;
        SendChunk(socket, connection);
    }

    void SendChunk(QTcpSocket* socket, const std::shared_ptr<TConnection>& connection) {
        const TAnswer& answer = connection->Answer;
        const qsizetype size = answer.ChunkSize > 0 ? answer.ChunkSize : connection->Body.size();
        const QByteArray chunk = connection->Body.mid(connection->Sent, size);
        socket->write(chunk);
        connection->Sent += chunk.size();
        socket->flush();
        if (answer.StallAfterFirstChunk) return;  // silent until the client gives up
        if (connection->Sent >= connection->Body.size()) {
            socket->disconnectFromHost();
            return;
        }
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(answer.ChunkDelayMs, socket, [this, guard, connection] {
            if (guard) SendChunk(guard, connection);
        });
    }

    std::unique_ptr<QTcpServer> Server;
    std::string Scheme;
    std::map<std::string, TAnswer> Answers;
    std::map<std::string, int> RequestCount;
};

}  // namespace quib
