// The client's own thread: nothing a broker's host does holds its owner.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "collection/mqtt_client.h"

namespace qel {
namespace {

// A loopback port whose host takes no connection: its listening queue is full, so the
// system drops every further handshake and a connect waits until it gives up (minutes).
class SilentHost {
public:
    SilentHost() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            ADD_FAILURE() << "no listening socket";
        m_port = ntohs(at.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            (void)::connect(filler, reinterpret_cast<sockaddr*>(&at), sizeof at);
            m_fillers.push_back(filler);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~SilentHost() {
        for (const int f : m_fillers) ::close(f);
        ::close(m_listener);
    }
    SilentHost(const SilentHost&) = delete;
    SilentHost& operator=(const SilentHost&) = delete;
    [[nodiscard]] int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

TEST(MqttClient, EndsAtOnceWhileAHostDoesNotAnswerItsConnect) {
    const SilentHost host;
    MqttSettings settings;
    settings.broker = parse_broker("mqtt://127.0.0.1:" + std::to_string(host.port()));
    const auto begin = std::chrono::steady_clock::now();
    {
        const MqttClient client(settings, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(client.connected());
    }
    // Its loop notices the stop within its longest sleep; the connect alone would take minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
}

}  // namespace
}  // namespace qel
