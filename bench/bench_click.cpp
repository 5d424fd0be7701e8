#include <benchmark/benchmark.h>

#include "platform/ui/Application.h"
#include <QApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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
#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/start/Settings.h"
#include "platform/db/StatementObserver.h"
#include "platform/ui/Widgets.h"
#include "server/PatientSearch.h"
#include "server/Worklist.h"
#include "suite/frmPatientSearch.h"

// What a clerk waits for: each search as the clerk runs it, in the real
// window opened through the forms runtime (as its menu opens it) and shown:
// the boxes typed into, the window's own button clicked (or the company
// chosen in its company pane, or the window opened when its opening lists),
// timed until the list has been painted (`Click`). Beside it the same
// search through the data layer alone (`Layer`; the window is checked to run
// exactly the layer row's statements) and the engine's bare floor (`Floor`):
// the statements the window's click ran, every value read in place, on
// PostgreSQL the better of the server's custom and generic plans. A row that
// meets an error (a statement refused, a message the window shows, a list
// never painted) is reported failed with the error's words.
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
    // The large set's label names its size as the generator's stamp in its
    // folder gives it: "1m", or "3m" for a set of 3,000,000 patients.
    QString size = QStringLiteral("1m");
    if (!large.isEmpty()) {
        const QStringList stamps = QDir(large).entryList({QStringLiteral(".generated-*")}, QDir::Files | QDir::Hidden);
        if (!stamps.isEmpty()) {
            const int patients = stamps.first().section(QLatin1Char('-'), -2, -2).toInt();
            if (patients >= 1000000 && patients % 1000000 == 0)
                size = QStringLiteral("%1m").arg(patients / 1000000);
        }
        out.push_back({QStringLiteral("sqlite_") + size, false, large});
    }
    if (!benchPgConfig(QString()).isEmpty()) {
        if (!small.isEmpty())
            out.push_back({QStringLiteral("postgres_10k"), true, QStringLiteral("ost_bench_small")});
        if (!large.isEmpty())
            out.push_back({QStringLiteral("postgres_") + size, true, QStringLiteral("ost_bench_large")});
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

// What the clerk types into a box of the window before the click: a text,
// or (`daysBack` >= 0) the date so many days back as mm/dd/yyyy.
struct Typed {
    const char *box;
    const char *text = "";
    int daysBack = -1;
};

enum class Action {
    Button,   // `control` is the button clicked
    Company,  // `control` is the company code chosen (Enter) in the window's company pane
    Open,     // the window's opening lists
};

// The same search through the data layer alone.
enum class Layer { Procedure, PatientVisits, Worklist };

struct Case {
    const char *name;
    const char *form;      // the window, by its name in the forms runtime
    const char *taskMode;  // gTaskMode, as the menu sets it
    const char *grid;      // the list the search fills
    std::vector<Typed> typed;
    Action action = Action::Button;
    const char *control = "cmdSearch";
    const char *option = nullptr;  // an option button clicked once before (it lists at once)
    Layer layer = Layer::Procedure;
    // Layer::Procedure: the procedure and the arguments the window sends;
    // "@C1000" stands for the account of company C1000.
    const char *procedure = nullptr;
    QStringList args = {};
    const char *menuCompany = nullptr;  // the company the menu item names (gCompanyCode)
};

const char *const kPerExam = "Vestrel..spVes_SearchRequestCancellationPerExam";
const char *const kPerPackage = "Vestrel..spVes_SearchRequestForCancellation";
const char *const kSearchResult = "VESTREL..spVes_SearchResult";
const char *const kOutPatients = "VESTREL..spVes_SearchOutPatient";
const char *const kRequests = "VESTREL..spVes_SearchRequestForResult";
const char *const kMasterIndex = "Patient_Data..sp_AOPD_MasterPatientSearch";

Case patientCase(const char *name, const char *last, const char *first = "")
{
    return {name, "frmPatientSearch", "", "grdPatients", {{"txtLastName", last}, {"txtFirstName", first}},
            Action::Button, "cmdSearch", nullptr, Layer::PatientVisits};
}

Case worklistCase(const char *name, const char *last, int daysBack, const char *mode = "POSTENTRY")
{
    return {name, "frmSearchPost", mode, "grdPatient", {{"txtDate", "", daysBack}, {"txtPatname", last}},
            Action::Button, "cmdSearch", nullptr, Layer::Worklist};
}

Case cancellationCase(const char *name, const char *typed, bool perExam)
{
    return {name, "frmRequestCancellation", "", "grdDetails", {{"txtSearch", typed}}, Action::Button, "cmdSearch",
            perExam ? "optPerExam" : nullptr, Layer::Procedure, perExam ? kPerExam : kPerPackage,
            {QString::fromLatin1(typed)}};
}

// The result inquiry's company list: the pane opened, the company chosen.
Case inquiryCompanyCase(const char *name, const char *company)
{
    return {name, "frmSearchResultSeamens", "SearchResult", "grdPatient", {}, Action::Company, company, "lblGo",
            Layer::Procedure, kSearchResult, {"3", "", "", "", "", QStringLiteral("@") + QLatin1String(company)}};
}

// The searcher window in one of its modes, a box typed.
Case searcherCase(const char *name, const char *mode, Typed typed, const char *procedure, QStringList args)
{
    return {name, "frmSearcher", mode, "grdPatient", {typed}, Action::Button, "cmdSearch", nullptr, Layer::Procedure,
            procedure, std::move(args)};
}

Case masterCase(const char *name, const char *last, const char *first, const char *middle)
{
    return {name, "frmOutPatientIndex", "", "grdPatient",
            {{"txtName_0", last}, {"txtName_1", first}, {"txtName_2", middle}}, Action::Button, "Command1_0", nullptr,
            Layer::Procedure, kMasterIndex, {last, first, middle}};
}

// The generated set's largest company is C1000 (account AR-5000); C1400 a small one.
const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        patientCase("patient_DELA", "DELA"),
        patientCase("patient_SANTOS", "SANTOS"),
        patientCase("patient_VILLA", "VILLA"),
        patientCase("patient_none", "XQZ"),
        patientCase("patient_first_MA", "", "MA"),
        patientCase("patient_DELA_MA", "DELA", "MA"),
        worklistCase("worklist_SAN_3y", "SAN", 1200),
        worklistCase("worklist_SAN_30d", "SAN", 30),
        worklistCase("worklist_VILLA_all", "VILLA", -1),
        worklistCase("worklist_yesterday", "", 1),
        worklistCase("worklist_none", "XQZ", -1),
        worklistCase("worklist_post_employment", "", -1, "POST-EMPLOYMENT"),
        cancellationCase("cancel_exam_slip", "CS-100123", true),
        cancellationCase("cancel_exam_DELA", "DELA", true),
        cancellationCase("cancel_exam_SANTOS", "SANTOS", true),
        // Names about the per-exam threshold of keys at 1M: SALAZAR about 7,650, DE LEON 5,500, LOPEZ 4,500.
        cancellationCase("cancel_exam_SALAZAR", "SALAZAR", true),
        cancellationCase("cancel_exam_DE_LEON", "DE LEON", true),
        cancellationCase("cancel_exam_LOPEZ", "LOPEZ", true),
        cancellationCase("cancel_package_DELA", "DELA", false),
        cancellationCase("cancel_package_SANTOS", "SANTOS", false),
        cancellationCase("cancel_package_SA", "SA", false),
        // SALAS, SALA (the prefix of it and of SALAZAR): the names to time
        // where many SALAS rows were added after the server last gathered
        // its statistics (ostrevanic-add-name: 30,001 registrations, each
        // its patient's one visit, 90,003 lines); on the generated set as
        // it is, SALAS names no one.
        cancellationCase("cancel_exam_SALA", "SALA", true),
        cancellationCase("cancel_package_SALAS", "SALAS", false),
        patientCase("patient_SALAS", "SALAS"),
        worklistCase("worklist_SALAS_3y", "SALAS", 1200),
        {"inquiry_empty", "frmSearchResultSeamens", "SearchResult", "grdPatient", {}, Action::Button, "cmdSearch",
         nullptr, Layer::Procedure, "REGISTER..spReg_SearchExaminees", {"", "", ""}},
        // A spread of company sizes: the registrations follow the companies'
        // rank (C1001 half the largest's, C1003 a seventh, C1010, C1030, C1100,
        // C1400). The largest, C1000, is inactive: the company pane lists it
        // not, so no clerk lists it there; C1001 is the largest listed. C1001
        // and C1002 are under the threshold of the company's registrations at
        // 1M (about 10,000 and 6,900) and over it at 3M (30,000 and 21,000).
        inquiryCompanyCase("inquiry_company_C1001", "C1001"),
        inquiryCompanyCase("inquiry_company_C1002", "C1002"),
        inquiryCompanyCase("inquiry_company_C1003", "C1003"),
        inquiryCompanyCase("inquiry_company_C1010", "C1010"),
        inquiryCompanyCase("inquiry_company_C1030", "C1030"),
        inquiryCompanyCase("inquiry_company_C1100", "C1100"),
        inquiryCompanyCase("inquiry_company_small", "C1400"),
        // A client company's window, opened from the menu, lists the company's requests.
        {"company_requests_all", "frmSearchCompany", "OtherCountry", "grdPatient", {}, Action::Open, "", nullptr,
         Layer::Procedure, "VESTREL..spVes_SearchRequest", {"3", "", "", "", "", "C1000"}, "C1000"},
        {"company_requests_DELA", "frmSearchCompany", "OtherCountry", "grdPatient", {{"txtLastname", "DELA"}},
         Action::Button, "cmdSearch", nullptr, Layer::Procedure, "VESTREL..spVes_SearchRequest",
         {"4", "DELA", "", "", "", "C1000"}, "C1000"},
        {"outpatients_company", "frmSearcher", "SearchOutPatient", "grdPatient", {}, Action::Company, "C1001", "lblGo",
         Layer::Procedure, kOutPatients, {"2", "", "", "", "@C1001"}},
        searcherCase("requests_anywhere_CRUZ", "SearchRequest", {"txtLastname", "-CRUZ"}, kRequests,
                     {"5", "CRUZ", "", "-", "-", ""}),
        // The result entry's request search (and the Taiwan and Quaylo inquiries), by name.
        searcherCase("requests_DELA", "SearchRequest", {"txtLastname", "DELA"}, kRequests, {"0", "DELA", "", "-", "-", ""}),
        searcherCase("outpatients_DELA", "SearchOutPatient", {"txtLastname", "DELA"}, kOutPatients,
                     {"0", "DELA", "", "-", ""}),
        searcherCase("outpatients_first_MA", "SearchOutPatient", {"txtFirstname", "MA"}, kOutPatients,
                     {"2", "", "MA", "-", ""}),
        // Package posting's patient search.
        searcherCase("posting_REYES", "SearchPatient", {"txtLastname", "REYES"}, "VESTREL..spVes_SearchPatient_New",
                     {"0", "REYES", "", "-", "-", "O", "0"}),
        searcherCase("posting_SANTOS", "SearchPatient", {"txtLastname", "SANTOS"}, "VESTREL..spVes_SearchPatient_New",
                     {"0", "SANTOS", "", "-", "-", "O", "0"}),
        masterCase("master_DELA", "DELA", "", ""),
        masterCase("master_SANTOS_MA", "SANTOS", "MA", ""),
        masterCase("master_middle_DELA", "", "", "DELA"),
    };
    return all;
}

QString typedText(const Typed &t)
{
    if (t.daysBack >= 0)
        return QDate::currentDate().addDays(-t.daysBack).toString(QStringLiteral("MM/dd/yyyy"));
    return QString::fromLatin1(t.text);
}

const Typed *typedInto(const Case &c, const char *box)
{
    for (const Typed &t : c.typed)
        if (qstrcmp(t.box, box) == 0)
            return &t;
    return nullptr;
}

// The arguments of the layer row's procedure, a company's account (as the
// company pane hands it on) looked up once, before any search is timed or
// recorded.
QVariantList layerArgs(const Case &c, platform::Database &db)
{
    static QHash<QString, QString> accounts;
    QVariantList values;
    for (const QString &a : c.args) {
        if (!a.startsWith(QLatin1Char('@'))) {
            values << a;
            continue;
        }
        if (!accounts.contains(a)) {
            const QVariant account = db.scalar(
                QStringLiteral("SELECT AccountNum FROM BUILD_FILE.tbCoCompany WHERE CompanyID = ?"), {a.mid(1)});
            if (account.isNull())
                throw std::runtime_error("no company " + a.mid(1).toStdString());
            accounts.insert(a, account.toString());
        }
        values << accounts.value(a);
    }
    return values;
}

// The search through the data layer alone, plan choice included.
int layerSearch(const Case &c, platform::Database &db)
{
    switch (c.layer) {
    case Layer::Procedure:
        return db.call(QString::fromLatin1(c.procedure), layerArgs(c, db)).recordCount();
    case Layer::PatientVisits: {
        const Typed *last = typedInto(c, "txtLastName");
        const Typed *first = typedInto(c, "txtFirstName");
        return server::searchPatientVisits(db,
                                           {last ? typedText(*last) : QString(), first ? typedText(*first) : QString(),
                                            QString()},
                                           suite::frmPatientSearch::kMaxRows + 1)
            .recordCount();
    }
    case Layer::Worklist: {
        const Typed *date = typedInto(c, "txtDate");
        const Typed *name = typedInto(c, "txtPatname");
        const QDate since = date && date->daysBack >= 0 ? QDate::currentDate().addDays(-date->daysBack) : QDate();
        const QString prefix = name && *name->text ? typedText(*name) : QString();
        return server::searchWorklist(db, since, prefix, QString::fromLatin1(c.taskMode)).recordCount();
    }
    }
    return 0;
}

// Marks that the grid has been painted since it was last reset.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *viewport) : QObject(viewport) { viewport->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Answers every message and modal window of the windows with OK / Cancel and
// keeps what they said: a search that shows one has failed.
class BenchMessages : public platform::MessageService {
public:
    BenchMessages() : m_previous(platform::setMessageService(this)) {}
    ~BenchMessages() override { platform::setMessageService(m_previous); }
    platform::MsgResult message(const QString &text, platform::MsgButtons, platform::MsgIcon, const QString &) override
    {
        shown << text;
        return platform::MsgResult::OK;
    }
    int showModal(QDialog *dialog) override
    {
        shown << QStringLiteral("window %1").arg(dialog->objectName());
        return QDialog::Rejected;
    }
    QStringList shown;

private:
    platform::MessageService *m_previous;
};

// One case's window, opened through the forms runtime as the menu opens it
// and shown, its boxes typed into; click() does what the clerk does to list
// and returns once the list has been painted.
class Click {
public:
    explicit Click(const Case &c) : m_case(c)
    {
        platform::Forms::instance().unloadAll();
        gTaskMode = QString::fromLatin1(c.taskMode);
        gCompanyCode = QString::fromLatin1(c.menuCompany);
        if (c.action != Action::Open)
            open();
        if (c.option)
            platform::controls::click(m_window, QString::fromLatin1(c.option));
        for (const Typed &t : c.typed)
            type(t);
        failIfTold();
    }
    ~Click() { platform::Forms::instance().unloadAll(); }

    // Does what the clerk does to list; returns the milliseconds from the
    // click to the list painted.
    double click()
    {
        QElapsedTimer timer;
        if (m_case.action == Action::Open) {
            platform::Forms::instance().unloadAll();
            timer.start();
            open();
        } else {
            // A window whose search button waits for a changed text (the
            // master index) has its boxes typed again first.
            if (m_case.action == Action::Button && !platform::controls::require(m_window, QString::fromLatin1(m_case.control))->isEnabled())
                for (const Typed &t : m_case.typed)
                    type(t);
            m_watch->painted = false;
            timer.start();
            if (m_case.action == Action::Button)
                platform::controls::click(m_window, QString::fromLatin1(m_case.control));
            else
                chooseCompany();
            waitUntilPainted();
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        failIfTold();
        return ms;
    }

    // The data rows of the list.
    int rows() const { return m_grid->rows() - m_grid->fixedRows(); }

private:
    void open()
    {
        m_window = platform::Forms::instance().form(QString::fromLatin1(m_case.form));
        if (!m_window)
            throw std::runtime_error(std::string("no window ") + m_case.form);
        if (QLatin1String(m_case.form) == QLatin1String("frmOutPatientIndex"))
            m_window->setProperty("FormType", QStringLiteral("Out Patient Index"));
        m_grid = m_window->findChild<platform::Grid *>(QString::fromLatin1(m_case.grid));
        if (!m_grid)
            throw std::runtime_error(std::string("no list ") + m_case.grid);
        m_watch = new PaintWatch(m_grid->viewport());
        m_window->showModeless();
        waitUntilPainted();
    }

    void type(const Typed &t)
    {
        QWidget *box = platform::controls::require(m_window, QString::fromLatin1(t.box));
        auto *line = qobject_cast<QLineEdit *>(box);
        if (!line || qobject_cast<platform::MaskedDateEdit *>(box)) {
            platform::controls::setText(m_window, QString::fromLatin1(t.box), typedText(t));
            return;
        }
        // Into the box with Tab, then the keys.
        line->setFocus(Qt::TabFocusReason);
        if (!line->hasFocus()) {
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(line, &in);
        }
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, typedText(t));
    }

    void chooseCompany()
    {
        auto *companies = m_window->findChild<platform::Grid *>(QStringLiteral("grdCompany"));
        if (!companies)
            throw std::runtime_error("no company pane");
        for (int r = companies->fixedRows(); r < companies->rows(); ++r)
            if (companies->textMatrix(r, 0).trimmed() == QLatin1String(m_case.control)) {
                companies->setRow(r);
                QTest::keyClick(companies, Qt::Key_Return);
                return;
            }
        throw std::runtime_error(std::string("company ") + m_case.control + " is not listed");
    }

    void waitUntilPainted()
    {
        QDeadlineTimer deadline(10000);
        QTimer tick;  // wakes the wait below at least each millisecond
        tick.start(1);
        while (!m_watch->painted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!m_watch->painted)
            throw std::runtime_error("the list was never painted");
    }

    void failIfTold()
    {
        if (!m_messages.shown.isEmpty())
            throw std::runtime_error("the window said: " + m_messages.shown.join(QStringLiteral(" / ")).toStdString());
    }

    Case m_case;
    BenchMessages m_messages;
    platform::Form *m_window = nullptr;
    platform::Grid *m_grid = nullptr;
    PaintWatch *m_watch = nullptr;
};

std::vector<server::SearchStatement> recorded(const std::function<void()> &run)
{
    std::vector<server::SearchStatement> out;
    platform::setStatementObserver([&out](const QString &sql, const QVariantList &params) { out.push_back({sql, params}); });
    try {
        run();
    } catch (...) {
        platform::setStatementObserver({});
        throw;
    }
    platform::setStatementObserver({});
    return out;
}

// The statements a click of the window runs, in order (plan counts
// included), as it runs them once.
std::vector<server::SearchStatement> statements(const Case &c)
{
    Click window(c);
    return recorded([&window] { window.click(); });
}

// The window sends what the layer row runs; else the layer's figure would
// stand for another search.
void checkLayerRunsTheSame(const Case &c, platform::Database &db)
{
    layerArgs(c, db);  // the accounts looked up, unrecorded
    const std::vector<server::SearchStatement> window = statements(c);
    const std::vector<server::SearchStatement> layer = recorded([&] { layerSearch(c, db); });
    for (size_t i = 0; i < std::max(window.size(), layer.size()); ++i) {
        const bool same = i < window.size() && i < layer.size() && window[i].sql == layer[i].sql
                          && window[i].params == layer[i].params;
        if (!same) {
            const auto show = [](const std::vector<server::SearchStatement> &s, size_t i) {
                if (i >= s.size())
                    return QStringLiteral("(none)");
                QStringList values;
                for (const QVariant &v : s[i].params)
                    values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                return s[i].sql.left(120) + QStringLiteral(" [") + values.join(QStringLiteral(", ")) + u']';
            };
            throw std::runtime_error(QStringLiteral("statement %1: the window runs %2, the layer row %3")
                                         .arg(i + 1)
                                         .arg(show(window, i), show(layer, i))
                                         .toStdString());
        }
    }
}

// --- Warm figures --------------------------------------------------------------

// A row that meets an error is reported failed, with the error's words.
template <class Body>
void reportingErrors(benchmark::State &state, Body body)
{
    try {
        body();
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

void BM_Click(benchmark::State &state, Target t, const Case *c)
{
    reportingErrors(state, [&] {
        BenchDb &db = opened(t);
        checkLayerRunsTheSame(*c, db.layer());
        Click window(*c);
        window.click();
        for (auto _ : state)
            state.SetIterationTime(window.click() / 1000.0);
        state.counters["rows"] = window.rows();
    });
}

void BM_Layer(benchmark::State &state, Target t, const Case *c)
{
    reportingErrors(state, [&] {
        BenchDb &db = opened(t);
        int rows = layerSearch(*c, db.layer());
        for (auto _ : state)
            rows = layerSearch(*c, db.layer());
        state.counters["rows"] = rows;
    });
}

// The window's statements on the bare library. On PostgreSQL the better of
// the server's two ways to plan them: each run for its values (the client's
// way) and one generic plan a statement; `generic` says which was taken,
// custom_ms and generic_ms what each took (the best of five runs).
void BM_Floor(benchmark::State &state, Target t, const Case *c)
{
    reportingErrors(state, [&] {
        BenchDb &db = opened(t);
        db.usePlans(BenchDb::Plans::Custom);
        const std::vector<server::SearchStatement> s = statements(*c);
        std::vector<QByteArray> sql;
        for (const auto &statement : s)
            sql.push_back(statement.sql.toUtf8());
        int rows = 0;
        const auto once = [&] {
            for (size_t i = 0; i < s.size(); ++i)
                rows = db.bareQuery(sql[i].constData(), s[i].params);
        };
        if (t.postgres) {
            const auto best = [&](BenchDb::Plans plans) {
                db.usePlans(plans);
                once();  // a generic plan is made at the first run
                double ms = 1e9;
                for (int i = 0; i < 5; ++i) {
                    QElapsedTimer timer;
                    timer.start();
                    once();
                    ms = std::min(ms, timer.nsecsElapsed() / 1e6);
                }
                return ms;
            };
            const double custom = best(BenchDb::Plans::Custom);
            const double generic = best(BenchDb::Plans::Generic);
            state.counters["custom_ms"] = custom;
            state.counters["generic_ms"] = generic;
            state.counters["generic"] = generic < custom;
            db.usePlans(generic < custom ? BenchDb::Plans::Generic : BenchDb::Plans::Custom);
        }
        // Warmed alike on both engines: the first run of a process reads the
        // pages the statements need and prepares them, which the timed runs
        // (a search run again) do not.
        once();
        for (auto _ : state)
            once();
        db.usePlans(BenchDb::Plans::Custom);
        state.counters["rows"] = rows;
    });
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
    Click window(c);
    const ReadBytes before = readBytes();
    const double ms = window.click();
    printChildFigures(qint64(ms * 1e6), openNs, 0, cached, before);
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
    PGresult *r = PQprepare(conn, name.constData(), platform::numberedParameters(s.sql.toUtf8()).constData(), 0, nullptr);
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
    for (int i = 0; i < 20; ++i)
        Click(cases().at(size_t(i) % cases().size())).click();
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
    QList<double> v;
    double open = 0, first = 0, cached = 0, read = 0, fromDisk = 0;
    try {
        if (kind == ColdKind::Floor) {
            BenchDb &db = opened(t);
            input = encodeStatements(statements(cases().at(size_t(kase))), db.layer().dialect());
        }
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

// The offscreen platform says of each window shown that it cannot raise it
// or pass on its size hints; the rest of Qt's words go through.
QtMessageHandler qtOwnHandler = nullptr;

void quietOffscreen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")) && qtOwnHandler)
        qtOwnHandler(type, context, message);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qtOwnHandler = qInstallMessageHandler(quietOffscreen);
    platform::Application application(argc, argv);
    // The windows as the client has them, with settings of their own.
    QTemporaryDir settings;
    platform::Settings::useFile(settings.filePath(QStringLiteral("settings.ini")));
    registerAllForms();
    bindFormSlots(true);
    const std::vector<Target> all = targets();
    const QStringList args = application.arguments();
    try {
        const bool disk = args.size() == 5 && args.at(4) == QLatin1String("disk");
        if ((args.size() == 4 || disk) && args.at(1) == QLatin1String("--cold"))
            return runCold(all.at(args.at(2).toInt()), cases().at(size_t(args.at(3).toInt())), disk);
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
        for (int ci = 0; ci < int(cases().size()); ++ci) {
            const Case *c = &cases().at(size_t(ci));
            const std::string name = t.label.toStdString() + "/" + c->name;
            benchmark::RegisterBenchmark(("Click/" + name).c_str(), BM_Click, t, c)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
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
    platform::Forms::instance().reset();
    platform::setCurrentDatabase(nullptr);
    openedDatabases().clear();
    return 0;
}
