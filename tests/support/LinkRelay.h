#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/start/DbConfig.h"

// The link between a client and a PostgreSQL server, with the test between
// them: every byte is passed on both ways, and the statements the client
// sends are read as they go (each run of a statement: a simple query, the
// binding of one prepared by the protocol, the EXECUTE of one prepared in
// words, each known by the text it was prepared with). Once the statement chosen comes, the link
// is cut before it reaches the server: every connection through the relay
// is closed and no new one is taken, as when the server stops or the
// network breaks. Plain links only: the client is told sslmode=disable.
class LinkRelay {
public:
    // Listens on a free port of 127.0.0.1 and relays to host:port.
    LinkRelay(const QString &host, int port);
    ~LinkRelay();
    LinkRelay(const LinkRelay &) = delete;
    LinkRelay &operator=(const LinkRelay &) = delete;

    // `config` reaching its server through the relay.
    platform::DbConfig through(platform::DbConfig config) const;
    int port() const { return m_port; }

    // Cuts the link at the `occurrence`-th statement (from 1) whose text
    // holds `part` (case aside), counted from now; `after`: once the
    // statement has reached the server (which runs it, its answer lost).
    void cutAt(const QString &part, int occurrence = 1, bool after = false);
    // Cuts it now.
    void cut() { m_cutNow = true; }
    bool isCut() const { return m_cut; }
    // Takes connections again on the same port, as a server started again;
    // returns once it does.
    void resume();
    // The text of each statement passed on since the last call, in order.
    QStringList takeStatements();

private:
    void run();
    bool listen();

    int m_listener = -1;
    int m_port = 0;
    QString m_host;
    int m_serverPort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cutNow{false};
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_resumeNow{false};
    std::mutex m_mutex;  // guards what follows
    QString m_part;
    int m_occurrence = 0;
    int m_seen = 0;
    bool m_after = false;
    QStringList m_statements;
    std::thread m_thread;
};
