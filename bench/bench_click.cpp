#include <benchmark/benchmark.h>

#include "platform/Application.h"
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTextStream>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "BenchDb.h"
#include "app/Globals.h"
#include "platform/Controls.h"
#include "platform/Grid.h"
#include "platform/StatementObserver.h"
#include "search/SearchControls.h"
#include "search/frmSearchPost.h"
#include "server/PatientSearch.h"
#include "server/Worklist.h"
#include "suite/frmPatientSearch.h"

// What a clerk waits for: each search window's own handler, from the text
// typed to the filled grid, on both engines and on a small and a large
// database. Beside it the same search through the data layer alone and the
// engine's bare floor (the same statements, every value read in place).
// The searches of the other windows (procedures) are clicked as those
// windows do it: the procedure's call, its rows bound to a grid and counted.
// Cold: the first search of a new process on a new connection, the files in
// the OS cache (open_ms: the connection's opening, not in the figure).
// ColdFloor: the same search's statements (as Floor records them) through
// the bare library in a new process on a new bare connection with the
// client's settings (SQLite: the files attached, rollback journals, the same
// page cache; PostgreSQL: the options of the client's connection string),
// the first statement's preparation included (first_ms: it alone). On
// SQLite the bare opening reads the files' schemas, as the client's opening
// does in its schema check. ColdDisk and ColdDiskFloor (SQLite): the same
// two with every file of the data folder dropped from the OS cache
// (posix_fadvise DONTNEED, no root needed) in the child before it opens;
// cached_mb says what of the folder the kernel still held after the drop;
// read_mb and disk_mb what the search read of the files through read calls
// and what of that came from the disk.
// Memory: resident size after 20 searches.
//
//   bench_click                                    every figure
//   bench_click --benchmark_filter='Cold[A-Za-z]*/sqlite_1m'   the cold rows of one target
//   bench_click --cold T C [disk]                  (child) one first search, prints its milliseconds
//   bench_click --cold-floor T C [disk]            (child) the same statements bare, read from standard input
//   bench_click --memory T                         (child) 20 searches, prints the resident megabytes

namespace {

struct Target {
    QString label;  // "sqlite_10k", "postgres_1m", ...
    bool postgres;
    QString location;  // folder of the SQLite files, or the PostgreSQL database
};

std::vector<Target> targets()
{
    std::vector<Target> out;
    const QString small = qEnvironmentVariable("OSTREVANIC_BENCH_SMALL_DATA");
    const QString large = qEnvironmentVariable("OSTREVANIC_BENCH_DATA");
    if (!small.isEmpty())
        out.push_back({QStringLiteral("sqlite_10k"), false, small});
    if (!large.isEmpty())
        out.push_back({QStringLiteral("sqlite_1m"), false, large});
    if (!benchPgConfig(QString()).isEmpty()) {
        if (!small.isEmpty())
            out.push_back({QStringLiteral("postgres_10k"), true, QStringLiteral("ost_bench_small")});
        if (!large.isEmpty())
            out.push_back({QStringLiteral("postgres_1m"), true, QStringLiteral("ost_bench_large")});
    }
    return out;
}

BenchDb open(const Target &t)
{
    return t.postgres ? BenchDb::postgres(t.location) : BenchDb::sqlite(t.location);
}

// The connections the warm runs share, closed before the program ends (the
// SQL drivers are gone by the time statics are destroyed).
std::map<QString, std::unique_ptr<BenchDb>> &openedDatabases()
{
    static std::map<QString, std::unique_ptr<BenchDb>> dbs;
    return dbs;
}

BenchDb &opened(const Target &t)
{
    auto &db = openedDatabases()[t.label];
    if (!db)
        db = std::make_unique<BenchDb>(open(t));
    platform::setCurrentDatabase(&db->layer());
    return *db;
}

// --- The searches ------------------------------------------------------------

enum class Window { Patient, Worklist, Procedure };

struct Case {
    const char *name;
    Window window;
    const char *lastName;  // typed; nullptr: the box left empty
    int daysBack;          // worklist: the date typed, so many days back; -1: box left empty
    const char *firstName = nullptr;
    const char *taskMode = "POSTENTRY";
    const char *procedure = nullptr;  // Window::Procedure: called with `args`
    QStringList args = {};
};

// The generated set's largest company is C1000 (account AR-5000); C1400 a small one.
const Case kCases[] = {
    {"patient_DELA", Window::Patient, "DELA", 0},
    {"patient_SANTOS", Window::Patient, "SANTOS", 0},
    {"patient_VILLA", Window::Patient, "VILLA", 0},
    {"patient_none", Window::Patient, "XQZ", 0},
    {"patient_first_MA", Window::Patient, nullptr, 0, "MA"},
    {"patient_DELA_MA", Window::Patient, "DELA", 0, "MA"},
    {"worklist_SAN_3y", Window::Worklist, "SAN", 1200},
    {"worklist_SAN_30d", Window::Worklist, "SAN", 30},
    {"worklist_VILLA_all", Window::Worklist, "VILLA", -1},
    {"worklist_yesterday", Window::Worklist, nullptr, 1},
    {"worklist_none", Window::Worklist, "XQZ", -1},
    {"worklist_post_employment", Window::Worklist, nullptr, -1, nullptr, "POST-EMPLOYMENT"},
    {"cancel_exam_slip", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"CS-100123"}},
    {"cancel_exam_DELA", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"DELA"}},
    {"cancel_exam_SANTOS", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"SANTOS"}},
    // Names about the per-exam threshold of keys at 1M: SALAZAR about 7,650, DE LEON 5,500, LOPEZ 4,500.
    {"cancel_exam_SALAZAR", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"SALAZAR"}},
    {"cancel_exam_DE_LEON", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"DE LEON"}},
    {"cancel_exam_LOPEZ", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestCancellationPerExam",
     {"LOPEZ"}},
    {"cancel_package_DELA", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestForCancellation",
     {"DELA"}},
    {"cancel_package_SANTOS", Window::Procedure, nullptr, 0, nullptr, "", "Vestrel..spVes_SearchRequestForCancellation",
     {"SANTOS"}},
    {"inquiry_empty", Window::Procedure, nullptr, 0, nullptr, "", "REGISTER..spReg_SearchExaminees", {"", "", ""}},
    {"inquiry_company_large", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1000"}},
    // A spread of company sizes: the registrations follow the companies' rank
    // (C1001 half the largest's, C1003 a seventh, C1010, C1030, C1100, C1400).
    {"inquiry_company_C1001", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1001"}},
    {"inquiry_company_C1003", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1003"}},
    {"inquiry_company_C1010", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1010"}},
    {"inquiry_company_C1030", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1030"}},
    {"inquiry_company_C1100", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1100"}},
    {"inquiry_company_small", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchResult",
     {"3", "", "", "", "", "C1400"}},
    {"company_requests_all", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchRequest",
     {"3", "", "", "", "", "C1000"}},
    {"company_requests_DELA", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchRequest",
     {"4", "DELA", "", "", "", "C1000"}},
    {"outpatients_company", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchOutPatient",
     {"2", "", "", "", "AR-5000"}},
    {"requests_anywhere_CRUZ", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchRequestForResult",
     {"5", "CRUZ", "", "", "", ""}},
    // The Taiwan and Quaylo inquiries and the result entry's request search, by name.
    {"requests_DELA", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchRequestForResult",
     {"0", "DELA", "", "", "", ""}},
    {"outpatients_DELA", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchOutPatient",
     {"0", "DELA", "", "-", ""}},
    {"outpatients_first_MA", Window::Procedure, nullptr, 0, nullptr, "", "VESTREL..spVes_SearchOutPatient",
     {"2", "-", "MA", "-", ""}},
    {"master_DELA", Window::Procedure, nullptr, 0, nullptr, "", "Patient_Data..sp_AOPD_MasterPatientSearch",
     {"DELA", "", ""}},
    {"master_SANTOS_MA", Window::Procedure, nullptr, 0, nullptr, "", "Patient_Data..sp_AOPD_MasterPatientSearch",
     {"SANTOS", "MA", ""}},
    {"master_middle_DELA", Window::Procedure, nullptr, 0, nullptr, "", "Patient_Data..sp_AOPD_MasterPatientSearch",
     {"", "", "DELA"}},
};

QVariantList argValues(const Case &c)
{
    QVariantList values;
    for (const QString &a : c.args)
        values << a;
    return values;
}

QDate since(const Case &c)
{
    return c.daysBack < 0 ? QDate() : QDate::currentDate().addDays(-c.daysBack);
}

// A window with the case typed into it; click() runs its search handler.
class Click {
public:
    Click(const Case &c, platform::Database &db) : m_case(c), m_db(db)
    {
        gTaskMode = QString::fromLatin1(c.taskMode);
        if (c.window == Window::Procedure) {
            m_grid = std::make_unique<platform::Grid>();
            m_grid->setFixedRows(1);
            m_count = std::make_unique<QLabel>();
        } else if (c.window == Window::Patient) {
            m_patient = std::make_unique<suite::frmPatientSearch>(db);
            platform::controls::setText(m_patient.get(), QStringLiteral("txtLastName"), QString::fromLatin1(c.lastName));
            platform::controls::setText(m_patient.get(), QStringLiteral("txtFirstName"), QString::fromLatin1(c.firstName));
        } else {
            m_worklist = std::make_unique<search::frmSearchPost>();
            platform::controls::setText(m_worklist.get(), QStringLiteral("txtDate"),
                                        c.daysBack < 0 ? QString() : since(c).toString(QStringLiteral("MM/dd/yyyy")));
            platform::controls::setText(m_worklist.get(), QStringLiteral("txtPatname"),
                                        c.lastName ? QString::fromLatin1(c.lastName) : QString());
        }
    }
    int click()
    {
        if (m_grid) {
            search::bindRows(m_grid.get(), m_db.call(QString::fromLatin1(m_case.procedure), argValues(m_case)));
            search::showRowCount(m_count.get(), m_grid.get());
            return m_grid->rows() - m_grid->fixedRows();
        }
        if (m_patient) {
            m_patient->search();
            return gridRows(m_patient.get(), "grdPatients");
        }
        m_worklist->Search();
        return gridRows(m_worklist.get(), "grdPatient");
    }

private:
    static int gridRows(QWidget *w, const char *grid)
    {
        auto *g = w->findChild<platform::Grid *>(QString::fromLatin1(grid));
        return g->rows() - g->fixedRows();
    }
    Case m_case;
    platform::Database &m_db;
    std::unique_ptr<platform::Grid> m_grid;
    std::unique_ptr<QLabel> m_count;
    std::unique_ptr<suite::frmPatientSearch> m_patient;
    std::unique_ptr<search::frmSearchPost> m_worklist;
};

server::PatientCriteria criteria(const Case &c)
{
    return {QString::fromLatin1(c.lastName), QString::fromLatin1(c.firstName), QString()};
}

QString worklistPrefix(const Case &c)
{
    return c.lastName ? QString::fromLatin1(c.lastName) : QString();
}

// The search through the data layer alone, plan choice included.
int layerSearch(const Case &c, platform::Database &db)
{
    if (c.window == Window::Procedure)
        return db.call(QString::fromLatin1(c.procedure), argValues(c)).recordCount();
    if (c.window == Window::Patient)
        return server::searchPatientVisits(db, criteria(c), suite::frmPatientSearch::kMaxRows + 1).recordCount();
    return server::searchWorklist(db, since(c), worklistPrefix(c), QString::fromLatin1(c.taskMode)).recordCount();
}

// The statements the layer runs for the case, in order (plan counts
// included), as it runs them once.
std::vector<server::SearchStatement> statements(const Case &c, platform::Database &db)
{
    std::vector<server::SearchStatement> out;
    platform::setStatementObserver([&out](const QString &sql, const QVariantList &params) { out.push_back({sql, params}); });
    layerSearch(c, db);
    platform::setStatementObserver({});
    return out;
}

// --- Warm figures --------------------------------------------------------------

void BM_Click(benchmark::State &state, Target t, Case c)
{
    BenchDb &db = opened(t);
    Click window(c, db.layer());
    int rows = window.click();
    for (auto _ : state)
        rows = window.click();
    state.counters["rows"] = rows;
}

void BM_Layer(benchmark::State &state, Target t, Case c)
{
    BenchDb &db = opened(t);
    int rows = 0;
    for (auto _ : state)
        rows = layerSearch(c, db.layer());
    state.counters["rows"] = rows;
}

void BM_Floor(benchmark::State &state, Target t, Case c)
{
    BenchDb &db = opened(t);
    std::vector<QByteArray> sql;
    const std::vector<server::SearchStatement> s = statements(c, db.layer());
    for (const auto &statement : s)
        sql.push_back(statement.sql.toUtf8());
    int rows = 0;
    for (auto _ : state)
        for (size_t i = 0; i < s.size(); ++i)
            rows = db.bareQuery(sql[i].constData(), s[i].params);
    state.counters["rows"] = rows;
}

// --- Children: cold search and memory --------------------------------------------

double residentMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Drops every file of the data folder from the OS cache, as after a reboot
// or when other work has pushed them out; returns the megabytes the kernel
// still holds of them (pages it could not drop, e.g. written and not yet
// on disk).
double dropFromOsCache(const QString &dataDir)
{
    double cached = 0;
    const long page = sysconf(_SC_PAGESIZE);
    for (const QFileInfo &file : QDir(dataDir).entryInfoList(QDir::Files)) {
        const int fd = ::open(QFile::encodeName(file.filePath()).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        const size_t size = size_t(file.size());
        if (size > 0) {
            void *map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) {
                std::vector<unsigned char> resident((size + page - 1) / page);
                if (mincore(map, size, resident.data()) == 0)
                    for (unsigned char r : resident)
                        cached += (r & 1) ? double(page) / (1024 * 1024) : 0;
                munmap(map, size);
            }
        }
        ::close(fd);
    }
    return cached;
}

// What the process has read so far, in megabytes: through read calls (from
// the OS cache or the disk), and from the disk itself.
struct ReadBytes {
    double read = 0, disk = 0;
};

ReadBytes readBytes()
{
    ReadBytes bytes;
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return bytes;
    for (const QByteArray &line : io.readAll().split('\n')) {
        const QList<QByteArray> field = line.split(':');
        if (field.size() != 2)
            continue;
        const double mb = field.at(1).trimmed().toDouble() / (1024 * 1024);
        if (field.at(0) == "rchar")
            bytes.read = mb;
        else if (field.at(0) == "read_bytes")
            bytes.disk = mb;
    }
    return bytes;
}

// A child's figures on standard output: the search, the opening, the first
// statement, what of the folder stayed cached, what the search read.
void printChildFigures(qint64 searchNs, qint64 openNs, qint64 firstNs, double cached, const ReadBytes &before)
{
    const ReadBytes after = readBytes();
    QTextStream(stdout) << searchNs / 1e6 << " " << openNs / 1e6 << " " << firstNs / 1e6 << " " << cached << " "
                        << after.read - before.read << " " << after.disk - before.disk << "\n";
}

int runCold(const Target &t, const Case &c, bool disk)
{
    const double cached = disk ? dropFromOsCache(t.location) : 0;
    QElapsedTimer timer;
    timer.start();
    BenchDb db = open(t);
    platform::setCurrentDatabase(&db.layer());
    const qint64 openNs = timer.nsecsElapsed();
    Click window(c, db.layer());
    const ReadBytes before = readBytes();
    timer.restart();
    window.click();
    printChildFigures(timer.nsecsElapsed(), openNs, 0, cached, before);
    platform::setCurrentDatabase(nullptr);
    return 0;
}

// A search's statements with their values bound as the layer binds them,
// for a child that runs them bare.
QByteArray encodeStatements(const std::vector<server::SearchStatement> &statements, const platform::SqlDialect &dialect)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << qint32(statements.size());
    for (const auto &s : statements) {
        QVariantList bound;
        for (const QVariant &v : s.params)
            bound << dialect.bindValue(v);
        stream << s.sql << bound;
    }
    return out;
}

std::vector<server::SearchStatement> decodeStatements(const QByteArray &in)
{
    QDataStream stream(in);
    qint32 count = 0;
    stream >> count;
    std::vector<server::SearchStatement> out(size_t(std::max(count, 0)));
    for (auto &s : out)
        stream >> s.sql >> s.params;
    if (stream.status() != QDataStream::Ok)
        throw std::runtime_error("the statements came garbled");
    return out;
}

// One statement prepared, run and read whole, every value in place; returns
// the rows.
int bareSqliteOnce(sqlite3 *db, const server::SearchStatement &s)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, s.sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < s.params.size(); ++i) {
        if (s.params.at(i).isNull()) {
            sqlite3_bind_null(stmt, i + 1);
            continue;
        }
        const QByteArray text = s.params.at(i).toString().toUtf8();
        sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    try {
        const int rows = readBareRows(db, stmt);
        sqlite3_finalize(stmt);
        return rows;
    } catch (...) {
        sqlite3_finalize(stmt);
        throw;
    }
}

int barePgOnce(PGconn *conn, const server::SearchStatement &s, int n)
{
    const QByteArray name = "cold" + QByteArray::number(n);
    PGresult *r = PQprepare(conn, name.constData(), numberedMarks(s.sql.toUtf8()).constData(), 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(error);
    }
    PQclear(r);
    QList<QByteArray> values;
    std::vector<const char *> pointers;
    for (const QVariant &v : s.params)
        values << v.toString().toUtf8();
    for (int i = 0; i < values.size(); ++i)
        pointers.push_back(s.params.at(i).isNull() ? nullptr : values.at(i).constData());
    return readBareRows(PQexecPrepared(conn, name.constData(), int(pointers.size()), pointers.data(), nullptr, nullptr, 0));
}

// The bare floor of a first search: a new bare connection with the
// client's settings, then the statements read from standard input, each
// prepared and run once.
int runColdFloor(const Target &t, bool disk)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw std::runtime_error("no standard input");
    const std::vector<server::SearchStatement> statements = decodeStatements(in.readAll());
    const double cached = disk ? dropFromOsCache(t.location) : 0;
    QElapsedTimer timer;
    timer.start();
    sqlite3 *lite = nullptr;
    PGconn *pg = nullptr;
    if (t.postgres) {
        pg = PQconnectdb(barePgConninfo(t.location).toUtf8().constData());
        if (PQstatus(pg) != CONNECTION_OK) {
            const std::string error = PQerrorMessage(pg);
            PQfinish(pg);
            throw std::runtime_error(error);
        }
    } else {
        lite = openBareSqlite(t.location);
        // The schemas of every file, which the client's opening reads too.
        sqlite3_exec(lite, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    const qint64 openNs = timer.nsecsElapsed();
    const ReadBytes before = readBytes();
    timer.restart();
    qint64 firstNs = 0;
    for (size_t i = 0; i < statements.size(); ++i) {
        if (pg)
            barePgOnce(pg, statements[i], int(i));
        else
            bareSqliteOnce(lite, statements[i]);
        if (i == 0)
            firstNs = timer.nsecsElapsed();
    }
    printChildFigures(timer.nsecsElapsed(), openNs, firstNs, cached, before);
    if (pg)
        PQfinish(pg);
    if (lite)
        sqlite3_close(lite);
    return 0;
}

int runMemory(const Target &t)
{
    BenchDb db = open(t);
    platform::setCurrentDatabase(&db.layer());
    for (int i = 0; i < 20; ++i) {
        const Case &c = kCases[i % std::size(kCases)];
        Click(c, db.layer()).click();
    }
    QTextStream(stdout) << residentMegabytes("VmRSS:") << " " << residentMegabytes("VmHWM:") << "\n";
    platform::setCurrentDatabase(nullptr);
    return 0;
}

QList<double> child(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw std::runtime_error(("child failed: " + p.readAllStandardError()).toStdString());
    QList<double> values;
    for (const QByteArray &v : p.readAllStandardOutput().trimmed().split(' '))
        values << v.toDouble();
    return values;
}

enum class ColdKind { Client, Floor };

// A first search in a child per iteration: the client's (Cold, ColdDisk) or
// its statements on the bare library (ColdFloor, ColdDiskFloor).
void BM_Cold(benchmark::State &state, Target t, int target, int kase, ColdKind kind, bool disk)
{
    QStringList args{kind == ColdKind::Client ? QStringLiteral("--cold") : QStringLiteral("--cold-floor"),
                     QString::number(target), QString::number(kase)};
    if (disk)
        args << QStringLiteral("disk");
    QByteArray input;
    if (kind == ColdKind::Floor) {
        BenchDb &db = opened(t);
        input = encodeStatements(statements(kCases[kase], db.layer()), db.layer().dialect());
    }
    QList<double> v;
    double open = 0, first = 0, cached = 0, read = 0, fromDisk = 0;
    try {
        // The files in the OS cache: a first run, untimed, reads what the
        // search reads (an earlier disk row may have dropped them).
        if (!disk)
            child(args, input);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
    for (auto _ : state) {  // none after an error
        try {
            v = child(args, input);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        state.SetIterationTime(v.value(0) / 1000.0);
        open += v.value(1);
        first += v.value(2);
        cached += v.value(3);
        read += v.value(4);
        fromDisk += v.value(5);
    }
    const double n = std::max<double>(1, double(state.iterations()));
    state.counters["open_ms"] = open / n;
    if (kind == ColdKind::Floor)
        state.counters["first_ms"] = first / n;
    if (disk)
        state.counters["cached_mb"] = cached / n;
    if (!t.postgres) {  // what the search read of the files: from the OS cache or the disk, and from the disk
        state.counters["read_mb"] = read / n;
        state.counters["disk_mb"] = fromDisk / n;
    }
}

void BM_Memory(benchmark::State &state, int target)
{
    QList<double> v;
    for (auto _ : state) {
        try {
            v = child({QStringLiteral("--memory"), QString::number(target)});
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["rss_mb"] = v.value(0);
    state.counters["peak_mb"] = v.value(1);
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    const std::vector<Target> all = targets();
    const QStringList args = application.arguments();
    try {
        const bool disk = args.size() == 5 && args.at(4) == QLatin1String("disk");
        if ((args.size() == 4 || disk) && args.at(1) == QLatin1String("--cold"))
            return runCold(all.at(args.at(2).toInt()), kCases[args.at(3).toInt()], disk);
        if ((args.size() == 4 || disk) && args.at(1) == QLatin1String("--cold-floor"))
            return runColdFloor(all.at(args.at(2).toInt()), disk);
        if (args.size() == 3 && args.at(1) == QLatin1String("--memory"))
            return runMemory(all.at(args.at(2).toInt()));
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << "\n";
        return 1;
    }
    if (all.empty()) {
        QTextStream(stderr) << "no database to measure: run scripts/bench\n";
        return 1;
    }

    for (int ti = 0; ti < int(all.size()); ++ti) {
        const Target &t = all[ti];
        for (int ci = 0; ci < int(std::size(kCases)); ++ci) {
            const Case &c = kCases[ci];
            const std::string name = t.label.toStdString() + "/" + c.name;
            benchmark::RegisterBenchmark(("Click/" + name).c_str(), BM_Click, t, c)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Layer/" + name).c_str(), BM_Layer, t, c)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Floor/" + name).c_str(), BM_Floor, t, c)->Unit(benchmark::kMillisecond);
            const auto cold = [&](const char *row, ColdKind kind, bool disk) {
                benchmark::RegisterBenchmark((row + name).c_str(), BM_Cold, t, ti, ci, kind, disk)
                    ->UseManualTime()
                    ->Iterations(3)
                    ->Unit(benchmark::kMillisecond);
            };
            cold("Cold/", ColdKind::Client, false);
            cold("ColdFloor/", ColdKind::Floor, false);
            if (!t.postgres) {  // the server's files are not the client's to drop
                cold("ColdDisk/", ColdKind::Client, true);
                cold("ColdDiskFloor/", ColdKind::Floor, true);
            }
        }
        benchmark::RegisterBenchmark(("Memory/" + t.label.toStdString() + "/20_searches").c_str(), BM_Memory, ti)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::setCurrentDatabase(nullptr);
    openedDatabases().clear();
    return 0;
}
