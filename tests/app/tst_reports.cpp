/*
 * Renders the report templates and drives every way a report reaches a user. Parameterized tests
 * render each template on the seeded data of every test backend and look in its plain text for
 * header lines, rows, totals and period edges. ReportTest then follows the interactive path:
 * ModFunc_PrepareReport fills the global gReport or shows one critical message and leaves it
 * empty; ModFunc_ShowReport opens a new modal viewer that releases it; the date dialogs gather
 * dates and call both. The viewer's paging, zoom, PDF export and printing, and the command-line
 * renderer are checked last.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryFile>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/App.h"
#include "app/Globals.h"
#include "app/ReportCli.h"
#include "app/ReportService.h"
#include "app/frmReportView.h"
#include "platform/start/CommandLine.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_reports {

using namespace platform;
using platform::report::Report;
using testing::HasSubstr;
using testing::Not;

namespace {

// Company name and address are put into the globals the reports read. Every rendered report starts
// with these two lines, and the date-range reports take them as their first two parameters.
const QString kHospital = QStringLiteral("OSTREVA GENERAL HOSPITAL");
const QString kAddress = QStringLiteral("1200 Harbour Road, Port Velmar");

// Seeded databases, the hospital record as the login reads it, and the
// client's windows registered.
class ReportTest : public testing::Test {
protected:
    // Forms are reset and registered again so each test loads fresh windows. gReport is emptied
    // and the override-folder variable removed, so templates come from their usual place unless a
    // test calls writeTemplate.
    void SetUp() override
    {
        Forms::instance().reset();
        app::registerForms();
        gCompanyName = kHospital;
        gCompanyAddress = kAddress;
        gReport.reset();
        qunsetenv("OSTREVANIC_REPORTS");
    }
    // December's out-patient census shown in the viewer, as the window's
    // user opens it.
    static void showDecemberCensus()
    {
        // Only the file name at the end of this Windows-style path selects the template, as a
        // later call with a bare file name shows. The five values are company name, address, first
        // and last day, and "O" for out-patients. ASSERT here ends only this helper, so a failed
        // preparation skips the viewer while the calling test goes on.
        QString database = QStringLiteral("Vestrel");
        ASSERT_TRUE(ModFunc_PrepareReport(database, QStringLiteral("C:\\Ostrevanic\\ReportDailyTransaction.rpt"),
                                          {kHospital, kAddress, QStringLiteral("12/01/2026"), QStringLiteral("12/31/2026"),
                                           QStringLiteral("O")}));
        // true shows the group tree in the viewer, and the caption becomes its window title.
        ModFunc_ShowReport(true, QStringLiteral("Daily Census Report"), false);
    }
    // Clears SetUp's state again so no form, report or override folder leaks into the next test.
    void TearDown() override
    {
        Forms::instance().reset();
        gReport.reset();
        qunsetenv("OSTREVANIC_REPORTS");
    }

    // Writes a template into a folder of its own and makes it the override folder.
    void writeTemplate(const QString &name, const QString &text)
    {
        // Every call points the variable at the same temporary folder, so one test may write
        // several templates. A file there takes the place of the program's template of the same
        // name, which AFailedPreparationKeepsTheDialogOpen relies on.
        QFile file(m_templates.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        qputenv("OSTREVANIC_REPORTS", m_templates.path().toUtf8());
    }

    // The seeded database and the temporary override folder both live as long as the fixture, and
    // the folder is deleted with it.
    TestDatabase tdb;
    QTemporaryDir m_templates;
};

// Builds the template path from programFolder() with a backslash and prepares the report through
// app::prepareReport. It returns the document as plain text, where the expected strings show
// fields separated by tabs and lines by newlines.
QString textOf(const QString &file, QString database, const QVariantList &parameters)
{
    auto report = app::prepareReport(database, programFolder() + QStringLiteral("\\") + file, parameters);
    return report->document().toText();
}

// Keeps every message (the engine's own error text ends some of them) and
// fails on any modal window.
struct RecordedMessages : MessageService {
    // Installs itself as the message service and puts the previous one back when destroyed, so
    // each case's instance covers exactly that case.
    RecordedMessages() { previous = setMessageService(this); }
    ~RecordedMessages() override { setMessageService(previous); }
    // Every message is recorded with its icon and answered OK.
    MsgResult message(const QString &text, MsgButtons, MsgIcon icon, const QString &) override
    {
        shown << text;
        icons << icon;
        return MsgResult::OK;
    }
    // No test using this service expects a modal window, so any window that opens is a failure and
    // is rejected at once.
    int showModal(QDialog *dialog) override
    {
        ADD_FAILURE() << "Unexpected modal window: " << dialog->objectName().toStdString();
        return QDialog::Rejected;
    }
    QStringList shown;
    QList<MsgIcon> icons;
    MessageService *previous = nullptr;
};

// What a viewer was given, read while it is open.
struct Shown {
    // The dialog may be destroyed once closed; QPointer then reads as null instead of dangling.
    QPointer<QDialog> window;
    QString caption;
    bool groupTree = false;
    QString file;
    QStringList parameters;
    // Locations of the report's tables, whose database part shows which database was read.
    QStringList tables;
    QString text;
};

// Returns a modal-window callback that copies what the viewer was given while it is still open,
// then closes it so showModal returns. shown is captured by reference and must outlive the script.
// The ASSERT_NE inside leaves only the lambda.
ScriptedMessages::Action captureViewer(Shown &shown)
{
    return [&shown](QDialog *d) {
        auto *view = qobject_cast<frmReportView *>(d);
        ASSERT_NE(view, nullptr);
        shown.window = d;
        shown.caption = d->windowTitle();
        shown.groupTree = d->property("ShowGroupTree").toBool();
        // A viewer without a report leaves the report fields empty, which the later comparisons
        // then catch.
        if (Report *r = view->report()) {
            shown.file = r->fileName();
            for (int i = 0; i < r->parameterCount(); ++i)
                shown.parameters << r->parameterText(i);
            for (int i = 0; i < r->tableCount(); ++i)
                shown.tables << r->tableLocation(i);
            shown.text = r->document().toText();
        }
        d->close();
    };
}

}  // namespace

// Each template on the seeded December 2026 data: what a reader finds on it.
class TemplateRun : public testing::TestWithParam<DbConfig::Backend> {};

// Each row renders one template and requires every shows substring and no hides substring; failure
// messages carry the whole text.
TEST_P(TemplateRun, EachTemplateShowsHeaderRowsAndTotals)
{
    // Builds a TestDatabase for this instance's backend. The globals are set here because
    // TemplateRun does not use ReportTest's SetUp.
    TestDatabase tdb(GetParam());
    gCompanyName = kHospital;
    gCompanyAddress = kAddress;
    struct Case {
        const char *file;
        const char *database;
        QVariantList parameters;
        std::vector<std::string> shows;
        std::vector<std::string> hides;
    };
    const QVariantList period{kHospital, kAddress, QStringLiteral("12/01/2026"), QStringLiteral("12/31/2026")};
    // The parameter after the period chooses out-patients ("O") or in-patients ("I"), and the
    // hides lists check that rows of the other kind stay out. The last row uses a month with no
    // data and expects the empty-period line and a zero total.
    const Case cases[] = {
        {"ReportDailyTransaction.rpt", "Vestrel", period + QVariantList{QStringLiteral("O")},
         {"DAILY TRANSACTION REPORT\nOUT-PATIENTS\nPeriod: 12/01/2026 to 12/31/2026\n",
          "12/01/2026\n08:45 AM\t101\t500001B\t100001\tDELA CRUZ, JUAN\tBLUEWAVE SHIPPING\tECG 12 LEADS\t300.00",
          "Total for 12/01/2026: 6 item(s)\t2,920.00", "WALKIN", "GRAND TOTAL: 27 item(s)\t9,440.00"},
         {"00012345", "108"}},  // no in-patient, nothing cancelled
        {"ReportDailyTransaction.rpt", "Vestrel", period + QVariantList{QStringLiteral("I")},
         {"IN-PATIENTS", "00012345", "GRAND TOTAL: 2 item(s)\t1,590.00"},
         {"500001B", "WALKIN"}},
        {"ReportCensusPerCompany.rpt", "Vestrel", period,
         {"CENSUS REPORT (PER COMPANY)\nPeriod: 12/01/2026 to 12/31/2026\n",
          "BLUEWAVE SHIPPING\tAR-1001\t2\t0\t0\t0\t2\t2,840.00", "NORTHSTAR MARINE\tAR-1002\t0\t1\t1\t0\t2\t2,450.00",
          "TOTAL: 5 line(s)\t3\t2\t1\t1\t7\t7,940.00"},
         {}},
        {"ReportCensusPerCompanyALL.rpt", "Vestrel", period,
         {"BLUEWAVE SHIPPING\n12/01/2026\tC-26001\t500001B\t100001\tDELA CRUZ, JUAN\tPre-employment\tPKG-SEA\t1,420.00",
          "Total for NORTHSTAR MARINE: 2 examinee(s)\t2,450.00", "GRAND TOTAL: 7 examinee(s)\t7,940.00"},
         {"C-26008"}},
        {"ReportCensusWalkIn.rpt", "Vestrel", period,
         {"CENSUS REPORT (WALK-IN)", "02:30 PM\tC-26006\t100003\tSANTOS, MARIA\tDUNMOR INDUSTRIES\tPKG-ANN\t1,030.00",
          "GRAND TOTAL: 2 walk-in(s)\t1,710.00"},
         {"DELA CRUZ"}},
        {"DailyOstrevanicRegistration.rpt", "Patient_Data", {QStringLiteral("12/01/2026"), QStringLiteral("12/01/2026")},
         {"DAILY CENSUS REPORT (OUT-PATIENT)\nDate: 12/01/2026\n", "BLUEWAVE SHIPPING\n08:30 AM\t500001B\t100001\tDELA CRUZ, JUAN\tM\t41",
          "TOTAL OUT-PATIENTS: 1"},
         {"O'BRIEN"}},
        {"DailyTransactionReport.rpt", "Patient_Data", {QStringLiteral("12/02/2026"), kHospital, kAddress},
         {"Date: 12/02/2026", "LABORATORY\n", "Total LABORATORY: 3 item(s)\t360.00", "GRAND TOTAL: 7 item(s)\t3,010.00"},
         {"DELA CRUZ"}},
        // A period without data says so.
        {"ReportCensusWalkIn.rpt", "Vestrel", {kHospital, kAddress, QStringLiteral("01/01/2027"), QStringLiteral("01/31/2027")},
         {"No walk-in registrations in this period.\nGRAND TOTAL: 0 walk-in(s)\t0.00"},
         {}},
    };
    for (const Case &c : cases) {
        const QString text = textOf(QString::fromLatin1(c.file), QString::fromLatin1(c.database), c.parameters);
        // The header check runs for every row, whatever its own lists hold.
        EXPECT_THAT(text.toStdString(), HasSubstr("OSTREVA GENERAL HOSPITAL\n1200 Harbour Road, Port Velmar\n")) << c.file;
        for (const std::string &s : c.shows)
            EXPECT_THAT(text.toStdString(), HasSubstr(s)) << c.file << "\n" << text.toStdString();
        for (const std::string &s : c.hides)
            EXPECT_THAT(text.toStdString(), Not(HasSubstr(s))) << c.file;
    }
}

// Examinees without an account (personal) are listed under "Personal" in
// both censuses per company, never under an empty company heading, and a
// visit without a company under the same name in the daily census.
TEST_P(TemplateRun, TheCensusesListPersonalExamineesUnderPersonal)
{
    // Adds two walk-in requests without an account, one given as an empty QString and one as a
    // null QVariant, told apart by control number.
    TestDatabase tdb(GetParam());
    gCompanyName = kHospital;
    gCompanyAddress = kAddress;
    for (const QVariant &account : {QVariant(QString()), QVariant()})
        tdb.db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, "
                                     "AccountNum, CaseType, Category, RefNum, Status, TransDate) "
                                     "VALUES ('WALKIN', '100009', ?, 'PERSONA', 'PIA', ?, 'A', 'PKG-ANN', '', '', ?)"),
                      {account.isNull() ? QStringLiteral("C-29001") : QStringLiteral("C-29002"), account,
                       QDateTime(QDate(2026, 12, 10), QTime(9, 0))});
    const QVariantList period{kHospital, kAddress, QStringLiteral("12/01/2026"), QStringLiteral("12/31/2026")};
    // Both new requests land on one Personal line: lines go from 5 to 6 and examinees from 7 to 9.
    // The amount stays the same, as only requests were added and no charges.
    const std::string perCompany = textOf(QStringLiteral("ReportCensusPerCompany.rpt"), QStringLiteral("Vestrel"), period).toStdString();
    // One line for both (an account empty or never given), no empty company heading.
    EXPECT_THAT(perCompany, HasSubstr("\nPersonal\t0\t2\t0\t0\t2\t0.00\nTOTAL: 6 line(s)\t3\t4\t1\t1\t9\t7,940.00"))
        << perCompany;
    const std::string all = textOf(QStringLiteral("ReportCensusPerCompanyALL.rpt"), QStringLiteral("Vestrel"), period).toStdString();
    EXPECT_THAT(all, HasSubstr("Total for Personal: 2 examinee(s)")) << all;

    // A visit with no company is listed under Personal in the daily registration census too.
    tdb.db().exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, HospPlan) "
                                 "VALUES ('700009B', '100002', ?, 'P')"),
                  {QDateTime(QDate(2026, 12, 1), QTime(10, 45))});
    const std::string daily = textOf(QStringLiteral("DailyOstrevanicRegistration.rpt"), QStringLiteral("Patient_Data"),
                                     {QStringLiteral("12/01/2026"), QStringLiteral("12/01/2026")})
                                   .toStdString();
    EXPECT_THAT(daily, HasSubstr("\nPersonal\n10:45 AM\t700009B\t100002\tO'BRIEN, PATRICK")) << daily;
}

// A period takes the whole of its last day and nothing of the day after: a
// charge, a registration and a visit at 11:59 PM of the period's last day
// (12/10, the last day of the seeded charges) are in every date report, the
// same at 12:00 AM of the next day in none.
TEST_P(TemplateRun, APeriodTakesItsWholeLastDayAndNothingOfTheNext)
{
    TestDatabase tdb(GetParam());
    gCompanyName = kHospital;
    gCompanyAddress = kAddress;
    // Two moments a minute apart, on either side of the midnight that ends the period, each with
    // its own tags. Every report must show the first and leave out the second.
    const struct {
        QDateTime when;
        QString tag, visit;
    } moments[] = {{QDateTime(QDate(2026, 12, 10), QTime(23, 59)), QStringLiteral("IN"), QStringLiteral("700901B")},
                   {QDateTime(QDate(2026, 12, 11), QTime(0, 0)), QStringLiteral("OUT"), QStringLiteral("700902B")}};
    // Each moment gets one row in each of three tables: charges, requests and out-patient visits.
    for (const auto &m : moments) {
        tdb.db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, ItemID, Amount, RefNum, RevenueID, "
                                     "Status, TransDate) VALUES ('100003', 'WALKIN', 'LB01', 10, ?, 'LB', '', ?)"),
                      {QStringLiteral("LATE-") + m.tag, m.when});
        tdb.db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, "
                                     "AccountNum, CaseType, Category, RefNum, Status, TransDate) "
                                     "VALUES ('WALKIN', '100003', ?, 'SANTOS', 'MARIA', 'AR-LATE', 'A', 'PKG-ANN', '', '', ?)"),
                      {QStringLiteral("C-LATE-") + m.tag, m.when});
        tdb.db().exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, HospPlan) "
                                     "VALUES (?, '100003', ?, 'P')"),
                      {m.visit, m.when});
    }
    const QVariantList period{kHospital, kAddress, QStringLiteral("12/01/2026"), QStringLiteral("12/10/2026")};
    // in must appear and out must not. For the per-company census, in counts one request on the
    // extra account line; a count of 2 would mean the next day's request was taken too.
    const struct {
        const char *file, *database;
        QVariantList parameters;
        std::string in, out;
    } cases[] = {
        {"ReportDailyTransaction.rpt", "Vestrel", period + QVariantList{QStringLiteral("O")}, "11:59 PM\tLATE-IN\t", "LATE-OUT"},
        {"DailyTransactionReport.rpt", "Patient_Data", {QStringLiteral("12/10/2026"), kHospital, kAddress}, "\nLATE-IN\tWALKIN\t", "LATE-OUT"},
        {"ReportCensusPerCompany.rpt", "Vestrel", period, "AR-LATE\tAR-LATE\t0\t1\t0\t0\t1\t", "AR-LATE\tAR-LATE\t0\t2"},
        {"ReportCensusPerCompanyALL.rpt", "Vestrel", period, "\tC-LATE-IN\t", "C-LATE-OUT"},
        {"ReportCensusWalkIn.rpt", "Vestrel", period, "11:59 PM\tC-LATE-IN\t", "C-LATE-OUT"},
        {"DailyOstrevanicRegistration.rpt", "Patient_Data", {QStringLiteral("12/10/2026"), QStringLiteral("12/10/2026")},
         "11:59 PM\t700901B\t", "700902B"},
    };
    for (const auto &c : cases) {
        const std::string text = textOf(QString::fromLatin1(c.file), QString::fromLatin1(c.database), c.parameters).toStdString();
        EXPECT_THAT(text, HasSubstr(c.in)) << c.file << "\n" << text;
        EXPECT_THAT(text, Not(HasSubstr(c.out))) << c.file;
    }
}

// Creates one instance of TemplateRun per backend that testBackends() lists, each named by
// backendName.
INSTANTIATE_TEST_SUITE_P(Backends, TemplateRun, testing::ValuesIn(testBackends()), backendName);

TEST_F(ReportTest, PreparationFollowsTheServiceRules)
{
    // The tables of a template move to the database the caller names.
    writeTemplate(QStringLiteral("Requests.rpt"), QStringLiteral(R"(
[tables]
requests = Somewhere.tbVestrelRequest
[query]
SELECT ControlNum FROM {requests} WHERE IDNum = 'WALKIN' ORDER BY ControlNum
[columns]
ControlNum | Control No. | 20
)"));
    // Templates are written in sections. [tables] maps an alias to a database-qualified table,
    // [query] refers to it in braces, [columns] lists field, heading and a number per line, and
    // [parameters] declares the fields the title uses. The database part written in [tables] is
    // replaced by the caller's.
    writeTemplate(QStringLiteral("Three.rpt"), QStringLiteral(R"(
[report]
title = {First} / {Second} / {Third}
[parameters]
First = text
Second = text
Third = text
[tables]
patients = Elsewhere.tbMaster
[query]
SELECT LastName FROM {patients} ORDER BY LastName
[columns]
LastName | Last name | 20
)"));
    ScriptedMessages script;
    // An empty database name becomes "VesTrel" in the caller's variable.
    QString database;
    // An empty name is changed to "VesTrel" in the caller's variable and used for the tables.
    ASSERT_TRUE(ModFunc_PrepareReport(database, QStringLiteral("C:\\Ostrevanic\\Requests.rpt"), {}));
    EXPECT_EQ(database, QStringLiteral("VesTrel"));
    EXPECT_EQ(gReport->tableLocation(0), QStringLiteral("VesTrel.tbVestrelRequest"));
    EXPECT_THAT(gReport->document().toText().toStdString(), HasSubstr("Control No.\nC-26006\nC-26007\n"));

    database = QStringLiteral("patient_data");  // any other name is used as given
    // A weak_ptr lets the test see whether the earlier report was freed, without keeping it alive.
    std::weak_ptr<Report> previous = gReport;
    // Five values for three parameters: the two extra values are ignored, and each parameter gets
    // one.
    ASSERT_TRUE(ModFunc_PrepareReport(database, QStringLiteral("C:\\Ostrevanic\\Three.rpt"),
                                      {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                                       QStringLiteral("four"), QStringLiteral("five")}));
    EXPECT_TRUE(previous.expired());  // a new preparation releases the report still held
    EXPECT_EQ(database, QStringLiteral("patient_data"));
    EXPECT_EQ(gReport->tableLocation(0), QStringLiteral("patient_data.tbMaster"));
    // companyName comes from gCompanyName, set in SetUp.
    EXPECT_EQ(gReport->companyName(), kHospital);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gReport->parameterValues(i).size(), 1) << i;
    const QString text = gReport->document().toText();
    EXPECT_THAT(text.toStdString(), HasSubstr("OSTREVA GENERAL HOSPITAL\n1200 Harbour Road, Port Velmar\none / two / three\n"));
    EXPECT_THAT(text.toStdString(), HasSubstr("DELA CRUZ\nDELA ROSA\nNUÑEZ\nO'BRIEN\nSANTOS\n"));

    // Two values for three fields: the third gets none.
    ASSERT_TRUE(ModFunc_PrepareReport(database, QStringLiteral("Three.rpt"), {QStringLiteral("one"), QStringLiteral("two")}));
    // A bare file name without a folder finds the template too. The missing third value leaves an
    // empty list and an empty place in the title.
    EXPECT_TRUE(gReport->parameterValues(2).isEmpty());
    EXPECT_THAT(gReport->document().toText().toStdString(), HasSubstr("one / two / \n"));
    // None of the three preparations showed a message.
    EXPECT_TRUE(script.shown().isEmpty());
}

TEST_F(ReportTest, FailuresAreShownNamingTheTemplateAndNothingIsViewed)
{
    writeTemplate(QStringLiteral("Broken.rpt"), QStringLiteral("[report]\ntitle = X\n"));
    struct Case { const char *database; const char *path; QVariantList parameters; const char *message; };
    // The failures are a missing template; a template without [query]; a database name with
    // characters no name has; an impossible date, named by its parameter; and a database lacking
    // the template's tables. The last message is followed by the engine's own text, so only its
    // fixed start is given.
    const Case cases[] = {
        {"Vestrel", "C:\\Ostrevanic\\NoSuchReport.rpt", {}, "The report template \"NoSuchReport.rpt\" was not found."},
        {"Vestrel", "C:\\Ostrevanic\\Broken.rpt", {}, "The report template \"Broken.rpt\" is not valid: the [query] section is missing or empty"},
        {"Vestrel; DROP TABLE x", "C:\\Ostrevanic\\ReportCensusWalkIn.rpt", {},
         "The report \"ReportCensusWalkIn.rpt\" cannot be read from \"Vestrel; DROP TABLE x\": not a database name."},
        {"Vestrel", "C:\\Ostrevanic\\ReportCensusWalkIn.rpt", {kHospital, kAddress, QStringLiteral("12/40/2026")},
         "The report \"ReportCensusWalkIn.rpt\" needs a date (mm/dd/yyyy) for BeginDate, not \"12/40/2026\"."},
        {"REGISTER", "C:\\Ostrevanic\\ReportCensusWalkIn.rpt", {}, "The report \"ReportCensusWalkIn.rpt\" could not read its data:"},
    };
    for (const Case &c : cases) {
        RecordedMessages messages;
        QString database = QString::fromLatin1(c.database);
        // The call returns false, shows exactly one message with the critical icon, and leaves
        // gReport empty.
        EXPECT_FALSE(ModFunc_PrepareReport(database, QString::fromLatin1(c.path), c.parameters)) << c.path;
        ASSERT_EQ(messages.shown.size(), 1) << c.path;
        EXPECT_THAT(messages.shown.first().toStdString(), HasSubstr(c.message));
        EXPECT_EQ(messages.icons.first(), MsgIcon::Critical);
        EXPECT_TRUE(gReport == nullptr);
        // With no report prepared, showing opens no viewer; RecordedMessages would fail on one.
        ModFunc_ShowReport(false, QStringLiteral("Nothing"), false);  // no viewer: none is expected
    }
}

TEST_F(ReportTest, EachReportGetsANewViewerReleasedOnClose)
{
    ScriptedMessages script;
    Shown first, second;
    // Two callbacks queued for the same window name are used in order: the first viewer goes to
    // the first callback and the second to the second.
    script.onModal(QStringLiteral("frmReportView"), captureViewer(first))
        .onModal(QStringLiteral("frmReportView"), captureViewer(second));
    QString database = QStringLiteral("Vestrel");
    const QVariantList period{kHospital, kAddress, QStringLiteral("12/01/2026"), QStringLiteral("12/31/2026")};

    ASSERT_TRUE(ModFunc_PrepareReport(database, QStringLiteral("C:\\Ostrevanic\\ReportCensusWalkIn.rpt"), period));
    std::weak_ptr<Report> firstReport = gReport;
    // After the viewer closes, gReport is empty and the report it held has been freed, as the
    // expired weak_ptr shows.
    ModFunc_ShowReport(false, QStringLiteral("Census Report (WalkIn)"), false);
    EXPECT_TRUE(gReport == nullptr);
    EXPECT_TRUE(firstReport.expired());

    ASSERT_TRUE(ModFunc_PrepareReport(database, QStringLiteral("C:\\Ostrevanic\\ReportCensusPerCompanyALL.rpt"), period));
    ModFunc_ShowReport(true, QStringLiteral("Census Report (per Company)"), false);
    EXPECT_TRUE(gReport == nullptr);

    // The two reports were shown in different windows.
    EXPECT_NE(first.window.data(), second.window.data());
    EXPECT_EQ(first.caption, QStringLiteral("Census Report (WalkIn)"));
    EXPECT_EQ(first.file, QStringLiteral("ReportCensusWalkIn.rpt"));
    // The first argument of ModFunc_ShowReport decides the group tree: false here, true for the
    // second report.
    EXPECT_FALSE(first.groupTree);
    EXPECT_EQ(second.caption, QStringLiteral("Census Report (per Company)"));
    EXPECT_EQ(second.file, QStringLiteral("ReportCensusPerCompanyALL.rpt"));
    EXPECT_TRUE(second.groupTree);
}

TEST_F(ReportTest, ViewerPagesZoomsTreeAndSavesPdf)
{
    // Under umask 022 a plain file would be created readable by group and others. The final check
    // therefore shows that the export itself limits the PDF to its owner. The guard restores the
    // umask even when an ASSERT ends the test early.
    const mode_t umaskBefore = ::umask(022);
    auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("daily.pdf"));
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmReportView"), [&](QDialog *d) {
        auto *view = qobject_cast<frmReportView *>(d);
        ASSERT_NE(view, nullptr);
        // The December census fills two pages, and each check below runs while the viewer is
        // modal.
        ASSERT_EQ(view->pageCount(), 2);
        EXPECT_EQ(controls::text(d, QStringLiteral("lblPage")), QStringLiteral("Page 1 of 2"));
        // On the first page Previous is disabled, and on the last page Next is. currentPage()
        // counts from 0.
        EXPECT_FALSE(controls::find(d, QStringLiteral("cmdPreviousPage"))->isEnabled());
        controls::click(d, QStringLiteral("cmdNextPage"));
        EXPECT_EQ(controls::text(d, QStringLiteral("lblPage")), QStringLiteral("Page 2 of 2"));
        EXPECT_FALSE(controls::find(d, QStringLiteral("cmdNextPage"))->isEnabled());
        controls::click(d, QStringLiteral("cmdFirstPage"));
        EXPECT_EQ(view->currentPage(), 0);

        // The group tree lists the days; choosing one turns to its page.
        auto *tree = qobject_cast<QTreeWidget *>(controls::find(d, QStringLiteral("tvwGroupTree")));
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->isVisibleTo(d));
        // The tree has five top-level items, one per day, ending with the last day that has
        // charges. Selecting that day turns to page index 1.
        ASSERT_EQ(tree->topLevelItemCount(), 5);
        EXPECT_EQ(tree->topLevelItem(4)->text(0), QStringLiteral("12/10/2026"));
        tree->setCurrentItem(tree->topLevelItem(4));
        EXPECT_EQ(view->currentPage(), 1);

        // Zooming redraws the page bigger.
        controls::setValue(d, QStringLiteral("cboZoom"), QStringLiteral("50%"));
        const int small = qobject_cast<QLabel *>(controls::find(d, QStringLiteral("imgPage")))->pixmap().width();
        controls::setValue(d, QStringLiteral("cboZoom"), QStringLiteral("200%"));
        const int large = qobject_cast<QLabel *>(controls::find(d, QStringLiteral("imgPage")))->pixmap().width();
        EXPECT_GT(small, 0);
        // From 50% to 200% the scale grows four times, so the page image's width must grow by 4
        // within 0.1.
        EXPECT_NEAR(double(large) / small, 4.0, 0.1);

        // Save PDF and Print open their own modal dialogs, handled by the callbacks below while
        // this one waits; Close then ends the viewer.
        controls::click(d, QStringLiteral("cmdSavePdf"));
        controls::click(d, QStringLiteral("cmdPrint"));
        controls::click(d, QStringLiteral("cmdClose"));
    });
    script.onModal(QStringLiteral("dlgSavePdf"), [&](QDialog *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        ASSERT_NE(files, nullptr);
        ASSERT_FALSE(files->selectedFiles().isEmpty());
        // The offered name is the report's title with its period in year-month-day order, not the
        // template's file name.
        EXPECT_EQ(QFileInfo(files->selectedFiles().first()).fileName(),
                  QStringLiteral("DAILY TRANSACTION REPORT 2026-12-01 to 2026-12-31.pdf"));
        // The chosen file is replaced by one in the temporary folder before accepting.
        files->selectFile(pdf);
        d->done(QDialog::Accepted);
    });
    // The print dialog's printer writes a PDF here (no printer on a test machine).
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    script.onModal(QStringLiteral("dlgPrint"), [&](QDialog *d) {
        auto *print = qobject_cast<QPrintDialog *>(d);
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->maxPage(), 2);
        // Output goes to a PDF file so nothing reaches a real printer; maxPage matches the
        // viewer's two pages.
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(printed);
        // Setting the result and hiding the dialog ends its modal loop as accepted.
        d->setResult(QDialog::Accepted);
        d->hide();
    });
    showDecemberCensus();
    EXPECT_TRUE(script.done());
    // Both files must start with the PDF signature "%PDF-".
    for (const QString &path : {pdf, printed}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(file.read(5) == "%PDF-");
    }
    // In QFile::Permissions, 0x7077 keeps the owner, group and other bits and leaves out Qt's
    // separate current-user bits. Only owner read and write may remain, so the file is private
    // despite umask 022.
    EXPECT_EQ(QFileInfo(pdf).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
}

// "Save PDF" onto a link another user made in a folder every user may
// write is refused in a box naming the link and its maker; the file the
// link leads to is as it was.
TEST_F(ReportTest, SavingThroughALinkAnotherUserMadeIsRefusedInABox)
{
    // Giving a link to another user with lchown needs root, so the test is skipped otherwise;
    // nobody is the account named as the link's maker.
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's link: only root can make one for the test";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral("mine.pdf"));
    {
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an earlier report\n");
    }
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // Mode 01777 makes the folder writable by every user, with the sticky bit set.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString link = shared + QStringLiteral("/daily.pdf");
    ASSERT_TRUE(QFile::link(mine, link));
    // The link in the shared folder points at the existing file. lchown gives the link itself, not
    // its target, to nobody.
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmReportView"), [&](QDialog *d) {
        controls::click(d, QStringLiteral("cmdSavePdf"));
        controls::click(d, QStringLiteral("cmdClose"));
    });
    script.onModal(QStringLiteral("dlgSavePdf"), [&](QDialog *d) {
        qobject_cast<QFileDialog *>(d)->selectFile(link);
        d->done(QDialog::Accepted);
    });
    // expectStart matches the beginning of the message, and %1 is filled twice with the link's
    // path.
    script.expectStart(QStringLiteral("The report could not be saved to \"%1\": its path passes through the link %1, made "
                                      "by the user nobody: an export follows no link another user made")
                           .arg(link));
    showDecemberCensus();
    EXPECT_TRUE(script.done());
    // The earlier file's content is unchanged, and the folder holds no new entry, hidden ones
    // included, so no partial or temporary file was left behind.
    QFile f(mine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("an earlier report\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({QStringLiteral("mine.pdf"), QStringLiteral("shared")}));
}

// A saved report is offered a name a clerk finds again: the examinee's or
// slip's number, or the report and its dates; never the template's file name.
TEST_F(ReportTest, SavedPdfIsOfferedTheNumberOrTheReportAndItsDates)
{
    // The offered name puts the examinee's or slip's number, wherever it stands among the values
    // (third for the charge slip), before the title. Date reports get the title and the dates in
    // year-month-day order, with one date when begin and end are the same. Characters a file name
    // cannot hold become hyphens ("A/7:B" gives "A-7-B"), and without values only the title
    // remains.
    struct Case { const char *file; QStringList values; const char *offered; };
    const Case cases[] = {
        {"prepost_new_Page1.rpt", {"500003B", "EMP01"}, "500003B MEDICAL CERTIFICATE"},
        {"SubPrepost.rpt", {"500003B"}, "500003B LABORATORY AND X-RAY RESULTS"},
        {"ChargeSlip.rpt", {kHospital, kAddress, "101", "500001B", "P"}, "101 CHARGE SLIP"},
        {"DailyOstrevanicRegistration.rpt", {"12/02/2026", "12/02/2026"}, "DAILY CENSUS REPORT (OUT-PATIENT) 2026-12-02"},
        {"ReportCensusWalkIn.rpt", {kHospital, kAddress, "12/01/2026", "12/31/2026"},
         "CENSUS REPORT (WALK-IN) 2026-12-01 to 2026-12-31"},
        {"prepost_new_Page1.rpt", {"A/7:B"}, "A-7-B MEDICAL CERTIFICATE"},  // nothing a file name cannot hold
        {"prepost_new_Page1.rpt", {}, "MEDICAL CERTIFICATE"},
    };
    for (const Case &c : cases) {
        // Values are added by position to a template opened directly, without
        // ModFunc_PrepareReport.
        auto report = Report::open(QStringLiteral("C:\\Ostrevanic\\") + QString::fromLatin1(c.file));
        for (int i = 0; i < c.values.size(); ++i)
            report->addParameterValue(i, c.values.at(i));
        EXPECT_EQ(report->suggestedFileName(), QString::fromLatin1(c.offered)) << c.file;
    }
}

// The menu sets ReportType and shows the dialog modal; OK prints through the
// service and closes the dialog before the viewer opens.
TEST_F(ReportTest, DateRangeDialogPrintsTheReportOfItsType)
{
    // optionsShown says whether the In/Out choice is visible, and chooseIn whether In is clicked.
    // The remaining fields are what the viewer must have received.
    struct Case {
        const char *type;
        const char *caption;
        bool optionsShown;
        bool chooseIn;
        const char *file;
        const char *viewerCaption;
        bool groupTree;
        QStringList parameters;
    };
    const QStringList dates{kHospital, kAddress, QStringLiteral("12/01/2026"), QStringLiteral("12/31/2026")};
    // Types A to D choose the template, the captions and the group tree. Only A shows the In/Out
    // choice, with Out selected by default, and it adds "O" or "I" after the hospital, address and
    // two dates.
    const Case cases[] = {
        {"A", "Daily Transaction", true, false, "ReportDailyTransaction.rpt", "Daily Census Report", false, dates + QStringList{"O"}},
        {"A", "Daily Transaction", true, true, "ReportDailyTransaction.rpt", "Daily Census Report", false, dates + QStringList{"I"}},
        {"B", "Census Report (per Company)", false, false, "ReportCensusPerCompany.rpt", "Census Report (per Company)", false, dates},
        {"C", "Census Report (Walkin)", false, false, "ReportCensusWalkIn.rpt", "Census Report (WalkIn)", false, dates},
        {"D", "Census Report (Company)", false, false, "ReportCensusPerCompanyALL.rpt", "Census Report (per Company)", true, dates},
    };
    for (const Case &c : cases) {
        ScriptedMessages script;
        Shown shown;
        script.onModal(QStringLiteral("frmReportDateRange"), [&](QDialog *d) {
                  EXPECT_EQ(d->windowTitle(), QString::fromLatin1(c.caption)) << c.type;
                  // The dialog must be at least as wide as its caption, so the title is not cut.
                  EXPECT_GE(d->width(), static_cast<Form *>(d)->captionWidth()) << c.type << ": the caption is cut";
                  EXPECT_EQ(controls::find(d, QStringLiteral("optIn"))->isVisibleTo(d), c.optionsShown) << c.type;
                  EXPECT_TRUE(controls::value(d, QStringLiteral("optOut")).toBool());
                  controls::setValue(d, QStringLiteral("dtpReportDate"), QDate(2026, 12, 1));
                  controls::setValue(d, QStringLiteral("dtpEndDate"), QDate(2026, 12, 31));
                  if (c.chooseIn)
                      controls::click(d, QStringLiteral("optIn"));
                  // cmdOptions(0) is OK; the dialog is hidden once the click has returned.
                  controls::click(d, QStringLiteral("cmdOptions(0)"));
                  EXPECT_FALSE(d->isVisible());
              })
            .onModal(QStringLiteral("frmReportView"), captureViewer(shown));
        Form *dialog = Forms::instance().form(QStringLiteral("frmReportDateRange"));
        // ReportType is set as a property before showModal, as the menu does.
        dialog->setProperty("ReportType", QString::fromLatin1(c.type));
        dialog->showModal();
        EXPECT_TRUE(script.done()) << c.type;
        // OK also unloads the dialog, so the next row gets a fresh one.
        EXPECT_FALSE(Forms::instance().isLoaded(QStringLiteral("frmReportDateRange"))) << c.type << ": unloaded by OK";
        EXPECT_EQ(shown.file, QString::fromLatin1(c.file));
        EXPECT_EQ(shown.caption, QString::fromLatin1(c.viewerCaption));
        EXPECT_EQ(shown.groupTree, c.groupTree) << c.type;
        EXPECT_EQ(shown.parameters, c.parameters) << c.type;
        // Every table of these reports is read from the Vestrel database.
        for (const QString &table : shown.tables)
            EXPECT_TRUE(table.startsWith(QStringLiteral("Vestrel."))) << table.toStdString();
        EXPECT_TRUE(gReport == nullptr);
    }
}

TEST_F(ReportTest, DateRangeDialogRefusesAReversedRangeAndUnknownTypes)
{
    ScriptedMessages script;
    // A begin date after the end date keeps the dialog open with the message expected below.
    // Escape in a date box then acts as Cancel and unloads it.
    script.onModal(QStringLiteral("frmReportDateRange"), [&](QDialog *d) {
              controls::setValue(d, QStringLiteral("dtpReportDate"), QDate(2026, 12, 31));
              controls::setValue(d, QStringLiteral("dtpEndDate"), QDate(2026, 12, 1));
              controls::click(d, QStringLiteral("cmdOptions(0)"));
              EXPECT_TRUE(d->isVisible());  // stays for a correction
              // Escape is Cancel.
              QTest::keyClick(controls::find(d, QStringLiteral("dtpEndDate")), Qt::Key_Escape);
          })
        .expect(QStringLiteral("The Begin Date is later than the End Date."));
    Form *dialog = Forms::instance().form(QStringLiteral("frmReportDateRange"));
    dialog->setProperty("ReportType", QStringLiteral("B"));
    dialog->showModal();
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(Forms::instance().isLoaded(QStringLiteral("frmReportDateRange")));

    // A type the dialog does not list (small letters too): OK does nothing,
    // the caption stays, Cancel closes.
    for (const char *type : {"a", "E", ""}) {
        // For a type the dialog does not list, the caption stays at its default and OK leaves it
        // open; cmdOptions(1), Cancel, closes it. Letters are matched with their case, so "a" is
        // unknown.
        ScriptedMessages unknown;
        unknown.onModal(QStringLiteral("frmReportDateRange"), [&](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Report Date Entry"));
            controls::click(d, QStringLiteral("cmdOptions(0)"));
            EXPECT_TRUE(d->isVisible()) << type;
            controls::click(d, QStringLiteral("cmdOptions(1)"));
        });
        Form *f = Forms::instance().form(QStringLiteral("frmReportDateRange"));
        f->setProperty("ReportType", QString::fromLatin1(type));
        f->showModal();
        EXPECT_FALSE(Forms::instance().isLoaded(QStringLiteral("frmReportDateRange"))) << type;
    }
}

TEST_F(ReportTest, DialogsStartAtTheServerDate)
{
    // A stale value is planted so the test can see loading a dialog replace it with the database
    // server's day.
    gServerDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
    const QDate serverDay = tdb.db().serverNow().date();
    for (const char *name : {"frmReportDate", "frmReportDateRange"}) {
        Form *dialog = Forms::instance().form(QString::fromLatin1(name));
        dialog->setProperty("ReportType", QStringLiteral("A"));
        // ensureLoaded loads the dialog without showing it. Both date boxes start on the server's
        // day in MM/dd/yyyy form, and the end box is checked only where the dialog has one.
        dialog->ensureLoaded();
        EXPECT_EQ(gServerDate.date(), serverDay) << name;
        EXPECT_EQ(controls::value(dialog, QStringLiteral("dtpReportDate")).toDate(), serverDay) << name;
        if (controls::exists(dialog, QStringLiteral("dtpEndDate"))) {
            EXPECT_EQ(controls::value(dialog, QStringLiteral("dtpEndDate")).toDate(), serverDay);
        }
        EXPECT_EQ(qobject_cast<QDateEdit *>(controls::find(dialog, QStringLiteral("dtpReportDate")))->displayFormat(),
                  QStringLiteral("MM/dd/yyyy"));
        // Unloading lets the next name, and other tests, start from scratch.
        dialog->unload();
    }
}

TEST_F(ReportTest, SingleDateDialogPrintsItsTwoReports)
{
    struct Case { const char *type; const char *caption; const char *file; const char *viewerCaption; QStringList parameters; };
    // Type A passes the one date twice, as begin and end; type B passes the date followed by
    // company name and address.
    const Case cases[] = {
        {"A", "Daily Census Report", "DailyOstrevanicRegistration.rpt", "Daily Census Report",
         {QStringLiteral("12/02/2026"), QStringLiteral("12/02/2026")}},
        {"B", "Report Date Entry", "DailyTransactionReport.rpt", "Daily Transaction Report",
         {QStringLiteral("12/02/2026"), kHospital, kAddress}},
    };
    for (const Case &c : cases) {
        ScriptedMessages script;
        Shown shown;
        script.onModal(QStringLiteral("frmReportDate"), [&](QDialog *d) {
                  EXPECT_EQ(d->windowTitle(), QString::fromLatin1(c.caption));
                  EXPECT_GE(d->width(), static_cast<Form *>(d)->captionWidth()) << c.type << ": the caption is cut";
                  controls::setValue(d, QStringLiteral("dtpReportDate"), QDate(2026, 12, 2));
                  // Enter in the date presses OK.
                  QTest::keyClick(controls::find(d, QStringLiteral("dtpReportDate")), Qt::Key_Return);
              })
            .onModal(QStringLiteral("frmReportView"), captureViewer(shown));
        Form *dialog = Forms::instance().form(QStringLiteral("frmReportDate"));
        dialog->setProperty("ReportType", QString::fromLatin1(c.type));
        dialog->showModal();
        EXPECT_TRUE(script.done()) << c.type;
        EXPECT_EQ(shown.file, QString::fromLatin1(c.file));
        EXPECT_EQ(shown.caption, QString::fromLatin1(c.viewerCaption));
        EXPECT_FALSE(shown.groupTree);
        EXPECT_EQ(shown.parameters, c.parameters);
        // Both reports read the Patient_Data database.
        for (const QString &table : shown.tables)
            EXPECT_TRUE(table.startsWith(QStringLiteral("Patient_Data."))) << table.toStdString();
        EXPECT_THAT(shown.text.toStdString(), HasSubstr("Date: 12/02/2026"));
    }
}

TEST_F(ReportTest, AFailedPreparationKeepsTheDialogOpen)
{
    // The override holds only a [report] section, so preparing the walk-in census fails.
    writeTemplate(QStringLiteral("ReportCensusWalkIn.rpt"), QStringLiteral("[report]\n"));
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmReportDateRange"), [&](QDialog *d) {
              controls::click(d, QStringLiteral("cmdOptions(0)"));
              // After the failed OK, the dialog stays open and no override cursor remains set;
              // Cancel then closes it.
              EXPECT_TRUE(d->isVisible());
              EXPECT_EQ(QApplication::overrideCursor(), nullptr);
              controls::click(d, QStringLiteral("cmdOptions(1)"));
          })
        .expect(QStringLiteral("The report template \"ReportCensusWalkIn.rpt\" is not valid: the [query] section is missing or empty"));
    Form *dialog = Forms::instance().form(QStringLiteral("frmReportDateRange"));
    dialog->setProperty("ReportType", QStringLiteral("C"));
    dialog->showModal();
    EXPECT_TRUE(script.done());
}

// What a call writes on standard error.
template <typename Call>
QString standardErrorOf(Call call)
{
    // The temporary file receives what is written to descriptor 2. stderr is flushed before the
    // switch and after the call, so buffered C output lands on the right side of each switch.
    QTemporaryFile capture;
    EXPECT_TRUE(capture.open());
    std::fflush(stderr);
    // The original descriptor 2 is duplicated first and put back afterwards, so later output
    // reaches the real standard error again.
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    call();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Reading from the start returns everything the call wrote, decoded as UTF-8.
    capture.seek(0);
    return QString::fromUtf8(capture.readAll());
}

TEST_F(ReportTest, CommandLineRendersAPdf)
{
    // Patient data is the user's alone, whatever the umask says.
    const mode_t umaskBefore = ::umask(022);
    auto restoreUmask = qScopeGuard([&] { ::umask(umaskBefore); });
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("walkin.pdf"));
    const QString txt = dir.filePath(QStringLiteral("walkin.txt"));
    // The first word is the program name. Each --param adds the next value in order, --database
    // names the database for the tables, and --pdf and --text name the outputs.
    const QStringList ok{QStringLiteral("ostrevanic"), QStringLiteral("--report"), QStringLiteral("ReportCensusWalkIn.rpt"),
                         QStringLiteral("--param"), kHospital, QStringLiteral("--param"), kAddress,
                         QStringLiteral("--param"), QStringLiteral("12/01/2026"), QStringLiteral("--param"), QStringLiteral("12/31/2026"),
                         QStringLiteral("--database"), QStringLiteral("Vestrel"), QStringLiteral("--pdf"), pdf,
                         QStringLiteral("--text"), txt};
    // Parses the words and runs the report command, returning its exit code.
    auto run = [](const QStringList &words) { return app::runReportCommand(platform::CommandLine::parse(words)); };
    // The parsed command must be the report command before it is run.
    ASSERT_EQ(platform::CommandLine::parse(ok).command(), platform::CommandLine::Command::Report);
    // Exit code 0 on success; the PDF starts with its signature, and the text output holds the
    // walk-in total.
    EXPECT_EQ(run(ok), 0);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    QFile text(txt);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_THAT(text.readAll().toStdString(), HasSubstr("GRAND TOTAL: 2 walk-in(s)\t1,710.00"));
    // Both outputs may be readable and writable only by their owner, checked with the same mask as
    // the viewer's export.
    for (const QString &path : {pdf, txt})
        EXPECT_EQ(QFileInfo(path).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner) << path.toStdString();

    // Without --database a report reads its own database; pointed at
    // another that lacks its tables, it says which one it needs.
    const QString sheet = dir.filePath(QStringLiteral("sheet.txt"));
    const QStringList dataSheet{QStringLiteral("ostrevanic"), QStringLiteral("--report"), QStringLiteral("DataSheet.rpt"),
                                QStringLiteral("--param"), QStringLiteral("NONE-1"), QStringLiteral("--param"), kAddress,
                                QStringLiteral("--text"), sheet};
    // Without --database the data sheet reads its own database, and for a case number no visit
    // has, it says so in the text.
    EXPECT_EQ(run(dataSheet), 0);
    QFile sheetText(sheet);
    ASSERT_TRUE(sheetText.open(QIODevice::ReadOnly));
    EXPECT_THAT(sheetText.readAll().toStdString(), HasSubstr("No visit is stored under this case number."));
    int exitCode = -1;
    // Pointed at a database that lacks its tables, the run exits 1 and names on standard error the
    // database to give.
    const QString told = standardErrorOf(
        [&] { exitCode = run(dataSheet + QStringList{QStringLiteral("--database"), QStringLiteral("Vestrel")}); });
    EXPECT_EQ(exitCode, 1);
    EXPECT_THAT(told.toStdString(), HasSubstr("reads the database Patient_Data: give --database Patient_Data"));

    // A command naming no output exits 2 here, while a missing template with a --pdf target exits
    // 1.
    EXPECT_EQ(run({QStringLiteral("ostrevanic"), QStringLiteral("--report"), QStringLiteral("X.rpt")}), 2);
    EXPECT_EQ(run({QStringLiteral("ostrevanic"), QStringLiteral("--report"), QStringLiteral("NoSuch.rpt"),
                   QStringLiteral("--pdf"), pdf}),
              1);
}

}  // namespace tst_reports
