#pragma once

#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A link between the client and a server that the test cuts: every
// connection made to port() is passed on to the server at `serverPort` on
// this host, byte for byte, until the test cuts it. Cut on a COMMIT, it
// closes both ends when the client sends one: before passing it on (the
// server never sees it and rolls the transaction back) or just after (the
// server commits, the client never hears it). The server link must be
// plain (sslmode=disable) for the relay to see the COMMIT.
class Relay {
public:
    enum class OnCommit { Pass, CutBefore, CutAfter };

    explicit Relay(int serverPort) : m_serverPort(serverPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t size = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Relay()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
        for (const Pair &p : m_pairs) {
            ::close(p.client);
            ::close(p.server);
        }
    }
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;

    int port() const { return m_port; }
    // What the next COMMIT a client sends meets (once; then Pass again).
    void onCommit(OnCommit what) { m_onCommit = what; }
    // Closes every connection passed on so far, both ends.
    void cutAll() { m_cutAll = true; while (m_cutAll) ::usleep(10000); }
    // Whether a COMMIT was cut.
    bool cut() const { return m_cut; }

private:
    struct Pair {
        int client, server;
    };

    void run()
    {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
            for (const Pair &p : m_pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            ::poll(fds.data(), fds.size(), 20);
            if (m_cutAll) {
                closeAll();
                m_cutAll = false;
                continue;
            }
            if (fds[0].revents & POLLIN)
                accept();
            for (size_t i = 0; i < m_pairs.size(); ++i) {
                const pollfd &c = fds[1 + 2 * i], &s = fds[2 + 2 * i];
                bool ended = false;
                if (c.revents & (POLLIN | POLLHUP | POLLERR))
                    ended = !pass(m_pairs[i].client, m_pairs[i].server, true);
                if (!ended && (s.revents & (POLLIN | POLLHUP | POLLERR)))
                    ended = !pass(m_pairs[i].server, m_pairs[i].client, false);
                if (ended) {
                    ::close(m_pairs[i].client);
                    ::close(m_pairs[i].server);
                    m_pairs.erase(m_pairs.begin() + long(i));
                    break;  // the descriptors polled no longer match
                }
            }
        }
    }
    void accept()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(m_serverPort));
        if (::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        m_pairs.push_back({client, server});
    }
    // False when the link is to end.
    bool pass(int from, int to, bool fromClient)
    {
        char buffer[65536];
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        const QByteArray bytes(buffer, int(n));
        const OnCommit onCommit = m_onCommit;
        const bool commit = fromClient && onCommit != OnCommit::Pass && bytes.startsWith('Q') && bytes.contains("COMMIT");
        if (commit && onCommit == OnCommit::CutBefore) {
            m_onCommit = OnCommit::Pass;
            m_cut = true;
            return false;
        }
        if (::send(to, buffer, size_t(n), MSG_NOSIGNAL) != n)
            return false;
        if (commit) {
            m_onCommit = OnCommit::Pass;
            m_cut = true;
            ::usleep(100000);  // the server reads the COMMIT before it sees the link end
            return false;
        }
        return true;
    }
    void closeAll()
    {
        for (const Pair &p : m_pairs) {
            ::close(p.client);
            ::close(p.server);
        }
        m_pairs.clear();
    }

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::vector<Pair> m_pairs;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cutAll{false};
    std::atomic<bool> m_cut{false};
    std::atomic<OnCommit> m_onCommit{OnCommit::Pass};
    std::thread m_thread;
};
