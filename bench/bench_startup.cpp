/*
 * Measures client start-up as a separate process per iteration: wall time from spawn to exit and
 * peak resident memory. The password goes in on standard input, and --quit-when-shown makes the
 * client end once its main window appears. main builds the databases from environment variables
 * naming SQLite folders, plus two named PostgreSQL databases when a configuration exists. It
 * registers one manually timed benchmark of five iterations for each. Each benchmark first
 * recreates its own user with a new random password, then spawns the client.
 */
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchDb.h"
#include "server/Server.h"
#include "suite/Users.h"

// Start-up as the clerk sees it: the client started as a process, logged in
// from standard input, ending once its main window is shown. Wall time from
// the start to the end of the process and its peak resident memory, on a
// small and on the large database, each start a process of its own.

extern char **environ;

namespace {

// The user is deleted and created again at the start of every benchmark.
const QString kUser = QStringLiteral("BENCHSTART");

struct Database {
    QString label;
    // These are the command-line arguments passed to the client to point it at the database.
    QStringList arguments;  // where the client finds it
    platform::DbConfig config;
};

// A user of the benchmark's own, with a password made up for this run.
QString prepareUser(const platform::DbConfig &config)
{
    // A connection of its own, held only for the length of this function.
    auto db = server::openDatabase(config);
    // Old rows for the user are removed first, so createUser starts from no user of this name.
    db->exec(QStringLiteral("DELETE FROM PASSWORD.tbPasswordAccess WHERE EmployeeID = ?"), {kUser});
    db->exec(QStringLiteral("DELETE FROM PASSWORD.tbpasswordmain WHERE EmployeeID = ?"), {kUser});
    // Random 64-bit value in base 36; the fixed suffix adds a capital, a small letter, a digit and
    // a dash.
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral("-Aa1");
    suite::users::createUser(*db, {kUser, QStringLiteral("BENCH"), QStringLiteral("START"), QString()}, password, password,
                             QStringLiteral("VQ"));
    return password;
}

struct Run {
    double seconds;
    double peakMegabytes;
};

// Starts the client, writes the password to its standard input and waits.
Run startClient(const Database &d, const QString &password, const QString &home)
{
    // argv[0] is the client's path, which posix_spawn uses without searching PATH.
    std::vector<std::string> args{OSTREVANIC_CLIENT};
    for (const QString &a : d.arguments + QStringList{QStringLiteral("--user"), kUser, QStringLiteral("--quit-when-shown")})
        args.push_back(a.toStdString());
    std::vector<char *> argv;
    // argv points into the strings of args, which must stay alive until the spawn returns.
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Only these variables plus PATH and LANG reach the client, with home and config pointed at
    // the benchmark's folder.
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "HOME=" + home.toStdString(),
                                 "XDG_CONFIG_HOME=" + home.toStdString()};
    if (d.config.backend == platform::DbConfig::Backend::Postgres)
        env.push_back("OSTREVANIC_DB_PASSWORD=" + d.config.password.toStdString());
    for (char **e = environ; *e; ++e)
        if (qstrncmp(*e, "PATH=", 5) == 0 || qstrncmp(*e, "LANG=", 5) == 0)
            env.emplace_back(*e);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // The client's stdin becomes the read end, and it closes the write end so it can see end of
    // input.
    int input[2];
    if (pipe(input) != 0)
        throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    // The timer starts before the spawn, so process creation is counted.
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its read end whether or not the spawn worked.
    close(input[0]);
    if (spawned != 0) {
        close(input[1]);
        throw std::runtime_error("the client did not start");
    }
    const std::string line = password.toStdString() + "\n";
    if (write(input[1], line.data(), line.size()) != ssize_t(line.size()))
        throw std::runtime_error("the password was not written");
    // Closing the write end after the line gives the client end of input past the password.
    close(input[1]);
    int status = 0;
    rusage usage{};
    // wait4 returns the child's resource usage along with its status.
    wait4(pid, &status, 0, &usage);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the client ended with status " + std::to_string(WEXITSTATUS(status)));
    // ru_maxrss is taken as kilobytes, so 204800 becomes 200 MB.
    return {seconds, usage.ru_maxrss / 1024.0};
}

void BM_StartUp(benchmark::State &state, Database d)
{
    // One home serves all iterations, so later starts see what the first one wrote there.
    QTemporaryDir home;
    double peak = 0;
    // A failed user setup or start ends the benchmark as skipped with the exception's text.
    try {
        const QString password = prepareUser(d.config);
        for (auto _ : state) {
            const Run run = startClient(d, password, home.path());
            // With UseManualTime, only the measured process time counts.
            state.SetIterationTime(run.seconds);
            // The reported peak is the largest of all iterations.
            peak = std::max(peak, run.peakMegabytes);
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
    state.counters["peak_rss_mb"] = peak;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::vector<Database> databases;
    // A label whose variable is unset or empty is left out.
    for (const auto &[label, env] : {std::pair{"sqlite_10k", "OSTREVANIC_BENCH_SMALL_DATA"},
                                     std::pair{"sqlite_1m", "OSTREVANIC_BENCH_DATA"}}) {
        const QString dir = qEnvironmentVariable(env);
        if (dir.isEmpty())
            continue;
        platform::DbConfig config;
        config.dataDir = dir;
        databases.push_back({QString::fromLatin1(label), {QStringLiteral("--data"), dir}, config});
    }
    // A non-empty configuration adds two PostgreSQL databases.
    if (!benchPgConfig(QString()).isEmpty()) {
        for (const auto &[label, name] : {std::pair{"postgres_10k", "ost_bench_small"}, std::pair{"postgres_1m", "ost_bench_large"}}) {
            const platform::DbConfig config = benchPgDbConfig(QString::fromLatin1(name));
            databases.push_back({QString::fromLatin1(label),
                                 {QStringLiteral("--db-backend"), QStringLiteral("postgres"), QStringLiteral("--db-host"),
                                  config.host, QStringLiteral("--db-port"), QString::number(config.port),
                                  QStringLiteral("--db-name"), config.database, QStringLiteral("--db-user"), config.user},
                                 config});
        }
    }
    // Each benchmark is registered at run time, with a name made from the label and exactly five
    // iterations.
    for (const Database &d : databases)
        benchmark::RegisterBenchmark(("BM_StartUp/" + d.label.toStdString()).c_str(), BM_StartUp, d)
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    // Initialize runs after registration, so filters from the command line apply to these names.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
