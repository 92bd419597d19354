// A second start hands its file to the running program over the local socket and ends; the
// socket accepts nothing but the two requests of the protocol.
#include "shell_fixture.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "document/document.h"
#include "platform/harness/harness.h"
#include "platform/kernel/paths.h"
#include "platform/user/instance.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"

#ifndef QUILLSET_PROGRAM
#error "QUILLSET_PROGRAM names the program the second start runs"
#endif

namespace {

// The length field of a request: four bytes, lowest first, whatever the byte order of the machine.
// 100000 is 0x000186A0 and becomes A0 86 01 00.
std::string lengthBytes(std::uint32_t n) {
    std::string b;
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    return b;
}

} // namespace

class SecondStartTest : public ShellTest {
protected:
    // Sends bytes from another thread (as another program would) while this one keeps the
    // running program's events going.
    char sendRaw(const std::string& bytes) {
        // Atomic because the sender thread sets it while this thread polls it. The reply itself
        // needs no such care, as it is read after join().
        std::atomic<bool> done{false};
        char reply = 0;
        std::string config = configFolder();
        std::thread sender([&] {
            reply = platform::sendRawHandOverBytes(config, bytes);
            done = true;
        });
        // Only the events are pumped: the requests stay queued for the test to look at.
        while (!done) {
            // The harness function is named in full because the fixture's own runUntilIdle also
            // delivers requests to the shell, which would empty the queue before the test could
            // look at it.
            harness::runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sender.join();
        return reply;
    }

    // Runs the real program as a second start in the test's folder; returns its exit status.
    int secondStart(const QStringList& arguments) {
        // The result is the program's exit code, or a negative number when there is none: -1 if it
        // did not start, -2 if it had to be killed, -3 if it crashed.
        QProcess program;
        program.setProgram(QUILLSET_PROGRAM);
        program.setArguments(arguments);
        // Relative names in the arguments are resolved against this folder, where makeFile puts
        // its files.
        program.setWorkingDirectory(QString::fromStdString(folder()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The socket belongs to the configuration folder, so the second program finds the first
        // one only if both use the same folder.
        env.insert("QUILLSET_CONFIG_DIR", QString::fromStdString(configFolder()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.start();
        if (!program.waitForStarted(20000)) return -1;
        // The second program waits for an answer from this process, so a single long wait would
        // block both. Short waits of 10 ms alternate with event handling, for up to 6000 rounds or
        // about a minute.
        for (int i = 0; i < 6000 && program.state() != QProcess::NotRunning; ++i) {
            runUntilIdle();
            program.waitForFinished(10);
        }
        // A request may arrive just before the program ends, so events and requests are handled
        // once more after the loop.
        runUntilIdle();
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
            return -2;
        }
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -3;
    }
};

TEST_F(SecondStartTest, TheSecondStartHandsItsFileToTheFirstAndEnds) {
    ASSERT_TRUE(startProgram());
    ASSERT_TRUE(platform::listeningForHandOvers());
    std::string path = makeFile("brief.txt", std::string(120, 'b'));

    // A relative name is made absolute by the start that was given it.
    EXPECT_EQ(secondStart({"brief.txt"}), 0);
    // Frames come in window order with the topmost first, so the file just opened is frames[0].
    // The unnamed document stays open here, hence two frames.
    std::vector<HWND> frames = documentFrames();
    ASSERT_EQ(frames.size(), 2u);
    HWND opened = frames[0];
    DocumentOfWindow(opened);
    EXPECT_EQ(std::string(Doc().path.data()), path);
    EXPECT_EQ(GetActiveWindow(), opened);

    // The same file again: the window that shows it comes forward, nothing new opens.
    SetActiveWindow(frames[1]);
    EXPECT_EQ(secondStart({"./brief.txt"}), 0);
    EXPECT_EQ(documentFrames().size(), 2u);
    EXPECT_EQ(GetActiveWindow(), opened);

    // Without a file: a new document.
    EXPECT_EQ(secondStart({}), 0);
    ASSERT_EQ(documentFrames().size(), 3u);
    // The first unnamed document is still open, so the new one gets the number 2.
    EXPECT_EQ(windowTitle(documentFrames()[0]), "Quillset - (Ohne Namen) 2");
}

TEST_F(SecondStartTest, OnlyTheTwoRequestsAreAccepted) {
    ASSERT_TRUE(startProgram());
    const std::string file = folder() + "/a.txt";
    struct Case {
        const char* what;
        std::string bytes;
        char reply;
    };
    // A request is "QSET", a letter for the kind, four length bytes and then the path. 'A' means
    // accepted and 'R' refused. The relative path row is well formed, with length 5 and "a.txt",
    // and is refused just for its content; the last row shows that a valid request is refused too
    // when more bytes follow it. The zero byte row gives the string length 4 explicitly, or the
    // literal would end after "/a".
    const Case cases[] = {
        {"open a file", platform::encodeHandOver({platform::HandOverKind::OpenFile, file}), 'A'},
        {"open new", platform::encodeHandOver({platform::HandOverKind::OpenNew, ""}), 'A'},
        {"relative path", "QSETF" + lengthBytes(5) + "a.txt", 'R'},
        {"empty path", "QSETF" + lengthBytes(0), 'R'},
        {"new with a path", "QSETN" + lengthBytes(3) + "/ab", 'R'},
        {"unknown request", "QSETX" + lengthBytes(0), 'R'},
        {"no magic", "HELLO, world", 'R'},
        {"path with a zero byte", "QSETF" + lengthBytes(4) + std::string("/a\0b", 4), 'R'},
        {"length too large", "QSETF" + lengthBytes(100000) + "/x", 'R'},
        {"bytes after the request", "QSETN" + lengthBytes(0) + "QSETN", 'R'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sendRaw(c.bytes), c.reply) << c.what;

    // Nothing reaches the program but the accepted requests, in their order.
    platform::HandOver request;
    // sendRaw left the accepted requests in the queue. Two come out and the third call finds
    // nothing, so the refused ones left no trace.
    ASSERT_TRUE(platform::takeHandOver(request));
    EXPECT_EQ(request.kind, platform::HandOverKind::OpenFile);
    EXPECT_EQ(request.path, file);
    ASSERT_TRUE(platform::takeHandOver(request));
    EXPECT_EQ(request.kind, platform::HandOverKind::OpenNew);
    EXPECT_FALSE(platform::takeHandOver(request));
}

TEST_F(SecondStartTest, TheSocketIsPrivateAndBelongsToItsConfigurationFolder) {
    ASSERT_TRUE(startProgram());
    std::string socket = platform::instanceSocketPath(configFolder());
    ASSERT_FALSE(socket.empty());
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a socket elsewhere would fail the check
    // for a socket.
    ASSERT_EQ(lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    // 0077 covers the rights of the group and of all others; no bit of it may be set.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "nobody else may connect";

    struct stat folderStat {};
    ASSERT_EQ(stat(kernel::runtimeFolder().c_str(), &folderStat), 0);
    EXPECT_EQ(folderStat.st_mode & 0077, 0u);

    // Another configuration folder is another program: nobody listens there.
    std::string other = folder() + "/andere";
    EXPECT_NE(platform::instanceSocketPath(other), socket);
    EXPECT_FALSE(platform::sendHandOver(other, {platform::HandOverKind::OpenNew, ""}));
    // The same folder named another way is the same program.
    EXPECT_EQ(platform::instanceSocketPath(configFolder() + "/."), socket);
}

TEST(HandOverRequest, TheCommandLineFileIsMadeAbsolute) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    platform::HandOver none = platform::handOverFor("");
    EXPECT_EQ(none.kind, platform::HandOverKind::OpenNew);
    // The detour through sub is folded away and the current folder put in front. The receiving
    // program may run in another folder, so a relative path would mean a different file there.
    platform::HandOver relative = platform::handOverFor("sub/../brief.dtp");
    EXPECT_EQ(relative.kind, platform::HandOverKind::OpenFile);
    EXPECT_EQ(relative.path, std::string(cwd) + "/brief.dtp");
    EXPECT_EQ(platform::handOverFor("/a/b.dtp").path, "/a/b.dtp");
}

TEST_F(SecondStartTest, ASocketLeftByAProgramThatDiedIsTakenOver) {
    // The path is asked for before the program starts, because the dead socket must already lie
    // there when it does.
    std::string socketPath = platform::instanceSocketPath(configFolder());
    ASSERT_FALSE(socketPath.empty());
    // A bound socket nobody listens on any more.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short array inside the structure. The strict comparison leaves room for the
    // closing zero that is copied along with the path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // bind creates the socket file, and close does not remove it. With no listener behind it, a
    // connection is refused, just as after a crash.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);

    ASSERT_TRUE(startProgram());
    EXPECT_TRUE(platform::listeningForHandOvers());
    EXPECT_EQ(documentFrames().size(), 1u);
}

TEST_F(SecondStartTest, ARunningProgramThatRefusesMakesTheStartFail) {
    std::string socketPath = platform::instanceSocketPath(configFolder());
    std::atomic<bool> listening{false};
    // Worked out in the same current folder as the start below, so both sides turn brief.dtp into
    // the same absolute path.
    const std::string expected = platform::encodeHandOver(platform::handOverFor("brief.dtp"));
    std::string received;
    // Another program that listens but refuses every request.
    std::thread refuser([&] {
        QLocalServer::removeServer(QString::fromStdString(socketPath));
        QLocalServer server;
        listening = server.listen(QString::fromStdString(socketPath));
        if (!listening || !server.waitForNewConnection(20000)) return;
        QLocalSocket* client = server.nextPendingConnection();
        // The request may come in pieces, so reading goes on until the expected length is reached
        // or nothing arrives for five seconds.
        while (received.size() < expected.size() && client->waitForReadyRead(5000))
            received += client->readAll().toStdString();
        client->write("R", 1);
        client->waitForBytesWritten(2000);
        client->disconnectFromServer();
    });
    // The start must not begin earlier: with nobody listening it would become the first program
    // itself and succeed.
    while (!listening)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    EXPECT_FALSE(startProgram("brief.dtp"));
    // After join() the received bytes can be read without a lock, as the other thread has ended.
    refuser.join();
    EXPECT_EQ(received, expected) << "the start offered its request";
    EXPECT_TRUE(documentFrames().empty());
    EXPECT_FALSE(platform::listeningForHandOvers());
}

namespace {

// A client connected to the socket that sends nothing, as a stuck or hostile program would.
int idleClient(const std::string& socketPath) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the program has closed its end of the connection (the client reads end of file).
bool closedByTheProgram(int fd) {
    char byte = 0;
    return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

} // namespace

TEST_F(SecondStartTest, IdleConnectionsAreCappedAndDroppedAndARealStartStillGetsThrough) {
    ASSERT_TRUE(startProgram());
    platform::setHandOverIdleLimit(60000);
    const std::string socketPath = platform::instanceSocketPath(configFolder());
    std::vector<int> clients;
    for (int i = 0; i < 100; ++i) {
        int fd = idleClient(socketPath);
        ASSERT_GE(fd, 0) << i;
        clients.push_back(fd);
        harness::runUntilIdle();
    }
    // Every connection was taken in, and only the newest 32 stay open.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto closedCount = [&] {
        int n = 0;
        for (int fd : clients)
            n += closedByTheProgram(fd) ? 1 : 0;
        return n;
    };
    while (closedCount() < 68 && std::chrono::steady_clock::now() < deadline) {
        harness::runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(closedCount(), 68);
    EXPECT_EQ(platform::openHandOverConnections(), 32u);
    EXPECT_TRUE(closedByTheProgram(clients.front()));
    EXPECT_FALSE(closedByTheProgram(clients.back()));

    // A real request still gets its answer.
    EXPECT_EQ(sendRaw(platform::encodeHandOver(platform::handOverFor(""))), 'A');

    // Connections that stay silent past the idle limit are dropped.
    platform::setHandOverIdleLimit(50);
    int late = idleClient(socketPath);
    ASSERT_GE(late, 0);
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!closedByTheProgram(late) && std::chrono::steady_clock::now() < deadline) {
        harness::runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(closedByTheProgram(late));
    platform::setHandOverIdleLimit(0);
    for (int fd : clients)
        close(fd);
    close(late);
}
