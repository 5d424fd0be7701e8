/*
 * Checks the report viewer shown after a registration is saved and printed, and after a pick in
 * the index's OUT PATIENT INDEX mode. capture returns an onModal handler that copies the viewer's
 * caption, report file, parameters and rendered text into a Shown record and then closes the
 * viewer, so the assertions run after the modal call returns. A parameterised fixture repeats the
 * address-joining check on each backend that testBackends lists.
 */
#include "app/frmReportView.h"
#include "platform/ui/Grid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDocument.h"
#include "platform/ui/Widgets.h"
#include "registration/RegistrationFixture.h"

namespace tst_printing {

using namespace platform;
using registration::frmRegistration;

namespace {

struct Shown {
    QString caption, file, text;
    QStringList parameters;
};

// The handler holds Shown by reference, so the caller's record has to stay in scope until the
// modal viewer has run.
ScriptedMessages::Action capture(Shown &shown)
{
    return [&shown](QDialog *d) {
        auto *view = qobject_cast<frmReportView *>(d);
        // An ASSERT inside the lambda returns only from the lambda, which leaves the Shown record
        // empty and makes the caller's checks fail.
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->report(), nullptr);
        const report::Report *r = view->report();
        shown.caption = d->windowTitle();
        shown.file = r->fileName();
        for (int i = 0; i < r->parameterCount(); ++i)
            shown.parameters << r->parameterText(i);
        shown.text = r->document().toText();
        d->close();
    };
}

}  // namespace

using PrintTest = VisitTest;

TEST_F(PrintTest, SaveAndPrintShowsTheDataSheetOfTheVisitJustSaved)
{
    // The expected case number is the OPDNum counter plus one, read before the save advances it: a
    // counter of 500040 would give case 500041B.
    const QString opd = QString::number(
        db().scalar(QStringLiteral("SELECT Value FROM Patient_Data.tbCounter WHERE Name = 'OPDNum'")).toLongLong() + 1);
    ASSERT_TRUE(pick(QStringLiteral("100003")));
    frmRegistration *r = show();
    r->txtPackageCode->setText(QStringLiteral("PKG-BASIC"));
    r->txtRemarks->setText(QStringLiteral("first visit"));
    r->txtService[0]->setText(QStringLiteral("MED"));
    r->txtDoctor[2]->setText(QStringLiteral("D003"));
    r->txtGuarantor[3]->setText(QStringLiteral("HARBOUR FOODS"));
    r->txtGuarantor[2]->setText(QStringLiteral("555-0909"));
    r->txtAdmTime->setTime(QTime(9, 40));

    Shown shown;
    ScriptedMessages script;
    script.expect(QStringLiteral("SANTOS, MARIA REYES was registered as Hosp. # (100003) and Case # (%1B).").arg(opd));
    script.onModal(QStringLiteral("frmReportView"), capture(shown));
    // Print saves first, which raises the registration message, and then opens the data sheet in
    // the viewer.
    r->cmdPrint->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(shown.caption, QStringLiteral("Vestrel Record"));
    EXPECT_TRUE(shown.file.endsWith(QStringLiteral("DataSheet.rpt")));
    // The data sheet takes two parameters: the case number with its B suffix, then
    // gCompanyAddress.
    EXPECT_EQ(shown.parameters, (QStringList{opd + "B", gCompanyAddress}));
    // Labels and values on the sheet are separated by a tab, the remarks are upper-cased, and each
    // code is followed by two spaces and its description.
    for (const QString &expected :
         {QStringLiteral("100003 / %1B").arg(opd), QStringLiteral("SANTOS, MARIA REYES"), QStringLiteral("Female"),
          QStringLiteral("11/25/1998"), QStringLiteral("FIRST VISIT"), QStringLiteral("MED INTERNAL MEDICINE"),
          QStringLiteral("D003  HALVORSEN, ERIK"), QStringLiteral("PKG-BASIC  BASIC PRE-EMPLOYMENT PACKAGE"),
          QStringLiteral("Address\t88 RIZAL AVE., POBLACION, SAN ROQUE, VELMAR 4101"),
          QStringLiteral("Employer\tHARBOUR FOODS"), QStringLiteral("Telephone\t555-0909"),
          QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" 09:40"),
          QStringLiteral("CLK / Old patient")})
        EXPECT_TRUE(shown.text.contains(expected)) << expected.toStdString() << "\n" << shown.text.toStdString();
    // After the print, the registration window is hidden.
    EXPECT_FALSE(r->isVisible());
}

// In OUT PATIENT INDEX mode, picking prints the patient's index card, whose only parameter is the
// hospital number. It lists visits newest first, so 500031B comes before 500001B.
TEST_F(PrintTest, TheIndexCardListsThePatientsVisits)
{
    auto *index = openIndex(QStringLiteral("OUT PATIENT INDEX"));
    type(index, QStringLiteral("txtHospitalNumber"), QStringLiteral("100001"));
    index->Search();
    Shown shown;
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmReportView"), capture(shown));
    controls::click(index, QStringLiteral("Command1_1"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(shown.caption, QStringLiteral("Out Patient Index"));
    EXPECT_EQ(shown.parameters, QStringList{QStringLiteral("100001")});
    EXPECT_TRUE(shown.text.contains(
        QStringLiteral("DELA CRUZ, JUAN SANTOS  (M, born 03/14/1985)  12 Mabini St., San Roque, VELMAR CITY, VELMAR")))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("500031B")));
    EXPECT_TRUE(shown.text.contains(QStringLiteral("500001B")));
    EXPECT_LT(shown.text.indexOf(QStringLiteral("500031B")), shown.text.indexOf(QStringLiteral("500001B")));
    EXPECT_TRUE(shown.text.contains(QStringLiteral("FOLLOW-UP")));
}

}  // namespace tst_printing

namespace tst_printing {

// On both engines.
class PrintBothEnginesTest : public VisitTest, public testing::WithParamInterface<DbConfig::Backend> {
protected:
    // Hands the backend under test to the VisitTest constructor.
    PrintBothEnginesTest() : VisitTest(GetParam()) {}
};

// The address's parts are joined by commas; a part left empty is left out
// with its comma, on the data sheet printed after the save and on the
// patient's index card.
TEST_P(PrintBothEnginesTest, AnEmptyPartOfTheAddressIsLeftOutWithItsComma)
{
    // Each case blanks the street, the barangay or both. The data sheet keeps the zip code 4100
    // after the province, while the index card ends at the province.
    const struct {
        const char *name, *street, *barangay, *sheet, *card;
    } cases[] = {
        {"no barangay", "4 dao st.", "", "4 DAO ST., VELMAR CITY, VELMAR 4100", "4 DAO ST., VELMAR CITY, VELMAR"},
        {"no street", "", "poblacion", "POBLACION, VELMAR CITY, VELMAR 4100", "POBLACION, VELMAR CITY, VELMAR"},
        {"neither", "", "", "VELMAR CITY, VELMAR 4100", "VELMAR CITY, VELMAR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pick(QStringLiteral("100003")));
        frmRegistration *r = show();
        type(r, QStringLiteral("txtHousestreet"), QString::fromLatin1(c.street));
        type(r, QStringLiteral("txtBarangay"), QString::fromLatin1(c.barangay));
        type(r, QStringLiteral("txtZipcode"), QStringLiteral("4100"));
        r->txtPackageCode->setText(QStringLiteral("PKG-BASIC"));
        Shown sheet;
        ScriptedMessages script;
        // Only the start of the message is matched, because the case number grows with each save.
        script.expectStart(QStringLiteral("SANTOS, MARIA REYES was registered as Hosp. # (100003)"));
        script.onModal(QStringLiteral("frmReportView"), capture(sheet));
        r->cmdPrint->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(sheet.text.contains(QStringLiteral("Address\t") + QString::fromLatin1(c.sheet) + QLatin1Char('\n')))
            << sheet.text.toStdString();
        // A doubled comma would mean an empty part was joined in rather than left out.
        EXPECT_FALSE(sheet.text.contains(QStringLiteral(", ,"))) << sheet.text.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deletes the visit just saved, so the next pick of 100003 finds no visit today and does
        // not ask the edit question.
        db().exec(QStringLiteral("DELETE FROM Patient_Data.tbOutPatient WHERE HospNum = '100003' AND AdmDate >= ?"),
                  {QDateTime(QDate::currentDate(), QTime(0, 0))});

        auto *index = openIndex(QStringLiteral("OUT PATIENT INDEX"));
        type(index, QStringLiteral("txtHospitalNumber"), QStringLiteral("100003"));
        index->Search();
        Shown card;
        script.onModal(QStringLiteral("frmReportView"), capture(card));
        controls::click(index, QStringLiteral("Command1_1"));
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(card.text.contains(QStringLiteral("(F, born 11/25/1998)  ") + QString::fromLatin1(c.card) + QLatin1Char('\n')))
            << card.text.toStdString();
        // Unloads the index and processes the deferred deletions, so the next case starts with
        // fresh forms.
        index->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PrintBothEnginesTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_printing
