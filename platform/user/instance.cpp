#include "platform/user/instance.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <deque>
#include <memory>

#include "platform/kernel/paths.h"
#include "platform/user/messages.h"

namespace {

// A request on the wire: "QSET", the kind byte, the path length (32 bits, little-endian), the
// path. The listener answers one byte.
constexpr char kMagic[4] = {'Q', 'S', 'E', 'T'};
constexpr int kHeaderSize = 9;
constexpr quint32 kMaxPath = 4095;
constexpr char kAccepted = 'A';
constexpr char kRefused = 'R';
constexpr int kConnectMs = 2000;
constexpr int kAnswerMs = 10000;
// A client has this long to send its whole request; at most this many connections are open at
// once (the oldest gives way to a new one), so idle clients cannot pile up memory or
// descriptors.
constexpr int kDefaultIdleMs = 5000;
constexpr std::size_t kMaxConnections = 32;

struct Listener {
    std::unique_ptr<QLocalServer> server;
    std::deque<platform::HandOver> pending;
    std::deque<QPointer<QLocalSocket>> connections; // oldest first
    int idleMs = kDefaultIdleMs;
    HWND wakeWindow = 0;
};

// An advisory lock on a file beside the socket, held while a start decides whether it is the
// first one; the system releases it with the process, so no stale lock survives a crash, and
// nothing is written or flushed to disk for it.
class StartLock {
public:
    StartLock(const std::string& path, int waitMs) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        for (int waited = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0 && waited < waitMs; waited += 10)
            usleep(10 * 1000);
    }
    ~StartLock() {
        if (fd_ >= 0) close(fd_); // releases the lock
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int fd_ = -1;
};

Listener& listener() {
    static Listener l;
    return l;
}

QString qtPath(const std::string& path) {
    return QString::fromLocal8Bit(path.c_str());
}

enum class Parse { Incomplete, Valid, Invalid };

quint32 lengthField(const QByteArray& bytes) {
    // Each byte goes through unsigned char, or values from 0x80 up would be sign-extended. The
    // bytes 2C 01 00 00 give 0x2C + 0x100 = 300.
    auto b = [&](int i) { return static_cast<quint32>(static_cast<unsigned char>(bytes[i])); };
    return b(5) | (b(6) << 8) | (b(7) << 16) | (b(8) << 24);
}

// Checks a request as far as it has arrived. Only the two requests of the protocol are valid.
Parse parseRequest(const QByteArray& bytes, platform::HandOver& out) {
    // Compares only as many bytes as are there: "QS" may still become a request, while "GE" is
    // refused at once.
    int prefix = static_cast<int>(std::min<qsizetype>(bytes.size(), 4));
    if (!QByteArray(kMagic, 4).startsWith(bytes.left(prefix))) return Parse::Invalid;
    if (bytes.size() >= 5 && bytes[4] != 'F' && bytes[4] != 'N') return Parse::Invalid;
    if (bytes.size() < kHeaderSize) return Parse::Incomplete;
    quint32 length = lengthField(bytes);
    // Checked before waiting for the path, so an overlong request is refused from its header and
    // not collected.
    if (length > kMaxPath) return Parse::Invalid;
    if (static_cast<quint32>(bytes.size()) < kHeaderSize + length) return Parse::Incomplete;
    // A connection carries exactly one request, so bytes after the path make it invalid.
    if (static_cast<quint32>(bytes.size()) > kHeaderSize + length) return Parse::Invalid;

    QByteArray path = bytes.mid(kHeaderSize);
    if (path.contains('\0')) return Parse::Invalid;
    if (bytes[4] == 'N') {
        if (!path.isEmpty()) return Parse::Invalid;
        out = platform::HandOver{platform::HandOverKind::OpenNew, {}};
        return Parse::Valid;
    }
    // The path must be absolute, because sender and receiver may have different working
    // directories.
    if (path.isEmpty() || path[0] != '/') return Parse::Invalid;
    out = platform::HandOver{platform::HandOverKind::OpenFile, path.toStdString()};
    return Parse::Valid;
}

void answer(QLocalSocket* socket, char reply) {
    socket->write(&reply, 1);
    socket->flush();
    // Qt closes the connection only after the pending answer has been written.
    socket->disconnectFromServer();
}

// Collects one connection's request. Runs inside Qt's event handling: it only stores the
// request and wakes the program's loop; the program acts on it from its own loop.
void dropConnection(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

void forgetClosedConnections() {
    auto& list = listener().connections;
    for (auto it = list.begin(); it != list.end();)
        it = it->isNull() ? list.erase(it) : it + 1;
}

void serveConnection(QLocalSocket* socket) {
    forgetClosedConnections();
    auto& open = listener().connections;
    while (open.size() >= kMaxConnections) {
        if (QLocalSocket* oldest = open.front()) dropConnection(oldest);
        open.pop_front();
    }
    open.emplace_back(socket);
    QTimer::singleShot(listener().idleMs, socket, [socket] { dropConnection(socket); });
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
        buffer->append(socket->readAll());
        platform::HandOver request;
        switch (parseRequest(*buffer, request)) {
        case Parse::Incomplete:
            return;
        case Parse::Invalid:
            buffer->clear();
            answer(socket, kRefused);
            return;
        case Parse::Valid:
            buffer->clear();
            listener().pending.push_back(std::move(request));
            if (listener().wakeWindow) PostMessage(listener().wakeWindow, WM_NULL, 0, 0);
            answer(socket, kAccepted);
            return;
        }
    });
}

bool startListening(const std::string& socketPath) {
    auto server = std::make_unique<QLocalServer>();
    // Limits the socket to the current user; it takes effect only if set before listen().
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a program that ended without removing it answers nobody: take its place.
    QLocalServer::removeServer(qtPath(socketPath));
    if (!server->listen(qtPath(socketPath))) {
        std::fprintf(stderr, "quillset: %s\n", server->errorString().toLocal8Bit().constData());
        return false;
    }
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [raw] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QLocalSocket* socket = raw->nextPendingConnection())
            serveConnection(socket);
    });
    listener().server = std::move(server);
    return true;
}

// Sends the bytes and returns the one-byte answer, or 0 if none came. The connected flag tells
// apart "nobody listens" and "a listener did not answer".
char exchange(const std::string& socketPath, const std::string& bytes, bool* connected) {
    if (connected) *connected = false;
    QLocalSocket socket;
    socket.connectToServer(qtPath(socketPath));
    if (!socket.waitForConnected(kConnectMs)) return 0;
    if (connected) *connected = true;
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (!socket.waitForBytesWritten(kAnswerMs)) return 0;
    while (socket.bytesAvailable() < 1) {
        // On a timeout or a closed connection the read below finds nothing and the result is 0.
        if (!socket.waitForReadyRead(kAnswerMs)) break;
    }
    char reply = 0;
    if (socket.read(&reply, 1) != 1) reply = 0;
    socket.abort();
    return reply;
}

} // namespace

namespace platform {

HandOver handOverFor(const std::string& commandLineFile) {
    if (commandLineFile.empty()) return HandOver{HandOverKind::OpenNew, {}};
    // Made absolute in the process that was started, whose working directory the name refers to;
    // parseRequest refuses other paths.
    return HandOver{HandOverKind::OpenFile, kernel::fullPath(commandLineFile)};
}

std::string instanceSocketPath(const std::string& configFolder) {
    std::string runtime = kernel::runtimeFolder();
    if (runtime.empty()) return {};
    char name[40];
    // Hashing the canonical path lets different spellings of one folder lead to the same socket.
    // The name has 31 characters at this width, which fits the buffer.
    std::snprintf(name, sizeof name, "/quillset-%016llx.sock",
                  kernel::stableHash(kernel::canonicalPath(configFolder)));
    return runtime + name;
}

// Writes what parseRequest reads: a file request for "/a" has the length bytes 02 00 00 00 and 11
// bytes in all.
std::string encodeHandOver(const HandOver& request) {
    std::string bytes(kMagic, 4);
    bytes.push_back(static_cast<char>(request.kind));
    auto length = static_cast<quint32>(request.path.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    bytes += request.path;
    return bytes;
}

char sendRawHandOverBytes(const std::string& configFolder, const std::string& bytes) {
    std::string socketPath = instanceSocketPath(configFolder);
    if (socketPath.empty()) return 0;
    return exchange(socketPath, bytes, nullptr);
}

bool sendHandOver(const std::string& configFolder, const HandOver& request) {
    return sendRawHandOverBytes(configFolder, encodeHandOver(request)) == kAccepted;
}

InstanceClaim claimFirstInstance(const std::string& configFolder, const HandOver& request) {
    if (listener().server) return InstanceClaim::First;
    std::string socketPath = instanceSocketPath(configFolder);
    if (socketPath.empty()) {
        std::fprintf(stderr, "quillset: kein privater Laufzeitordner; weitere Starts öffnen "
                             "eigene Fenster\n");
        return InstanceClaim::First;
    }
    // Two starts at the same moment must not both listen: the lock orders them.
    const StartLock lock(socketPath + ".lock", kConnectMs + kAnswerMs);

    bool connected = false;
    char reply = exchange(socketPath, encodeHandOver(request), &connected);
    if (connected) return reply == kAccepted ? InstanceClaim::HandedOver : InstanceClaim::Failed;
    startListening(socketPath);
    return InstanceClaim::First;
}

// Hands out one request per call, oldest first, and leaves out untouched when there is none; call
// it until it returns false.
bool takeHandOver(HandOver& out) {
    if (listener().pending.empty()) return false;
    out = std::move(listener().pending.front());
    listener().pending.pop_front();
    return true;
}

// Requests already queued do not wake a newly set window, so the queue should be read once after
// this call. 0 turns waking off.
void setHandOverWakeWindow(HWND hwnd) {
    listener().wakeWindow = hwnd;
}

bool listeningForHandOvers() {
    return listener().server != nullptr;
}

std::size_t openHandOverConnections() {
    forgetClosedConnections();
    return listener().connections.size();
}

void setHandOverIdleLimit(int milliseconds) {
    listener().idleMs = milliseconds > 0 ? milliseconds : kDefaultIdleMs;
}

void releaseInstance() {
    Listener& l = listener();
    if (l.server) {
        l.server->close();
        l.server.reset();
    }
    l.pending.clear();
    for (QPointer<QLocalSocket>& socket : l.connections)
        if (socket) delete socket.data();
    l.connections.clear();
    l.wakeWindow = 0;
}

} // namespace platform
