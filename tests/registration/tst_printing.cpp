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

ScriptedMessages::Action capture(Shown &shown)
{
    return [&shown](QDialog *d) {
        auto *view = qobject_cast<frmReportView *>(d);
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
    r->cmdPrint->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(shown.caption, QStringLiteral("Vestrel Record"));
    EXPECT_TRUE(shown.file.endsWith(QStringLiteral("DataSheet.rpt")));
    EXPECT_EQ(shown.parameters, (QStringList{opd + "B", gCompanyAddress}));
    for (const QString &expected :
         {QStringLiteral("100003 / %1B").arg(opd), QStringLiteral("SANTOS, MARIA REYES"), QStringLiteral("Female"),
          QStringLiteral("11/25/1998"), QStringLiteral("FIRST VISIT"), QStringLiteral("MED INTERNAL MEDICINE"),
          QStringLiteral("D003  HALVORSEN, ERIK"), QStringLiteral("PKG-BASIC  BASIC PRE-EMPLOYMENT PACKAGE"),
          QStringLiteral("Address\t88 RIZAL AVE., POBLACION, SAN ROQUE, VELMAR 4101"),
          QStringLiteral("Employer\tHARBOUR FOODS"), QStringLiteral("Telephone\t555-0909"),
          QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral(" 09:40"),
          QStringLiteral("CLK / Old patient")})
        EXPECT_TRUE(shown.text.contains(expected)) << expected.toStdString() << "\n" << shown.text.toStdString();
    EXPECT_FALSE(r->isVisible());
}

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
