#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <map>
#include <stdexcept>
#include <vector>

#include "BenchDb.h"
#include "packages/ChargeSlip.h"
#include "platform/Money.h"
#include "platform/db/SqliteJournals.h"
#include "platform/fields/UpdatableRow.h"
#include "server/records/PhysicalExamination.h"
#include "server/results/ResultStores.h"
#include "suite/CurrentUser.h"

// Many workstations saving at once, killed at random: does every save the
// program reported as stored survive whole?
//
//   ostrevanic-crashes sqlite DIR | postgres DATABASE [--workers N] [--seconds S] [--kills K]
//                      [--pause-ms MS] [--journals DIR] [--seed N]
//   ostrevanic-crashes sqlite DIR | postgres DATABASE --check JOURNALS
//
// DIR is a new or empty folder; DATABASE is made anew on the server that
// OSTREVANIC_TEST_PG names. The program starts N workers (itself, with
// --worker), each saving as the windows do, through the client's own
// procedures and transactions: package registrations (request and slip
// numbers drawn, charge lines, the request), additional charges, and each
// registration's examination, in a result store through its save
// procedure or in the seafarer examination's row by column name, saved
// again with the revision it was opened at. After each save's commit
// returned, the worker appends the save's keys and values to its own
// journal and syncs it. Meanwhile a worker is killed with SIGKILL every
// 0 to 2 x MS milliseconds (250 by default), until S seconds (120) or K
// kills are over, and started again; on SQLite half the kills are aimed at
// the worker holding the write lock, so that many cut a commit. At the end
// every journalled save is looked up whole, every stored save of the
// workers is checked for completeness (the lines of a slip, the request of
// a package, an examination's every value at its revision), no request or
// slip number may serve two saves, and the money adds up. The figures are
// printed; any violation makes the exit status 1. --check checks a target
// against the journals of an earlier run again (JOURNALS: the folder the
// run named).
//
// Every value a save writes follows from its keys (a line's amount from its
// slip and place, an examination's values from its key, slip and
// revision), so a save that committed just before its worker was killed,
// and never reached the journal, is checked whole all the same.

namespace {

struct Target {
    bool postgres = false;
    QString location;  // the SQLite folder, or the PostgreSQL database
    QString engine() const { return postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"); }
};

BenchDb open(const Target &t) { return t.postgres ? BenchDb::postgres(t.location) : BenchDb::sqlite(t.location); }

// Every key the workers write starts so: the rows of the demo data are not theirs.
const QString kOurs = QStringLiteral("KX");
const QString kPackage = QStringLiteral("KPKG");
const QString kChargeLine = QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster");
const QString kSaveRequest = QStringLiteral("VESTREL..spVes_SaveRequest_New");

quint64 fnv(const QString &text)
{
    quint64 h = 14695981039346656037ull;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

QString itemOf(int k, int n) { return QStringLiteral("K%1-%2").arg(k).arg(n); }

// Line k of n of a slip: 10.01 to 2,510.00, cents and all.
platform::Money amountOf(const QString &slip, int k, int n)
{
    return platform::Money::fromCents(1001 + qint64(fnv(itemOf(k, n) + slip) % 250000));
}

// Where an examination is kept: a result store, saved by its procedure
// (named so), or the seafarer examination, saved by column name.
struct ExamTable {
    QString name;
    const server::records::RecordDef *record;
    QString key;
    const server::results::ResultStore *store;  // null: the seafarer's row
};

const QString kSeafarer = QStringLiteral("seafarer");

const QList<ExamTable> &examTables()
{
    static const QList<ExamTable> tables = [] {
        QList<ExamTable> out{{kSeafarer, &server::records::physicalExamination(), QStringLiteral("idnum"), nullptr}};
        for (const auto &s : server::results::resultStores())
            if (s.record->perRequest)
                out << ExamTable{s.saveProcedure, s.record, s.key, &s};
        return out;
    }();
    return tables;
}

const ExamTable *examTable(const QString &name)
{
    for (const ExamTable &t : examTables())
        if (t.name == name)
            return &t;
    return nullptr;
}

// The slip an examination is stored under: a walk-in's own, none for an
// admission. Never a null text, which PostgreSQL's driver binds as NULL.
QString storedSlip(const QString &idNum, const QString &slip)
{
    return idNum == QLatin1String("WALKIN") ? slip : QStringLiteral("");
}

bool isHospNum(const QString &column) { return column.compare(QLatin1String("HospNum"), Qt::CaseInsensitive) == 0; }

// The value a column holds at a revision of one examination (key and the
// slip as stored); empty for the key, the hospital number and columns of
// other kinds, which the saves leave empty.
QString examValue(const ExamTable &t, const server::records::RecordColumn &c, const QString &key, const QString &slip,
                  int revision)
{
    if (c.position <= 0 || !c.kept || c.keyOnInsert || c.def.name.compare(t.key, Qt::CaseInsensitive) == 0
        || isHospNum(c.def.name))
        return {};
    const quint64 h = fnv(QStringLiteral("%1|%2|%3|%4").arg(key, slip).arg(revision).arg(c.def.name));
    switch (c.def.type) {
    case platform::ColType::Text:
        return QString::number(h, 36).toUpper().left(c.def.size > 0 ? qMin(c.def.size, 12) : 12);
    case platform::ColType::Int:
    case platform::ColType::BigInt:
        return QString::number(h % 1000);
    default:
        return {};
    }
}

// ---------------------------------------------------------------- worker

// SQLite says when it rolls back the files of a commit that a killed
// worker left half done: each such line in a worker's log is a kill that
// cut a commit.
const char kRecovered[] = "recovered:";

void logSqlite(void *, int code, const char *message)
{
    QByteArray line;
    if (code == SQLITE_NOTICE_RECOVER_ROLLBACK)
        line = QByteArray(kRecovered) + ' ' + message + '\n';
    else if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_NOTADB)
        line = "sqlite " + QByteArray::number(code) + ": " + message + '\n';
    if (!line.isEmpty() && ::write(2, line.constData(), size_t(line.size())) < 0)
        return;  // one write, so a kill never leaves half a line
}

// One worker's journal: a line per save, written and synced only after the
// save's commit returned.
class Journal {
public:
    explicit Journal(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600))
    {
        if (m_fd < 0)
            throw std::runtime_error("cannot open the journal " + path.toStdString());
    }
    ~Journal() { ::close(m_fd); }
    void write(const QStringList &fields)
    {
        const QByteArray line = fields.join(QLatin1Char(' ')).toUtf8() + '\n';
        if (::write(m_fd, line.constData(), size_t(line.size())) != line.size() || ::fsync(m_fd) != 0)
            throw std::runtime_error("cannot write the journal");
    }

private:
    int m_fd;
};

struct Registration {
    QString hosp, idNum, slip;
    const ExamTable *exam;
    int revision = 0;  // of its examination; 0 while none is stored
};

class Worker {
public:
    Worker(int worker, int incarnation, const QString &journal, const Target &target)
        : m_worker(worker), m_incarnation(incarnation), m_journal(journal), m_db(open(target)),
          m_random(quint32(worker * 100003 + incarnation))
    {
        platform::setCurrentDatabase(&m_db.layer());
        suite::currentUser().setLoggedIn(QStringLiteral("CRASH%1").arg(worker), QStringLiteral("CRASH, WORKER"));
    }

    [[noreturn]] void run()
    {
        for (int seq = 1;; ++seq) {
            const int pick = m_random.bounded(10);
            const char *kind = m_registrations.isEmpty() || pick < 4 ? "package" : pick < 7 ? "charges" : "exam";
            m_saving.clear();
            try {
                if (qstrcmp(kind, "package") == 0)
                    registerPackage(seq);
                else if (qstrcmp(kind, "charges") == 0)
                    postCharges();
                else
                    saveExamination();
            } catch (const std::exception &e) {
                // Told to the clerk, who tries again: nothing of it was stored.
                m_journal.write({QStringLiteral("refused"), QString::fromLatin1(kind),
                                 QString::fromUtf8(e.what()).simplified(), QStringLiteral("|"), m_saving});
            }
        }
    }

private:
    platform::Database &db() { return m_db.layer(); }
    QString key(QChar kind, int seq) const
    {
        return kOurs + kind + QStringLiteral("%1%2%3").arg(m_worker, 2, 10, QLatin1Char('0')).arg(m_incarnation, 4, 10, QLatin1Char('0')).arg(seq, 5, 10, QLatin1Char('0'));
    }
    Registration &someRegistration() { return m_registrations[m_random.bounded(int(m_registrations.size()))]; }

    // The lines of one slip, as both windows post them, inside the
    // transaction that drew the numbers; the amounts as journalled.
    QStringList postLines(const QString &hosp, const QString &idNum, const packages::SlipNumbers &numbers, int n,
                          const QString &package)
    {
        QStringList amounts;
        for (int k = 1; k <= n; ++k) {
            const platform::Money amount = amountOf(numbers.slip, k, n);
            db().call(kChargeLine, {hosp, idNum, numbers.request, itemOf(k, n), amount.serverText(), QStringLiteral("D01"),
                                    suite::currentUser().employeeCode(), numbers.slip, QString(), QStringLiteral("LB"),
                                    package});
            amounts << amount.serverText();
        }
        return amounts;
    }

    // Package registration: a walk-in or an admission of its own.
    void registerPackage(int seq)
    {
        const QString hosp = key(QLatin1Char('H'), seq);
        const QString idNum = seq % 2 ? QStringLiteral("WALKIN") : key(QLatin1Char('A'), seq);
        const QString control = key(QLatin1Char('C'), seq);
        const int n = 2 + m_random.bounded(4);
        platform::Transaction transaction(db());
        const packages::SlipNumbers numbers = packages::drawSlipNumbers();
        const QStringList amounts = postLines(hosp, idNum, numbers, n, kPackage);
        db().call(kSaveRequest, {hosp, idNum, control, QStringLiteral("CRASH"), QStringLiteral("WORKER%1").arg(m_worker),
                                 QString(), QString(), QStringLiteral("D01"), QStringLiteral("P"), QString(), kPackage,
                                 numbers.slip});
        transaction.commit();
        m_journal.write({QStringLiteral("package"), hosp, idNum, control, numbers.request, numbers.slip,
                         amounts.join(QLatin1Char(','))});
        // The seafarer's examination for one in three, a result store for the others.
        const int exam = m_random.bounded(3) == 0 ? 0 : 1 + m_random.bounded(int(examTables().size()) - 1);
        m_registrations << Registration{hosp, idNum, numbers.slip, &examTables().at(exam)};
    }

    // Additional charges on one of the registered patients.
    void postCharges()
    {
        const Registration &r = someRegistration();
        const int n = 1 + m_random.bounded(3);
        platform::Transaction transaction(db());
        const packages::SlipNumbers numbers = packages::drawSlipNumbers();
        const QStringList amounts = postLines(r.hosp, r.idNum, numbers, n, QString());
        transaction.commit();
        m_journal.write({QStringLiteral("charges"), r.hosp, r.idNum, numbers.request, numbers.slip,
                         amounts.join(QLatin1Char(','))});
    }

    // The registration's examination: saved from a sheet opened empty the
    // first time, then from one opened at the revision it was stored at.
    void saveExamination()
    {
        Registration &r = someRegistration();
        m_saving = QStringLiteral("%1 %2 %3 %4 opened at %5").arg(r.exam->name, r.hosp, r.idNum, r.slip).arg(r.revision);
        const int revision = r.exam->store ? saveResult(r) : saveSeafarer(r);
        r.revision = revision;
        m_journal.write({QStringLiteral("exam"), r.exam->name, r.hosp, r.idNum, r.slip, QString::number(revision)});
    }

    // Through the store's save procedure, as the result sheets call it.
    int saveResult(const Registration &r)
    {
        const ExamTable &t = *r.exam;
        const int revision = r.revision + 1;
        QVariantList args;
        for (const auto &c : t.record->columns) {
            if (c.position <= 0)
                continue;
            if (c.kept && c.def.name.compare(t.key, Qt::CaseInsensitive) == 0)
                args << r.idNum;
            else if (c.kept && isHospNum(c.def.name))
                args << r.hosp;
            else
                args << examValue(t, c, r.idNum, storedSlip(r.idNum, r.slip), revision);
        }
        // The sheet is opened again: the revision it shows is the one stored.
        QString opened;
        if (r.revision > 0)
            opened = server::results::viewResult(db(), *t.store, r.idNum, r.slip)
                         .text(QLatin1String(server::records::kRevisionColumn));
        args << r.slip << opened;
        db().call(t.store->saveProcedure, args);
        return revision;
    }

    // The seafarer's row by column name, as the seafarer window stores it.
    int saveSeafarer(const Registration &r)
    {
        const ExamTable &t = *r.exam;
        const QString slip = storedSlip(r.idNum, r.slip);
        const QString slipColumn = QString::fromLatin1(server::records::kRequestSlipColumn);
        platform::fields::UpdatableRow row;
        QString error;
        if (!row.open(db(), *t.record, {{t.key, r.idNum}, {slipColumn, slip}}, &error))
            throw platform::DbError(error);
        row.expectRevision(r.revision ? QString::number(r.revision) : QString());
        if (row.eof()) {
            row.addNew();
            row.setField(QStringLiteral("HospNum"), r.hosp);
            row.setField(t.key, r.idNum);
            row.setField(slipColumn, slip);
        }
        for (const auto &c : t.record->columns) {
            const QString value = examValue(t, c, r.idNum, slip, r.revision + 1);
            if (!value.isEmpty() && !row.setField(c.def.name, value))
                throw std::runtime_error("the seafarer examination lacks column " + c.def.name.toStdString());
        }
        if (!row.update(&error))
            throw platform::DbError(error);
        return row.revision().toInt();
    }

    int m_worker, m_incarnation;
    Journal m_journal;
    BenchDb m_db;
    QRandomGenerator m_random;
    QList<Registration> m_registrations;
    QString m_saving;  // the keys of the save under way, for its refusal
};

// ---------------------------------------------------------------- check

struct Save {
    QString kind, hosp, idNum, control, request, slip;
    QList<platform::Money> amounts;
};

struct Exam {
    QString procedure, hosp, idNum, slip;
    int revision = 0;
};

struct Journals {
    QList<Save> saves;
    std::map<QString, Exam> exams;  // the last journalled save of each examination
    int examSaves = 0;
    QHash<QString, int> refusals;   // "kind: message" -> count
    QStringList torn;               // lines that are no whole save
};

Journals readJournals(const QString &dir)
{
    Journals j;
    for (const QFileInfo &file : QDir(dir).entryInfoList({QStringLiteral("journal-*.txt")}, QDir::Files)) {
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + file.filePath().toStdString());
        const QByteArray all = f.readAll();
        const QList<QByteArray> lines = all.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = QString::fromUtf8(lines.at(i));
            if (line.isEmpty())
                continue;
            const QStringList f = line.split(QLatin1Char(' '));
            const bool last = i == lines.size() - 1;  // no newline: cut off by a kill
            if (!last && f.at(0) == QLatin1String("package") && f.size() == 7) {
                Save s{f.at(0), f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), {}};
                for (const QString &a : f.at(6).split(QLatin1Char(',')))
                    s.amounts << platform::Money::parse(a).value_or(platform::Money::fromCents(-1));
                j.saves << s;
            } else if (!last && f.at(0) == QLatin1String("charges") && f.size() == 6) {
                Save s{f.at(0), f.at(1), f.at(2), QString(), f.at(3), f.at(4), {}};
                for (const QString &a : f.at(5).split(QLatin1Char(',')))
                    s.amounts << platform::Money::parse(a).value_or(platform::Money::fromCents(-1));
                j.saves << s;
            } else if (!last && f.at(0) == QLatin1String("exam") && f.size() == 6) {
                const Exam e{f.at(1), f.at(2), f.at(3), f.at(4), f.at(5).toInt()};
                j.exams[e.procedure + QLatin1Char('|') + e.idNum + QLatin1Char('|') + e.slip] = e;
                ++j.examSaves;
            } else if (!last && f.at(0) == QLatin1String("refused")) {
                // Counted by kind and reason; the keys after " | " are for reading the journal.
                j.refusals[f.value(1) + QStringLiteral(": ") + line.section(QLatin1Char(' '), 2).section(QStringLiteral(" | "), 0, 0)] += 1;
            } else {
                j.torn << file.fileName() + QStringLiteral(": ") + line;
            }
        }
    }
    return j;
}

struct Line {
    QString hosp, idNum, request, item, slip, package;
    platform::Money amount;
};

struct Request {
    QString hosp, idNum, control, category, slip;
};

class Checker {
public:
    Checker(platform::Database &db, const Journals &journals) : m_db(db), m_journals(journals) {}

    QStringList violations;
    int unjournalledSaves = 0;
    int unjournalledExamSaves = 0;
    int storedExaminations = 0;
    platform::Money journalledTotal, storedTotal;

    void run()
    {
        load();
        checkJournalNumbers();
        checkStoredSlips();
        checkJournalledSaves();
        checkExaminations();
    }

private:
    void violation(const QString &what)
    {
        violations << what;
    }

    void load()
    {
        const QString ours = kOurs + QLatin1Char('%');
        const platform::Recordset lines =
            m_db.query(QStringLiteral("SELECT HospNum, IDNum, RequestNum, ItemID, Amount, RefNum, PackageID "
                                      "FROM Vestrel.tbVestrelCharges WHERE HospNum LIKE ?"),
                       {ours});
        for (int r = 0; r < lines.recordCount(); ++r) {
            const auto t = [&](const char *c) { return lines.at(r, QLatin1String(c)).toString(); };
            const Line l{t("HospNum"), t("IDNum"), t("RequestNum"), t("ItemID"), t("RefNum"), t("PackageID"),
                         platform::Money::fromValue(lines.at(r, QStringLiteral("Amount")))};
            m_lines[l.slip] << l;
            storedTotal += l.amount;
        }
        // The engine's own sum of the same lines.
        const platform::Money summed = platform::Money::fromValue(
            m_db.scalar(QStringLiteral("SELECT SUM(Amount) FROM Vestrel.tbVestrelCharges WHERE HospNum LIKE ?"), {ours}));
        if (summed != storedTotal)
            violation(QStringLiteral("the stored lines add up to %1, the database sums them to %2")
                          .arg(storedTotal.serverText(), summed.serverText()));
        const platform::Recordset requests = m_db.query(
            QStringLiteral("SELECT HospNum, IDNum, ControlNum, Category, RefNum FROM Vestrel.tbVestrelRequest WHERE HospNum LIKE ?"),
            {ours});
        for (int r = 0; r < requests.recordCount(); ++r) {
            const auto t = [&](const char *c) { return requests.at(r, QLatin1String(c)).toString(); };
            m_requests[t("RefNum")] << Request{t("HospNum"), t("IDNum"), t("ControlNum"), t("Category"), t("RefNum")};
        }
        // Numbers the rows of others (the demo data) hold.
        for (const char *sql : {"SELECT RefNum, RequestNum FROM Vestrel.tbVestrelCharges WHERE HospNum NOT LIKE ?",
                                "SELECT RefNum, '' AS RequestNum FROM Vestrel.tbVestrelRequest WHERE HospNum NOT LIKE ?"}) {
            const platform::Recordset others = m_db.query(QString::fromLatin1(sql), {ours});
            for (int r = 0; r < others.recordCount(); ++r) {
                m_otherSlips << others.at(r, QStringLiteral("RefNum")).toString();
                m_otherRequests << others.at(r, QStringLiteral("RequestNum")).toString();
            }
        }
    }

    // No number told to two saves.
    void checkJournalNumbers()
    {
        QHash<QString, int> slips, requests;
        for (const Save &s : m_journals.saves) {
            if (++slips[s.slip] == 2)
                violation(QStringLiteral("slip %1 was given to two saves").arg(s.slip));
            if (++requests[s.request] == 2)
                violation(QStringLiteral("request number %1 was given to two saves").arg(s.request));
        }
    }

    // Every slip the workers stored is one whole save: its lines k of n
    // once each with their amounts, one request number, one patient; a
    // package's request beside it, an additional charge's without one.
    void checkStoredSlips()
    {
        QHash<QString, QString> slipOfRequest;
        for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it) {
            const QString &slip = it.key();
            const QList<Line> &lines = it.value();
            const Line &first = lines.first();
            const int n = first.item.section(QLatin1Char('-'), 1).toInt();
            QSet<QString> items;
            for (const Line &l : lines) {
                if (l.request != first.request || l.hosp != first.hosp || l.idNum != first.idNum || l.package != first.package)
                    violation(QStringLiteral("slip %1 holds lines of two saves (%2 and %3)").arg(slip, first.request, l.request));
                const int k = l.item.section(QLatin1Char('-'), 0, 0).mid(1).toInt();
                if (l.item != itemOf(k, n) || k < 1 || k > n || items.contains(l.item))
                    violation(QStringLiteral("slip %1 holds line %2 beside line %3").arg(slip, l.item, first.item));
                items << l.item;
                if (l.amount != amountOf(slip, k, n))
                    violation(QStringLiteral("slip %1 line %2 holds %3, saved %4")
                                  .arg(slip, l.item, l.amount.serverText(), amountOf(slip, k, n).serverText()));
            }
            if (items.size() != n)
                violation(QStringLiteral("slip %1 holds %2 of its %3 lines: half-written").arg(slip).arg(items.size()).arg(n));
            const QString &owner = slipOfRequest[first.request];
            if (!owner.isEmpty() && owner != slip)
                violation(QStringLiteral("request number %1 serves slips %2 and %3").arg(first.request, owner, slip));
            slipOfRequest[first.request] = slip;
            if (m_otherSlips.contains(slip) || m_otherRequests.contains(first.request))
                violation(QStringLiteral("slip %1 or request %2 is held by another's row too").arg(slip, first.request));
            const int requests = int(m_requests.value(slip).size());
            if (first.package.isEmpty() ? requests != 0 : requests != 1)
                violation(QStringLiteral("slip %1 (%2) has %3 request rows")
                              .arg(slip, first.package.isEmpty() ? QStringLiteral("additional charges") : QStringLiteral("package"))
                              .arg(requests));
            for (const Request &r : m_requests.value(slip))
                if (r.hosp != first.hosp || r.idNum != first.idNum || r.category != first.package)
                    violation(QStringLiteral("the request of slip %1 names another patient or package").arg(slip));
        }
        for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it)
            if (!m_lines.contains(it.key()))
                violation(QStringLiteral("the request of slip %1 has no charge lines: half-written").arg(it.key()));
    }

    // Each journalled save is stored as it was told.
    void checkJournalledSaves()
    {
        QSet<QString> journalled;
        for (const Save &s : m_journals.saves) {
            journalled << s.slip;
            for (const platform::Money &a : s.amounts)
                journalledTotal += a;
            const QList<Line> lines = m_lines.value(s.slip);
            if (lines.isEmpty()) {
                violation(QStringLiteral("%1 save of slip %2 (%3) was reported stored and is lost").arg(s.kind, s.slip, s.hosp));
                continue;
            }
            const int n = int(s.amounts.size());
            if (lines.size() != n)
                violation(QStringLiteral("slip %1 holds %2 lines, %3 were saved").arg(s.slip).arg(lines.size()).arg(n));
            platform::Money saved, stored;
            for (int k = 1; k <= n; ++k)
                saved += s.amounts.at(k - 1);
            for (const Line &l : lines) {
                stored += l.amount;
                if (l.request != s.request || l.hosp != s.hosp || l.idNum != s.idNum)
                    violation(QStringLiteral("slip %1 line %2 names request %3 of %4, saved %5 of %6")
                                  .arg(s.slip, l.item, l.request, l.hosp, s.request, s.hosp));
                if (l.package != (s.kind == QLatin1String("package") ? kPackage : QString()))
                    violation(QStringLiteral("slip %1 line %2 names package \"%3\"").arg(s.slip, l.item, l.package));
            }
            if (saved != stored)
                violation(QStringLiteral("slip %1 was saved for %2 and holds %3").arg(s.slip, saved.serverText(), stored.serverText()));
            if (s.kind == QLatin1String("package")) {
                const QList<Request> requests = m_requests.value(s.slip);
                if (requests.size() != 1 || requests.first().control != s.control)
                    violation(QStringLiteral("the request of slip %1 (control %2) is not stored once").arg(s.slip, s.control));
            }
        }
        for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
            if (!journalled.contains(it.key()))
                ++unjournalledSaves;
    }

    // Every journalled examination is stored at its revision or the next
    // (a save that committed unjournalled), and every stored examination
    // of the workers holds each value of its revision and belongs to a
    // stored package registration.
    void checkExaminations()
    {
        QHash<QString, QString> hospOfWalkIn, hospOfAdmission;
        for (const auto &list : std::as_const(m_requests))
            for (const Request &r : list) {
                if (r.idNum == QLatin1String("WALKIN"))
                    hospOfWalkIn[r.slip] = r.hosp;
                else
                    hospOfAdmission[r.idNum] = r.hosp;
            }
        for (const ExamTable &t : examTables()) {
            const platform::Recordset rows = m_db.query(
                QStringLiteral("SELECT * FROM %1 WHERE %2 = ? OR %2 LIKE ?").arg(t.record->qualifiedTable(), t.key),
                {QStringLiteral("WALKIN"), kOurs + QLatin1Char('%')});
            for (int r = 0; r < rows.recordCount(); ++r) {
                const QString key = rows.at(r, t.key).toString();
                const QString slip = rows.at(r, QLatin1String(server::records::kRequestSlipColumn)).toString();
                const int revision = rows.at(r, QLatin1String(server::records::kRevisionColumn)).toInt();
                const bool walkIn = key == QLatin1String("WALKIN");
                const QString hosp = walkIn ? hospOfWalkIn.value(slip) : hospOfAdmission.value(key);
                if (walkIn && slip.isEmpty())
                    continue;  // stored before walk-ins had slips: none of the workers'
                if (walkIn && !hospOfWalkIn.contains(slip) && !m_otherSlips.contains(slip)) {
                    violation(QStringLiteral("%1 holds an examination of walk-in slip %2, which has no registration")
                                  .arg(t.record->table, slip));
                    continue;
                }
                if (walkIn && hosp.isEmpty())
                    continue;  // another's walk-in
                if (hosp.isEmpty())
                    violation(QStringLiteral("%1 holds an examination of %2, which has no registration").arg(t.record->table, key));
                ++storedExaminations;
                QStringList wrong;
                for (const auto &c : t.record->columns) {
                    if (c.position <= 0 || !c.kept)
                        continue;
                    const QString expected = isHospNum(c.def.name) ? hosp
                                             : c.def.name.compare(t.key, Qt::CaseInsensitive) == 0
                                                 ? key
                                                 : examValue(t, c, key, slip, revision);
                    const QString stored = rows.at(r, c.def.name).toString().trimmed();
                    if (stored != expected)
                        wrong << QStringLiteral("%1 \"%2\" (saved \"%3\")").arg(c.def.name, stored, expected);
                }
                if (!wrong.isEmpty())
                    violation(QStringLiteral("%1 %2/%3 at revision %4 is not one save: %5")
                                  .arg(t.record->table, key, slip)
                                  .arg(revision)
                                  .arg(wrong.mid(0, 3).join(QStringLiteral(", "))));
                m_storedRevisions[t.name + QLatin1Char('|') + key + QLatin1Char('|') + slip] = revision;
            }
        }
        for (const auto &[name, e] : m_journals.exams) {
            const ExamTable *s = examTable(e.procedure);
            if (!s) {
                violation(QStringLiteral("the journal names an unknown store %1").arg(e.procedure));
                continue;
            }
            const QString stored = e.procedure + QLatin1Char('|') + e.idNum + QLatin1Char('|') + storedSlip(e.idNum, e.slip);
            const int revision = m_storedRevisions.value(stored);
            if (revision == e.revision + 1)
                ++unjournalledExamSaves;
            else if (revision != e.revision)
                violation(QStringLiteral("the examination %1/%2 in %3 was saved at revision %4 and is stored at %5")
                              .arg(e.idNum, e.slip, s->record->table)
                              .arg(e.revision)
                              .arg(revision));
        }
    }

    platform::Database &m_db;
    const Journals &m_journals;
    QHash<QString, QList<Line>> m_lines;        // by slip
    QHash<QString, QList<Request>> m_requests;  // by slip
    QSet<QString> m_otherSlips, m_otherRequests;
    QHash<QString, int> m_storedRevisions;
};

// ---------------------------------------------------------------- parent

struct Options {
    Target target;
    int workers = 8;
    int seconds = 120;
    int kills = 0;  // 0: as many as the time gives
    int pauseMs = 250;
    QString journals;
    bool checkOnly = false;  // --check JOURNALS: the stored saves against the journals of an earlier run
    quint32 seed = 0;
};

void prepare(const Target &t)
{
    if (t.postgres) {
        recreatePgDatabase(t.location);
        return;
    }
    const QDir dir(t.location);
    if (dir.exists() && !dir.isEmpty())
        throw std::runtime_error("the SQLite folder is not empty: give a new one");
    if (!QDir().mkpath(t.location)
        || !QFile::setPermissions(t.location, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error("cannot make the SQLite folder");
    open(t);  // the first start: schema and seed, before any worker
}

pid_t startWorker(const Options &o, int worker, int incarnation)
{
    const QString journal = QDir(o.journals).filePath(QStringLiteral("journal-%1.txt").arg(worker));
    const QByteArray log = QFile::encodeName(QDir(o.journals).filePath(QStringLiteral("worker-%1.log").arg(worker)));
    const QList<QByteArray> args = {QFile::encodeName(QCoreApplication::applicationFilePath()),
                                    "--worker",
                                    QByteArray::number(worker),
                                    QByteArray::number(incarnation),
                                    QFile::encodeName(journal),
                                    o.target.engine().toUtf8(),
                                    o.target.postgres ? o.target.location.toUtf8() : QFile::encodeName(o.target.location)};
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start a worker");
    if (pid == 0) {
        const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

struct Run {
    QStringList violations;
    int kills = 0;
    int aimed = 0;  // of them, at a worker holding a write lock
    double seconds = 0;
};

// The processes holding a write lock on a file of the SQLite folder: only
// one worker writes at a time while the others wait for the lock, so a
// kill at random seldom finds one mid-commit; half the kills are aimed at
// the writer. Read from the kernel's list of file locks.
QSet<pid_t> writers(const Target &t)
{
    QSet<pid_t> out;
    if (t.postgres)
        return out;
    QSet<QByteArray> inodes;
    for (const QFileInfo &file : QDir(t.location).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files)) {
        struct stat st;
        if (::stat(QFile::encodeName(file.filePath()).constData(), &st) == 0)
            inodes << QByteArray::number(qulonglong(st.st_ino));
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return out;
    // "1: POSIX  ADVISORY  WRITE 1234 08:01:56789 1073741825 1073741825"; "1: -> ..." waits.
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 6 && f.at(1) == "POSIX" && f.at(3) == "WRITE" && inodes.contains(f.at(5).split(':').value(2)))
            out << pid_t(f.at(4).toInt());
    }
    return out;
}

// The workers at work, killed at random, until the time or the kills are up.
Run runWorkers(const Options &o)
{
    prepare(o.target);
    QRandomGenerator random(o.seed);
    Run run;
    std::vector<pid_t> pids(size_t(o.workers));
    std::vector<int> incarnations(size_t(o.workers), 1);
    for (int w = 0; w < o.workers; ++w)
        pids[size_t(w)] = startWorker(o, w, 1);
    QStringList &violations = run.violations;
    int &kills = run.kills;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < qint64(o.seconds) * 1000 && (o.kills == 0 || kills < o.kills)) {
        QThread::msleep(random.bounded(2 * o.pauseMs + 1));
        // A worker that ended by itself failed: say so, start it again.
        int status = 0;
        for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;)
            for (int w = 0; w < o.workers; ++w)
                if (pids[size_t(w)] == pid) {
                    violations << QStringLiteral("worker %1 (run %2) ended by itself with status %3: see worker-%1.log")
                                      .arg(w)
                                      .arg(incarnations[size_t(w)])
                                      .arg(status);
                    pids[size_t(w)] = startWorker(o, w, ++incarnations[size_t(w)]);
                }
        int w = random.bounded(o.workers);
        if (random.bounded(2)) {
            const QSet<pid_t> writing = writers(o.target);
            for (int i = 0; i < o.workers; ++i)
                if (writing.contains(pids[size_t(i)])) {
                    w = i;
                    ++run.aimed;
                    break;
                }
        }
        kill(pids[size_t(w)], SIGKILL);
        waitpid(pids[size_t(w)], &status, 0);
        ++kills;
        pids[size_t(w)] = startWorker(o, w, ++incarnations[size_t(w)]);
    }
    for (const pid_t pid : pids)
        kill(pid, SIGKILL);
    for (const pid_t pid : pids)
        waitpid(pid, nullptr, 0);
    run.seconds = timer.elapsed() / 1000.0;
    return run;
}

int runParent(const Options &o)
{
    QTextStream out(stdout);
    Run run;
    if (!o.checkOnly)
        run = runWorkers(o);
    QStringList &violations = run.violations;
    const int kills = run.kills;
    const double seconds = run.seconds;

    const Journals journals = readJournals(o.journals);
    // What the workers' SQLite said: commits rolled back after a kill, and
    // any damage it found.
    int recovered = 0;
    for (const QFileInfo &file : QDir(o.journals).entryInfoList({QStringLiteral("worker-*.log")}, QDir::Files)) {
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith(kRecovered))
                ++recovered;
            else if (line.startsWith("sqlite "))
                violations << file.fileName() + QStringLiteral(": ") + QString::fromUtf8(line);
        }
    }
    // The super-journals of commits cut by the last kills; the next opening
    // removes them.
    const qsizetype superJournals = o.target.postgres ? 0 : platform::staleSuperJournals(o.target.location).size();
    BenchDb db = open(o.target);
    if (!o.target.postgres && !platform::staleSuperJournals(o.target.location).isEmpty())
        violations << QStringLiteral("super-journals no journal names are left after the folder was opened: %1")
                          .arg(platform::staleSuperJournals(o.target.location).join(QStringLiteral(", ")));
    Checker check(db.layer(), journals);
    check.run();
    violations << check.violations;
    for (const QString &line : journals.torn)
        violations << QStringLiteral("a journal line is no whole save: ") + line;
    // At most the save under way when a worker was killed (or stopped) can
    // be stored without its journal line.
    if (!o.checkOnly && check.unjournalledSaves + check.unjournalledExamSaves > kills + o.workers)
        violations << QStringLiteral("%1 stored saves were never reported, with only %2 workers killed")
                          .arg(check.unjournalledSaves + check.unjournalledExamSaves)
                          .arg(kills + o.workers);

    int refused = 0;
    for (const int n : journals.refusals)
        refused += n;
    int packages = 0;
    for (const Save &s : journals.saves)
        packages += s.kind == QLatin1String("package");
    if (o.checkOnly)
        out << "engine " << o.target.engine() << ", the journals of an earlier run\n";
    else
        out << "engine " << o.target.engine() << ", " << o.workers << " workers, " << seconds << " s, seed " << o.seed << "\n"
            << "kills " << kills
            << (o.target.postgres ? QString() : QStringLiteral(", %1 of them aimed at the worker writing").arg(run.aimed))
            << " (and " << o.workers << " at the end), "
            << (journals.saves.size() + journals.examSaves) / seconds << " saves a second\n";
    out << "saves reported " << journals.saves.size() + journals.examSaves << ": " << packages << " package registrations, "
        << journals.saves.size() - packages << " additional charges, " << journals.examSaves << " examination saves ("
        << journals.exams.size() << " examinations, " << check.storedExaminations << " stored)\n"
        << "stored but never reported (committed as the worker was killed): " << check.unjournalledSaves << " slips, "
        << check.unjournalledExamSaves << " examination saves\n"
        << "money reported " << check.journalledTotal.serverText() << ", stored " << check.storedTotal.serverText()
        << " (the reported slips' lines hold exactly what was reported)\n"
        << "refused (told to the clerk, nothing stored) " << refused << "\n";
    if (!o.target.postgres)
        out << "commits cut by a kill and rolled back by SQLite: " << recovered << "; super-journals left by the last kills: "
            << superJournals << "\n";
    for (auto it = journals.refusals.cbegin(); it != journals.refusals.cend(); ++it)
        out << "  " << it.value() << " x " << it.key().left(200) << "\n";
    out << "violations " << violations.size() << "\n";
    for (const QString &v : violations.mid(0, 50))
        out << "  " << v << "\n";
    out << "journals and worker logs in " << o.journals << "\n";
    return violations.isEmpty() ? 0 : 1;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    try {
        sqlite3_config(SQLITE_CONFIG_LOG, logSqlite, nullptr);  // before any connection opens
        if (args.value(0) == QLatin1String("--worker") && args.size() == 6) {
            const Target target{args.at(4) == QLatin1String("postgres"), args.at(5)};
            Worker(args.at(1).toInt(), args.at(2).toInt(), args.at(3), target).run();
        }
        Options o;
        if (args.size() < 2 || (args.at(0) != QLatin1String("sqlite") && args.at(0) != QLatin1String("postgres")))
            throw std::invalid_argument("");
        o.target = {args.at(0) == QLatin1String("postgres"), args.at(1)};
        o.seed = QRandomGenerator::global()->generate();
        for (int i = 2; i + 1 < args.size(); i += 2) {
            const QString &name = args.at(i);
            const QString &value = args.at(i + 1);
            if (name == QLatin1String("--workers"))
                o.workers = qBound(1, value.toInt(), 99);
            else if (name == QLatin1String("--seconds"))
                o.seconds = value.toInt();
            else if (name == QLatin1String("--kills"))
                o.kills = value.toInt();
            else if (name == QLatin1String("--pause-ms"))
                o.pauseMs = qMax(0, value.toInt());
            else if (name == QLatin1String("--journals"))
                o.journals = value;
            else if (name == QLatin1String("--check"))
                o.journals = value, o.checkOnly = true;
            else if (name == QLatin1String("--seed"))
                o.seed = value.toUInt();
            else
                throw std::invalid_argument("");
        }
        if (args.size() % 2 != 0)
            throw std::invalid_argument("");
        if (o.target.postgres && benchPgConfig(QString()).isEmpty())
            throw std::runtime_error("OSTREVANIC_TEST_PG names no PostgreSQL server");
        if (o.checkOnly) {
            if (!QDir(o.journals).exists())
                throw std::runtime_error("no journals' folder " + o.journals.toStdString());
        } else if (o.journals.isEmpty()) {
            QByteArray pattern = QFile::encodeName(QDir::temp().filePath(QStringLiteral("ostrevanic-crashes-XXXXXX")));
            if (!mkdtemp(pattern.data()))
                throw std::runtime_error("cannot make a folder for the journals");
            o.journals = QFile::decodeName(pattern);
        } else if (!QDir(o.journals).isEmpty() || !QDir().mkpath(o.journals)) {
            throw std::runtime_error("the journals' folder is not new and empty");
        }
        return runParent(o);
    } catch (const std::invalid_argument &) {
        QTextStream(stderr) << "usage: ostrevanic-crashes sqlite DIR | postgres DATABASE [--workers N] [--seconds S] "
                               "[--kills K] [--pause-ms MS] [--journals DIR] [--seed N]\n"
                               "       ostrevanic-crashes sqlite DIR | postgres DATABASE --check JOURNALS\n";
        return 2;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "ostrevanic-crashes: " << e.what() << "\n";
        return 2;
    }
}
