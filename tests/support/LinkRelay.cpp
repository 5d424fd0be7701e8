/*
 * Relays bytes between test clients and a PostgreSQL server on one background thread, reading the
 * client's messages to find each statement run and cutting every connection when the chosen one
 * comes. The constructor binds the listener and starts run(), which polls the listener and both
 * sockets of each Link. Server bytes go straight to the client; client bytes are buffered in
 * Link::pending and passOn forwards them one whole message at a time. The test thread reaches
 * run() through atomic flags (cut, resume, stop) and through the mutex-guarded cut target and
 * statement list that cutAt and takeStatements use.
 */
#include "support/LinkRelay.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <map>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The protocol's request codes that come before the start message.
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssRequest = 80877104;

// Reads the four bytes at `at` as an unsigned number in network order; the caller makes sure four
// bytes are there. For example, bytes 00 00 00 08 give 8.
quint32 bigEndian(const std::string &bytes, size_t at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) | (quint32(quint8(bytes[at + 2])) << 8)
           | quint32(quint8(bytes[at + 3]));
}

// The zero-ended text at `at`; `at` moves past it.
std::string cString(const std::string &message, size_t &at)
{
    // With no terminator the text is empty and `at` moves to the end, so any later read from the
    // same message also gives empty text.
    const size_t end = message.find('\0', at);
    if (end == std::string::npos) {
        at = message.size();
        return {};
    }
    std::string text = message.substr(at, end - at);
    at = end + 1;
    return text;
}

// Loops because send may write only part of the data. MSG_NOSIGNAL stops a peer that has closed
// from raising SIGPIPE and ending the test process; that failure comes back as false instead.
bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Tries each address getaddrinfo finds for host:port, in order, until one connects. Returns -1
// when none connects or the name does not resolve.
int connectTo(const QString &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

// One client's connection and the server's end of it.
struct Link {
    // The socket accepted from the client.
    int client = -1;
    // The relay's own connection to the real server.
    int server = -1;
    std::string pending;  // the client's bytes not yet a whole message
    bool started = false;  // past the start message: typed messages follow
    std::map<std::string, std::string> prepared;  // statement name -> text

    // Shuts each end down before closing it, so the peer sees the end at once. Each end is set to
    // -1, so a second call does nothing.
    void close()
    {
        for (int *fd : {&client, &server})
            if (*fd >= 0) {
                ::shutdown(*fd, SHUT_RDWR);
                ::close(*fd);
                *fd = -1;
            }
    }
};

}  // namespace

LinkRelay::LinkRelay(const QString &host, int port) : m_host(host), m_serverPort(port)
{
    // The listener is bound before the thread starts, so port() already holds the port when the
    // constructor returns.
    listen();
    m_thread = std::thread([this] { run(); });
}

// Binds to loopback on m_port. SO_REUSEADDR lets resume bind the same port again right after the
// old listener was closed. Returns false, with the listener at -1, when bind or listen fails.
bool LinkRelay::listen()
{
    // Not handed to a client the test starts as a process: the port would
    // stay open in it once the relay closed it here.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(m_port));  // 0 the first time: a free one
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listener, 16) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return false;
    }
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size);
    // The port the system picked on the first call; later calls bind this same port again.
    m_port = ntohs(address.sin_port);
    return true;
}

void LinkRelay::resume()
{
    // run() clears the flag only after it has listened again (if the link was cut), so this wait
    // in 10 ms steps returns once connections are taken.
    m_resumeNow = true;
    while (m_resumeNow)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

LinkRelay::~LinkRelay()
{
    // run() checks m_stop on every round, and poll waits at most 50 ms, so the join takes about
    // that long.
    m_stop = true;
    m_thread.join();
}

platform::DbConfig LinkRelay::through(platform::DbConfig config) const
{
    config.host = QStringLiteral("127.0.0.1");
    config.port = m_port;
    // Plain text, because the relay must read the messages it passes on.
    config.sslMode = QStringLiteral("disable");
    return config;
}

void LinkRelay::cutAt(const QString &part, int occurrence, bool after)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_part = part;
    m_occurrence = occurrence;
    // Resetting the count makes occurrences count from this call. The lock is needed because the
    // relay thread reads these fields.
    m_seen = 0;
    m_after = after;
}

QStringList LinkRelay::takeStatements()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList taken;
    // The list is swapped out under the lock, so the relay thread keeps appending to a fresh one.
    taken.swap(m_statements);
    return taken;
}

void LinkRelay::run()
{
    std::vector<Link> links;
    // Closes every link and the listener, so no connection is taken until resume listens again.
    auto cutEverything = [&] {
        for (Link &link : links)
            link.close();
        links.clear();
        if (m_listener >= 0) {
            ::close(m_listener);
            m_listener = -1;
        }
        m_cut = true;
    };
    // Whether the statement `text` is the one to cut at; it is noted as
    // passed on otherwise.
    auto cutsAt = [&](const std::string &text) {
        const QString statement = QString::fromStdString(text);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only statements whose text matches the part raise m_seen, and an empty part never
        // matches. Example: with part "insert" and occurrence 2, the first INSERT is noted and
        // passed on with m_seen at 1; the second makes m_seen 2 and is cut at. A statement cut at
        // is not added to m_statements.
        if (!m_part.isEmpty() && statement.contains(m_part, Qt::CaseInsensitive) && ++m_seen == m_occurrence)
            return true;
        m_statements << statement;
        return false;
    };
    // Passes on each whole message the client sent; false once the link
    // is cut or the connection ended.
    auto passOn = [&](Link &link) {
        for (;;) {
            // Before the start message, messages have no type byte: a four-byte length that counts
            // itself, then a four-byte code. Eight bytes is the least needed to read both. After
            // an SSL or GSS request, the next message is still untyped.
            if (!link.started) {
                if (link.pending.size() < 8 || link.pending.size() < bigEndian(link.pending, 0))
                    return true;
                const size_t size = bigEndian(link.pending, 0);
                const quint32 code = bigEndian(link.pending, 4);
                // After the encryption requests the start message follows.
                link.started = code != kSslRequest && code != kGssRequest;
                if (!sendAll(link.server, link.pending.data(), size))
                    return false;
                link.pending.erase(0, size);
                continue;
            }
            // A typed message is one type byte, then a four-byte length that counts itself but not
            // the type byte. For example, a length of 12 means 13 bytes. A message not yet whole
            // waits for more bytes.
            if (link.pending.size() < 5 || link.pending.size() < 1 + size_t(bigEndian(link.pending, 1)))
                return true;
            const size_t size = 1 + bigEndian(link.pending, 1);
            const std::string message = link.pending.substr(0, size);
            // The body starts after the type byte and the length.
            size_t at = 5;
            std::string statement;
            bool runs = false;
            switch (message[0]) {
            case 'Q': {
                // Qt's driver prepares and runs a statement with values in
                // words: "PREPARE name AS ...", then "EXECUTE name (...)".
                statement = cString(message, at);
                static const std::regex prepare("^\\s*PREPARE\\s+(\\w+)\\s+AS\\s+", std::regex::icase);
                static const std::regex execute("^\\s*EXECUTE\\s+(\\w+)", std::regex::icase);
                std::smatch words;
                // A PREPARE stores the text after AS under its name. It is not a run, so it is
                // neither cut at nor noted. An EXECUTE takes the stored text; an unknown name
                // gives empty text. Any other simple query runs as its own text.
                if (std::regex_search(statement, words, prepare)) {
                    link.prepared[words[1]] = words.suffix();
                } else {
                    if (std::regex_search(statement, words, execute))
                        statement = link.prepared[words[1]];
                    runs = true;
                }
                break;
            }
            // A Parse message holds the statement name, then its text. It is stored only; running
            // it comes with the Bind.
            case 'P': {
                const std::string name = cString(message, at);
                link.prepared[name] = cString(message, at);
                break;
            }
            case 'B': {
                cString(message, at);  // the portal
                // The run is counted at the Bind, using the text parsed under the statement name
                // that follows the portal.
                statement = link.prepared[cString(message, at)];
                runs = true;
                break;
            }
            default:
                break;
            }
            if (runs && cutsAt(statement)) {
                bool after = false;
                {
                    // Read under the lock, because cutAt may change it from the test thread.
                    std::lock_guard<std::mutex> lock(m_mutex);
                    after = m_after;
                }
                // Passed on first, the server reads it before it sees the
                // link end.
                if (after && sendAll(link.server, message.data(), size))
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                // Returning false with m_cut set tells the loop in run that `links` is already
                // empty.
                cutEverything();
                return false;
            }
            // Messages of any other type are passed on unchanged, along with the prepares above.
            if (!sendAll(link.server, message.data(), size))
                return false;
            link.pending.erase(0, size);
        }
    };

    // One buffer serves every recv, so each socket yields at most 64 KiB per round.
    char buffer[65536];
    while (!m_stop) {
        // A cut asked for by cut() is carried out here, so only the relay thread touches the
        // sockets.
        if (m_cutNow && !m_cut)
            cutEverything();
        // When cut, the target is cleared so the same statement does not cut again, and the relay
        // listens on the same port. If listening fails, m_cut stays true. The flag is cleared
        // last, which releases resume().
        if (m_resumeNow) {
            if (m_cut) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_part.clear();
                }
                m_cutNow = false;
                m_cut = !listen();
            }
            m_resumeNow = false;
        }
        // Rebuilt each round in a fixed order: the listener first when open, then each link's
        // client and server in the order of `links`. The indexing below relies on this order.
        std::vector<pollfd> watched;
        if (m_listener >= 0)
            watched.push_back({m_listener, POLLIN, 0});
        for (const Link &link : links) {
            watched.push_back({link.client, POLLIN, 0});
            watched.push_back({link.server, POLLIN, 0});
        }
        // The timeout means the flags are checked even when nothing arrives; a timeout or an error
        // just starts the next round.
        if (::poll(watched.data(), watched.size(), 50) <= 0)
            continue;
        size_t w = 0;
        if (m_listener >= 0 && (watched[w++].revents & POLLIN)) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                // Each client gets its own server connection. If the server cannot be reached, the
                // client is closed at once.
                const int server = connectTo(m_host, m_serverPort);
                if (server < 0) {
                    ::close(client);
                } else {
                    // Each message goes on at once, as libpq sends it.
                    const int yes = 1;
                    for (int fd : {client, server})
                        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                    links.push_back(Link{client, server, {}, false, {}});
                }
            }
        }
        // The links as polled (one accepted since is not in `watched`).
        const size_t polled = (watched.size() - w) / 2;
        std::vector<bool> ended(links.size(), false);
        for (size_t i = 0; i < polled && !m_cut; ++i) {
            Link &link = links[i];
            const short fromClient = watched[w + 2 * i].revents;
            const short fromServer = watched[w + 2 * i + 1].revents;
            // The server's bytes go to the client unread. On a hang-up or error the recv returns 0
            // or fails, and that ends the link.
            if (fromServer & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(link.server, buffer, sizeof buffer, 0);
                // An ended link skips its client side this round.
                if (n <= 0 || !sendAll(link.client, buffer, size_t(n))) {
                    ended[i] = true;
                    continue;
                }
            }
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(link.client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    ended[i] = true;
                    continue;
                }
                link.pending.append(buffer, size_t(n));
                if (!passOn(link)) {
                    // A cut has closed every link and emptied `links`, so the loop must stop
                    // before it reaches a link that is gone.
                    if (m_cut)
                        break;
                    ended[i] = true;
                }
            }
        }
        if (m_cut)
            continue;
        // Erasing from the back keeps the indices of the links still to check valid.
        for (size_t i = links.size(); i-- > 0;)
            if (i < ended.size() && ended[i]) {
                links[i].close();
                links.erase(links.begin() + long(i));
            }
    }
    // Reached once m_stop is set: whatever is still open is closed on the relay thread.
    for (Link &link : links)
        link.close();
    if (m_listener >= 0)
        ::close(m_listener);
}
