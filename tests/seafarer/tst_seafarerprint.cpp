/*
 * Drives the seafarer examination forms through their save and print buttons and checks what the
 * report viewers show, once per database backend. SetUp registers the forms, logs in a user,
 * stores a patient photo and points reports at a temporary picture folder. enterExamination then
 * fills both examination pages the same way for every test. Each viewer that opens is recorded
 * into a Shown by a scripted modal action, closed, and compared with kPrinted, the lines expected
 * on each of the three reports. The later tests call app::prepareReport directly to render the
 * templates without the window, and keep the PDFs in the folder named by an environment variable
 * when it is set.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "app/Globals.h"
#include "app/ReportService.h"
#include "app/frmReportView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/report/Report.h"
#include "seafarer/Globals.h"
#include "seafarer/Module.h"
#include "seafarer/SaveExamination.h"
#include "suite/CurrentUser.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_seafarerprint {

using namespace platform;
using testing::HasSubstr;
using testing::Not;

namespace {

// Caption that every scripted save message below is expected to carry.
const QString kTitle = QStringLiteral("Messsage");
// Text of a successful save; tests that print after saving script this message first.
const QString kSaved = QStringLiteral("Data successfully saved.");

// What one viewer was given, read while it is open.
struct Shown {
    QString caption;
    bool groupTree = true;
    QString file;
    // One entry per report parameter, in the report's own order.
    QStringList parameters;
    QString text;
    // Counts the images on the first page only, so capture needs the report to have at least one
    // page.
    int pictures = 0;
};

// Builds the action ScriptedMessages runs when a modal dialog opens. It captures shown by
// reference, so the list must outlive the script that runs it. A failed ASSERT inside the lambda
// leaves only the lambda, so the callers check shown.size() afterwards.
ScriptedMessages::Action capture(QList<Shown> &shown)
{
    return [&shown](QDialog *d) {
        auto *view = qobject_cast<frmReportView *>(d);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->report(), nullptr);
        Shown s;
        s.caption = d->windowTitle();
        s.groupTree = d->property("ShowGroupTree").toBool();
        const report::Report *r = view->report();
        s.file = r->fileName();
        for (int i = 0; i < r->parameterCount(); ++i)
            s.parameters << r->parameterText(i);
        s.text = r->document().toText();
        s.pictures = int(r->document().pages.at(0).images.size());
        shown << s;
        // Closing the viewer ends its modal loop, so the click that opened it can go on to the
        // next report.
        d->close();
    };
}

class SeafarerPrintTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // Clears the form registry and registers only the seafarer forms. The password row with right
    // code "S" and the logged-in user "DOC" are what the first report prints as "Prepared by" and
    // receives as its user parameter.
    void SetUp() override
    {
        report::setPictureFolder(pictures.path());
        Forms::instance().reset();
        seafarer::registerForms();
        bindFormSlots(true);
        db().exec(QStringLiteral("INSERT INTO PASSWORD.tbpasswordmain (EmployeeID, LastName, Right_Code1) VALUES (?, ?, ?)"),
                  {QStringLiteral("DOC"), QStringLiteral("TEST"), QStringLiteral("S")});
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
        // A 60x75 solid image is stored as PNG under hospital number 100001, the number
        // enterExamination types. The print tests expect exactly one image on each report's first
        // page, taken from this row.
        QImage photo(60, 75, QImage::Format_RGB32);
        photo.fill(QColor(40, 90, 160));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        db().exec(QStringLiteral("INSERT INTO Patient_Files.tbdbimage (HospNum, Picture) VALUES (?, ?)"),
                  {QStringLiteral("100001"), bytes});
    }
    void TearDown() override
    {
        // Undoes SetUp's process-wide state (form registry, user, picture folder) so the next
        // parameterised run starts clean.
        Forms::instance().reset();
        suite::currentUser().clear();
        report::setPictureFolder(QString());
    }

    Database &db() { return t.db(); }
    Form *page1() { return gPhysicalExamForm(); }
    Form *page2() { return gExamForm(); }

    // The worklist's pick of the seeded examinee, then an examination entered.
    // A walk-in ("WALKIN") is opened with his request's charge slip.
    void enterExamination(const QString &idNum = QStringLiteral("500001B"), const QString &slip = QString())
    {
        controls::setText(page1(), "txtSname", "DELA CRUZ");
        controls::setText(page1(), "txtFname", "JUAN");
        controls::setText(page1(), "txtMname", "SANTOS");
        controls::setText(page1(), "txtHospNo", "100001");
        controls::setText(page1(), "txtIDNum", idNum);
        // The load comes after the identity fields are set and before any finding is entered. The
        // findings below are what the reports and the stored rows are later checked against.
        Globals_LoadPhysicalExam(idNum, slip);
        // Typed key by key rather than set, so the boxes' typing handlers run. 175 cm and 70 kg
        // give the printed body mass index 70 / 1.75² = 22.857….
        QTest::keyClicks(controls::find(page1(), "txtHt"), "175");
        QTest::keyClicks(controls::find(page1(), "txtWt"), "70");
        controls::setText(page1(), "txtUFarOD", "20");
        controls::setText(page1(), "txtUFarOS", "25");
        controls::setValue(page1(), "optColor_1", true);
        controls::setValue(page1(), "optSkin_1", true);
        controls::setText(page1(), "txtSkinFind", "Mole on the seafarer's left arm");
        controls::setText(page1(), "txtUpperR1", "X");
        // Switches each named option or box on. For example, optDRes_12 together with 15 in
        // txtSpecifyMiles prints "Within 15 miles from a safe haven" on the certificate.
        for (const char *on : {"optXrayFind_1", "optFitforDuty_0", "optFitService_1", "optRestrictions_1", "optDRes_12",
                               "chkSummary1_0", "optVDRL_1"})
            controls::setValue(page2(), on, true);
        controls::setText(page2(), "txtXrayFind", "Hilar shadow");
        controls::setText(page2(), "txtSpecifyMiles", "15");
        controls::setText(page2(), "txtLPT", "normal");
        QTest::keyClicks(controls::find(page2(), "txtCBC"), "14.2");
        controls::setText(page2(), "txtWBC", "7.5");
        controls::setText(page2(), "txtRemarks", "Review in six months");
        controls::setValue(page2(), "dtValidityDate", QDate(2027, 4, 5));
        controls::setValue(page2(), "chkReleased", 1);
        controls::setValue(page2(), "dtpReleaseDate", QDate(2026, 12, 10));
        controls::setText(page2(), "txtECode", "D002");
    }

    // Reads the column from the first row stored under 500001B, so it relies on there being one
    // such row.
    QString stored(const QString &column)
    {
        return db().query(QStringLiteral("SELECT * FROM REGISTER.tbPhysicalExamination WHERE idnum = ?"), {QStringLiteral("500001B")})
            .text(column);
    }

    // A separate database on the backend named by the test parameter. As a member initialiser it
    // exists before SetUp runs.
    TestDatabase t{GetParam()};
    // Removed together with its files when the fixture is destroyed.
    QTemporaryDir pictures;
};

// What a reader finds on each report of the examination entered above.
const QList<QStringList> kPrinted = {
    {"MEDICAL CERTIFICATE FOR SERVICE AT SEA", "Registration No. 500001B",
     "Name (last, first, middle)\tDELA CRUZ, JUAN SANTOS", "Date of birth\t03/14/1985", "Sex\tMale",
     "Nationality\tFILIPINO", "Far vision, uncorrected\tRight 20/20     Left 20/25\n",
     // A caption prints only with its value: none for what was not entered.
     "Far vision, corrected\n", "Hearing\n",
     "Colour vision (Ishihara)\tDefective", "Look-out duty\tFIT FOR LOOK-OUT DUTY", "Service\tFIT - ENGINE SERVICE",
     "Restrictions\tWITH RESTRICTIONS", "Restriction\tWithin 15 miles from a safe haven",
     "Medical certificate valid until\t04/05/2027", "Result released\tYes, on 12/10/2026",
     "Name\tVILLANUEVA, CARMEN ORTIZ", "Doctor code\tD002"},
    {"MEDICAL EXAMINATION REPORT", "1. EXAMINEE:  DELA CRUZ, JUAN SANTOS", "Height (cm) / weight (kg)\t175 / 70",
     "Body mass index\t22.8571428571429",
     "Skin\tNot normal\tMole on the seafarer's left arm", "Heart\tNormal",
     "Upper teeth, left 8-1 | right 1-8\t- - - - - - - -  |  X - - - - - - -"},
    {"LABORATORY AND X-RAY RESULTS", "Chest X-ray\tSignificant findings\tHilar shadow",
     "Serological test (TPHA)\tNon-Reactive", "Hemoglobin / Hematocrit / WBC / RBC\t14.2 /  / 7.5 /", "LPT\tnormal", "Basic mandatory examination\tPASSED",
     "Remarks / special needs\tSee details\tReview in six months"},
};

}  // namespace

// Print saves first, so the script expects the save message and then three viewers, captured in
// report order.
TEST_P(SeafarerPrintTest, SaveAndPrintSavesThenShowsTheThreeReports)
{
    enterExamination();
    QList<Shown> shown;
    {
        ScriptedMessages script;
        script.expect(kSaved, kTitle, MsgResult::OK);
        for (int i = 0; i < 3; ++i)
            script.onModal("frmReportView", capture(shown));
        // One click runs the save and then opens the three modal viewers one after another.
        controls::click(page1(), "cmdPrint");
    }
    ASSERT_EQ(shown.size(), 3);
    // The first report takes the registration number, the user and the walk-in slip (empty here).
    // The other two take the number and one empty value.
    const QList<QStringList> parameters = {{"500001B", "DOC", ""}, {"500001B", ""}, {"500001B", ""}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(seafarer::kExaminationReports[i]);
        EXPECT_EQ(shown[i].file, QString::fromLatin1(seafarer::kExaminationReports[i]));
        EXPECT_EQ(shown[i].parameters, parameters[i]);
        EXPECT_EQ(shown[i].caption, "Report Generation");
        EXPECT_FALSE(shown[i].groupTree);
        EXPECT_EQ(shown[i].pictures, 1);
        for (const QString &line : kPrinted[i])
            EXPECT_THAT(shown[i].text.toStdString(), HasSubstr(line.toStdString()));
    }
    EXPECT_THAT(shown[0].text.toStdString(), HasSubstr("Prepared by\tDOC"));
    // The wait cursor shown while printing must be gone once the viewers have closed.
    EXPECT_NE(page1()->cursor().shape(), Qt::WaitCursor);
}

TEST_P(SeafarerPrintTest, SaveAndPrintPrintsNothingWhenTheSaveStoredNothing)
{
    // Dropping a column the save writes makes the save fail. The test then passes only if the
    // failure message appears and no viewer opens.
    db().exec(QStringLiteral("ALTER TABLE REGISTER.tbPhysicalExamination DROP COLUMN Glasses"));
    enterExamination();
    ScriptedMessages script;
    // Any viewer would fail the script.
    script.expect(QStringLiteral("Data NOT saved, try again."), kTitle, MsgResult::OK);
    controls::click(page1(), "cmdPrint");
}

// Print-only reads the stored row. A finding typed after the save must not reach the report, and
// the stored value must stay unchanged.
TEST_P(SeafarerPrintTest, PrintShowsWhatIsStoredWithoutSaving)
{
    enterExamination();
    {
        ScriptedMessages script;
        script.expect(kSaved, kTitle, MsgResult::OK);
        controls::click(page1(), "cmdSave");
    }
    // Removing the picture file written by the earlier save shows that print-only writes it again
    // before the viewers open.
    QFile::remove(QDir(pictures.path()).filePath("Patient.bmp"));
    controls::setText(page1(), "txtSkinFind", "Typed, not saved");
    QList<Shown> shown;
    {
        ScriptedMessages script;
        for (int i = 0; i < 3; ++i)
            script.onModal("frmReportView", capture(shown));
        controls::click(page1(), "cmdPrintOnly");
    }
    ASSERT_EQ(shown.size(), 3);
    // Print-only passes an empty user, so the first report has no "Prepared by" line.
    EXPECT_EQ(shown[0].parameters, (QStringList{"500001B", "", ""})) << "the first report gets no user";
    EXPECT_THAT(shown[0].text.toStdString(), Not(HasSubstr("Prepared by")));
    EXPECT_THAT(shown[1].text.toStdString(), HasSubstr("Skin\tNot normal\tMole on the seafarer's left arm"));
    EXPECT_EQ(stored("SkinFind"), "Mole on the seafarer's left arm");
    for (const Shown &s : shown)
        EXPECT_EQ(s.pictures, 1) << "Print writes the picture first";
    EXPECT_FALSE(QFile::exists(QDir(pictures.path()).filePath("Patient.bmp"))) << "and removes it once the viewers closed";
}

// Every walk-in's registration number is "WALKIN": each walk-in's
// examination is kept under his request's slip, re-opened and printed as his
// own, and a row stored before that stays readable.
TEST_P(SeafarerPrintTest, EachWalkInKeepsReopensAndPrintsHisOwnExamination)
{
    // A walk-in row stored without a slip number. It must survive both saves below and must not
    // appear in their prints.
    db().exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, Lastname, SkinFind) "
                             "VALUES ('100009', 'WALKIN', 'EARLIER', 'Stored before')"));
    const QStringList slips = {"7001", "7002"}, skins = {"Mole of the first walk-in", "Scar of the second walk-in"};
    for (int i = 0; i < 2; ++i) {
        // Same registration number, different slip. Each save must add its own row keyed by the
        // slip instead of replacing the other.
        enterExamination(QStringLiteral("WALKIN"), slips[i]);
        controls::setText(page1(), "txtSkinFind", skins[i]);
        ScriptedMessages script;
        script.expect(kSaved, kTitle, MsgResult::OK);
        controls::click(page1(), "cmdSave");
    }
    const Recordset rows = db().query(
        QStringLiteral("SELECT TransNum, SkinFind FROM REGISTER.tbPhysicalExamination WHERE idnum = ? ORDER BY TransNum"),
        {QStringLiteral("WALKIN")});
    QStringList stored;
    for (int r = 0; r < rows.recordCount(); ++r)
        stored << rows.textAt(r, "TransNum").trimmed() + "/" + rows.textAt(r, "SkinFind");
    EXPECT_EQ(stored, (QStringList{"/Stored before", "7001/" + skins[0], "7002/" + skins[1]}));

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(slips[i].toStdString());
        // Loading by number and slip must fill the form from that walk-in's row and show the slip
        // in txtTransNo.
        Globals_LoadPhysicalExam(QStringLiteral("WALKIN"), slips[i]);
        EXPECT_EQ(controls::text(page1(), "txtSkinFind"), skins[i]);
        EXPECT_EQ(controls::text(page1(), "txtTransNo"), slips[i]);
        QList<Shown> shown;
        {
            ScriptedMessages script;
            for (int r = 0; r < 3; ++r)
                script.onModal("frmReportView", capture(shown));
            controls::click(page1(), "cmdPrintOnly");
        }
        ASSERT_EQ(shown.size(), 3);
        // The slip reaches the first report as its third parameter; that is how the report picks
        // this walk-in's row.
        EXPECT_EQ(shown[0].parameters, (QStringList{"WALKIN", "", slips[i]}));
        EXPECT_THAT(shown[1].text.toStdString(), HasSubstr(skins[i].toStdString()));
        EXPECT_THAT(shown[1].text.toStdString(), Not(HasSubstr(skins[1 - i].toStdString())));
        EXPECT_THAT(shown[1].text.toStdString(), Not(HasSubstr("Stored before")));
    }

    // The walk-in stored before any slip was kept opens without one; it
    // cannot be saved over, having no slip to tell it from another's.
    Globals_LoadPhysicalExam(QStringLiteral("WALKIN"));
    EXPECT_EQ(controls::text(page1(), "txtSkinFind"), "Stored before");
    EXPECT_EQ(controls::text(page1(), "txtSname"), "EARLIER");
    {
        ScriptedMessages script;
        script.expect(QStringLiteral("Every walk-in has the registration number \"WALKIN\": without the Transaction No. "
                                     "of the walk-in's request the examination cannot be told from another's. Open the "
                                     "walk-in's examination from his request. Nothing was saved."),
                      kTitle, MsgResult::OK);
        controls::click(page1(), "cmdSave");
    }
    // Still three rows: the refused save neither added a row nor replaced one.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTER.tbPhysicalExamination WHERE idnum = 'WALKIN'"))
                  .toInt(),
              3);
}

// A physician's long texts print whole: wrapped over as many lines as they
// need, with the sections numbered as printed.
TEST_P(SeafarerPrintTest, LongFindingsPrintWholeOnTheCertificateAnnex)
{
    enterExamination();
    QString finding;
    // Builds "opacity1 opacity2 …" up to at least 500 characters, then cuts it to 500 and trims
    // the trailing space. The distinct words let each wrapped line be found inside the whole text.
    for (int i = 1; finding.size() < 500; ++i)
        finding += QStringLiteral("opacity%1 ").arg(i);
    finding = finding.left(500).trimmed();
    // The fixed opening is what the row's firstLine prefix looks for; the first 200 characters of
    // the finding follow it.
    const QString hospital = QStringLiteral("Appendectomy 2019 at Port Velmar General, then ") + finding.left(200);
    controls::setText(page2(), "txtXrayFind", finding);
    controls::setText(page2(), "txtLPT", QString());
    controls::setText(page1(), "txtPrevHospExam", hospital);
    {
        ScriptedMessages script;
        script.expect(kSaved, kTitle, MsgResult::OK);
        controls::click(page1(), "cmdSave");
    }
    // Checks that the full 500 characters were stored, so a shortened print cannot be blamed on
    // the save.
    ASSERT_EQ(stored("XrayFindings"), finding);
    const QString keep = qEnvironmentVariable("OSTREVANIC_SEAFARER_PDF");
    // report indexes kExaminationReports; firstLine is the start of the row that carries the first
    // piece of whole.
    struct Look { int report; QString whole; const char *firstLine; };
    const Look looks[] = {{2, finding, "Chest X-ray\tSignificant findings\topacity1 "},
                          {1, hospital, "Previous hospitalization\tSee findings\tAppendectomy 2019"}};
    for (const Look &look : looks) {
        QString database = QStringLiteral("REGISTER");
        const auto r = app::prepareReport(database, programFolder() + "\\" + seafarer::kExaminationReports[look.report],
                                          {QStringLiteral("500001B")});
        const QString text = r->document().toText();
        const QStringList lines = text.split(QLatin1Char('\n'));
        qsizetype first = 0;
        // Finds the row by its leading cells. If none matches, the assert prints the whole report
        // text.
        while (first < lines.size() && !lines[first].startsWith(QString::fromLatin1(look.firstLine)))
            ++first;
        ASSERT_LT(first, lines.size()) << text.toStdString();
        // The first line holds the row's cells; the lines below it the rest of the text.
        QString pieced = lines[first].section(QLatin1Char('\t'), 2);
        // Takes lines while they are non-empty and contained in the whole text. A wrapped piece
        // such as "opacity57 opacity58" joins; the next row's caption is not contained, so the
        // loop stops there.
        for (qsizetype i = first + 1; i < lines.size() && !lines[i].isEmpty() && look.whole.contains(lines[i].trimmed()); ++i)
            pieced += QLatin1Char(' ') + lines[i];
        // simplified() collapses the line breaks and the joining spaces, so only the words and
        // their order are compared.
        EXPECT_EQ(pieced.simplified().toStdString(), look.whole.simplified().toStdString());
        EXPECT_GT(lines.size() - first, 3);
        // An ellipsis would mean the report shortened the text instead of wrapping it.
        EXPECT_THAT(text.toStdString(), Not(HasSubstr("…")));
        if (!keep.isEmpty())
            r->document().exportPdf(QDir(keep).filePath(QStringLiteral("long_%1.pdf").arg(look.report)));
    }
    // The annex without other tests numbers its summary 4, not 5.
    QString database = QStringLiteral("REGISTER");
    const QString annex = app::prepareReport(database, programFolder() + "\\SubPrepost.rpt", {QStringLiteral("500001B")})
                              ->document().toText();
    // The newline on each side makes the match a heading on its own line.
    EXPECT_THAT(annex.toStdString(), HasSubstr("\n4. SUMMARY\n"));
    EXPECT_THAT(annex.toStdString(), Not(HasSubstr("5. SUMMARY")));
}

// A chart marked on every tooth with the widest mark of the legend in
// capitals (D) prints each row of teeth on one line.
TEST_P(SeafarerPrintTest, EveryToothMarkOfARowPrintsOnOneLine)
{
    enterExamination();
    {
        ScriptedMessages script;
        script.expect(kSaved, kTitle, MsgResult::OK);
        controls::click(page1(), "cmdSave");
    }
    // Sets all 32 tooth columns (UpperL1 … LowerR8) to "D" straight in the table, bypassing the
    // form.
    for (const char *jaw : {"Upper", "Lower"})
        for (const char *side : {"L", "R"})
            for (int i = 1; i <= 8; ++i)
                db().exec(QStringLiteral("UPDATE REGISTER.tbPhysicalExamination SET %1%2%3 = ? WHERE idnum = ?")
                              .arg(QLatin1String(jaw), QLatin1String(side))
                              .arg(i),
                          {QStringLiteral("D"), QStringLiteral("500001B")});
    QString database = QStringLiteral("REGISTER");
    const auto r = app::prepareReport(database, programFolder() + "\\" + seafarer::kExaminationReports[1],
                                      {QStringLiteral("500001B")});
    const QString text = r->document().toText();
    // Eight marks per side separated by single spaces, with the sides joined by "  |  ". Any wrap
    // would split the row and the match would fail.
    for (const char *row : {"Upper teeth, left 8-1 | right 1-8\tD D D D D D D D  |  D D D D D D D D",
                            "Lower teeth, left 8-1 | right 1-8\tD D D D D D D D  |  D D D D D D D D"})
        EXPECT_THAT(text.toStdString(), HasSubstr(row));
    if (const QString keep = qEnvironmentVariable("OSTREVANIC_SEAFARER_PDF"); !keep.isEmpty())
        r->document().exportPdf(QDir(keep).filePath(QStringLiteral("teeth.pdf")));
}

// The templates on their own: each renders to a PDF with the stored values.
// OSTREVANIC_SEAFARER_PDF names a folder to keep the PDFs in for a look.
TEST_P(SeafarerPrintTest, EachTemplateRendersToPdf)
{
    enterExamination();
    {
        ScriptedMessages script;
        script.expect(kSaved, kTitle, MsgResult::OK);
        controls::click(page1(), "cmdSave");
    }
    // The hospital's heading, as the client shows it on every report.
    const QString company = gCompanyName, address = gCompanyAddress;
    // These globals are process-wide, so the previous values are put back at the end of the test.
    gCompanyName = QStringLiteral("OSTREVANIC MEDICAL CENTER");
    gCompanyAddress = QStringLiteral("12 Harbour Road, Port Velmar");
    QTemporaryDir out;
    const QString keep = qEnvironmentVariable("OSTREVANIC_SEAFARER_PDF");
    // Without the environment variable the PDFs go to a temporary folder that is removed along
    // with out.
    const QString folder = keep.isEmpty() ? out.path() : keep;
    for (int i = 0; i < 3; ++i) {
        const QString file = QString::fromLatin1(seafarer::kExaminationReports[i]);
        SCOPED_TRACE(file.toStdString());
        QString database = QStringLiteral("REGISTER");
        QVariantList parameters{QStringLiteral("500001B")};
        // Only the first template takes the user, as Save and Print passes it.
        if (i == 0)
            parameters << QStringLiteral("DOC");
        const auto r = app::prepareReport(database, programFolder() + "\\" + file, parameters);
        EXPECT_EQ(r->document().pageCount(), 1);
        for (const QString &line : kPrinted[i])
            EXPECT_THAT(r->document().toText().toStdString(), HasSubstr(line.toStdString()));
        // The backend name goes into the file name, so runs on different backends do not overwrite
        // each other's PDFs in a kept folder.
        const QString pdf = QDir(folder).filePath(QString(file).replace(".rpt", QString("_%1.pdf").arg(backendName({GetParam(), 0}).c_str())));
        QString error;
        ASSERT_TRUE(r->document().exportPdf(pdf, &error)) << error.toStdString();
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Checks only the PDF signature at the start of the file, not the content.
        EXPECT_EQ(f.read(4), QByteArray("%PDF"));

        // A registration number without an examination says so.
        QString again = QStringLiteral("REGISTER");
        // No row is stored under "NOSUCH", so this shows the template's text for a missing
        // examination.
        const auto none = app::prepareReport(again, programFolder() + "\\" + file, {QStringLiteral("NOSUCH")});
        EXPECT_THAT(none->document().toText().toStdString(), HasSubstr("No examination is stored under this registration number."));
    }
    gCompanyName = company;
    gCompanyAddress = address;
}

// Runs every test once per backend in testBackends(), naming each run with backendName.
INSTANTIATE_TEST_SUITE_P(Backends, SeafarerPrintTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_seafarerprint
