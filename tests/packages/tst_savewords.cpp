#include <QLabel>

#include "app/Dispatch.h"
#include "packages/PackageFixture.h"
#include "packages/frmPostCharge.h"
#include "support/ProcedureSpy.h"

namespace tst_savewords {

using namespace platform;
using packages::frmPERegister;
using packages::frmPostCharge;

namespace {

const QString kLine = QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster");
const QString kDuplicate = QStringLiteral("VESTREL..spVes_DuplicateControlNo");
const QString kSaved = QStringLiteral("Data successfully saved. Do you want to print chargeslips?");
const QString kSure = QStringLiteral("Saving charges. Are you sure?");
const QString kLost = QStringLiteral("The connection to the database server broke");

}  // namespace

// What the package windows say when a save fails, on both engines: each
// failure once, in words that say what is so.
class SaveWordsTest : public PackageTest, public testing::WithParamInterface<DbConfig::Backend> {
protected:
    SaveWordsTest() : PackageTest(GetParam()) {}

    // The next call of `procedure` breaks the link: the server ends the
    // session (SQLite's link cannot break, so its driver's refusal is
    // played), and the procedure then runs on it as the real one does.
    void breakLinkAtTheNextCall(ProcedureSpy &spy, const QString &procedure, bool &broken)
    {
        const Procedures::Body real = Procedures::instance().find(procedure)->body;
        spy.answer(procedure, [this, real, &broken](const QStringList &args) {
            if (!broken) {
                broken = true;
                if (GetParam() != DbConfig::Backend::Postgres)
                    throw DbError(kLost + QStringLiteral(" (the server may have been restarted); it is opened again at the "
                                                         "next search or save. Nothing of this step was stored: try again."),
                                  QString(), DbError::Kind::ConnectionLost);
                t.openAnother()->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"),
                                        {db().scalar(QStringLiteral("SELECT pg_backend_pid()"))});
            }
            QVariantList values;
            for (const QString &a : args)
                values << a;
            return real(db(), values);
        });
    }
    int rows(const QString &table, const QString &idNum)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.%1 WHERE IDNum = ?").arg(table), {idNum}).toInt();
    }
};

// Post Package: a link broken inside the save (on a charge line, or at the
// request), and the server still away when the window would ask it whether
// the control number was taken meanwhile: one message, the link's own
// words; nothing stored, no number used; the save made again is stored once.
TEST_P(SaveWordsTest, PostPackageSaysABrokenLinkOnceAndTheSaveMadeAgainIsStoredOnce)
{
    const Procedures::Body duplicate = Procedures::instance().find(kDuplicate)->body;
    for (const QString &where : {kLine, QStringLiteral("VESTREL..spVes_SaveRequest_New")}) {
        SCOPED_TRACE(where.toStdString());
        db().exec(QStringLiteral("DELETE FROM Vestrel.tbVestrelCharges WHERE IDNum = '500040B'"));
        db().exec(QStringLiteral("DELETE FROM Vestrel.tbVestrelRequest WHERE IDNum = '500040B'"));
        ProcedureSpy spy;
        bool broken = false;
        breakLinkAtTheNextCall(spy, where, broken);
        spy.answer(kDuplicate, [&](const QStringList &args) -> Recordset {
            if (broken)
                throw DbError(QStringLiteral("The database server cannot be reached: it may be stopped or restarting."),
                              QString(), DbError::Kind::Unreachable);
            return duplicate(db(), {args.value(0)});
        });
        const QString requestNum = counter(QStringLiteral("RequestNum")), refNum = counter(QStringLiteral("RefNum"));
        openRegister(row(), [&](frmPERegister *w) {
            const qsizetype said = script.shown().size();
            script.expectStart(kLost);
            w->cmdSave->click();
            EXPECT_TRUE(script.done());
            EXPECT_EQ(script.shown().size(), said + 1) << script.shown().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(script.titles().value(said), QStringLiteral("Message"));
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(rows(QStringLiteral("tbVestrelCharges"), QStringLiteral("500040B")), 0);
            EXPECT_EQ(counter(QStringLiteral("RequestNum")), requestNum);
            EXPECT_EQ(counter(QStringLiteral("RefNum")), refNum);

            // The server back: the link is opened again at the save.
            spy.answer(kDuplicate, [&](const QStringList &args) { return duplicate(db(), {args.value(0)}); });
            script.expect(kSaved, QStringLiteral("Message"), MsgResult::No);
            w->cmdSave->click();
            EXPECT_TRUE(script.done());
            EXPECT_FALSE(w->isVisible());
        });
        EXPECT_EQ(rows(QStringLiteral("tbVestrelCharges"), QStringLiteral("500040B")), 3);
        EXPECT_EQ(rows(QStringLiteral("tbVestrelRequest"), QStringLiteral("500040B")), 1);
    }
}

// Post Charges: a link broken on a line is no refusal of the line ("Error
// The connection ..."): it is said once in its own words; the lines stay,
// nothing is stored, and the save made again posts them once.
TEST_P(SaveWordsTest, PostChargesSaysABrokenLinkInItsWordsAndTheSaveMadeAgainIsStoredOnce)
{
    ProcedureSpy spy;
    bool broken = false;
    breakLinkAtTheNextCall(spy, kLine, broken);
    const int before = rows(QStringLiteral("tbVestrelCharges"), QStringLiteral("500001B"));
    const QString refNum = counter(QStringLiteral("RefNum"));
    auto *w = qobject_cast<frmPostCharge *>(app::dispatch::showWindow(QStringLiteral("frmPostCharge")));
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    typeInto(w->txtPatname, QStringLiteral("DELA CRUZ"));
    enter(w->txtPatname);
    ASSERT_EQ(w->txtIDNum->text(), QStringLiteral("500001B"));
    const QList<QStringList> charged = {{"LB", "LB03", "FASTING BLOOD SUGAR", "250"}, {"LB", "LB02", "URINALYSIS", "90"}};
    for (int r = 0; r < charged.size(); ++r)
        for (int c = 0; c < 4; ++c)
            w->grdCharges->setTextMatrix(r + 1, c + 1, charged.at(r).at(c));
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes).expectStart(kLost);
    w->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.shown().size(), 2) << script.shown().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(script.titles().value(1), QStringLiteral("Message"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(lines(w->grdCharges).mid(0, 2),
              (QStringList{"LB|LB03|FASTING BLOOD SUGAR|250", "LB|LB02|URINALYSIS|90"}));
    EXPECT_EQ(rows(QStringLiteral("tbVestrelCharges"), QStringLiteral("500001B")), before);
    EXPECT_EQ(counter(QStringLiteral("RefNum")), refNum);

    Shown slip;
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
    w->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(rows(QStringLiteral("tbVestrelCharges"), QStringLiteral("500001B")), before + 2);
    EXPECT_TRUE(slip.text.contains(QStringLiteral("340.00"))) << slip.text.toStdString();
}

// Post Package: a code the examinee may not take is refused saying why,
// whether Enter looks it up (Save then not offered) or the save finds it,
// without an empty pick list first; a package without a charge line is refused at the first
// save, not shown first as lines "now shown, total 0.00". Nothing is
// stored and no number drawn.
TEST_P(SaveWordsTest, PostPackageRefusesAPackageTheExamineeMayNotTakeSayingWhy)
{
    db().exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoPackage (PackageID, Description, Sex, TotalAmount, Status) "
                             "VALUES ('PKG-NONE', 'PACKAGE WITHOUT LINES', 'B', 0, 'A')"));
    const QString pick = QStringLiteral(" Pick one from the list of packages.");
    const QString nothing = QStringLiteral(" Nothing was saved.");
    const struct {
        const char *typed;
        QString refusal;  // "" when Enter takes the code
        QString atSave;
    } cases[] = {
        {"pkg-pef", QStringLiteral("Package PKG-PEF (PRE-EMPLOYMENT PACKAGE (FEMALE)) is for female examinees only; this examinee is male."),
         QString()},
        {"PKG-OLD", QStringLiteral("Package PKG-OLD (DISCONTINUED PACKAGE) is no longer in use (inactive)."), QString()},
        {"004", QStringLiteral("There is no package 004."), QString()},
        {"PKG-NONE", QString(), QStringLiteral("Package PKG-NONE has no charge line to bill.") + nothing},
    };
    const QString requestNum = counter(QStringLiteral("RequestNum")), refNum = counter(QStringLiteral("RefNum"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        for (const bool enterFirst : {true, false}) {
            SCOPED_TRACE(enterFirst ? "Enter, then Save" : "Save");
            openRegister(row(), [&](frmPERegister *w) {
                typeInto(w->txtPackageCode, QString::fromLatin1(c.typed));
                if (enterFirst) {
                    if (!c.refusal.isEmpty())
                        script.expect(c.refusal + pick, QStringLiteral("Message"), MsgResult::OK);
                    enter(w->txtPackageCode);
                    EXPECT_TRUE(script.done());
                }
                if (enterFirst && !c.refusal.isEmpty()) {
                    EXPECT_FALSE(w->cmdSave->isEnabled()) << "no save is offered for a code refused at its entry";
                } else {
                    script.expect(c.refusal.isEmpty() ? c.atSave : c.refusal + pick + nothing, QStringLiteral("Message"),
                                  MsgResult::OK);
                    w->cmdSave->click();
                    EXPECT_TRUE(script.done());
                }
                EXPECT_TRUE(w->isVisible());
            });
            EXPECT_EQ(rows(QStringLiteral("tbVestrelCharges"), QStringLiteral("500040B")), 0);
            EXPECT_EQ(rows(QStringLiteral("tbVestrelRequest"), QStringLiteral("500040B")), 0);
        }
    }
    EXPECT_EQ(counter(QStringLiteral("RequestNum")), requestNum);
    EXPECT_EQ(counter(QStringLiteral("RefNum")), refNum);
}

// Post Package: a code refused at its entry, by Enter or by "...", takes
// away the package shown before it: its name, lines and total are cleared
// and Save is not offered (a name of an examiner chosen meanwhile does not
// offer it either) until another code is typed or picked.
TEST_P(SaveWordsTest, PostPackageTakesAwayThePackageShownBeforeARefusedCode)
{
    const QString refusal = QStringLiteral("Package PKG-PEF (PRE-EMPLOYMENT PACKAGE (FEMALE)) is for female examinees only; "
                                           "this examinee is male. Pick one from the list of packages.");
    openRegister(row(), [&](frmPERegister *w) {
        ASSERT_EQ(w->txtPackageCode->text(), QStringLiteral("PKG-ANN"));
        ASSERT_TRUE(w->cmdSave->isEnabled());
        for (const bool byButton : {false, true}) {
            SCOPED_TRACE(byButton ? "\"...\"" : "Enter");
            ASSERT_FALSE(w->txtPackageName->text().isEmpty());
            ASSERT_NE(lines(w->grdDetails), QStringList{QStringLiteral("|||")});
            typeInto(w->txtPackageCode, QStringLiteral("pkg-pef"));
            script.expect(refusal, QStringLiteral("Message"), MsgResult::OK);
            if (byButton)
                w->cmdSearch->click();
            else
                enter(w->txtPackageCode);
            EXPECT_TRUE(script.done());
            EXPECT_EQ(w->txtPackageName->text(), QString());
            EXPECT_EQ(lines(w->grdDetails), QStringList{QStringLiteral("|||")});
            EXPECT_EQ(w->lblTotal->text(), QStringLiteral(" 0.00"));
            EXPECT_FALSE(w->lblPackagePrice->isVisible());
            EXPECT_FALSE(w->cmdSave->isEnabled());
            w->txtExaminer->setText(QStringLiteral("REYES, ANA"));
            EXPECT_FALSE(w->cmdSave->isEnabled());

            // Another code typed: the save would look it up; picked, its lines show.
            typeInto(w->txtPackageCode, QStringLiteral("PKG-US"));
            EXPECT_TRUE(w->cmdSave->isEnabled());
            enter(w->txtPackageCode);
            EXPECT_EQ(w->txtPackageName->text(), QStringLiteral("ULTRASOUND PACKAGE"));
            EXPECT_EQ(lines(w->grdDetails), QStringList{QStringLiteral("US|US01|WHOLE ABDOMEN ULTRASOUND|1500.00")});
            EXPECT_TRUE(w->cmdSave->isEnabled());
        }
    });
    EXPECT_EQ(rows(QStringLiteral("tbVestrelRequest"), QStringLiteral("500040B")), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, SaveWordsTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_savewords
