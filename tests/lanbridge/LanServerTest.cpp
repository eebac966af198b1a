// lanserver's TCP side in process, against clients on real sockets.
#include "LanServerProcess.h"
#include "core/NumberFormat.h"
#include "lanbridge/server/LanServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>

using namespace quib;
using namespace quib::bridgetest;
using namespace std::string_literals;

namespace {

// A plain non-blocking socket, so the test decides when (and whether) the client reads.
class TRawClient {
public:
    explicit TRawClient(int port) {
        Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // A small receive window: unread answers pile up at the server soon.
        int size = 64 << 10;
        ::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Connected = ::connect(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) | O_NONBLOCK);
    }
    ~TRawClient() { ::close(Fd); }

    // What the network took of data right now (0 when it takes nothing).
    size_t Write(std::string_view data) const {
        ssize_t n = ::send(Fd, data.data(), data.size(), MSG_NOSIGNAL);
        return n > 0 ? size_t(n) : 0;
    }
    // Whatever has arrived.
    std::string Read() const {
        std::string data;
        char chunk[1 << 16];
        ssize_t n;
        while ((n = ::recv(Fd, chunk, sizeof chunk, 0)) > 0) data.append(chunk, size_t(n));
        return data;
    }

    bool Connected = false;

private:
    int Fd = -1;
};

}  // namespace

TEST(LanServer, HoldsBackAClientThatDoesNotReadItsAnswers) {
    TLanServer server(FreePort());
    ASSERT_TRUE(server.Start());
    TRawClient greedy(server.Port());
    ASSERT_TRUE(greedy.Connected);

    // Far more requests than the server and the network buffers could ever hold between them.
    std::string requests;
    const int count = 3'000'000;
    for (int i = 0; i < count; ++i) requests.append(IntToStr(i)).append(" hellolinux").push_back('\0');

    // Write without reading until the network takes nothing more for a while.
    size_t written = 0;
    for (int idle = 0; idle < 20;) {
        ASSERT_LT(written, requests.size()) << "every request was read, though no answer was";
        size_t n = greedy.Write(std::string_view(requests).substr(written));
        written += n;
        idle = n ? 0 : idle + 1;
        QTest::qWait(5);
    }
    EXPECT_LE(server.QueuedAnswerBytes(), TLanServer::MaxQueuedAnswers + 64);
    EXPECT_LE(server.HeldRequestBytes(), 2 * TLanServer::ReadChunk);

    // Another client is served meanwhile.
    QTcpSocket other;
    other.connectToHost("127.0.0.1", quint16(server.Port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.state() == QAbstractSocket::ConnectedState; }, 10000));
    other.write("b1 hellolinux\0", 14);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.bytesAvailable() >= 10; }, 10000));
    EXPECT_EQ(other.readAll().toStdString(), "b1 imhere\0"s);

    // Now the first client reads: every request it completed is answered, in order.
    size_t expected = size_t(std::count(requests.begin(), requests.begin() + qsizetype(written), '\0'));
    std::string answers;
    size_t answered = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::string data = greedy.Read();
            answered += size_t(std::count(data.begin(), data.end(), '\0'));
            answers += data;
            return answered >= expected;
        },
        60000))
        << answered << " of " << expected;
    QTest::qWait(50);
    answers += greedy.Read();
    size_t start = 0;
    for (size_t i = 0; i < expected; ++i) {
        size_t end = answers.find('\0', start);
        ASSERT_NE(end, std::string::npos) << i;
        ASSERT_EQ(answers.substr(start, end - start), IntToStr(int64_t(i)) + " imhere");
        start = end + 1;
    }
    EXPECT_EQ(start, answers.size()) << "answers beyond the complete requests";
}
