/*
 * Builds a clinic-sized set of SQLite files. The client's layer first creates each file with its
 * schema and seed rows. Each file is then reopened with the bare library and filled in one
 * transaction, which commits and analyses when its Sqlite wrapper is destroyed. Rows go in
 * dependency order: companies and doctors, patients, visits, package registrations with their
 * charge lines, then examinations. The registrations' admissions are kept in memory so that
 * examinations can point at them. One Mersenne Twister with a fixed seed draws every random value,
 * so a given scale gives the same values, while dates count back from the day of the run.
 */
#include "Generator.h"

#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/Server.h"

namespace {

// Surnames as they are spread in the clinic's catchment: a few very common,
// many sharing a prefix (DELA, DE LOS, SAN, STA).
const char *const kLastNames[] = {
    "SANTOS", "REYES", "CRUZ", "BAUTISTA", "OCAMPO", "GARCIA", "MENDOZA", "TORRES", "TOMAS", "ANDRADE",
    "CASTILLO", "FLORES", "VILLANUEVA", "RAMOS", "CASTRO", "RIVERA", "AQUINO", "NAVARRO", "SALAZAR", "MERCADO",
    "DELA CRUZ", "DELA ROSA", "DELA PENA", "DELA TORRE", "DELOS SANTOS", "DELOS REYES", "DEL ROSARIO", "DEL MUNDO",
    "DE GUZMAN", "DE LEON", "DE CASTRO", "DE JESUS", "SAN JOSE", "SAN PEDRO", "SANTIAGO", "SANCHEZ", "STA. ANA",
    "STA. MARIA", "GONZALES", "LOPEZ", "HERNANDEZ", "PEREZ", "DIAZ", "MORALES", "GUTIERREZ", "ROMERO", "ALVAREZ",
    "PASCUAL", "DOMINGO", "FERNANDEZ", "AGUILAR", "VALDEZ", "MANALO", "PADILLA", "LIM", "TAN", "GO", "CO", "SY",
    "ONG", "CHUA", "UY", "YAP", "SORIANO", "VILLAREAL", "ESPINOSA", "MAGBANUA", "MACARAEG", "MANALASTAS",
    "MARQUEZ", "MARTINEZ", "MATEO", "MIRANDA", "MOLINA", "MONTEMAYOR", "NAVAL", "NUÑEZ", "OLIVEROS", "ORTIZ",
    "PAGUIO", "PANGANIBAN", "PARAS", "QUIAMBAO", "QUIJANO", "QUINTO", "RAMIREZ", "REGALADO", "ROXAS", "SAMSON",
    "SARMIENTO", "SERRANO", "SILVA", "SOLIS", "TAMAYO", "TOLENTINO", "UMALI", "VALENCIA", "VARGAS", "VELASCO",
    "VERGARA", "VILLAR", "YBAÑEZ", "ZAMORA", "ZAPANTA", "ABAD", "ABELLA", "ACOSTA", "ADVINCULA", "AGBAYANI",
    "ALCANTARA", "ALONZO", "AMPARO", "ANGELES", "ARCEO", "ARELLANO", "ASUNCION", "AVILA", "BALANE", "BALTAZAR",
    "BARRETO", "BELTRAN", "BERNARDO", "BONIFACIO", "BUENAVENTURA", "CABRERA", "CALDERON", "CAMACHO", "CAPISTRANO",
    "CARPIO", "CATACUTAN", "CAYABYAB", "CORPUZ", "CUNANAN", "DABU", "DAVID", "DIMAANO", "DIZON", "DUMLAO",
    "ENRIQUEZ", "ESGUERRA", "ESTRADA", "EVANGELISTA", "FAJARDO", "FELICIANO", "FRANCISCO", "GALANG", "GATCHALIAN",
    "GOMEZ", "GUEVARRA", "HALVORSEN", "IBARRA", "IGNACIO", "JACINTO", "JAVIER", "LACSON", "LAUREL", "LEGASPI",
    "LUNA", "MACAPAGAL", "MAGSAYSAY", "MALLARI", "MANGUBAT", "MATIAS", "MEDINA", "NEPOMUCENO", "O'BRIEN",
    "PABLO", "PALMA", "PANLILIO", "PATRICIO", "PINEDA", "PUNZALAN", "QUIZON", "RICAFORT", "ROSALES", "SALVADOR",
    "SEVILLA", "SISON", "SUAREZ", "TABLANTE", "TALAVERA", "TIONGSON", "TRINIDAD", "VALDEZCO", "VENTURA", "YULO"};

// Drawn uniformly with rng() % count, unlike last names, which zipf skews toward the front.
const char *const kFirstNames[] = {
    "JUAN", "JOSE", "MARIA", "ANA", "PEDRO", "MARK", "JOHN", "MICHAEL", "JOSEPH", "PAUL", "ROBERT", "RICARDO",
    "ANTONIO", "CARLOS", "MANUEL", "FRANCISCO", "EDUARDO", "ERNESTO", "ROMEO", "ROGELIO", "RAMON", "ROLANDO",
    "DANILO", "ARNEL", "JOEL", "RONALD", "ALLAN", "RYAN", "KEVIN", "CHRISTIAN", "ANGELO", "JERICHO", "RENATO",
    "ROSA", "CARMEN", "LOURDES", "TERESA", "JOCELYN", "MARILYN", "CRISTINA", "GRACE", "JOY", "MARICEL", "ANALYN",
    "ROWENA", "SHEILA", "JENNIFER", "KIMBERLY", "PATRICIA", "ERIK", "LARS", "DIEGO", "RAJ", "ARJUN", "SAMUEL"};

// Ends in nullptr, so callers of benchNamePrefixes can find the end without a count.
const char *const kPrefixes[] = {"DELA", "SAN", "SANTOS", "REYES", "MA", "CRUZ", "DE", "O'B", "VILLA", "Z", nullptr};

// Gives an array's length at compile time. Passing a pointer instead of an array does not compile.
template <size_t N>
size_t countOf(const char *const (&)[N]) { return N; }

// Wraps one connection for bulk loading. The object's whole life is one transaction, so its rows
// are committed only when it is destroyed.
class Sqlite {
public:
    explicit Sqlite(const QString &path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString());
        // Trades recovery for speed: there is no rollback journal and no syncs, and the cache is
        // about 200 MB, since a negative cache_size counts KiB.
        exec("PRAGMA journal_mode = OFF");
        exec("PRAGMA synchronous = OFF");
        exec("PRAGMA cache_size = -200000");
        // Begun here and committed in the destructor, so every insert in between joins this one
        // transaction.
        exec("BEGIN");
    }
    ~Sqlite()
    {
        // ANALYZE runs after COMMIT so that its statistics cover every row. Rollback journals are
        // then switched back on, the mode openBareSqlite also sets.
        exec("COMMIT");
        exec("ANALYZE");
        exec("PRAGMA journal_mode = DELETE");
        sqlite3_close(m_db);
    }
    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // sqlite3_exec may leave no message, in which case "?" is used. The message is freed
            // before the throw.
            std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message + " in " + sql);
        }
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in " + sql);
        return stmt;
    }
    void step(sqlite3_stmt *stmt)
    {
        // Inserts finish with SQLITE_DONE. Anything else, such as a constraint failure, throws.
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        // Reset so the statement can run again. Bindings stay, and each loop rebinds every
        // parameter.
        sqlite3_reset(stmt);
    }

private:
    sqlite3 *m_db = nullptr;
};

void bindText(sqlite3_stmt *s, int i, const std::string &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, because callers pass temporaries that die right
    // after the call.
    sqlite3_bind_text(s, i, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// Index drawn with a falling frequency: the first names of a list are common.
size_t zipf(std::mt19937_64 &rng, size_t n)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Cubing a uniform x pushes draws toward 0. Half of them land below n/8, since x < 0.5 gives
    // x³ < 0.125. With n = 100, x = 0.9 gives 72.
    const double x = u(rng);
    // x stays below 1, so the product stays below n and the min only guards rounding. n must be at
    // least 1, which callers keep with array counts or qMax(1, ...).
    return std::min(n - 1, size_t(double(n) * x * x * x));
}

}  // namespace

const char *const *benchNamePrefixes()
{
    return kPrefixes;
}

void generateDatabase(const QString &dataDir, const GeneratorScale &scale)
{
    QDir().mkpath(dataDir);
    {
        platform::DbConfig config;
        config.dataDir = dataDir;
        // Held only for this block, so the layer's connection closes before the bare connections
        // write.
        auto db = server::openDatabase(config);  // schema and first-run data
    }
    // With a fixed seed, the same scale draws the same values on every run.
    std::mt19937_64 rng(20261214);
    const QDir dir(dataDir);
    // Read once so that every date in the set counts back from the same day.
    const QDate today = QDate::currentDate();

    {
        Sqlite build(dir.filePath(QStringLiteral("BUILD_FILE.sqlite")));
        // OR IGNORE skips a company whose key already exists instead of failing the build.
        sqlite3_stmt *company = build.prepare(
            "INSERT OR IGNORE INTO tbCoCompany (CompanyID, Company, AccountNum, Status, Class) VALUES (?, ?, ?, ?, ?)");
        for (int i = 0; i < scale.companies; ++i) {
            // IDs run C1000, C1001, and so on, with accounts from AR-5000. Visits and
            // registrations later draw from the same ranges with zipf, so their references land on
            // generated companies.
            bindText(company, 1, "C" + std::to_string(1000 + i));
            bindText(company, 2, std::string(kLastNames[zipf(rng, countOf(kLastNames))]) + " "
                                     + (i % 3 == 0 ? "SHIPPING" : i % 3 == 1 ? "MANNING AGENCY" : "INDUSTRIES") + " "
                                     + std::to_string(i));
            bindText(company, 3, "AR-" + std::to_string(5000 + i));
            // Every 17th company, starting with the first, is inactive.
            bindText(company, 4, i % 17 == 0 ? "I" : "A");
            bindText(company, 5, "");
            build.step(company);
        }
        sqlite3_finalize(company);
        sqlite3_stmt *doctor = build.prepare(
            "INSERT OR IGNORE INTO tbCoDoctor (DoctorID, LastName, FirstName, MiddleName, Status) VALUES (?, ?, ?, ?, ?)");
        for (int i = 0; i < scale.doctors; ++i) {
            bindText(doctor, 1, "G" + std::to_string(100 + i));
            bindText(doctor, 2, kLastNames[zipf(rng, countOf(kLastNames))]);
            bindText(doctor, 3, kFirstNames[rng() % countOf(kFirstNames)]);
            bindText(doctor, 4, kLastNames[rng() % countOf(kLastNames)]);
            bindText(doctor, 5, i % 11 == 0 ? "I" : "A");
            build.step(doctor);
        }
        sqlite3_finalize(doctor);
    }

    // Declared at function scope, so its transaction stays open while the other files are built
    // and commits only when the function returns.
    Sqlite patientData(dir.filePath(QStringLiteral("Patient_Data.sqlite")));
    sqlite3_stmt *master = patientData.prepare(
        "INSERT INTO tbMaster (HospNum, LastName, FirstName, MiddleName, CardNumber, Sex, CivilStatus, BirthDate, Age, "
        "HouseStreet, Province, ZipCode, Occupation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const int firstHospNum = 2000000;
    for (int i = 0; i < scale.patients; ++i) {
        // The offset runs from 18·365 to 63·365 − 1 days, so the 365-day age below runs from 18 to
        // 62.
        const QDate birth = today.addDays(-qint64(18 * 365 + rng() % (45 * 365)));
        // Hospital numbers run from 2000000 upward, one per patient in order. Visits,
        // registrations and examinations pick among these.
        bindText(master, 1, std::to_string(firstHospNum + i));
        bindText(master, 2, kLastNames[zipf(rng, countOf(kLastNames))]);
        bindText(master, 3, kFirstNames[rng() % countOf(kFirstNames)]);
        bindText(master, 4, kLastNames[rng() % countOf(kLastNames)]);
        bindText(master, 5, "");
        // About one patient in four is F.
        bindText(master, 6, rng() % 4 == 0 ? "F" : "M");
        bindText(master, 7, std::to_string(1 + rng() % 4));
        bindText(master, 8, birth.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toStdString());
        sqlite3_bind_int(master, 9, birth.daysTo(today) / 365);
        bindText(master, 10, std::to_string(1 + rng() % 300) + " RIZAL ST.");
        bindText(master, 11, "VELMAR");
        bindText(master, 12, "4100");
        bindText(master, 13, rng() % 3 == 0 ? "SEAMAN" : "LABORER");
        patientData.step(master);
    }
    sqlite3_finalize(master);

    sqlite3_stmt *visit = patientData.prepare(
        "INSERT INTO tbOutPatient (IDNum, HospNum, AdmDate, PENum, PEStatus, Remarks, TimeIn, OPDStatus, CompanyID) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Visits over three years, in registration order, the most recent last.
    const qint64 span = 3 * 365;
    for (int i = 0; i < scale.visits; ++i) {
        // Counts down evenly from span. With 3,000,000 visits, the first is 1,095 days back and
        // the last is 1 day back (1095 − 2,999,999·1095/3,000,000 = 1095 − 1094).
        const qint64 dayOffset = span - (qint64(i) * span) / qMax(1, scale.visits);
        // Times fall between 07:00 and 16:59.
        const QDateTime when(today.addDays(-dayOffset), QTime(7 + int(rng() % 10), int(rng() % 60)));
        // Admission numbers run from 3000000 upward with a B suffix. The registration loop
        // rebuilds them from a visit index.
        bindText(visit, 1, std::to_string(3000000 + i) + "B");
        bindText(visit, 2, std::to_string(firstHospNum + int(rng() % uint64_t(qMax(1, scale.patients)))));
        bindText(visit, 3, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
        // Every third visit has a PE number. The rest store NULL rather than an empty string.
        if (i % 3 == 0)
            bindText(visit, 4, "PE" + std::to_string(i));
        else
            sqlite3_bind_null(visit, 4);
        bindText(visit, 5, "");
        bindText(visit, 6, "");
        bindText(visit, 7, when.toString(QStringLiteral("HH:mm")).toStdString());
        bindText(visit, 8, i % 97 == 0 ? "R" : "");
        bindText(visit, 9, "C" + std::to_string(1000 + zipf(rng, size_t(qMax(1, scale.companies)))));
        patientData.step(visit);
    }
    sqlite3_finalize(visit);
    // Moves the HospNum counter to 9,000,000. That stays above the generated numbers, which start
    // at 2,000,000, for any scale below 7,000,000 patients.
    patientData.exec("UPDATE tbCounter SET Value = 9000000 WHERE Name = 'HospNum'");

    // Package registrations of recent visits, three charge lines each; the
    // examinations below are of registered admissions.
    std::vector<std::pair<std::string, std::string>> registered;  // admission, hospital number
    // One entry per registration, appended in the loop below.
    registered.reserve(size_t(qMax(0, scale.requests)));
    {
        Sqlite vestrel(dir.filePath(QStringLiteral("Vestrel.sqlite")));
        sqlite3_stmt *request = vestrel.prepare(
            "INSERT INTO tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, AccountNum, CaseType, "
            "Category, RefNum, Status, TransDate, UserID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        sqlite3_stmt *charge = vestrel.prepare(
            "INSERT INTO tbVestrelCharges (HospNum, IDNum, RequestNum, ItemID, Amount, RefNum, AccountNum, RevenueID, "
            "TransDate, Status, UserID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const char *items[][3] = {{"MD01", "MD", "500"}, {"LB01", "LB", "180"}, {"XR01", "XR", "350"},
                                  {"HS01", "HS", "300"}, {"LB02", "LB", "90"}};
        for (int i = 0; i < scale.requests; ++i) {
            // Walks back from the newest visit three at a time and wraps past the oldest: i = 0
            // takes visits − 1 and i = 1 takes visits − 4. With no visits, v is −1, and the qMax
            // below makes it 0.
            const int v = scale.visits - 1 - int((qint64(i) * 3) % qMax(1, scale.visits));
            // Dated i days back, cycling over the three years, at 08:00 plus up to 36,000 s, so
            // between 08:00 and 17:59:59.
            const QDateTime when(today.addDays(-qint64(i % span)), QTime(8, 0).addSecs(int(rng() % 36000)));
            const std::string idNum = std::to_string(3000000 + qMax(0, v)) + "B";
            const std::string hospNum = std::to_string(firstHospNum + int(rng() % uint64_t(qMax(1, scale.patients))));
            const std::string refNum = "CS-" + std::to_string(100000 + i);
            const std::string account = "AR-" + std::to_string(5000 + zipf(rng, size_t(qMax(1, scale.companies))));
            const std::string stamp = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
            // Kept for the examinations, which reuse these admission and hospital-number pairs.
            registered.emplace_back(idNum, hospNum);
            bindText(request, 1, idNum);
            bindText(request, 2, hospNum);
            bindText(request, 3, "C-" + std::to_string(200000 + i));
            bindText(request, 4, kLastNames[zipf(rng, countOf(kLastNames))]);
            bindText(request, 5, kFirstNames[rng() % countOf(kFirstNames)]);
            bindText(request, 6, account);
            // Every fourth registration is case type A, categories alternate, and every 53rd has
            // status C.
            bindText(request, 7, i % 4 == 0 ? "A" : "P");
            bindText(request, 8, i % 2 == 0 ? "PKG-BASIC" : "PKG-ANN");
            bindText(request, 9, refNum);
            bindText(request, 10, i % 53 == 0 ? "C" : "");
            bindText(request, 11, stamp);
            bindText(request, 12, "BENCH");
            vestrel.step(request);
            for (int line = 0; line < 3; ++line) {
                // Takes three consecutive items starting at i and wrapping at five, so i = 4
                // charges LB02, MD01 and LB01.
                const auto &item = items[(i + line) % 5];
                bindText(charge, 1, hospNum);
                bindText(charge, 2, idNum);
                bindText(charge, 3, std::to_string(700000 + i));
                bindText(charge, 4, item[0]);
                // The amount is bound as a number parsed from the table's text.
                sqlite3_bind_double(charge, 5, std::stod(item[2]));
                bindText(charge, 6, refNum);
                bindText(charge, 7, account);
                bindText(charge, 8, item[1]);
                bindText(charge, 9, stamp);
                bindText(charge, 10, "");
                bindText(charge, 11, "BENCH");
                vestrel.step(charge);
            }
        }
        sqlite3_finalize(request);
        sqlite3_finalize(charge);
    }

    // Stored seafarer examinations of visits, with their main findings.
    {
        Sqlite reg(dir.filePath(QStringLiteral("REGISTER.sqlite")));
        // OR IGNORE skips an examination whose key already exists instead of failing the build.
        sqlite3_stmt *exam = reg.prepare(
            "INSERT OR IGNORE INTO tbPhysicalExamination (HospNum, idnum, Lastname, Firstname, Height, Weight, BMI, BP, Pulse, "
            "Skin, Heart, Lungs, Vision, XrayFindings, ECGFindings, Examiner, FitForDuty, isReleased, TransDate) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < scale.examinations; ++i) {
            // Most of a registration's admission; the rest of visits never registered.
            if (i % 4 != 3 && !registered.empty()) {
                const auto &[idNum, hospNum] = registered[size_t(i) % registered.size()];
                bindText(exam, 1, hospNum);
                bindText(exam, 2, idNum);
            } else {
                const int v = int((qint64(i) * 15) % qMax(1, scale.visits));
                bindText(exam, 1, std::to_string(firstHospNum + int(rng() % uint64_t(qMax(1, scale.patients)))));
                bindText(exam, 2, std::to_string(3000000 + v) + "B");
            }
            bindText(exam, 3, kLastNames[zipf(rng, countOf(kLastNames))]);
            bindText(exam, 4, kFirstNames[rng() % countOf(kFirstNames)]);
            bindText(exam, 5, std::to_string(150 + rng() % 45));
            bindText(exam, 6, std::to_string(50 + rng() % 50));
            bindText(exam, 7, "24.2");
            bindText(exam, 8, "120/80");
            bindText(exam, 9, std::to_string(60 + rng() % 30));
            bindText(exam, 10, "N");
            bindText(exam, 11, "N");
            bindText(exam, 12, "N");
            bindText(exam, 13, "20/20");
            bindText(exam, 14, "NORMAL CHEST FINDINGS");
            bindText(exam, 15, "NORMAL SINUS RHYTHM");
            bindText(exam, 16, "D001");
            // Every ninth examination is R and the rest are Y. isReleased alternates between Y and
            // N.
            bindText(exam, 17, i % 9 == 0 ? "R" : "Y");
            bindText(exam, 18, i % 2 == 0 ? "Y" : "N");
            // Dated i mod 1,000 days back, always at 10:00.
            bindText(exam, 19, today.addDays(-qint64(i % 1000)).toString(QStringLiteral("yyyy-MM-dd 10:00:00")).toStdString());
            reg.step(exam);
        }
        // Finalized inside the block, so no statement is still open when the wrapper's destructor
        // commits and closes.
        sqlite3_finalize(exam);
    }
}
