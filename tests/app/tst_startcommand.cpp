#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QRect>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <linux/capability.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/start/CommandLine.h"
#include "app/StartUp.h"
#include "server/Schema.h"
#include "suite/Users.h"
#include "support/ClientStart.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_startcommand {

// The client started as a process, logged in from standard input, ending
// once its main window is up: what start-up measurements run.

namespace {

struct ClientRun {
    int exitCode = -1;
    QString errors;
    QString output;
    QStringList homeFiles;       // what the user's folder holds afterwards
    QStringList homeFilesBefore;  // and before the client started
    QStringList homeState;        // each of them with its owner, mode, size and times afterwards
    QStringList homeStateBefore;  // and before
};

QStringList filesIn(const QString &folder)
{
    QStringList files;
    // System: a link that leads nowhere, a named pipe.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// One entry under `root`, a link not followed: its path from `root`, owner,
// group, mode, size and the times its content and its inode last changed
// (a narrowed mode changes the last); "missing" when it cannot be read.
QString stateLine(const QString &root, const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QDir(root).relativeFilePath(path) + QStringLiteral(" missing");
    return QStringLiteral("%1 %2:%3 %4 %5 %6.%7 %8.%9")
        .arg(QDir(root).relativeFilePath(path))
        .arg(info.st_uid)
        .arg(info.st_gid)
        .arg(info.st_mode, 0, 8)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec)
        .arg(info.st_ctim.tv_sec)
        .arg(info.st_ctim.tv_nsec);
}

// Each of filesIn(folder) with its owner, group, mode, size and the times
// of its last change (of its content, and of its owner or mode): what a
// start that refused may not change.
QStringList stateOf(const QString &folder)
{
    QStringList state;
    for (const QString &file : filesIn(folder))
        state << stateLine(folder, QDir(folder).filePath(file));
    return state;
}

// `settings`, when given, is the user's settings file (ZORVIK/ostrevanic.ini);
// `prepare` makes anything else in the user's folder (the client's working
// folder too), or in its "system" folder, which stands for the system's
// configuration folders (XDG_CONFIG_DIRS). `dataDir`, when given, goes
// before the arguments as --data. Without `screen` the client has none: no
// QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY, as over ssh. `inChild`, when
// given, runs in the client's process before the client does.
ClientRun startClient(const QString &dataDir, const QStringList &arguments, const QByteArray &input,
                      const QHash<QString, QString> &environment = {}, const QByteArray &settings = {},
                      const std::function<void(const QDir &home)> &prepare = {}, bool screen = true,
                      const std::function<void()> &inChild = {})
{
    // Files made for the run have the modes a user's shell gives them, not
    // the 077 an earlier test's database left the process.
    const mode_t umaskBefore = ::umask(022);
    const auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
    QTemporaryDir home;  // the user's settings of the run, not the developer's
    if (!settings.isEmpty()) {
        EXPECT_TRUE(QDir(home.path()).mkpath(QStringLiteral("ZORVIK")));
        QFile file(home.filePath(QStringLiteral("ZORVIK/ostrevanic.ini")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    if (prepare)
        prepare(QDir(home.path()));
    const QStringList before = filesIn(home.path());
    const QStringList stateBefore = stateOf(home.path());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("system")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());  // as a desktop session has it
    if (!screen)
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home.path());
    if (inChild)
        p.setChildProcessModifier(inChild);
    runClientToItsEnd(p, QStringLiteral(OSTREVANIC_CLIENT),
                      (dataDir.isEmpty() ? QStringList() : QStringList{QStringLiteral("--data"), dataDir}) + arguments,
                      input, 60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError()),
            QString::fromLocal8Bit(p.readAllStandardOutput()), filesIn(home.path()), before, stateOf(home.path()),
            stateBefore};
}

// An access ACL as the kernel keeps it in its attribute, longer than a
// page: the owner may read and write, 600 users and the group may read, the
// user 4242 may write, and the mask lets that write through.
QByteArray longAcl()
{
    QByteArray value;
    auto number = [&](quint32 v, int bytes) {
        for (int b = 0; b < bytes; ++b)
            value.append(char((v >> (8 * b)) & 0xff));
    };
    auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        number(tag, 2);
        number(perm, 2);
        number(id, 4);
    };
    number(POSIX_ACL_XATTR_VERSION, 4);
    entry(ACL_USER_OBJ, 6, ACL_UNDEFINED_ID);
    entry(ACL_USER, 6, 4242);
    for (quint32 id = 10000; id < 10600; ++id)
        entry(ACL_USER, 4, id);
    entry(ACL_GROUP_OBJ, 4, ACL_UNDEFINED_ID);
    entry(ACL_MASK, 6, ACL_UNDEFINED_ID);
    entry(ACL_OTHER, 4, ACL_UNDEFINED_ID);
    return value;
}

// In a process of its own (the client's, before it runs): a mount
// namespace of its own with a tmpfs over `folder`, holding the settings
// file with `content` and the access ACL `acl`. Only calls a forked child
// of a threaded process may make.
bool settingsOnOwnTmpfs(const QByteArray &folder, const char *content, const QByteArray &acl)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", folder.constData(), "tmpfs", 0, "mode=0755") != 0)
        return false;
    char path[PATH_MAX];
    if (std::snprintf(path, sizeof path, "%s/ostrevanic.ini", folder.constData()) >= int(sizeof path))
        return false;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content, std::strlen(content)) == ssize_t(std::strlen(content));
    ::close(fd);
    return written && ::setxattr(path, "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) == 0;
}

// Why a tmpfs with the long ACL cannot be made here; empty when it can.
QString longAclNotKept()
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.path());
    const QByteArray acl = longAcl();
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(settingsOnOwnTmpfs(path, "", acl) ? 0 : 1);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("no tmpfs of its own could be mounted with it: that needs root, or the right to mount in a "
                              "mount namespace of one's own");
    return {};
}

// Nodes a refused start may not open: a named pipe, whose writer an open
// would wake. Every open of a watched one is seen.
class OpenWatch
{
public:
    OpenWatch() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() { ::close(m_fd); }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;
    void watch(const QString &path) { EXPECT_GE(::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN), 0); }
    // Whether a watched node was opened since the last call.
    bool opened()
    {
        bool any = false;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; (size = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (const char *p = buffer; p < buffer + size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                any = any || (event->mask & IN_OPEN);
                p += sizeof(inotify_event) + event->len;
            }
        return any;
    }

private:
    int m_fd;
};

// The data folder of a set whose one user is the clerk E77 (CRUZ, ANA;
// password "secret-pass-1"), closed so that the client started on it is
// the only one using it. `t` keeps the folder.
QString folderOfClerk(TestDatabase &t)
{
    suite::users::createUser(t.db(), {QStringLiteral("E77"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QString()},
                             QStringLiteral("secret-pass-1"), QStringLiteral("secret-pass-1"), QStringLiteral("VQ"));
    t.close();
    return t.config().dataDir;
}

// Stands where a PostgreSQL server would, on a port of 127.0.0.1, for the
// words a server sends: an encryption request is answered `encryption`
// ('N': none; 'S': yes, after which nothing more is said), and a start-up
// with the error `answer` makes of the user's and the database's names as
// the start-up gives them, cut to the 63 bytes a server keeps of a name.
class ServerStandIn {
public:
    using Answer = std::function<QByteArray(const QByteArray &user, const QByteArray &database)>;

    ServerStandIn(char encryption, Answer answer) : m_encryption(encryption), m_answer(std::move(answer))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ServerStandIn()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int port() const { return m_port; }

private:
    static bool readFully(int fd, char *buffer, size_t size)
    {
        for (size_t got = 0; got < size;) {
            const ssize_t n = ::recv(fd, buffer + got, size - got, 0);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    }
    static QByteArray int32(quint32 value)
    {
        const quint32 network = htonl(value);
        return QByteArray(reinterpret_cast<const char *>(&network), 4);
    }

    void answer(int fd)
    {
        for (;;) {
            quint32 length = 0;
            if (!readFully(fd, reinterpret_cast<char *>(&length), 4))
                return;
            length = ntohl(length);
            if (length < 8 || length > 10000)
                return;
            QByteArray body(int(length - 4), '\0');
            if (!readFully(fd, body.data(), body.size()))
                return;
            const quint32 code = ntohl(*reinterpret_cast<const quint32 *>(body.constData()));
            if (code == 80877103 || code == 80877104) {  // an encryption request (TLS, GSSAPI)
                const char reply = code == 80877103 ? m_encryption : 'N';
                ::send(fd, &reply, 1, MSG_NOSIGNAL);
                if (reply == 'S') {
                    char ignored[256];
                    while (::recv(fd, ignored, sizeof ignored, 0) > 0) {
                    }
                    return;
                }
                continue;
            }
            const QList<QByteArray> words = body.mid(4).split('\0');
            QByteArray user, database;
            for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
                if (words[i] == "user")
                    user = words[i + 1].left(63);
                else if (words[i] == "database")
                    database = words[i + 1].left(63);
            }
            const QByteArray fields = QByteArray("SFATAL") + '\0' + "VFATAL" + '\0' + "C28P01" + '\0' + 'M'
                                      + m_answer(user, database.isEmpty() ? user : database) + '\0' + '\0';
            const QByteArray error = 'E' + int32(quint32(fields.size() + 4)) + fields;
            ::send(fd, error.constData(), size_t(error.size()), MSG_NOSIGNAL);
            return;
        }
    }

    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            const timeval limit{10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            answer(fd);
            ::close(fd);
        }
    }

    char m_encryption;
    Answer m_answer;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace

TEST(StartCommand, LogsInFromStandardInputAndEndsOnceTheMainWindowIsShown)
{
    TestDatabase t;
    const QString dataDir = folderOfClerk(t);

    const QStringList args{QStringLiteral("--user"), QStringLiteral("e77"), QStringLiteral("--quit-when-shown")};
    EXPECT_EQ(startClient(dataDir, args, "secret-pass-1\n").exitCode, 0);

    const ClientRun refused = startClient(dataDir, args, "wrong-password\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("not correct"))) << refused.errors.toStdString();
    EXPECT_EQ(startClient(dataDir, {QStringLiteral("--user")}, "").exitCode, 1);
}

TEST(StartCommand, HelpPrintsTheOptionsAndStartsNothing)
{
    QTemporaryDir dataDir;
    const ClientRun help = startClient(dataDir.path(), {QStringLiteral("--user"), QStringLiteral("E77"), QStringLiteral("--help")}, "");
    EXPECT_EQ(help.exitCode, 0);
    for (const char *option : {"--add-user CODE", "--release-right", "--set-right CODE release on|off", "--report NAME.rpt",
                               "--data DIR", "--user CODE"})
        EXPECT_TRUE(help.output.contains(QLatin1String(option))) << option;
    EXPECT_TRUE(help.errors.isEmpty()) << help.errors.toStdString();
    EXPECT_TRUE(QDir(dataDir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "no database is made and nobody is asked to log in";
}

// On the shared server a first start, an upgrade and a refused connection
// print what matters in words and nothing of the driver or the server's notices.
TEST(StartCommand, OnTheServerAFirstStartAndAnUpgradePrintNothingAndARefusalOnlyWords)
{
    if (testBackends().size() < 2)
        GTEST_SKIP() << "needs OSTREVANIC_TEST_PG";
    TestDatabase t{platform::DbConfig::Backend::Postgres};
    const platform::DbConfig config = t.config();
    for (const QString &schema : {"patient_data", "build_file", "vestrel", "register", "patient_files", "billing", "station",
                                  "password"})
        t.db().exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    auto run = [&](const QString &port) {
        return startClient(QString(),
                           {QStringLiteral("--db-backend"), QStringLiteral("postgres"), QStringLiteral("--db-host"), config.host,
                            QStringLiteral("--db-port"), port, QStringLiteral("--db-name"), config.database,
                            QStringLiteral("--db-user"), config.user, QStringLiteral("--list-users")},
                           "", {{QStringLiteral("OSTREVANIC_DB_PASSWORD"), config.password}});
    };
    const ClientRun first = run(QString::number(config.port));
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.errors, QString()) << "a first start";
    EXPECT_TRUE(first.output.contains(QLatin1String("(no users)"))) << first.output.toStdString();

    // An upgrade that rebuilds tables and makes the users' functions anew.
    t.db().exec("DROP TABLE password.tbLoginFailure");
    t.db().exec("UPDATE password.tbSchemaVersion SET Version = 1");
    t.db().exec("UPDATE vestrel.tbSchemaVersion SET Version = 19");
    t.db().exec("UPDATE register.tbSchemaVersion SET Version = 6");
    const ClientRun upgrade = run(QString::number(config.port));
    EXPECT_EQ(upgrade.exitCode, 0);
    EXPECT_EQ(upgrade.errors, QString()) << "an upgrade";
    EXPECT_EQ(t.db().scalar("SELECT Version FROM register.tbSchemaVersion").toInt(), server::schemas::registerDb().version);

    // Nothing listens on the port: the refusal in words, once.
    const ClientRun refused = run(QStringLiteral("1"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.startsWith(QLatin1String("The database could not be opened"))) << refused.errors.toStdString();
    EXPECT_TRUE(refused.errors.contains(QLatin1String("Cannot connect to the"))) << refused.errors.toStdString();
    EXPECT_FALSE(refused.errors.contains(QLatin1String("QPSQL"))) << refused.errors.toStdString();
    EXPECT_EQ(refused.errors.count(QLatin1String("Cannot connect")), 1) << refused.errors.toStdString();
}

// A mistyped, misplaced or contradictory word or setting, wherever it is
// given, ends the start in words that name it as written, where it came
// from and what it may be: nothing is opened or made, and the workstation
// never works alone on an embedded database of its own while the clinic's
// server was meant.
TEST(StartCommand, AMistypedDatabaseSettingIsRefusedAndNothingIsMade)
{
    QTemporaryDir dir;
    const QString dataDir = dir.filePath(QStringLiteral("data"));
    auto privateFile = [&](const QString &name, const QByteArray &content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        return path;
    };
    const QString passwordFile = privateFile(QStringLiteral("db password"), "secret\n");
    // The password files read are in the run's home folder: one below
    // /tmp, which every user may write, is refused before it is read.
    auto passwordIn = [](const char *name, const QByteArray &content) {
        return [=](const QDir &home) {
            QFile file(home.filePath(QLatin1String(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        };
    };
    const QByteArray server = "host=db.clinic.example\nport=5432\nname=ostrevanic\nuser=clerk\npasswordFile="
                              + passwordFile.toUtf8() + "\n";
    const QByteArray group = "[database]\n";
    OpenWatch unopened;
    auto unreachable = [](const QString &file) { return "[database]\nbackend=PostgreSQL\nhost=127.0.0.1\nport=1\npasswordFile=" + file.toUtf8() + "\n"; };

    struct Case {
        const char *what;
        QByteArray settings;  // the settings file
        QStringList arguments;
        QHash<QString, QString> environment;
        QStringList said;  // each in the message
        std::function<void(const QDir &home)> prepare = {};
    };
    // What stands where the settings file belongs, instead of a file.
    auto settingsAs = [](const std::function<void(const QString &path)> &make) {
        return [make](const QDir &home) {
            EXPECT_TRUE(home.mkpath(QStringLiteral("ZORVIK")));
            make(home.filePath(QStringLiteral("ZORVIK/ostrevanic.ini")));
        };
    };
    const Case cases[] = {
        {"a mistyped backend with the server's settings", group + "backend=postgress\n" + server, {}, {},
         {"backend=postgress in the [database] group of", "ZORVIK/ostrevanic.ini", "use sqlite", "or postgres"}},
        {"an unknown backend in the environment", {}, {}, {{"OSTREVANIC_DB_BACKEND", "pgsql"}},
         {"OSTREVANIC_DB_BACKEND=pgsql", "use sqlite", "or postgres"}},
        {"an unknown backend on the command line", {}, {"--db-backend", "SQLight"}, {},
         {"--db-backend SQLight", "use sqlite", "or postgres"}},
        {"the server's host with the embedded backend", group + "backend=sqlite\n" + server, {}, {},
         {"host=db.clinic.example", "user=clerk", "backend is sqlite (set by backend=sqlite", "use backend postgres"}},
        {"a server's user on the command line, no backend set", {}, {"--db-user", "clerk"}, {},
         {"--db-user clerk on the command line", "backend is sqlite (as none was set)", "use backend postgres"}},
        {"the command line choosing the embedded backend over the file's server", group + "backend=postgres\n" + server,
         {"--db-backend", "sqlite"}, {},
         {"host=db.clinic.example in the [database] group", "set by --db-backend sqlite on the command line"}},
        {"a port that is not a number", {}, {"--db-host", "db.clinic.example", "--db-port", "abc"}, {},
         {"--db-port abc on the command line", "is not a port number", "1 to 65535"}},
        {"port 0", {}, {"--db-host", "db.clinic.example", "--db-port=0"}, {},
         {"--db-port 0 on the command line", "is not a port number", "1 to 65535"}},
        {"a port out of range in the environment", {}, {"--db-host=db.clinic.example"}, {{"OSTREVANIC_DB_PORT", "70000"}},
         {"OSTREVANIC_DB_PORT=70000", "1 to 65535"}},
        // An offset holds a ":" and no password: shown, as the advice quotes it.
        {"a time zone written as an offset", {}, {"--db-timezone", "UTC+08:00"}, {},
         {"The setting --db-timezone UTC+08:00 on the command line is an offset from UTC",
          "or the zone database's Etc/GMT-8 for a fixed UTC+08:00"}},
        {"a password file that does not exist", unreachable(QStringLiteral("~/no such password")), {}, {},
         {"/no such password does not exist."}},
        // One line of 5 MB: hashed as a password it kept the start busy for half a minute.
        {"a password file larger than any password", unreachable(QStringLiteral("~/large password")), {}, {},
         {"/large password is larger than any password", "5242881 bytes", "at most 1024 bytes"},
         passwordIn("large password", QByteArray(5 * 1024 * 1024, 'x') + "\n")},
        {"a password file of two lines", unreachable(QStringLiteral("~/two lines")), {}, {},
         {"/two lines holds more than one line"}, passwordIn("two lines", "secret\nsecret-too\n")},
        {"an empty password file", unreachable(QStringLiteral("~/empty password")), {}, {}, {"/empty password is empty"},
         passwordIn("empty password", "")},
        // One byte over the limit (a file of exactly 1 KiB is taken: tst_serverlink).
        {"a password file one byte over the limit", unreachable(QStringLiteral("~/over the limit")), {}, {},
         {"/over the limit is larger than any password", "1025 bytes"}, passwordIn("over the limit", QByteArray(1024, 'x') + "\n")},
        {"a named pipe for the password file", unreachable(QStringLiteral("~/pipe password")), {}, {},
         {"/pipe password is not a plain file but a named pipe"}, [&](const QDir &home) {
             const QString pipe = home.filePath(QStringLiteral("pipe password"));
             EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
             unopened.watch(pipe);
         }},
        {"a password file that is a link leading nowhere", unreachable(QStringLiteral("~/link to nowhere")), {}, {},
         {"/link to nowhere is a link to ", "/no such file, which does not exist."}, [](const QDir &home) {
             EXPECT_TRUE(QFile::link(home.filePath(QStringLiteral("no such file")), home.filePath(QStringLiteral("link to nowhere"))));
         }},
        {"a password file from the home folder", unreachable(QStringLiteral("~/pw")), {}, {},
         {"/pw holds more than one line"},
         [](const QDir &home) {
             QFile file(home.filePath(QStringLiteral("pw")));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("secret\nsecret-too\n");
             file.close();
             EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
         }},

        // The command line, read whole.
        {"a misspelt option", {}, {"--db-prot", "5433"}, {},
         {"The option --db-prot on the command line is not one the client knows (did you mean --db-port?)"}},
        {"an option as the last word, without its value", {}, {"--db-port"}, {},
         {"The option --db-port on the command line is its last word, without the value it needs (--db-port PORT)"}},
        {"an option followed by another where its value belongs", {}, {"--db-host", "--db-port", "5433"}, {},
         {"The option --db-host on the command line is followed by --db-port, an option, where its value belongs"}},
        {"an empty value", {}, {"--db-backend="}, {},
         {"The option --db-backend on the command line has an empty value", "--db-backend sqlite|postgres"}},
        {"an option given twice", {}, {"--data", dir.filePath(QStringLiteral("elsewhere"))}, {},
         {"The option --data is given 2 times on the command line"}},
        {"a word that is no option's value", {}, {"5433"}, {},
         {"The word \"5433\" on the command line is neither an option nor the value of one."}},
        {"a switch with a value", {}, {"--quit-when-shown=yes"}, {},
         {"The option --quit-when-shown on the command line takes no value (--quit-when-shown=yes)."}},
        {"an option of a command not given", {}, {"--param", "12/01/2026"}, {},
         {"The option --param on the command line goes with --report, which is not given."}},
        {"an option of the window beside a command", {}, {"--user", "E77"}, {},
         {"The option --user on the command line is for the client's window, which --list-users does not open."}},
        {"two commands", {}, {"--set-right", "E77", "release", "on"}, {},
         {"The commands --list-users and --set-right on the command line cannot go together"}},

        // The settings file, read as the client reads it.
        {"the group in another case", "[Database]\nbackend=postgres\nhost=db.clinic.example\n", {}, {},
         {"The group [Database] of ~/ZORVIK/ostrevanic.ini (line 1) differs from [database] only in case"}},
        {"a key in another case", group + "Backend=postgres\n", {}, {},
         {"The key Backend in the [database] group of ~/ZORVIK/ostrevanic.ini (line 2) differs from backend only in case"}},
        {"an unknown key", group + "prot=5433\n", {}, {},
         {"The key prot in the [database] group", "is not a setting of the client (did you mean port?)"}},
        {"settings outside any group", "backend=postgres\nhost=db.clinic.example\n", {}, {},
         {"holds settings before its first [group] line"}},
        {"a line that is no key=value", group + "backend=postgres\nport 5433\n", {}, {},
         {"Line 3 of the settings file ~/ZORVIK/ostrevanic.ini is neither a [group] nor a key=value line"}},
        {"an empty value", group + "backend=postgres\nport=\n", {}, {},
         {"The setting port in the [database] group", "has no value (port=)"}},
        {"a comma in the backend", group + "backend=mysql, oracle\n", {}, {},
         {"The setting backend in the [database] group", "holds a comma", "list of 2 values (\"mysql\", \"oracle\")"}},
        {"a comma in the host", group + "backend=postgres\nhost=db1.clinic.example,db2.clinic.example\n", {}, {},
         {"The setting host in the [database] group", "holds a comma"}},
        {"a comma in the port", group + "backend=postgres\nhost=db.clinic.example\nport=55422,55423\n", {}, {},
         {"The setting port in the [database] group", "(\"55422\", \"55423\")"}},
        {"a key given twice", group + "backend=postgres\nhost=db.clinic.example\nport=5432\nport=5433\n", {}, {},
         {"The setting port is given twice in the [database] group of ~/ZORVIK/ostrevanic.ini (lines 4 and 5)"}},
        {"a key given again in a second [database] group",
         group + "backend=postgres\nhost=db1.clinic.example\n\n[database]\nhost=db2.clinic.example\n", {}, {},
         {"The setting host is given twice in the [database] group of ~/ZORVIK/ostrevanic.ini (lines 3 and 6)"}},
        {"a \";\" in a value", group + "backend=postgres\nhost=127.0.0.1\nport=1\nname=ostre;vanic\n", {}, {},
         {"The setting name in the [database] group of ~/ZORVIK/ostrevanic.ini (line 5) holds a \";\"",
          "inside double quotes"}},
        {"a value in double quotes not closed", group + "backend=\"postgres\nhost=db.clinic.example\n", {}, {},
         {"The setting backend in the [database] group of ~/ZORVIK/ostrevanic.ini (line 2), backend=\"postgres, opens a "
          "double quote it does not close"}},
        {"a relative data folder", group + "data=clinic\n", {}, {},
         {"The setting data=clinic in the [database] group of ~/ZORVIK/ostrevanic.ini (line 2) is not a whole path"}},
        {"a relative password file", group + "backend=postgres\nhost=127.0.0.1\npasswordFile=../pw\n", {}, {},
         {"The setting passwordFile=../pw in the [database] group of ~/ZORVIK/ostrevanic.ini (line 4) is not a whole path"}},
        {"a relative root certificate", group + "backend=postgres\nhost=127.0.0.1\nsslrootcert=certs/root.crt\n", {}, {},
         {"The setting sslrootcert=certs/root.crt in the [database] group of ~/ZORVIK/ostrevanic.ini (line 4) is not a "
          "whole path"}},

        // What stands where the settings file belongs.
        {"a settings file that is a link leading nowhere", {}, {}, {},
         {"The settings file ~/ZORVIK/ostrevanic.ini is a link to ", "nowhere.ini, which does not exist."},
         settingsAs([](const QString &path) {
             EXPECT_TRUE(QFile::link(QFileInfo(path).dir().filePath(QStringLiteral("nowhere.ini")), path));
         })},
        {"a settings file in a loop of links", {}, {}, {},
         {"The settings file ~/ZORVIK/ostrevanic.ini is a link that leads back to itself"},
         settingsAs([](const QString &path) { EXPECT_TRUE(QFile::link(path, path)); })},
        {"a named pipe for the settings file", {}, {}, {},
         {"The settings file ~/ZORVIK/ostrevanic.ini is not a plain file but a named pipe"},
         settingsAs([&](const QString &path) {
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             unopened.watch(path);
         })},
        {"a link to a named pipe for the settings file", {}, {}, {},
         {"The settings file ~/ZORVIK/ostrevanic.ini is a link to ", "/pipe.ini, which is not a plain file but a named pipe"},
         settingsAs([&](const QString &path) {
             const QString pipe = QFileInfo(path).dir().filePath(QStringLiteral("../pipe.ini"));
             EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
             EXPECT_TRUE(QFile::link(QStringLiteral("../pipe.ini"), path));
             unopened.watch(pipe);
         })},
        {"a link to a device for the settings file", {}, {}, {},
         {"The settings file ~/ZORVIK/ostrevanic.ini is a link to /dev/null, which is not a plain file but a device"},
         settingsAs([](const QString &path) { EXPECT_TRUE(QFile::link(QStringLiteral("/dev/null"), path)); })},
        {"a folder for the settings file", {}, {}, {},
         {"The settings file ~/ZORVIK/ostrevanic.ini is not a plain file but a folder"},
         settingsAs([](const QString &path) { EXPECT_TRUE(QDir().mkpath(path)); })},

        // The environment.
        {"an unknown variable", {}, {}, {{"OSTREVANIC_DB_PROT", "5433"}},
         {"The variable OSTREVANIC_DB_PROT in the environment is not a setting of the client (did you mean OSTREVANIC_DB_PORT?)"}},
        {"a variable in another case", {}, {}, {{"Ostrevanic_Db_Host", "db.clinic.example"}},
         {"The variable Ostrevanic_Db_Host in the environment differs from OSTREVANIC_DB_HOST only in case"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QHash<QString, QString> environment = c.environment;
        environment.insert(QStringLiteral("OSTREVANIC_DB_PASSWORD"), QString());
        const ClientRun run = startClient(dataDir, QStringList{QStringLiteral("--list-users")} + c.arguments, "", environment,
                                          c.settings, c.prepare);
        EXPECT_EQ(run.exitCode, 1);
        for (const QString &said : c.said)
            EXPECT_TRUE(run.errors.contains(said)) << said.toStdString() << "\n" << run.errors.toStdString();
        for (const char *driver : {"QPSQL", "fe_sendauth", "(no users)", "timeout"})
            EXPECT_FALSE(run.errors.contains(QLatin1String(driver)) || run.output.contains(QLatin1String(driver)))
                << driver << "\n" << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataDir)) << "no data folder is made";
        EXPECT_EQ(run.homeFiles, run.homeFilesBefore) << "nothing is made in the user's folder";
        EXPECT_FALSE(unopened.opened()) << "a named pipe was opened";
    }
}

// A settings file read otherwise than the site meant it (another encoding,
// a NUL byte), one other users could rewrite, and a path with a "~" no
// shell made whole are refused in words that name the file and its line,
// never the text of a line that may hold a secret; nothing is made.
TEST(StartCommand, SettingsNotReadAsTheSiteMeantThemAreRefusedByFileAndLine)
{
    OpenWatch unopened;
    QTemporaryDir data;  // the per-user data folders of the runs
    const QString ini = QStringLiteral("~/ZORVIK/ostrevanic.ini");
    const QByteArray group = "[database]\n";
    auto modeOf = [](const QString &relative, mode_t mode) {
        return [=](const QDir &home) {
            EXPECT_EQ(::chmod(QFile::encodeName(home.filePath(relative)).constData(), mode), 0);
        };
    };
    auto write = [](const QString &path, const QByteArray &content) {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    auto owner = [](const QDir &home, const char *path, uid_t uid, gid_t gid, mode_t mode) {
        const QByteArray native = QFile::encodeName(home.filePath(QLatin1String(path)));
        EXPECT_EQ(::chown(native.constData(), uid, gid), 0) << path;
        EXPECT_EQ(::chmod(native.constData(), mode), 0) << path;
    };
    auto wide = [](QStringEncoder::Encoding encoding, const char16_t *text) {
        QStringEncoder encoder(encoding);
        return QByteArray(encoder(QString::fromUtf16(text)));
    };
    auto passwordFile = [](const QDir &home) {
        QFile file(home.filePath(QStringLiteral("pw")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("secret\nsecret-too\n");
        file.close();
        EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    };
    struct Case {
        const char *what;
        QByteArray settings;
        QStringList arguments;
        QHash<QString, QString> environment;
        QStringList said;
        QStringList notSaid = {};
        std::function<void(const QDir &home)> prepare = {};
        std::function<void()> inChild = {};  // the client run as another user
    };
    std::vector<Case> cases = {
        // What a Windows editor writes.
        {"a Latin-1 file", group + "# Praxis M\xfcller\n" + "data=~/Praxis M\xfcller\nuser=M\xfcller\n", {}, {},
         {"Line 3 of the settings file " + ini + " is not UTF-8 text", "Line 4 of the settings file " + ini,
          "save the file as UTF-8"}},
        {"a UTF-16 file", QByteArray("\xFF\xFE[\0d\0a\0t\0a\0b\0a\0s\0e\0]\0\n\0", 24), {}, {},
         {"The settings file " + ini + " is saved as UTF-16", "save it as UTF-8"}, {QString(QChar(u'\0'))}},
        // Without a byte-order mark, its first character no ASCII one.
        {"a UTF-16 file without its mark", wide(QStringEncoder::Utf16LE, u"\u0142 ustawienia kliniki\n[database]\ndata=~/klinika\n"),
         {}, {}, {"The settings file " + ini + " is saved as UTF-16", "save it as UTF-8"}, {"not UTF-8", "NUL byte"}},
        {"a big-endian UTF-16 file without its mark", wide(QStringEncoder::Utf16BE, u"\u00c5 [database]\nhost=db\n"), {}, {},
         {"The settings file " + ini + " is saved as UTF-16"}, {"not UTF-8", "NUL byte"}},
        {"a UTF-32 file", QByteArray("\xFF\xFE\0\0", 4) + wide(QStringEncoder::Utf32LE, u"[database]\ndata=~/clinic\n"), {}, {},
         {"The settings file " + ini + " is saved as UTF-32"}, {"UTF-16", "not UTF-8"}},
        {"a UTF-32 file without its mark", wide(QStringEncoder::Utf32BE, u"\u0142[database]\ndata=~/clinic\n"), {}, {},
         {"The settings file " + ini + " is saved as UTF-32"}, {"UTF-16", "not UTF-8"}},
        {"a NUL byte in a value", group + QByteArray("data=/srv/clinic\0data\n", 22), {}, {},
         {"Line 2 of the settings file " + ini + " holds a NUL byte"}, {"Broken filename"}},

        // Words.
        {"an unclosed group", "[database\ndata=/srv/clinic\n", {}, {},
         {"Line 1 of the settings file " + ini + ", \"[database\", opens a [group] without closing it"}, {"[databas]"}},
        {"an unknown backend", group + "backend=bogus\n", {}, {},
         {"backend=bogus in the [database] group of " + ini + " (line 2) is not a database backend"}},
        {"a port with a blank", group + "backend=postgres\nhost=db.clinic.example\nport=54 32\n", {}, {},
         {"port=54 32 in the [database] group of " + ini + " (line 4) is not a port number"}},
        {"a server's setting with sqlite", group + "backend=sqlite\n\nhost=db.clinic.example\n", {}, {},
         {"host=db.clinic.example in the [database] group of " + ini + " (line 4)",
          "backend=sqlite in the [database] group of " + ini + " (line 2)"}},
        {"a line holding a secret", group + "backend=postgres\npassword: TopSecret123\n", {}, {},
         {"Line 3 of the settings file " + ini + " is neither a [group] nor a key=value line"}, {"TopSecret123"}},
        {"a connection string pasted whole", group + "backend=postgres\nhost=db.clinic.example;password=TopSecret123\n"
         "user=clerk password=TopSecret456,TopSecret789\nname=\"ostrevanic\" password=TopSecret000\n", {}, {},
         {"The setting host in the [database] group of " + ini + " (line 3) holds a \";\"",
          "The setting user in the [database] group of " + ini + " (line 4) holds a comma",
          "The setting name in the [database] group of " + ini + " (line 5), name (its value not shown"},
         {"TopSecret"}},
        {"a comment after a value", group + "data=~/clinic   # evening copy\nport=5433\t; the old server\n", {}, {},
         {"The setting data in the [database] group of " + ini + " (line 2) has a comment after its value",
          "The setting port in the [database] group of " + ini + " (line 3) has a comment after its value"},
         {"evening copy"}},
        {"control characters in a line", group + "backend=\x1b[31mpostgres\r\x07\n\x1b[2Jport=5433\n[data\x1b[0mbase]\nhost=db\n", {},
         {}, {"backend=\\x1b[31mpostgres\\r\\x07 in the [database] group of " + ini + " (line 2)",
              "The key \\x1b[2Jport in the [database] group of " + ini + " (line 3)",
              "The group [data\\x1b[0mbase] of " + ini + " (line 4)"}},

        // Others may rewrite it: any of them could name a server of theirs.
        {"a settings file every user may write", group + "backend=sqlite\n", {}, {},
         {"The settings file " + ini + " may be written by other users (permissions 0666", "chmod 644 " + ini},
         {}, modeOf(QStringLiteral("ZORVIK/ostrevanic.ini"), 0666)},
        {"a settings folder every user may write", group + "backend=sqlite\n", {}, {},
         {"The folder ~/ZORVIK of the settings file may be written by other users (permissions 0777",
          "chmod 755 ~/ZORVIK"},
         {"The settings file"}, modeOf(QStringLiteral("ZORVIK"), 0777)},
        // Every folder from the file up to the home folder: ~/.config too.
        {"a ~/.config others may write", {}, {}, {{"XDG_CONFIG_HOME", ""}},
         {"The folder ~/.config of the settings file may be written by other users (permissions 0757",
          "chmod 755 ~/.config"},
         {"ZORVIK of the settings file", "The settings file"}, [&](const QDir &home) {
             write(home.filePath(QStringLiteral(".config/ZORVIK/ostrevanic.ini")), group + "backend=sqlite\n");
             modeOf(QStringLiteral(".config"), 0757)(home);
         }},
        // The folder a link leads into is one someone could rename the
        // settings' folder away from and put their own in its place.
        {"a link through a folder others may write", {}, {}, {},
         {"The folder ~/shared of the settings file may be written by other users (permissions 0777",
          "chmod 755 ~/shared"},
         {"~/shared/ZORVIK of", "The settings file"}, [&](const QDir &home) {
             write(home.filePath(QStringLiteral("shared/ZORVIK/ostrevanic.ini")), group + "backend=sqlite\n");
             modeOf(QStringLiteral("shared"), 0777)(home);
             EXPECT_TRUE(QFile::link(QStringLiteral("shared/ZORVIK"), home.filePath(QStringLiteral("ZORVIK"))));
         }},

        // "~" that no shell made whole: "~/" is the home folder, any other is refused.
        {"~name on the command line", {}, {"--data=~clinic"}, {},
         {"The option --data ~clinic on the command line begins with \"~\" but not with \"~/\""}},
        {"~name in the environment", {}, {}, {{"OSTREVANIC_DATA", "~clinic/data"}},
         {"The variable OSTREVANIC_DATA=\"~clinic/data\" in the environment begins with \"~\" but not with \"~/\""}},
        {"~name in the settings file", group + "data=~nurse/clinic\n", {}, {},
         {"The setting data=~nurse/clinic in the [database] group of " + ini + " (line 2) begins with \"~\""}},
        {"a password file from the home folder on the command line", {},
         {"--db-host=127.0.0.1", "--db-port=1", "--db-password-file=~/pw"}, {}, {"/pw holds more than one line"}, {},
         passwordFile},
        {"a password file from the home folder in the environment", {}, {"--db-host=127.0.0.1", "--db-port=1"},
         {{"OSTREVANIC_DB_PASSWORD_FILE", "~/pw"}}, {"/pw holds more than one line"}, {}, passwordFile},

        // A data folder that cannot be made says why.
        {"a data folder below a file", {}, {"--data=~/notes.txt/clinic"}, {},
         {"Cannot create the database folder ", "notes.txt is a file, not a folder"}, {},
         [](const QDir &home) {
             QFile file(home.filePath(QStringLiteral("notes.txt")));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         }},
        {"a UTF-16 file one byte short", wide(QStringEncoder::Utf16LE, u"[database]\ndata=~/clinic\n").chopped(1), {}, {},
         {"The settings file " + ini + " is saved as UTF-16"}, {"NUL byte", "not UTF-8"}},
        // Blanks no one sees: a comment after a no-break space or a
        // zero-width space, and a path ending in one.
        {"a comment after a no-break space", group + "data=~/clinic\xc2\xa0# evening copy\n", {}, {},
         {"The setting data in the [database] group of " + ini + " (line 2) has a comment after its value"}},
        {"a comment after a zero-width space", group + "data=~/clinic\xe2\x80\x8b# evening copy\n", {}, {},
         {"The setting data in the [database] group of " + ini + " (line 2) has a comment after its value"}},
        {"a path ending in a zero-width space", group + "data=~/clinic\xe2\x80\x8b\n", {}, {},
         {"The setting data=\"~/clinic\u200b\" in the [database] group of " + ini + " (line 2) holds an invisible character "
          "(a zero-width space, U+200B)"}},
        // Unquoted, as in double quotes: a blank at a path's end is no
        // part of the line's layout.
        {"a blank after an unquoted path", group + "data=~/clinic \r\n", {}, {},
         {"The setting data=\"~/clinic \" in the [database] group of " + ini + " (line 2) ends with a blank"}},
        {"a no-break space after an unquoted path", group + "passwordFile=~/pw\xc2\xa0\n", {}, {},
         {"The setting passwordFile=\"~/pw\u00a0\" in the [database] group of " + ini + " (line 2) ends with a blank "
          "(a no-break space, U+00A0)"}},
        {"a tab after an unquoted path", group + "sslrootcert=/etc/clinic/root.crt\t\n", {}, {},
         {"The setting sslrootcert=\"/etc/clinic/root.crt\\t\" in the [database] group of " + ini + " (line 2) ends with a blank"}},
        {"a no-break space before an unquoted path", group + "data= \xc2\xa0~/clinic\n", {}, {},
         {"The setting data=\"\u00a0~/clinic\" in the [database] group of " + ini + " (line 2) begins with a blank"}},
        {"a byte-order mark before the password file", group + "passwordFile=\xef\xbb\xbf~/pw\n", {}, {},
         {"(line 2) holds an invisible character (a byte-order mark, U+FEFF)"}},

        // Every folder from the settings file up: the home folder too.
        {"a home folder others may write", group + "backend=sqlite\n", {}, {},
         {"The folder ~ of the settings file may be written by other users (permissions 0757", "chmod 755 ~)"},
         {"The settings file", "ZORVIK of"}, modeOf(QStringLiteral("."), 0757)},
        // A folder every user shares is no one's to narrow: the file moves out.
        {"a link into a folder every user shares", {}, {}, {},
         {"The folder ~/shared of the settings file may be written by other users (permissions 1777",
          "It is a folder every user shares (with the sticky bit, as /tmp): move the settings file out of it"},
         {"chmod"}, [&](const QDir &home) {
             write(home.filePath(QStringLiteral("shared/ZORVIK/ostrevanic.ini")), group + "backend=sqlite\n");
             modeOf(QStringLiteral("shared"), 01777)(home);
             EXPECT_TRUE(QFile::link(QStringLiteral("shared/ZORVIK"), home.filePath(QStringLiteral("ZORVIK"))));
         }},
        // A link's "..", where the link stands in a folder reached through
        // another link, leads beside where that link leads, as the system
        // follows it.
        {"a link whose .. leads through a linked folder", {}, {}, {},
         {"backend=postgress in the [database] group of " + ini}, {"does not exist"}, [&](const QDir &home) {
             write(home.filePath(QStringLiteral("real/settings.ini")), group + "backend=postgress\n");
             EXPECT_TRUE(home.mkpath(QStringLiteral("real/conf")));
             EXPECT_TRUE(QFile::link(QStringLiteral("../settings.ini"), home.filePath(QStringLiteral("real/conf/ostrevanic.ini"))));
             EXPECT_TRUE(QFile::link(QStringLiteral("real/conf"), home.filePath(QStringLiteral("ZORVIK"))));
         }},
        {"a link whose .. through a linked folder leads nowhere", {}, {}, {},
         {"The settings file " + ini + " is a link to ", "/real/gone.ini, which does not exist"}, {}, [&](const QDir &home) {
             EXPECT_TRUE(home.mkpath(QStringLiteral("real/conf")));
             EXPECT_TRUE(QFile::link(QStringLiteral("../gone.ini"), home.filePath(QStringLiteral("real/conf/ostrevanic.ini"))));
             EXPECT_TRUE(QFile::link(QStringLiteral("real/conf"), home.filePath(QStringLiteral("ZORVIK"))));
         }},
    };
    // Every file the driver reads to decide whom the client trusts or what
    // it sends is held to the same rule, before any connection: the
    // certificate authority from the file, the environment, the command
    // line or the driver's default, the client's key, the password files.
    const QByteArray server = group + "backend=postgres\nhost=127.0.0.1\nport=1\n";
    auto fileOf = [&](const char *path, mode_t mode) {
        return [=](const QDir &home) {
            write(home.filePath(QLatin1String(path)), "-----BEGIN CERTIFICATE-----\n");
            EXPECT_EQ(::chmod(QFile::encodeName(home.filePath(QLatin1String(path))).constData(), mode), 0) << path;
        };
    };
    const QStringList unconnected{"could not be opened", "Cannot connect"};
    cases.insert(cases.end(), {
        {"a root certificate every user may write, named in the settings file",
         server + "sslmode=verify-full\nsslrootcert=~/certs/ca.crt\n", {}, {},
         {"The root certificate file ~/certs/ca.crt may be written by other users (permissions 0666",
          "have the client trust a server of theirs", "chmod 644 ~/certs/ca.crt"},
         unconnected, fileOf("certs/ca.crt", 0666)},
        {"a root certificate in a folder every user may write, named in the environment", server + "sslmode=verify-full\n",
         {}, {{"OSTREVANIC_DB_SSLROOTCERT", "~/certs/ca.crt"}},
         {"The folder ~/certs of the root certificate file may be written by other users (permissions 0777",
          "chmod 755 ~/certs"},
         unconnected, [=](const QDir &home) {
             fileOf("certs/ca.crt", 0644)(home);
             modeOf(QStringLiteral("certs"), 0777)(home);
         }},
        {"a root certificate others may write, named on the command line", server,
         {"--db-sslmode=verify-ca", "--db-sslrootcert=~/ca.crt"}, {},
         {"The root certificate file ~/ca.crt may be written by other users (permissions 0646"}, unconnected,
         fileOf("ca.crt", 0646)},
        {"the driver's PGSSLROOTCERT, from the folder the client runs in", server, {}, {{"PGSSLROOTCERT", "ca.crt"}},
         {"The root certificate file ~/ca.crt may be written by other users (permissions 0666"}, unconnected,
         fileOf("ca.crt", 0666)},
        {"the driver's own root.crt under verify-full", server + "sslmode=verify-full\n", {}, {},
         {"The root certificate file ~/.postgresql/root.crt may be written by other users (permissions 0666"}, unconnected,
         fileOf(".postgresql/root.crt", 0666)},
        {"the driver's own client key", server + "sslmode=require\n", {}, {},
         {"The client key file ~/.postgresql/postgresql.key may be written by other users (permissions 0602"},
         unconnected, [=](const QDir &home) {
             fileOf(".postgresql/postgresql.crt", 0644)(home);
             fileOf(".postgresql/postgresql.key", 0602)(home);
         }},
        {"a password file others may write", server + "passwordFile=~/pw\n", {}, {},
         {"The password file ~/pw may be written by other users (permissions 0602", "change the password the client sends"},
         {"may be read by other users", "Cannot connect"}, fileOf("pw", 0602)},
        {"the driver's ~/.pgpass others may write, no password given", server, {}, {},
         {"The driver's password file ~/.pgpass may be written by other users (permissions 0602"}, unconnected,
         fileOf(".pgpass", 0602)},
    });
    // A colleague given write through a POSIX ACL (named by number: no
    // user of that number need exist): on the file, on a folder, and as a
    // default ACL on ~/.config that the file made there inherited. `ls`
    // shows the file's mask as its group's bits, and ~/.config as 0755.
    const bool acls = QProcess::execute(QStringLiteral("setfacl"), {QStringLiteral("--version")}) == 0;
    auto setfacl = [](const QDir &home, const QStringList &arguments, const char *path) {
        EXPECT_EQ(QProcess::execute(QStringLiteral("setfacl"), arguments + QStringList{home.filePath(QLatin1String(path))}), 0)
            << path;
    };
    {
        QTemporaryDir probe;
        if (!acls || QProcess::execute(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:4242:rw"), probe.path()}) != 0)
            std::cout << "[ SKIPPED  ] ACL cases: " << (acls ? "the file system keeps no ACLs" : "setfacl is missing (scripts/setup installs acl)")
                      << std::endl;
        else
            cases.insert(cases.end(), {
                {"a colleague given write on the settings file through an ACL", group + "backend=sqlite\n", {}, {},
                 {"The settings file " + ini + " may be written by other users (permissions 0664",
                  "its ACL lets others write it (entry user:4242:rw-): remove it (setfacl -x u:4242 " + ini + ")"},
                 {}, [&](const QDir &home) { setfacl(home, {"-m", "u:4242:rw"}, "ZORVIK/ostrevanic.ini"); }},
                {"a group given write on the settings folder through an ACL", group + "backend=sqlite\n", {}, {},
                 {"The folder ~/ZORVIK of the settings file may be written by other users",
                  "(entry group:4243:rwx): remove it (setfacl -x g:4243 ~/ZORVIK)"},
                 {}, [&](const QDir &home) { setfacl(home, {"-m", "g:4243:rwx"}, "ZORVIK"); }},
                {"a default ACL on ~/.config and a settings file made there", {}, {}, {{"XDG_CONFIG_HOME", ""}},
                 {"The folder ~/.config of the settings file may be written by other users (permissions 0755",
                  "(entry default:user:4242:rwx): remove it (setfacl -x d:u:4242 ~/.config)",
                  "The settings file ~/.config/ZORVIK/ostrevanic.ini may be written by other users",
                  "setfacl -x u:4242 ~/.config/ZORVIK/ostrevanic.ini"},
                 {}, [&](const QDir &home) {
                     EXPECT_TRUE(home.mkpath(QStringLiteral(".config")));
                     EXPECT_EQ(::chmod(QFile::encodeName(home.filePath(QStringLiteral(".config"))).constData(), 0755), 0);
                     setfacl(home, {"-d", "-m", "u:4242:rwx"}, ".config");
                     write(home.filePath(QStringLiteral(".config/ZORVIK/ostrevanic.ini")), group + "backend=sqlite\n");
                 }},
                {"a colleague given write on the root certificate through an ACL",
                 server + "sslmode=verify-full\nsslrootcert=~/ca.crt\n", {}, {},
                 {"The root certificate file ~/ca.crt may be written by other users",
                  "(entry user:4242:rw-): remove it (setfacl -x u:4242 ~/ca.crt)"},
                 unconnected, [=](const QDir &home) {
                     fileOf("ca.crt", 0644)(home);
                     setfacl(home, {"-m", "u:4242:rw"}, "ca.crt");
                 }},
                {"a colleague given write on the password file through an ACL", server + "passwordFile=~/pw\n", {}, {},
                 {"The password file ~/pw may be written by other users", "(setfacl -x u:4242 ~/pw)"},
                 {"may be read by other users", "Cannot connect"}, [=](const QDir &home) {
                     fileOf("pw", 0600)(home);
                     setfacl(home, {"-m", "u:4242:w"}, "pw");
                 }},
            });
    }
    // Files and folders of another user (nobody), a group that holds other
    // users (nogroup, nobody's), and another user holding the user's own
    // group: only root may make them.
    // Two users of the test's own: one with a group of its own, which runs
    // the client, and one holding that group as primary group.
    const char *const own = "ostrevanic-own";
    const char *const mate = "ostrevanic-mate";
    auto userdel = [&] {
        for (const char *user : {mate, own})
            if (::getpwnam(user))
                QProcess::execute(QStringLiteral("userdel"), {QLatin1String(user)});
    };
    const auto removeUsers = qScopeGuard(userdel);
    QStringList notTried;
    QTemporaryDir tmpFolder(QStringLiteral("/tmp/ostrevanic-settings-XXXXXX"));
    if (::geteuid() != 0) {
        notTried << QStringLiteral("another user's settings and folders, a group of others and a user holding the "
                                   "user's group (they need root)");
    } else {
        cases.push_back({"a settings file a group of others may write", group + "backend=sqlite\n", {}, {},
                         {"The settings file " + ini + " may be written by other users (permissions 0664", "group nogroup",
                          "chmod 644 " + ini},
                         {}, [&](const QDir &home) { owner(home, "ZORVIK/ostrevanic.ini", 0, 65534, 0664); }});
        // A colleague's folder and file in a ~/.config their group may write.
        cases.push_back({"a settings file and folder another user made in a group-writable ~/.config", {}, {},
                         {{"XDG_CONFIG_HOME", ""}},
                         {"The folder ~/.config of the settings file may be written by other users (permissions 2775, owner "
                          "root, group nogroup)",
                          "chmod 755 ~/.config",
                          "The folder ~/.config/ZORVIK of the settings file belongs to another user (permissions 2755, "
                          "owner nobody, group nogroup)",
                          "chown root ~/.config/ZORVIK",
                          "The settings file ~/.config/ZORVIK/ostrevanic.ini belongs to another user (permissions 0644, "
                          "owner nobody", "chown root ~/.config/ZORVIK/ostrevanic.ini"},
                         {"other.clinic.example"}, [&](const QDir &home) {
                             write(home.filePath(QStringLiteral(".config/ZORVIK/ostrevanic.ini")),
                                   group + "backend=postgres\nhost=other.clinic.example\nname=other\n");
                             owner(home, ".config", 0, 65534, 02775);
                             owner(home, ".config/ZORVIK", 65534, 65534, 02755);
                             owner(home, ".config/ZORVIK/ostrevanic.ini", 65534, 65534, 0644);
                         }});
        // A colleague's link in the user's folder, to a file of the user's:
        // its owner could point it anywhere.
        cases.push_back({"a colleague's link to the user's own settings file", {}, {}, {},
                         {"The settings file " + ini + ", a link, belongs to another user (permissions 0777, owner 4242",
                          "chown -h root " + ini},
                         {}, [&](const QDir &home) {
                             write(home.filePath(QStringLiteral("mine.ini")), group + "backend=sqlite\n");
                             EXPECT_TRUE(home.mkpath(QStringLiteral("ZORVIK")));
                             const QString link = home.filePath(QStringLiteral("ZORVIK/ostrevanic.ini"));
                             EXPECT_TRUE(QFile::link(QStringLiteral("../mine.ini"), link));
                             EXPECT_EQ(::lchown(QFile::encodeName(link).constData(), 4242, 4242), 0);
                         }});
        // A colleague's link put in place of the settings file, to a named
        // pipe of theirs: both named, and the pipe never opened (its writer
        // would wake).
        cases.push_back({"a colleague's link to a named pipe of theirs", {}, {}, {},
                         {"The settings file " + ini + ", a link, belongs to another user (permissions 0777, owner 4242",
                          "which is not a plain file but a named pipe"},
                         {}, [&](const QDir &home) {
                             EXPECT_TRUE(home.mkpath(QStringLiteral("ZORVIK")));
                             const QString pipe = home.filePath(QStringLiteral("ZORVIK/colleague.pipe"));
                             EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
                             EXPECT_EQ(::chown(QFile::encodeName(pipe).constData(), 4242, 4242), 0);
                             const QString link = home.filePath(QStringLiteral("ZORVIK/ostrevanic.ini"));
                             EXPECT_TRUE(QFile::link(QStringLiteral("colleague.pipe"), link));
                             EXPECT_EQ(::lchown(QFile::encodeName(link).constData(), 4242, 4242), 0);
                             unopened.watch(pipe);
                         }});
        cases.push_back({"a colleague's ~/.pgpass", server, {}, {},
                         {"The driver's password file ~/.pgpass belongs to another user (permissions 0600, owner 4242",
                          "chown root ~/.pgpass"},
                         unconnected, [&](const QDir &home) {
                             fileOf(".pgpass", 0600)(home);
                             owner(home, ".pgpass", 4242, 4242, 0600);
                         }});
        // An ACL longer than a page, which a reader with a buffer of 4 KiB
        // took for none: kept on a tmpfs of the client's own (an ext4 file
        // system keeps no ACL that long).
        if (const QString why = longAclNotKept(); !why.isEmpty()) {
            notTried << QStringLiteral("an ACL longer than 4 KiB (%1)").arg(why);
        } else {
            auto homeOfRun = std::make_shared<QByteArray>();
            Case c{"a colleague's write among 600 entries of an ACL on a tmpfs", {}, {}, {},
                   {"The settings file " + ini + " may be written by other users",
                    "(entry user:4242:rw-): remove it (setfacl -x u:4242 " + ini + ")"},
                   {}, [homeOfRun](const QDir &home) {
                       EXPECT_TRUE(home.mkpath(QStringLiteral("ZORVIK")));
                       *homeOfRun = QFile::encodeName(home.path());
                   }};
            const QByteArray acl = longAcl();
            c.inChild = [homeOfRun, acl] {
                if (!settingsOnOwnTmpfs(*homeOfRun + "/ZORVIK", "[database]\nbackend=sqlite\n", acl))
                    ::_exit(3);
            };
            cases.push_back(c);
        }
        // HOME kept by sudo -E or su without "-": the folders are another
        // user's home, which a chown would hand to root.
        cases.push_back({"HOME naming another user's home", group + "backend=sqlite\n", {}, {},
                         {"belongs to the user 4242, not to the user root running the client: HOME names another user's "
                          "home", "Start the client with sudo -H or su - (HOME then names /root)"},
                         {"chown"}, [&](const QDir &home) { owner(home, ".", 4242, 4242, 0755); }});
        cases.push_back({"the user's own settings file in another user's folder", group + "backend=sqlite\n", {}, {},
                         {"The folder ~/ZORVIK of the settings file belongs to another user (permissions 0755, owner nobody, "
                          "group nogroup)",
                          "chown root ~/ZORVIK"},
                         {"The settings file"}, [&](const QDir &home) { owner(home, "ZORVIK", 65534, 65534, 0755); }});
        // The group is named as the user and lists no member, but is
        // another user's primary group.
        userdel();
        const auto useradd = [](const QStringList &arguments) {
            return QProcess::execute(QStringLiteral("useradd"), QStringList{QStringLiteral("--system"),
                                                                            QStringLiteral("--no-create-home"),
                                                                            QStringLiteral("--shell"),
                                                                            QStringLiteral("/usr/sbin/nologin")}
                                                                    + arguments) == 0;
        };
        const passwd *ownUser = useradd({QStringLiteral("--user-group"), QLatin1String(own)}) ? ::getpwnam(own) : nullptr;
        if (!ownUser || !useradd({QStringLiteral("--no-user-group"), QStringLiteral("--gid"), QLatin1String(own), QLatin1String(mate)})) {
            notTried << QStringLiteral("a user holding the user's group (useradd failed)");
        } else {
            const uid_t uid = ownUser->pw_uid;
            const gid_t gid = ownUser->pw_gid;
            Case c{"another user holding the user's group as primary group", group + "backend=sqlite\n", {}, {},
                   {"The folder ~/ZORVIK of the settings file may be written by other users (permissions 0775, owner "
                    "ostrevanic-own, group ostrevanic-own)",
                    "chmod 755 ~/ZORVIK",
                    "The settings file " + ini + " may be written by other users (permissions 0664", "chmod 644 " + ini,
                    "the group ostrevanic-own holds ostrevanic-mate too"},
                   {}, [&, uid, gid](const QDir &home) {
                       owner(home, ".", uid, gid, 0700);
                       owner(home, "ZORVIK", uid, gid, 0775);
                       owner(home, "ZORVIK/ostrevanic.ini", uid, gid, 0664);
                   }};
            c.inChild = [uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(3);
            };
            cases.push_back(c);
            // An ordinary user is not told to chown, which only root can.
            Case other{"another user's folder in an ordinary user's home", group + "backend=sqlite\n", {}, {},
                       {"The folder ~/ZORVIK of the settings file belongs to another user (permissions 0755, owner nobody",
                        "Move it out of the way (mv ~/ZORVIK ~/ZORVIK.not-mine) and make your own"},
                       {"chown"}, [&, uid, gid](const QDir &home) {
                           owner(home, ".", uid, gid, 0700);
                           owner(home, "ZORVIK", 65534, 65534, 0755);
                           owner(home, "ZORVIK/ostrevanic.ini", uid, gid, 0644);
                       }};
            other.inChild = c.inChild;
            cases.push_back(other);
            // HOME as sudo -E -u leaves it: root's home, which this user
            // cannot even read, is named as another user's.
            Case rootsHome{"root's home as an ordinary user's HOME", {}, {}, {{"HOME", "/root"}},
                           {"The home folder HOME=\"/root\" belongs to the user root, not to the user ostrevanic-own running "
                            "the client: HOME names another user's home",
                            "Start the client with sudo -H or su - (HOME then names "},
                           {"Permission denied", "or as root itself"}, [&, uid, gid](const QDir &home) { owner(home, ".", uid, gid, 0700); }};
            rootsHome.inChild = c.inChild;
            cases.push_back(rootsHome);
            // The settings in root's folder that every user may write: who
            // else its group holds says nothing ("the group root holds root
            // too"), and the folder is not this user's to change.
            const QString underTmp = tmpFolder.path();
            const QString shared = underTmp + QStringLiteral("/shared");
            Case tmp{"a settings folder every user may write, root's, outside the home", group + "backend=sqlite\n", {},
                     {{"XDG_CONFIG_HOME", shared}},
                     {"The folder " + shared + " of the settings file may be written by other users (permissions 0777, owner "
                      "root, group root)",
                      "It is not yours to change: keep the settings file in a folder of your own"},
                     {"the group root holds", "chmod"}, [&, uid, gid, underTmp, shared](const QDir &home) {
                         owner(home, ".", uid, gid, 0700);
                         write(shared + QStringLiteral("/ZORVIK/ostrevanic.ini"), group + "backend=sqlite\n");
                         EXPECT_EQ(::chown(QFile::encodeName(underTmp).constData(), uid, gid), 0);
                         EXPECT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
                         for (const QString &path : {shared + QStringLiteral("/ZORVIK"), shared + QStringLiteral("/ZORVIK/ostrevanic.ini")})
                             EXPECT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
                     }};
            tmp.inChild = c.inChild;
            cases.push_back(tmp);
            // A colleague's password file this user may read through the
            // group: only its owner can narrow it.
            const passwd *mateUser = ::getpwnam(mate);
            const uid_t mateUid = mateUser ? mateUser->pw_uid : 0;
            Case colleagues{"a colleague's password file the group may read", {},
                            {"--db-host=127.0.0.1", "--db-port=1", "--db-password-file=~/pw"}, {},
                            {"The password file ~/pw belongs to another user (permissions 0640, owner ostrevanic-mate",
                             "Remove it (rm ~/pw) and write your own"},
                            {"chmod 600"}, [&, uid, gid, mateUid](const QDir &home) {
                                owner(home, ".", uid, gid, 0700);
                                passwordFile(home);
                                owner(home, "pw", mateUid, gid, 0640);
                            }};
            colleagues.inChild = c.inChild;
            cases.push_back(colleagues);
        }
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QHash<QString, QString> environment = c.environment;
        environment.insert(QStringLiteral("OSTREVANIC_DB_PASSWORD"), QString());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        const ClientRun run = startClient(QString(), QStringList{QStringLiteral("--list-users")} + c.arguments, "",
                                          environment, c.settings, c.prepare, true, c.inChild);
        EXPECT_EQ(run.exitCode, 1);
        for (const QString &said : c.said)
            EXPECT_TRUE(run.errors.contains(said)) << said.toStdString() << "\n" << run.errors.toStdString();
        for (const QString &notSaid : c.notSaid)
            EXPECT_FALSE(run.errors.contains(notSaid)) << notSaid.toStdString() << "\n" << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String("QPSQL")) || run.errors.contains(QLatin1String("fe_sendauth")))
            << run.errors.toStdString();
        EXPECT_EQ(run.homeState, run.homeStateBefore) << "nothing is made or changed in the user's folder";
        EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << "no data folder is made";
        const auto raw = std::find_if(run.errors.cbegin(), run.errors.cend(),
                                      [](QChar c) { return c.category() == QChar::Other_Control && c != QLatin1Char('\n'); });
        EXPECT_EQ(raw, run.errors.cend()) << "a control character printed raw\n" << run.errors.toStdString();
        EXPECT_FALSE(unopened.opened()) << "a named pipe was opened";
    }
    if (!notTried.isEmpty())
        std::cout << "Not tried: " << notTried.join(QStringLiteral("; ")).toStdString() << std::endl;
}

// A connection string, a URL or a password pasted where a setting belongs,
// in the environment, the settings file or on the command line, is refused
// naming where it came from and what is wrong, and the secret is in no
// message (the box shows the same lines); a host or database name with a
// blank or "=" is refused at start, so no connection is tried with it.
TEST(StartCommand, NoRefusalShowsASecret)
{
    QTemporaryDir data;
    const QByteArray group = "[database]\n";
    const QString ini = QStringLiteral("~/ZORVIK/ostrevanic.ini");
    const QString pasted = QStringLiteral("host=127.0.0.1 port=5432 password=S3cr3tPW");
    struct Case {
        const char *what;
        QByteArray settings;
        QStringList arguments;
        QHash<QString, QString> environment;
        QStringList said;
        bool connects = false;  // refused when the connection is opened, not before
    };
    const QStringList server{"--db-host=127.0.0.1", "--db-port=1"};
    const Case cases[] = {
        {"the port in the environment", {}, server, {{"OSTREVANIC_DB_PORT", "5432;password=S3cr3tPW"}},
         {"The setting OSTREVANIC_DB_PORT (its value not shown", "in the environment is not a port number"}},
        {"the backend in the environment", {}, {}, {{"OSTREVANIC_DB_BACKEND", "postgres;password=S3cr3tPW"}},
         {"The setting OSTREVANIC_DB_BACKEND (its value not shown", "is not a database backend"}},
        {"the host in the environment", {}, {}, {{"OSTREVANIC_DB_HOST", pasted}},
         {"The setting OSTREVANIC_DB_HOST (its value not shown", "holds a blank, a \"=\""}},
        {"the name in the environment", {}, server, {{"OSTREVANIC_DB_NAME", "ostrevanic password=S3cr3tPW"}},
         {"The setting OSTREVANIC_DB_NAME (its value not shown", "which no database's name holds"}},
        {"the time zone in the environment", {}, {}, {{"OSTREVANIC_DB_TIMEZONE", "Asia/Manila;password=S3cr3tPW"}},
         {"The setting OSTREVANIC_DB_TIMEZONE (its value not shown"}},
        {"the sslmode in the environment", {}, server, {{"OSTREVANIC_DB_SSLMODE", "require password=S3cr3tPW"}},
         {"sslmode (its value not shown"}, true},
        {"the password file in the environment", {}, server, {{"OSTREVANIC_DB_PASSWORD_FILE", "~user:S3cr3tPW"}},
         {"The variable OSTREVANIC_DB_PASSWORD_FILE (its value not shown"}},
        {"the root certificate in the environment", {}, {}, {{"OSTREVANIC_DB_SSLROOTCERT", "~x;password=S3cr3tPW"}},
         {"The variable OSTREVANIC_DB_SSLROOTCERT (its value not shown"}},
        {"the host on the command line", {}, {"--db-host", pasted}, {},
         {"The setting --db-host (its value not shown", "on the command line holds a blank"}},
        {"a word on the command line", {}, {"password=S3cr3tPW"}, {},
         {"A word on the command line (not shown"}},
        {"the host in the file", group + "host=" + pasted.toUtf8() + "\n", {}, {},
         {"The setting host (its value not shown", "in the [database] group of " + ini + " (line 2) holds a blank"}},
        {"a user in the file", group + "backend=sqlite\nuser=ostrevanic:S3cr3tPW\n", {}, {},
         {"user (its value not shown"}},
        {"a URL pasted as a line", group + "postgresql://ostrevanic:S3cr3tPW@db.clinic/ostrevanic?sslmode=require\n", {}, {},
         {"Line 2 of the settings file " + ini + " holds no key of the client's before its \"=\""}},
        {"a password line with a \"=\" in it", group + "password: Zm9vS3cr3tPW==\n", {}, {},
         {"Line 2 of the settings file " + ini + " holds no key of the client's"}},
        {"a URL as a group", "[postgresql://ostrevanic:S3cr3tPW@db.clinic/ostrevanic]\nhost=db\n", {}, {},
         {"The group of " + ini + " (line 1) is not one the client reads (it is not shown here"}},
        // The command line's words, each said without the secret in it.
        {"an unknown option written with its value", {}, {"--db-pasword=S3cr3tPW"}, {},
         {"The option --db-pasword on the command line is not one the client knows."}},
        {"an option given twice", {}, {"--db-host", "db;password=S3cr3tPW", "--db-host", "db2"}, {},
         {"The option --db-host is given 2 times on the command line (its values not shown"}},
        {"a value holding \"@\" alone", {}, server + QStringList{"--db-user", "clerk@S3cr3tPW"}, {},
         {"as (not shown: it may hold a password)"}, true},
        {"a URL pasted as an option", {}, {"--postgresql://ostrevanic:S3cr3tPW@127.0.0.1:55438/ostrevanic"}, {},
         {"An option on the command line (not shown: it holds \"=\", \";\", \":\" or \"@\""}},
        {"an option's value pasted after it as an option", {}, {"--db-host", "--postgresql://ostrevanic:S3cr3tPW@db"}, {},
         {"The option --db-host on the command line is followed by a word not shown"}},
        {"a variable whose name holds a URL", {}, {}, {{"OSTREVANIC_DB_postgresql://ostrevanic:S3cr3tPW@db", "1"}},
         {"A variable in the environment whose name begins with OSTREVANIC_DB_ (not shown"}},
        // A connection string where a path belongs: never a folder of that name.
        {"a URL as OSTREVANIC_DATA", {}, {}, {{"OSTREVANIC_DATA", "postgresql://ostrevanic:S3cr3tPW@127.0.0.1:55438/ostrevanic"}},
         {"The variable OSTREVANIC_DATA (its value not shown", "reads as a connection string (a URL or key=value pairs), "
          "not as the path of the data folder"}},
        {"a connection string as --data", {}, {"--data", pasted}, {},
         {"The option --data (its value not shown", "on the command line reads as a connection string"}},
        {"a URL as the file's data", group + "data=postgresql://ostrevanic:S3cr3tPW@db/ostrevanic\n", {}, {},
         {"The setting data (its value not shown", "(line 2) reads as a connection string"}},
        {"a URL as the password file", {}, server, {{"OSTREVANIC_DB_PASSWORD_FILE", "postgresql://ostrevanic:S3cr3tPW@db"}},
         {"The variable OSTREVANIC_DB_PASSWORD_FILE (its value not shown", "not as the path of the password file"}},
        {"a password file whose path holds a secret", {}, server,
         {{"OSTREVANIC_DB_PASSWORD_FILE", "/nonexistent/ostrevanic:S3cr3tPW"}},
         {"The password file (its name not shown: it holds", "does not exist."}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QHash<QString, QString> environment = c.environment;
        environment.insert(QStringLiteral("OSTREVANIC_DB_PASSWORD"), QString());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        const ClientRun run = startClient(QString(), QStringList{QStringLiteral("--list-users")} + c.arguments, "",
                                          environment, c.settings);
        EXPECT_EQ(run.exitCode, 1);
        for (const QString &said : c.said)
            EXPECT_TRUE(run.errors.contains(said)) << said.toStdString() << "\n" << run.errors.toStdString();
        for (const char *secret : {"S3cr3t", "Zm9v"})
            EXPECT_FALSE(run.errors.contains(QLatin1String(secret)) || run.output.contains(QLatin1String(secret)))
                << run.errors.toStdString();
        if (!c.connects)
            EXPECT_FALSE(run.errors.contains(QLatin1String("could not be opened"))) << "no connection was tried";
        EXPECT_EQ(run.homeFiles, run.homeFilesBefore) << "nothing is made in the working folder";
        EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) << "no data folder is made";
    }
}

// What the driver and the server say after a refused connection quotes the
// host, the user, the database and the certificate's path as they were
// given, and the server's words may hold anything: a value that was not
// shown where it was named is not shown there either (a name the server
// cut to its 63 bytes too), and every control character shows as its code.
// A stand-in answers as the server would, with its words; the real
// server's words are tried where there is one.
TEST(StartCommand, TheDriversAndTheServersWordsShowNoSecretAndNoControlCharacter)
{
    QTemporaryDir data;
    const QByteArray secretUser = "ostrevanic:S3cr3tPW";
    // Longer than the 63 bytes a server keeps of a name, the secret within them.
    const QString longUser = QStringLiteral("postgresql://ostrevanic:S3cr3tPW@127.0.0.1:55438/ostrevanic?application_name=front-desk");
    auto authentication = [](const QByteArray &user, const QByteArray &) {
        return "password authentication failed for user \"" + user + "\"";
    };
    auto noDatabase = [](const QByteArray &, const QByteArray &database) {
        return "database \"" + database + "\" does not exist";
    };
    auto escapes = [](const QByteArray &, const QByteArray &) {
        return QByteArray("the clinic's server \x1b]52;c;U2VjcmV0\x07 is closed\x1b[2J\x1b[H");
    };
    struct Case {
        const char *what;
        QStringList arguments;  // after the stand-in's host and port, unless `standIn` is 0
        QHash<QString, QString> environment;
        char standIn;  // what it answers an encryption request; 0: no stand-in
        ServerStandIn::Answer answer;
        QStringList said;
    };
    std::vector<Case> cases = {
        {"a URL as the host", {"--db-port=1"}, {{"OSTREVANIC_DB_HOST", "postgresql://ostrevanic:S3cr3tPW@127.0.0.1:55438/ostrevanic"}},
         0, {}, {"on (not shown: it may hold a password):1"}},
        {"a user holding a password", {}, {{"OSTREVANIC_DB_USER", QString::fromUtf8(secretUser)}}, 'N', authentication,
         {"password authentication failed for user \"(not shown: it may hold a password)\""}},
        {"a user the server cuts to its 63 bytes", {"--db-user", longUser}, {}, 'N', authentication,
         {"password authentication failed for user \"(not shown: it may hold a password)\""}},
        {"a database's name holding a password", {"--db-name", "clinic@S3cr3tPW"}, {}, 'N', noDatabase,
         {"database \"(not shown: it may hold a password)\" does not exist"}},
        {"a root certificate's path holding a password",
         {"--db-sslmode", "verify-full", "--db-sslrootcert", "/nonexistent/certs:S3cr3tPW@db/root.crt"}, {}, 'S', {},
         {"not shown"}},
        {"escapes in the server's words", {}, {}, 'N', escapes,
         {"the clinic's server \\x1b]52;c;U2VjcmV0\\x07 is closed\\x1b[2J\\x1b[H"}},
        {"an escape in the user's name, echoed by the server", {"--db-user", "clerk\x1b[2J"}, {}, 'N', authentication,
         {"password authentication failed for user \"clerk\\x1b[2J\"", "as clerk\\x1b[2J"}},
    };
    const QString server = qEnvironmentVariable("OSTREVANIC_TEST_PG");
    if (!server.isEmpty()) {
        const platform::DbConfig real = platform::DbConfig::fromConnectionString(server);
        cases.push_back({"a user holding a password, on the real server",
                         {"--db-host", real.host, "--db-port", QString::number(real.port), "--db-name", real.database,
                          "--db-user", QString::fromUtf8(secretUser)},
                         {}, 0, {}, {"(not shown: it may hold a password)"}});
    } else {
        std::cout << "[ SKIPPED  ] the real server's words: needs OSTREVANIC_TEST_PG" << std::endl;
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ServerStandIn> standIn;
        QStringList arguments{QStringLiteral("--list-users")};
        if (c.standIn) {
            standIn = std::make_unique<ServerStandIn>(c.standIn, c.answer);
            ASSERT_NE(standIn->port(), 0);
            arguments << QStringLiteral("--db-host=127.0.0.1") << QStringLiteral("--db-port=%1").arg(standIn->port());
        }
        QHash<QString, QString> environment = c.environment;
        environment.insert(QStringLiteral("OSTREVANIC_DB_PASSWORD"), QStringLiteral("clinic-pass"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        const ClientRun run = startClient(QString(), arguments + c.arguments, "", environment);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.startsWith(QLatin1String("The database could not be opened"))) << run.errors.toStdString();
        for (const QString &said : c.said)
            EXPECT_TRUE(run.errors.contains(said)) << said.toStdString() << "\n" << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String("S3cr3t")) || run.output.contains(QLatin1String("S3cr3t")))
            << run.errors.toStdString();
        const auto raw = std::find_if(run.errors.cbegin(), run.errors.cend(),
                                      [](QChar ch) { return ch.category() == QChar::Other_Control && ch != QLatin1Char('\n'); });
        EXPECT_EQ(raw, run.errors.cend()) << "a control character printed raw\n" << run.errors.toStdString();
    }
}

// Whoever runs an export, root too, it never replaces another user's file
// nor makes one in another user's folder: the colleague's file keeps its
// content, owner and mode, and nothing is made in the colleague's folder.
// Nor does it follow a link the colleague made, in a folder every user may
// write (as /tmp), to a file of the user's own, a folder or a new name: the
// user's file is as it was and nothing is made where the link leads. The
// user's own link is followed.
TEST(StartCommand, AnExportNeverReplacesAnotherUsersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file, folder and link: only root can make them for the test";
    TestDatabase t;
    const QString dataDir = folderOfClerk(t);
    QTemporaryDir dir;
    constexpr uid_t colleague = 4242;
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QString theirs = dir.filePath(QStringLiteral("colleague.txt"));
    const QString mine = dir.filePath(QStringLiteral("mine.txt"));
    for (const QString &path : {theirs, mine}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(path == mine ? "root's own notes\n" : "the colleague's notes\n");
    }
    const QString folder = dir.filePath(QStringLiteral("colleague's folder"));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(shared));
    for (const QString &path : {theirs, folder}) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), colleague, colleague), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), path == folder ? 0755 : 0644), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    // The links nobody made in the shared folder, and the user's own.
    const std::pair<const char *, QString> links[] = {
        {"report.txt", mine}, {"out", dir.path()}, {"new.pdf", dir.filePath(QStringLiteral("chosen.pdf"))}};
    for (const auto &[name, to] : links) {
        const QByteArray link = QFile::encodeName(shared + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(QFile::link(to, QFile::decodeName(link)));
        ASSERT_EQ(::lchown(link.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("own.txt")), shared + QStringLiteral("/own.txt")));
    const QStringList report{"--report", "ReportCensusWalkIn.rpt", "--param", "OSTREVA GENERAL HOSPITAL", "--param", "",
                             "--param", "12/01/2026", "--param", "12/31/2026", "--database", "Vestrel"};
    const QString byNobody = QStringLiteral(", made by the user nobody: an export follows no link another user made (only "
                                            "those of the user root running the client), so nothing was written");
    struct Case {
        const char *what;
        QStringList arguments;
        QString said;  // none where the export is written
    };
    const Case cases[] = {
        {"text onto the colleague's file", {"--text", theirs},
         "it belongs to the user with the number 4242 (permissions 0644), not to the user root running the client: a file "
         "of another user is never replaced"},
        {"a PDF into the colleague's folder", {"--pdf", folder + "/census.pdf"}, "it would be made in the folder "},
        {"text through a link nobody made in a shared folder", {"--text", shared + "/report.txt"},
         "The report text could not be written to " + shared + "/report.txt: its path passes through the link " + shared
             + "/report.txt" + byNobody},
        {"a PDF through a folder link nobody made", {"--pdf", shared + "/out/mine.txt"},
         "The report could not be saved to " + shared + "/out/mine.txt: its path passes through the link " + shared + "/out"
             + byNobody},
        {"a PDF through a link nobody made to a new name", {"--pdf", shared + "/new.pdf"},
         "its path passes through the link " + shared + "/new.pdf" + byNobody},
        {"text through the user's own link to a new name", {"--text", shared + "/own.txt"}, {}},
    };
    const QString before = stateLine(dir.path(), theirs);
    const QString mineBefore = stateLine(dir.path(), mine);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ClientRun run = startClient(dataDir, report + c.arguments, "");
        EXPECT_EQ(run.exitCode, c.said.isEmpty() ? 0 : 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.said)) << run.errors.toStdString();
    }
    QFile f(theirs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the colleague's notes\n"));
    EXPECT_EQ(stateLine(dir.path(), theirs), before) << "the colleague's file is as it was";
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    QFile own(mine);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("root's own notes\n"));
    EXPECT_EQ(stateLine(dir.path(), mine), mineBefore) << "the file nobody's link leads to is as it was";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("chosen.pdf")))) << "nothing is made where it leads";
    QFile written(dir.filePath(QStringLiteral("own.txt")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.contains("OSTREVA GENERAL HOSPITAL")) << "the report's text, through the user's own link: "
                                                           << text.toStdString();
}

// "~/" from the command line and the environment is the home folder, as in
// the settings file; a relative XDG_CONFIG_HOME is no configuration folder:
// the settings are read from ~/.config as without it; and a settings file
// and folder that only the user's own group may write (umask 002 where each
// user has a group of their own) are read.
TEST(StartCommand, PathsFromTheHomeFolderAndSettingsOfTheUsersOwnGroupStart)
{
    TestDatabase t;
    const QString dataDir = folderOfClerk(t);
    auto clinicLink = [&](const QDir &home) { EXPECT_TRUE(QFile::link(dataDir, home.filePath(QStringLiteral("clinic")))); };
    struct Case {
        const char *what;
        QStringList arguments;
        QHash<QString, QString> environment;
        std::function<void(const QDir &home)> prepare;
        const char *made = nullptr;  // a file the run writes in the home folder
    };
    std::vector<Case> cases = {
        {"--data=~/", {"--data=~/clinic", "--list-users"}, {}, clinicLink},
        {"OSTREVANIC_DATA", {"--list-users"}, {{"OSTREVANIC_DATA", "~/clinic"}}, clinicLink},
        {"a report's text", {"--data=~/clinic", "--report", "ReportCensusWalkIn.rpt", "--param", "OSTREVA GENERAL HOSPITAL",
          "--param", "", "--param", "12/01/2026", "--param", "12/31/2026", "--database", "Vestrel", "--text=~/census.txt"},
         {}, clinicLink, "census.txt"},
        {"a report's PDF", {"--data=~/clinic", "--report", "ReportCensusWalkIn.rpt", "--param", "OSTREVA GENERAL HOSPITAL",
          "--param", "", "--param", "12/01/2026", "--param", "12/31/2026", "--database", "Vestrel", "--pdf=~/r.pdf"},
         {}, clinicLink, "r.pdf"},
        {"a relative XDG_CONFIG_HOME", {"--list-users"}, {{"XDG_CONFIG_HOME", "cfg"}},
         [&](const QDir &home) {
             const std::pair<const char *, QByteArray> files[] = {
                 {"cfg/ZORVIK/ostrevanic.ini", QByteArray("[database]\nbackend=postgress\n")},
                 {".config/ZORVIK/ostrevanic.ini", QByteArray("[database]\ndata=") + dataDir.toUtf8() + '\n'}};
             for (const auto &[file, content] : files) {
                 EXPECT_TRUE(home.mkpath(QFileInfo(home.filePath(QLatin1String(file))).path()));
                 QFile f(home.filePath(QLatin1String(file)));
                 EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                 f.write(content);
             }
         }},
        {"a settings file of the user's own group", {"--list-users"}, {},
         [&](const QDir &home) {
             EXPECT_TRUE(home.mkpath(QStringLiteral("ZORVIK")));
             QFile f(home.filePath(QStringLiteral("ZORVIK/ostrevanic.ini")));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("[database]\ndata=" + dataDir.toUtf8() + '\n');
             f.close();
             const passwd *user = ::getpwuid(::geteuid());
             ASSERT_TRUE(user);
             for (const char *path : {"ZORVIK", "ZORVIK/ostrevanic.ini"}) {
                 const QByteArray native = QFile::encodeName(home.filePath(QLatin1String(path)));
                 EXPECT_EQ(::chown(native.constData(), uid_t(-1), user->pw_gid), 0);
                 EXPECT_EQ(::chmod(native.constData(), qstrcmp(path, "ZORVIK") == 0 ? 0775 : 0664), 0);
             }
         }},
    };
    // ACLs that let nobody else write: a colleague's read alone, a
    // colleague's write the mask takes away, the user's own named entry with
    // write while the owning group (one holding other users) may only read,
    // on the file and on its folder, and a default group entry with write
    // under a default mask without it.
    if (QProcess::execute(QStringLiteral("setfacl"), {QStringLiteral("--version")}) != 0) {
        std::cout << "[ SKIPPED  ] ACLs that let nobody else write: setfacl is missing (scripts/setup installs acl)\n";
    } else {
        auto setfacl = [](const QDir &home, const QStringList &arguments, const char *path) {
            EXPECT_EQ(QProcess::execute(QStringLiteral("setfacl"), arguments + QStringList{home.filePath(QLatin1String(path))}), 0)
                << path;
        };
        // The settings' folder and file (after `folderAcl` is set on the
        // folder), 0755 and 0644, of nogroup where root may give them to it.
        auto settingsWith = [&](const QStringList &folderAcl, const QStringList &fileAcl) {
            return [&, folderAcl, fileAcl](const QDir &home) {
                EXPECT_TRUE(home.mkpath(QStringLiteral("ZORVIK")));
                const QByteArray folder = QFile::encodeName(home.filePath(QStringLiteral("ZORVIK")));
                EXPECT_EQ(::chmod(folder.constData(), 0755), 0);
                if (::geteuid() == 0)
                    EXPECT_EQ(::chown(folder.constData(), uid_t(-1), 65534), 0);
                if (!folderAcl.isEmpty())
                    setfacl(home, folderAcl, "ZORVIK");
                QFile f(home.filePath(QStringLiteral("ZORVIK/ostrevanic.ini")));
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("[database]\ndata=" + dataDir.toUtf8() + '\n');
                f.close();
                const QByteArray file = QFile::encodeName(f.fileName());
                if (::geteuid() == 0)
                    EXPECT_EQ(::chown(file.constData(), uid_t(-1), 65534), 0);
                if (!fileAcl.isEmpty())
                    setfacl(home, fileAcl, "ZORVIK/ostrevanic.ini");
            };
        };
        const QString self = QString::number(::geteuid());
        cases.insert(cases.end(), {
            {"a colleague given read alone", {"--list-users"}, {}, settingsWith({}, {"-m", "u:4242:r"})},
            {"a colleague's write the mask takes away", {"--list-users"}, {}, settingsWith({}, {"-m", "u:4242:rw,m::r"})},
            {"the user's own entry with write, the group reading", {"--list-users"}, {},
             settingsWith({}, {"-m", "u:" + self + ":rw"})},
            {"the user's own entry with write on the folder, the group reading", {"--list-users"}, {},
             settingsWith({"-m", "u:" + self + ":rwx"}, {})},
            {"a default group entry with write under a default mask without it", {"--list-users"}, {},
             settingsWith({"-d", "-m", "g::rwx,m::rx"}, {})},
        });
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ClientRun run = startClient(QString(), c.arguments, "", c.environment, {}, c.prepare);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_FALSE(run.homeFiles.contains(QStringLiteral("~"))) << "no folder named ~ in the working folder";
        if (c.made)
            EXPECT_TRUE(run.homeFiles.contains(QLatin1String(c.made)));
        else
            EXPECT_TRUE(run.output.contains(QLatin1String("CRUZ, ANA"))) << run.output.toStdString();
    }
}

// The window keeps its choices in the user's own ZORVIK/Ostrevanic.conf
// and opens no other: not the organisation's ZORVIK.conf beside it, nor
// the system's (XDG_CONFIG_DIRS), which others may have written. Every open
// of each file is watched while the window starts.
TEST(StartCommand, TheWindowOpensItsOwnChoicesFileAndNoOther)
{
    TestDatabase t;
    const QString dataDir = folderOfClerk(t);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const auto closeWatch = qScopeGuard([&] { ::close(watch); });
    QHash<int, QString> watched;
    const ClientRun run = startClient(
        dataDir, {QStringLiteral("--user"), QStringLiteral("e77"), QStringLiteral("--quit-when-shown")}, "secret-pass-1\n", {},
        {}, [&](const QDir &home) {
            for (const char *file : {"ZORVIK/Ostrevanic.conf", "ZORVIK.conf", "system/ZORVIK/Ostrevanic.conf", "system/ZORVIK.conf"}) {
                const QString path = home.filePath(QLatin1String(file));
                EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
                QFile f(path);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("[Ostrevanic]\nSeafarer=True\n");
                f.close();
                watched.insert(::inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN), QLatin1String(file));
            }
        });
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QStringList opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t size; (size = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (const char *p = buffer; p < buffer + size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            // Not the end of the watch, as the run's folder is removed.
            if ((event->mask & IN_OPEN) && !opened.contains(watched.value(event->wd)))
                opened << watched.value(event->wd);
            p += sizeof(inotify_event) + event->len;
        }
    }
    EXPECT_EQ(opened, QStringList{QStringLiteral("ZORVIK/Ostrevanic.conf")});
}

// A server that wants a password nobody gave: a terminal start says how to
// give one, not libpq's words.
TEST(StartCommand, WithoutAPasswordAnywhereATerminalStartSaysHowToGiveIt)
{
    if (testBackends().size() < 2)
        GTEST_SKIP() << "needs OSTREVANIC_TEST_PG";
    TestDatabase t{platform::DbConfig::Backend::Postgres};
    const platform::DbConfig config = t.config();
    const ClientRun run = startClient(QString(),
                                      {QStringLiteral("--db-host"), config.host, QStringLiteral("--db-port"),
                                       QString::number(config.port), QStringLiteral("--db-name"), config.database,
                                       QStringLiteral("--db-user"), config.user, QStringLiteral("--list-users")},
                                      "", {{QStringLiteral("OSTREVANIC_DB_PASSWORD"), QString()}});
    EXPECT_EQ(run.exitCode, 1);
    for (const char *said : {"the server asks for a password, and none was given", "OSTREVANIC_DB_PASSWORD",
                             "OSTREVANIC_DB_PASSWORD_FILE", "--db-password-file"})
        EXPECT_TRUE(run.errors.contains(QLatin1String(said))) << said << "\n" << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QLatin1String("fe_sendauth"))) << run.errors.toStdString();
}

// The window's prompt for the server's password: typed, it is taken; left
// empty, a box says that no password was given; cancelled, nothing is said.
TEST(StartCommand, TheServerPasswordPromptLeftEmptySaysNoPasswordWasGiven)
{
    // A host that may hold a secret is named as not shown, and no user as
    // the system user's name that libpq logs in as.
    const passwd *self = ::getpwuid(::geteuid());
    const QString systemUser = self ? QString::fromLocal8Bit(self->pw_name) : QString();
    struct Case {
        const char *typed;
        bool accepted;
        app::PasswordPrompt result;
        QString host = QStringLiteral("db.clinic.example");
        QString user = QStringLiteral("clerk");
        QString named = QStringLiteral("clerk on db.clinic.example");  // in the prompt and the box
    };
    const Case cases[] = {
        {"clinic-pass", true, app::PasswordPrompt::Given},
        {"", true, app::PasswordPrompt::LeftEmpty},
        {"half-typed", false, app::PasswordPrompt::Cancelled},
        {"", true, app::PasswordPrompt::LeftEmpty, QStringLiteral("postgresql://ostrevanic:S3cr3tPW@db.clinic/ostrevanic"),
         QString(), systemUser + QStringLiteral(" (no user was given: the system user's name) on (not shown: it may hold a password)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        platform::DbConfig config;
        config.backend = platform::DbConfig::Backend::Postgres;
        config.host = c.host;
        config.user = c.user;
        ScriptedMessages script;
        script.onModal(QStringLiteral("dlgServerPassword"), [&](QDialog *d) {
            auto *prompt = qobject_cast<QInputDialog *>(d);
            ASSERT_TRUE(prompt);
            EXPECT_EQ(prompt->labelText(), QStringLiteral("Password of the database user %1:").arg(c.named));
            auto *edit = d->findChild<QLineEdit *>();
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            QTest::keyClicks(edit, QLatin1String(c.typed));
            auto *buttons = d->findChild<QDialogButtonBox *>();
            ASSERT_TRUE(buttons);
            buttons->button(c.accepted ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        if (c.result == app::PasswordPrompt::LeftEmpty)
            script.expectStart(QStringLiteral("No password was given for the database user %1: the database was not opened.")
                                   .arg(c.named));
        EXPECT_EQ(app::askServerPassword(config), c.result);
        for (const QString &shown : script.shown())
            EXPECT_FALSE(shown.contains(QLatin1String("S3cr3t"))) << shown.toStdString();
        EXPECT_EQ(config.password, c.result == app::PasswordPrompt::Given ? QLatin1String(c.typed) : QString());
    }
}

// Every spelling of the command line, the settings file and the environment
// that earlier builds took still starts, Qt's own options among them.
TEST(StartCommand, EverySpellingEarlierBuildsTookStillStarts)
{
    TestDatabase t;
    const QString dataDir = folderOfClerk(t);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("walk-in.pdf"));

    struct Case {
        QStringList arguments;  // after --data DIR, unless `data` says otherwise
        bool data;
        QByteArray input;
        QByteArray settings;
        QHash<QString, QString> environment;
        const char *output;  // in standard output
        std::function<void(const QDir &home)> prepare = {};
    };
    auto write = [](const QString &path, const QByteArray &content) {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    const QByteArray dataLine = "data=" + dataDir.toUtf8() + "\n";
    const Case cases[] = {
        {{"--list-users"}, true, {}, {}, {}, "CRUZ, ANA"},
        {{"--data=" + dataDir, "--list-users"}, false, {}, {}, {}, "CRUZ, ANA"},
        {{"--list-users"}, false, {}, {}, {{"OSTREVANIC_DATA", dataDir}}, "CRUZ, ANA"},
        {{"--list-users"}, false, {}, "; this workstation's own files\n\n[database]\n# the clinic's folder\n" + dataLine, {},
         "CRUZ, ANA"},
        {{"--list-users"}, false, {}, "[database]\nbackend=\"sqlite\"\n" + dataLine, {}, "CRUZ, ANA"},
        // Lines commented out, and a data folder from the home folder.
        {{"--list-users"}, false, {},
         "\xEF\xBB\xBF[database]\r\n#port=5433\n;host=db.clinic.example\n  # backend = postgres\n" + dataLine, {}, "CRUZ, ANA"},
        {{"--list-users"}, false, {}, "[database]\ndata = ~/clinic\n", {}, "CRUZ, ANA",
         [&](const QDir &home) { EXPECT_TRUE(QFile::link(dataDir, home.filePath(QStringLiteral("clinic")))); }},
        // Only the user's settings file is read: not the organisation's
        // beside it, nor the system's.
        {{"--list-users"}, true, {}, {}, {}, "CRUZ, ANA",
         [&](const QDir &home) {
             for (const char *file : {"ZORVIK.ini", "system/ZORVIK/ostrevanic.ini", "system/ZORVIK.ini"})
                 write(home.filePath(QLatin1String(file)), "[database]\nbackend=postgress\nprot=5433\n");
         }},
        {{"--db-backend", "sqlite", "--list-users"}, true, {}, {}, {}, "CRUZ, ANA"},
        {{"--db-backend=SQLite", "--list-users"}, true, {}, {}, {}, "CRUZ, ANA"},
        {{"--list-users"}, true, {}, {}, {{"OSTREVANIC_DB_BACKEND", "sqlite"}, {"OSTREVANIC_DB_PORT", ""}}, "CRUZ, ANA"},
        {{"--add-user", "NURSE1", "--name", "REYES, ANA", "--release-right"}, true, "secret-pass-2\n", {}, {},
         "User NURSE1 created with access to department VQ and the right to release results."},
        {{"--set-right", "NURSE1", "release", "off"}, true, {}, {}, {}, "User NURSE1 no longer holds the release right."},
        {{"--set-right=nurse1", "RELEASE", "ON"}, true, {}, {}, {}, "User NURSE1 now holds the release right."},
        {{"--report", "ReportCensusWalkIn.rpt", "--param", "OSTREVA GENERAL HOSPITAL", "--param", "", "--param",
          "12/01/2026", "--param=12/31/2026", "--database", "Vestrel", "--pdf", pdf, "--text", "-"},
         true, {}, {}, {}, "walk-in(s)"},
        {{"--user", "e77", "--quit-when-shown"}, true, "secret-pass-1\n", {}, {}, ""},
        {{"--user=E77", "--quit-when-shown", "-style", "Fusion", "-platform", "offscreen"}, true, "secret-pass-1\n", {}, {}, ""},
        {{"-h"}, true, {}, {}, {}, "--db-backend sqlite|postgres"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ClientRun run =
            startClient(c.data ? dataDir : QString(), c.arguments, c.input, c.environment, c.settings, c.prepare);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_FALSE(run.homeFiles.contains(QStringLiteral("~"))) << "no folder named ~ in the working folder";
        EXPECT_TRUE(run.output.contains(QLatin1String(c.output))) << run.output.toStdString();
    }
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

// A data folder named where a file stands, or a folder every user shares,
// is refused in words before anything there is changed.
TEST(StartCommand, ADataPathThatIsNoFolderOfItsOwnIsRefusedAndLeftAsItWas)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clinic notes"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("notes\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);

    struct Case {
        QString path;
        mode_t mode;
        const char *said;
    };
    const Case cases[] = {
        {file, 0644, "is a file, not a folder"},
        {shared, 01777, "is a folder shared by every user (permissions 1777, with the sticky bit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        const ClientRun run = startClient(c.path, {QStringLiteral("--list-users")}, "");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("The data folder %1 %2").arg(c.path, QLatin1String(c.said))))
            << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String("nothing was created or changed"))) << run.errors.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(c.path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << "the mode is as it was";
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("notes\n"));
    EXPECT_TRUE(QDir(shared).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

// Without a screen (a terminal over ssh) a refused command line, and a
// window that cannot be shown, are said in the client's words with status
// 1; a command that opens no window runs.
TEST(StartCommand, WithoutAScreenARefusalIsSaidInWords)
{
    TestDatabase t;
    const QString dataDir = folderOfClerk(t);

    struct Case {
        QStringList arguments;
        int exitCode;
        const char *said;  // on standard error, or standard output when it ends with status 0
    };
    const Case cases[] = {
        {{"--list-usres"}, 1,
         "The option --list-usres on the command line is not one the client knows (did you mean --list-users?)"},
        {{"--user", "E77", "--quit-when-shown"}, 1, "There is no screen to show it on"},
        {{"--list-users"}, 0, "CRUZ, ANA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ClientRun run = startClient(dataDir, c.arguments, "secret-pass-1\n", {}, {}, {}, false);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_TRUE((c.exitCode == 0 ? run.output : run.errors).contains(QLatin1String(c.said))) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String("platform plugin"))) << run.errors.toStdString();
    }
}

// A screen named but not reachable (DISPLAY naming a display that is gone,
// as when an ssh session's forwarding ended; WAYLAND_DISPLAY without a
// compositor) is as no screen: the window and a refused command line are
// refused in words with status 1, nothing is made, and a command that
// opens no window runs.
TEST(StartCommand, AScreenThatCannotBeOpenedIsAsNoScreen)
{
    TestDatabase t;
    const QString dataDir = folderOfClerk(t);
    QTemporaryDir runtime;
    const QString gone = QStringLiteral(":397");
    const QString noCompositor = runtime.filePath(QStringLiteral("wayland-9"));
    const QStringList window{QStringLiteral("--user"), QStringLiteral("E77"), QStringLiteral("--quit-when-shown")};
    const QString cannotShow = QStringLiteral("The client's window cannot be shown; nothing was opened or created.\n"
                                              "There is no screen to show it on (");

    struct Case {
        const char *what;
        QHash<QString, QString> environment;
        QStringList arguments;
        int exitCode;
        QString said;  // on standard error, or standard output when it ends with status 0
    };
    const Case cases[] = {
        {"a display that is gone: the window", {{"DISPLAY", gone}}, window, 1,
         cannotShow + "the display :397 named by DISPLAY cannot be opened): start the client in a desktop session"},
        {"a display that is gone: a refused command line", {{"DISPLAY", gone}}, {"--list-usres"}, 1,
         "The option --list-usres on the command line is not one the client knows (did you mean --list-users?)"},
        {"a display that is gone: a command", {{"DISPLAY", gone}}, {"--list-users"}, 0, "CRUZ, ANA"},
        {"a Wayland display without a compositor", {{"WAYLAND_DISPLAY", noCompositor}}, window, 1,
         cannotShow + "the Wayland display " + noCompositor + " named by WAYLAND_DISPLAY cannot be opened)"},
        {"both", {{"DISPLAY", gone}, {"WAYLAND_DISPLAY", noCompositor}}, window, 1,
         cannotShow + "neither the display :397 named by DISPLAY nor the Wayland display " + noCompositor
             + " named by WAYLAND_DISPLAY can be opened)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ClientRun run = startClient(dataDir, c.arguments, "secret-pass-1\n", c.environment, {}, {}, false);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_TRUE((c.exitCode == 0 ? run.output : run.errors).contains(c.said)) << run.errors.toStdString();
        for (const char *qt : {"platform plugin", "qt.qpa", "could not connect"})
            EXPECT_FALSE(run.errors.contains(QLatin1String(qt))) << run.errors.toStdString();
        if (c.exitCode != 0)
            EXPECT_EQ(run.homeFiles, run.homeFilesBefore) << "nothing is made in the user's folder";
    }
}

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Whether this process may start the client without the right to change
// the mode of files it does not own (CAP_FOWNER), as any user but root runs.
bool mayStartWithoutFowner()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    return ::syscall(SYS_capget, &header, data) == 0
           && (data[CAP_TO_INDEX(CAP_SETPCAP)].effective & CAP_TO_MASK(CAP_SETPCAP))
           && !(data[CAP_TO_INDEX(CAP_FOWNER)].inheritable & CAP_TO_MASK(CAP_FOWNER));
}

}  // namespace

// The user's own data folder is used whatever the client may change of
// others' files: one the group may write is narrowed to 0700 also without
// the right to change the mode of files the process does not own
// (CAP_FOWNER), which root has and no other user; one with the sticky bit
// that nobody else may write is taken as it stands, and one a group shares
// (sticky or setgid) is refused before anything is made there.
TEST(StartCommand, TheUsersOwnDataFolderIsTakenAndOneAGroupSharesRefused)
{
    if (!mayStartWithoutFowner())
        GTEST_SKIP() << "the client cannot be started without the right to change others' files (CAP_SETPCAP is missing)";
    // Root starts the client as any other user runs it.
    const auto withoutFowner = [] { ::prctl(PR_CAPBSET_DROP, CAP_FOWNER, 0, 0, 0); };
    struct Case {
        mode_t mode;
        mode_t after;  // 0: refused, the mode left
        const char *said;
    };
    const Case cases[] = {
        {0770, 0700, "could be read by other users (permissions 0770); narrowed to 0700"},
        {0775, 0700, "could be read by other users (permissions 0775); narrowed to 0700"},
        {01700, 01700, ""},
        {01770, 0, "is a folder shared by its group (permissions 1770, with the sticky bit)"},
        {02770, 0, "is a folder shared by its group (permissions 2770, with the setgid bit)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.mode, 8).toStdString());
        TestDatabase t;
        const QString folder = folderOfClerk(t);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        const QStringList before = filesIn(folder);
        const ClientRun run = startClient(folder, {QStringLiteral("--list-users")}, "", {}, {}, {}, true, withoutFowner);
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.said))) << run.errors.toStdString();
        if (c.after != 0) {
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
            EXPECT_TRUE(run.output.contains(QLatin1String("CRUZ, ANA"))) << run.output.toStdString();
            EXPECT_EQ(modeOf(folder), c.after);
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
            EXPECT_TRUE(run.errors.contains(QStringLiteral("The data folder %1 %2").arg(folder, QLatin1String(c.said))));
            EXPECT_TRUE(run.errors.contains(QLatin1String("nothing was created or changed"))) << run.errors.toStdString();
            EXPECT_EQ(modeOf(folder), c.mode) << "the mode is as it was";
            EXPECT_EQ(filesIn(folder), before);
        }
    }
}

namespace {

// Every file and folder under `root` (itself too), a link not followed,
// with its owner, group, mode, size and the times its content and its
// inode last changed: a narrowed mode changes the last.
QStringList listing(const QString &root)
{
    QStringList paths{root};
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    QStringList lines;
    for (const QString &path : paths)
        lines << stateLine(root, path);
    lines.sort();
    return lines;
}

struct RawRun {
    int exitCode = -1;
    QString errors;
};

// Starts the client with `arguments` and `environment` as bytes, which
// QProcess would have to take as text: a name in Latin-1 is given as the
// shell of a Latin-1 terminal gives it. Standard output goes with standard
// error.
// The status of a child that could not make / read-only in a mount
// namespace of its own (not root, or no right to).
constexpr int kNoPrivateRoot = 125;

RawRun startClientRaw(const QList<QByteArray> &arguments, const QList<QByteArray> &environment, const QByteArray &folder,
                      bool readOnlyRoot = false)
{
    QList<QByteArray> argv{QByteArrayLiteral(OSTREVANIC_CLIENT)};
    argv << arguments;
    std::vector<char *> args, env;
    for (QByteArray &a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    QList<QByteArray> variables = environment;
    for (QByteArray &v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        if (readOnlyRoot
            && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("/", "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0))
            ::_exit(kNoPrivateRoot);
        if (::chdir(folder.constData()) == 0)
            ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            said.append(buffer, n);
        else if (errno != EINTR)
            break;
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, QString::fromUtf8(said)};
}

}  // namespace

// A start sets up no database, and changes nothing, where the site did not
// mean one: a data or picture folder of another user (root's start too: a
// folder nobody or a colleague owns, a site's folder its group shares, a
// file of another's in the user's own folder, a folder to be made in
// another's), a home folder that is not set, not whole or not there, a path
// with a blank at either end, and a name in Latin-1 bytes are refused in
// words naming the path and where it came from, with status 1, and every
// file and folder is left with its owner, mode, size and times.
TEST(StartCommand, AFolderNotTheUsersOwnOrNotMeantIsRefusedAndNothingChanges)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    auto makeFolder = [&](const char *name, mode_t mode, uid_t owner = uid_t(-1), gid_t group = gid_t(-1)) {
        const QByteArray path = root + '/' + name;
        EXPECT_TRUE(QDir().mkpath(QFile::decodeName(path)));
        EXPECT_EQ(::chown(path.constData(), owner, group), 0);
        EXPECT_EQ(::chmod(path.constData(), mode), 0);
        return path;
    };
    auto makeFile = [&](const QByteArray &path, mode_t mode, uid_t owner = uid_t(-1)) {
        QFile file(QFile::decodeName(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("records of the owner\n");
        file.close();
        EXPECT_EQ(::chown(path.constData(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.constData(), mode), 0);
    };
    makeFolder("home/clinic", 0700);
    makeFolder("home/Praxis M\xc3\xbcller", 0700);
    makeFolder("work", 0700);
    makeFolder("xdg", 0700);
    const QByteArray home = root + "/home";

    struct Case {
        const char *what;
        QList<QByteArray> arguments;
        QList<QByteArray> environment;  // over HOME (the home folder above) and XDG_DATA_HOME
        QStringList said;
        bool readOnlyRoot = false;  // / read-only for the client, in a mount namespace of its own
    };
    std::vector<Case> cases{
        {"HOME unset", {}, {"HOME"}, {"The home folder is not set (HOME is missing from the environment or empty)"}},
        {"HOME empty", {}, {"HOME="}, {"The home folder is not set"}},
        {"HOME relative", {}, {"HOME=home"}, {"The home folder HOME=\"home\" is not a whole path"}},
        {"HOME missing", {}, {"HOME=" + root + "/gone"},
         {"The home folder HOME=\"" + dir.filePath(QStringLiteral("gone")) + "\" does not exist",
          "the client makes no home folder"}},
        {"HOME a file", {}, {"HOME=" + root + "/work/notes"},
         {"The home folder HOME=\"" + dir.filePath(QStringLiteral("work/notes")) + "\" is not a folder"}},
        {"HOME in Latin-1", {}, {"HOME=" + root + "/home/Praxis M\xfcller"},
         {"The home folder HOME=\"" + dir.filePath(QStringLiteral("home/Praxis M\uFFFDller")) + "\" holds bytes that are not UTF-8"}},
        {"a blank after an environment path", {}, {"OSTREVANIC_DATA=~/clinic "},
         {"The variable OSTREVANIC_DATA=\"~/clinic \" in the environment ends with a blank"}},
        {"a blank before an environment path", {}, {"OSTREVANIC_DATA= " + root + "/home/clinic"},
         {"The variable OSTREVANIC_DATA=\" " + dir.filePath(QStringLiteral("home/clinic")) + "\" in the environment "
          "begins with a blank"}},
        {"blanks around a path on the command line", {"--data= ~/clinic "}, {},
         {"The option --data \" ~/clinic \" on the command line begins and ends with a blank"}},
        {"a password file with a blank after it", {"--db-host=127.0.0.1"}, {"OSTREVANIC_DB_PASSWORD_FILE=~/pw\t"},
         {"The variable OSTREVANIC_DB_PASSWORD_FILE=\"~/pw\\t\" in the environment ends with a blank"}},
        {"a Latin-1 path on the command line", {"--data=" + home + "/Praxis M\xfcller"}, {},
         {"The option --data \"" + dir.filePath(QStringLiteral("home/Praxis M\uFFFDller"))
          + "\" on the command line holds bytes that are not UTF-8"}},
        {"a Latin-1 path in the environment", {}, {"OSTREVANIC_DATA=~/Praxis M\xfcller"},
         {"The variable OSTREVANIC_DATA=\"~/Praxis M\uFFFDller\" in the environment holds bytes that are not UTF-8"}},
        // The folders the XDG rules name, held to the same rules: a site's
        // settings file passed over, or databases in a folder of another name.
        {"XDG_CONFIG_HOME with a blank after it", {}, {"XDG_CONFIG_HOME=" + home + " "},
         {"The folder XDG_CONFIG_HOME=\"" + dir.filePath(QStringLiteral("home ")) + "\" in the environment ends with a blank"}},
        {"XDG_DATA_HOME in Latin-1", {}, {"XDG_DATA_HOME=" + home + "/Praxis M\xfcller"},
         {"The folder XDG_DATA_HOME=\"" + dir.filePath(QStringLiteral("home/Praxis M\uFFFDller"))
          + "\" in the environment holds bytes that are not UTF-8"}},
        {"a no-break space after --data", {"--data=" + root + "/work/data\xc2\xa0"}, {},
         {"on the command line ends with a blank (a no-break space, U+00A0)"}},
        {"a zero-width space after --data", {"--data=" + root + "/work/data\xe2\x80\x8b"}, {},
         {"on the command line holds an invisible character (a zero-width space, U+200B)"}},
        // Escapes of the environment are shown as their codes: raw, they
        // would set the terminal's title.
        {"control characters in an environment path", {}, {"OSTREVANIC_DATA=~x\x1b]0:pwned\x07"},
         {"The variable OSTREVANIC_DATA (its value not shown"}},
        {"control characters in the environment's host", {}, {"OSTREVANIC_DB_HOST=db\x1b[2J.clinic"},
         {"The setting OSTREVANIC_DB_HOST=db\\x1b[2J.clinic in the environment holds a blank, a \"=\" or a control character"}},
        // The XDG folders beginning with a blank of any kind were meant whole:
        // refused, not passed over as relative ones are.
        {"XDG_CONFIG_HOME beginning with a blank", {}, {"XDG_CONFIG_HOME= " + home},
         {"The folder XDG_CONFIG_HOME=\" " + dir.filePath(QStringLiteral("home")) + "\" in the environment begins with a blank"}},
        {"XDG_DATA_HOME beginning with a no-break space", {}, {"XDG_DATA_HOME=\xc2\xa0" + root + "/xdg"},
         {"The folder XDG_DATA_HOME=\"\u00a0" + dir.filePath(QStringLiteral("xdg")) + "\" in the environment begins with a "
          "blank (a no-break space, U+00A0)"}},
        {"XDG_CONFIG_HOME beginning with a tab", {}, {"XDG_CONFIG_HOME=\t" + home},
         {"The folder XDG_CONFIG_HOME=\"\\t" + dir.filePath(QStringLiteral("home")) + "\" in the environment begins with a blank"}},
        {"XDG_DATA_HOME beginning with a zero-width space", {}, {"XDG_DATA_HOME=\xe2\x80\x8b" + root + "/xdg"},
         {"The folder XDG_DATA_HOME=", "in the environment holds an invisible character (a zero-width space, U+200B)"}},
        // A byte-order mark before a path, which Qt's own reading drops.
        {"a byte-order mark before --data", {"--data", "\xef\xbb\xbf" + root + "/work/data"}, {},
         {"The option --data \"\ufeff" + dir.filePath(QStringLiteral("work/data")) + "\" on the command line holds an "
          "invisible character (a byte-order mark, U+FEFF)"}},
        {"a byte-order mark before OSTREVANIC_DATA", {}, {"OSTREVANIC_DATA=\xef\xbb\xbf" + root + "/work/data"},
         {"The variable OSTREVANIC_DATA=\"\ufeff" + dir.filePath(QStringLiteral("work/data")) + "\" in the environment holds "
          "an invisible character (a byte-order mark, U+FEFF)"}},
        {"a byte-order mark before --db-password-file", {"--db-host=127.0.0.1", "--db-password-file", "\xef\xbb\xbf~/pw"}, {},
         {"The option --db-password-file \"\ufeff~/pw\" on the command line holds an invisible character (a byte-order mark"}},
        {"a byte-order mark before OSTREVANIC_DB_PASSWORD_FILE", {"--db-host=127.0.0.1"},
         {"OSTREVANIC_DB_PASSWORD_FILE=\xef\xbb\xbf~/pw"},
         {"The variable OSTREVANIC_DB_PASSWORD_FILE=\"\ufeff~/pw\" in the environment holds an invisible character"}},
        // A data folder the user names is made where its folder stands, as
        // mkdir makes it; never a tree of folders, nor one named by a
        // connection string pasted where the folder belongs.
        {"a data folder whose folder does not exist", {"--data=" + root + "/work/clinic/data"}, {},
         {"The setting --data " + dir.filePath(QStringLiteral("work/clinic/data")) + " on the command line names the data "
          "folder " + dir.filePath(QStringLiteral("work/clinic/data")) + ", which does not exist, nor does the folder "
          + dir.filePath(QStringLiteral("work/clinic")) + " it would be made in",
          "as mkdir does", "(mkdir -p " + dir.filePath(QStringLiteral("work/clinic")) + ")"}},
        {"a relative data folder in the environment whose folder does not exist", {}, {"OSTREVANIC_DATA=clinic/data"},
         {"The setting OSTREVANIC_DATA=clinic/data in the environment names the data folder clinic/data, which does not exist"}},
        {"a connection string as OSTREVANIC_DATA", {},
         {"OSTREVANIC_DATA=postgresql://ostrevanic:S3cr3tPW@127.0.0.1:55438/ostrevanic"},
         {"The variable OSTREVANIC_DATA (its value not shown", "reads as a connection string"}},
    };
    // HOME=/ is what init gives a service: not root's home (/root in the
    // system's list of users), where the settings are. Run with / read-only
    // in a mount namespace of its own, so that a start that went on could
    // make nothing there.
    const passwd *self = ::getpwuid(::geteuid());
    if (self && QDir::cleanPath(QFile::decodeName(self->pw_dir)) != QLatin1String("/"))
        cases.push_back({"HOME=/", {}, {"HOME=/"},
                         {"The home folder HOME=\"/\" is not the home folder of the user " + QFile::decodeName(self->pw_name)
                          + " (" + QDir::cleanPath(QFile::decodeName(self->pw_dir)) + " in the system's list of users)",
                          "Start the client with HOME=" + QDir::cleanPath(QFile::decodeName(self->pw_dir))},
                         true});
    // The data and picture folders of the user's own that a colleague may
    // write through an ACL.
    const QByteArray aclData = makeFolder("acl data", 0700);
    const QByteArray aclPictures = root + "/acl pictures/ZORVIK/Ostrevanic/pictures";
    EXPECT_TRUE(QDir().mkpath(QFile::decodeName(aclPictures)));
    if (QProcess::execute(QStringLiteral("setfacl"), {"-m", "u:4242:rwx", QFile::decodeName(aclData)}) != 0
        || QProcess::execute(QStringLiteral("setfacl"), {"-d", "-m", "g:4243:rwx", QFile::decodeName(aclPictures)}) != 0) {
        std::cout << "[ SKIPPED  ] data and picture folders with ACLs: setfacl is missing or the file system keeps no ACLs\n";
    } else {
        const QString data = dir.filePath(QStringLiteral("acl data")), pictures = QFile::decodeName(aclPictures);
        cases.push_back({"a data folder a colleague may write through an ACL", {"--data=" + aclData}, {},
                         {"The data folder " + data + " may be written by other users: its ACL lets others write it (entry "
                          "user:4242:rwx): remove it (setfacl -x u:4242 " + data + ")"}});
        cases.push_back({"a picture folder with a default ACL", {"--data=" + root + "/work/data"},
                         {"XDG_DATA_HOME=" + root + "/acl pictures"},
                         {"The picture folder " + pictures + " may be written by other users: its ACL lets others write it "
                          "(entry default:group:4243:rwx): remove it (setfacl -x d:g:4243 " + pictures + ")"}});
    }
    // Every folder above the data and picture folders, up to the home
    // folder or to /: whoever may write one could move the folder below it
    // away, and the next start would set up empty databases in its place.
    const QByteArray aclAbove = makeFolder("above", 0755);
    makeFolder("above/set-up", 0700);
    if (QProcess::execute(QStringLiteral("setfacl"), {"-m", "u:4242:rwx", QFile::decodeName(aclAbove)}) != 0) {
        std::cout << "[ SKIPPED  ] folders above the data and picture folders with ACLs: setfacl is missing or the file "
                     "system keeps no ACLs\n";
    } else {
        const QString above = dir.filePath(QStringLiteral("above"));
        const passwd *runner = ::getpwuid(::geteuid());
        const QString me = runner ? QString::fromLocal8Bit(runner->pw_name) : QString::number(::geteuid());
        const QString aboveSaid = " of the %1 may be written by other users (permissions 0775, owner %2";
        cases.push_back({"a folder above the data folder a colleague may write through an ACL",
                         {"--data=" + aclAbove + "/set-up"}, {},
                         {"The folder " + above + aboveSaid.arg(QStringLiteral("data folder"), me),
                          "(entry user:4242:rwx): remove it (setfacl -x u:4242 " + above + ")",
                          "the next start set up empty databases", "nothing was created or changed"}});
        cases.push_back({"a data folder moved away from a folder a colleague may write", {"--data=" + aclAbove + "/moved"}, {},
                         {"The folder " + above + aboveSaid.arg(QStringLiteral("data folder"), me)}});
        cases.push_back({"a folder above the picture folder a colleague may write", {"--data=" + root + "/work/data"},
                         {"XDG_DATA_HOME=" + aclAbove},
                         {"The picture folder cannot be used",
                          "The folder " + above + aboveSaid.arg(QStringLiteral("picture folder"), me)}});
    }
    makeFolder("home/shared", 0777);
    cases.push_back({"a data folder to be made in a folder every user may write", {"--data=~/shared/clinic"}, {},
                     {"The folder ~/shared of the data folder may be written by other users (permissions 0777",
                      "chmod 755 ~/shared"}});
    makeFile(root + "/work/notes", 0644);

    // Other users' folders and files, which only root can make for the test.
    if (::geteuid() != 0) {
        std::cout << "[ SKIPPED  ] other users' data and picture folders: only root can make them for the test\n";
    } else {
        constexpr uid_t nobody = 65534, colleague = 4242;
        constexpr gid_t clinic = 4243;
        const struct {
            const char *name;
            mode_t mode;
            uid_t owner;
            gid_t group;
        } others[] = {{"nobody's", 0777, nobody, nobody}, {"colleague's", 0770, colleague, colleague}, {"site's", 02770, 0, clinic}};
        for (const auto &o : others) {
            const QByteArray folder = makeFolder(o.name, o.mode, o.owner, o.group);
            makeFile(folder + "/ostrevanic.sqlite", 0640, o.owner);
            // Reached through links as well: one in the home folder for the
            // data, one where the pictures belong.
            const QByteArray pictures = root + "/pictures of " + o.name;
            EXPECT_TRUE(QDir().mkpath(QFile::decodeName(pictures + "/ZORVIK/Ostrevanic")));
            EXPECT_TRUE(QFile::link(QFile::decodeName(folder), QFile::decodeName(pictures + "/ZORVIK/Ostrevanic/pictures")));
            EXPECT_TRUE(QFile::link(QFile::decodeName(folder), QFile::decodeName(home + "/" + o.name)));
        }
        const QString nobodys = dir.filePath(QStringLiteral("nobody's")), colleagues = dir.filePath(QStringLiteral("colleague's")),
                      sites = dir.filePath(QStringLiteral("site's"));
        const QString belongs = QStringLiteral(", not to the user root running the client: a start never narrows or writes "
                                               "another user's folder");
        const QString nobodyName = QString::fromLocal8Bit(::getpwuid(nobody) ? ::getpwuid(nobody)->pw_name : "");
        const QString nobodySaid = nobodyName.isEmpty() ? QStringLiteral("the user with the number 65534")
                                                        : QStringLiteral("the user ") + nobodyName;
        // A folder of the user's own holding a file of the colleague's.
        const QByteArray own = makeFolder("own", 0700);
        makeFile(own + "/ostrevanic.sqlite", 0644, colleague);
        makeFolder("colleague's home", 0755, colleague, colleague);
        cases.insert(cases.end(), {
            {"nobody's folder by --data", {"--data=" + root + "/nobody's"}, {},
             {"The data folder " + nobodys + " belongs to " + nobodySaid + " (permissions 0777)" + belongs,
              "nothing was created or changed"}},
            {"a colleague's folder by OSTREVANIC_DATA", {}, {"OSTREVANIC_DATA=" + root + "/colleague's"},
             {"The data folder " + colleagues + " belongs to the user with the number 4242 (permissions 0770)" + belongs}},
            {"a colleague's folder by a link", {"--data=~/colleague's"}, {},
             {"The data folder " + dir.filePath(QStringLiteral("home/colleague's"))
              + " belongs to the user with the number 4242 (permissions 0770)"}},
            {"a site's folder by --data", {"--data=" + root + "/site's"}, {},
             {"The data folder " + sites + " is a folder shared by its group (permissions 2770, with the setgid bit)"}},
            {"a site's folder by a link in the environment", {}, {"OSTREVANIC_DATA=~/site's"},
             {"The data folder " + dir.filePath(QStringLiteral("home/site's")) + " is a folder shared by its group"}},
            {"a colleague's file in the user's folder", {"--data=" + own}, {},
             {"The database file " + dir.filePath(QStringLiteral("own/ostrevanic.sqlite"))
                  + " belongs to the user with the number 4242 (permissions 0644), not to the user root running the "
                    "client: a start never narrows or writes another user's file",
              "nothing was created or changed"}},
            {"a folder to be made in a colleague's", {"--data=" + root + "/colleague's home/clinic"}, {},
             {"The data folder " + dir.filePath(QStringLiteral("colleague's home/clinic")) + " does not exist, and "
              "would be made in the folder " + dir.filePath(QStringLiteral("colleague's home"))
              + ", which belongs to the user with the number 4242 (permissions 0755), not to the user root running the "
                "client: a start makes nothing in another user's folder"}},
        });
        for (const auto &o : others) {
            const QString pictures = dir.filePath(QStringLiteral("pictures of %1/ZORVIK/Ostrevanic/pictures").arg(QLatin1String(o.name)));
            cases.push_back({o.name, {"--data=" + root + "/work/data"},
                             {"XDG_DATA_HOME=" + root + "/pictures of " + o.name},
                             {"The picture folder cannot be used; nothing was opened or created.",
                              "The picture folder " + pictures + (o.owner == 0 ? QStringLiteral(" is a folder shared by its group")
                                                                               : QStringLiteral(" belongs to "))}});
        }
    }

    QList<QByteArray> base;
    for (char **variable = environ; *variable; ++variable) {
        const QByteArray v(*variable);
        const QByteArray name = v.left(v.indexOf('='));
        if (!name.startsWith("OSTREVANIC_") && !name.startsWith("XDG_") && !name.startsWith("QT_")
            && !QList<QByteArray>{"HOME", "DISPLAY", "WAYLAND_DISPLAY"}.contains(name))
            base << v;
    }
    base << "QT_QPA_PLATFORM=offscreen" << "OSTREVANIC_DB_PASSWORD=";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> environment = base;
        QHash<QByteArray, QByteArray> set{{"HOME", home}, {"XDG_DATA_HOME", root + "/xdg"}, {"XDG_CONFIG_HOME", home}};
        for (const QByteArray &v : c.environment) {
            const qsizetype eq = v.indexOf('=');
            if (eq < 0)
                set.remove(v);
            else
                set.insert(v.left(eq), v.mid(eq + 1));
        }
        for (auto it = set.cbegin(); it != set.cend(); ++it)
            environment << it.key() + '=' + it.value();
        const QStringList before = listing(dir.path());
        const RawRun run = startClientRaw(QList<QByteArray>{"--list-users"} + c.arguments, environment, root + "/work",
                                          c.readOnlyRoot);
        if (run.exitCode == kNoPrivateRoot) {
            std::cout << "[ SKIPPED  ] " << c.what << ": no mount namespace of its own for the client\n";
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
        for (const QString &said : c.said)
            EXPECT_TRUE(run.errors.contains(said)) << said.toStdString() << "\n" << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String("narrowed"))) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String("S3cr3t"))) << run.errors.toStdString();
        EXPECT_EQ(listing(dir.path()), before) << "nothing is made or changed";
        const auto raw = std::find_if(run.errors.cbegin(), run.errors.cend(),
                                      [](QChar c) { return c.category() == QChar::Other_Control && c != QLatin1Char('\n'); });
        EXPECT_EQ(raw, run.errors.cend()) << "a control character printed raw\n" << run.errors.toStdString();
    }
}

// The refusal of many settings, in a real display whose window manager frames
// the box and keeps a task bar free (tests/support/xdisplay): the client's
// box shows the first lines and how many more, and fits the work area with
// its frame. Elsewhere (offscreen) it is skipped.
TEST(StartCommandOnDisplay, ARefusalOfManySettingsShowsItsFirstLinesInABoxThatFits)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a display with a window manager: run through tests/support/xdisplay";
    QTemporaryDir dir;
    QByteArray settings = "[database]\n";
    for (int i = 1; i <= 40; ++i)
        settings += "prot" + QByteArray::number(i) + "=5433\n";
    const QString read = dir.filePath(QStringLiteral("box"));
    const ClientRun run =
        startClient(dir.filePath(QStringLiteral("data")), {}, "",
                    {{"QT_QPA_PLATFORM", "xcb"},
                     {"QT_PLUGIN_PATH", QCoreApplication::applicationDirPath() + QStringLiteral("/plugins")},
                     {"QT_QPA_GENERIC_PLUGINS", "boxreader"},
                     {"BOXREADER_OUT", read}},
                    settings);
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("data")))) << "no data folder is made";
    // Standard error has the head and every refused line.
    QStringList lines = run.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), platform::kBoxLines + 1) << run.errors.toStdString();
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("The database settings are not valid; nothing was opened or created."));

    QFile file(read);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the client showed no box";
    const QStringList box = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ASSERT_GT(box.size(), 3);
    auto rect = [](const QString &line, const QString &name) {
        const QStringList n = line.mid(name.size() + 1).split(QLatin1Char(' '));
        EXPECT_TRUE(line.startsWith(name) && n.size() == 4) << line.toStdString();
        return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
    };
    const QRect frame = rect(box.at(0), QStringLiteral("frame"));
    const QRect workArea = rect(box.at(1), QStringLiteral("work area"));
    EXPECT_TRUE(workArea.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " outside the work area " << workArea.width() << "x"
                                          << workArea.height();
    const QString text = box.mid(2).join(QLatin1Char('\n'));
    int shown = 0;
    for (const QString &line : lines)
        shown += text.contains(line);
    EXPECT_EQ(shown, platform::kBoxLines) << text.toStdString();
    EXPECT_TRUE(text.contains(lines.at(platform::kBoxLines - 1))) << "the first lines are shown";
    EXPECT_TRUE(text.endsWith(QStringLiteral("... and %1 more (the whole list is on standard error).")
                                  .arg(lines.size() - platform::kBoxLines)))
        << text.toStdString();
}

// The box of a refused connection, on a real display, shows the server's
// words as standard error does: the user's name that may hold a password
// not shown, the server's escapes as their codes.
TEST(StartCommandOnDisplay, TheBoxOfARefusedConnectionShowsNoSecretAndNoControlCharacter)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a display with a window manager: run through tests/support/xdisplay";
    QTemporaryDir dir;
    ServerStandIn standIn('N', [](const QByteArray &user, const QByteArray &) {
        return "password authentication failed for user \"" + user + "\" \x1b]52;c;U2VjcmV0\x07\x1b[2J";
    });
    ASSERT_NE(standIn.port(), 0);
    const QString read = dir.filePath(QStringLiteral("box"));
    const ClientRun run = startClient(
        QString(), {QStringLiteral("--db-host=127.0.0.1"), QStringLiteral("--db-port=%1").arg(standIn.port()),
                    QStringLiteral("--db-user"), QStringLiteral("ostrevanic:S3cr3tPW")},
        "",
        {{"QT_QPA_PLATFORM", "xcb"},
         {"QT_PLUGIN_PATH", QCoreApplication::applicationDirPath() + QStringLiteral("/plugins")},
         {"QT_QPA_GENERIC_PLUGINS", "boxreader"},
         {"BOXREADER_OUT", read},
         {"OSTREVANIC_DB_PASSWORD", "clinic-pass"},
         {"XDG_DATA_HOME", dir.path()}});
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    QFile file(read);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the client showed no box";
    const QString text = QString::fromUtf8(file.readAll()).section(QLatin1Char('\n'), 2);
    for (const QString &shown : {text, run.errors}) {
        EXPECT_TRUE(shown.contains(QLatin1String("for user \"(not shown: it may hold a password)\" \\x1b]52;c;U2VjcmV0\\x07\\x1b[2J")))
            << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1String("S3cr3t"))) << shown.toStdString();
        const auto raw = std::find_if(shown.cbegin(), shown.cend(),
                                      [](QChar c) { return c.category() == QChar::Other_Control && c != QLatin1Char('\n'); });
        EXPECT_EQ(raw, shown.cend()) << "a control character shown raw\n" << shown.toStdString();
    }
}

}  // namespace tst_startcommand
