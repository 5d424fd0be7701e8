/*
 * Tests the registration window's save. It covers which procedures are called with which
 * arguments, how request and charge-slip numbers are drawn from counters, and that a refused or
 * failing save draws no number and stores nothing. The fixture adds two helpers: one counts rows
 * per ID number and the other predicts the next counter values. Tests spy on the procedures,
 * script the closing question (Yes prints a slip, which is captured) and then query the tables
 * directly.
 */
#include <QLabel>

#include "packages/PackageFixture.h"
#include "support/Paste.h"
#include "support/ProcedureSpy.h"

namespace tst_registersave {

using namespace platform;
using packages::frmPERegister;

namespace {

// The procedure called once for each charge line.
const QString kLine = QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster");
// The procedure that stores the request after its lines.
const QString kRequest = QStringLiteral("VESTREL..spVes_SaveRequest_New");
// The question after a successful save. Yes shows the charge slip and No closes the window without
// it.
const QString kSaved = QStringLiteral("Data successfully saved. Do you want to print chargeslips?");

}  // namespace

class RegisterSaveTest : public PackageTest {
protected:
    int count(const QString &table, const QString &idNum = QStringLiteral("500040B"))
    {
        // The table name is spliced into the text, while the ID number is bound as a parameter.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.%1 WHERE IDNum = ?").arg(table), {idNum}).toInt();
    }
    // The numbers the next save draws.
    QString nextRequestNum() { return nextOf(QStringLiteral("RequestNum")); }
    QString nextRefNum() { return nextOf(QStringLiteral("RefNum")); }
    // The value the next save is expected to draw: the counter's current value plus one. For
    // example, 41 gives "42".
    QString nextOf(const QString &counterName) { return QString::number(counter(counterName).toLongLong() + 1); }
};

TEST_F(RegisterSaveTest, EveryLineAndTheRequestCarryTheirValuesInOneTransaction)
{
    ProcedureSpy spy;
    spy.watch(kLine).watch(kRequest);
    Shown slip;
    openRegister(row(), [&](frmPERegister *w) {
        w->optCase[4]->setChecked(true);  // OCW
        w->grdDetails->setTextMatrix(2, 3, QStringLiteral("  "));  // a row without description is no line
        // With row 2's description blanked, the lines left are row 1 (500) and row 3, now 1500.50.
        w->grdDetails->setTextMatrix(3, 4, QStringLiteral("1500.50"));
        // Read before the click, because the save advances the counters.
        const QString requestNum = nextRequestNum(), refNum = nextRefNum();
        script.expect(kSaved, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
        w->cmdSave->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->RequestNum, requestNum);
        EXPECT_EQ(w->RefNum, refNum);
    });
    EXPECT_TRUE(script.done());

    // Two line calls (the blanked row is skipped) and then the request.
    ASSERT_EQ(spy.calls().size(), 3);
    // The drawn numbers are taken from the first call and must recur in every later call.
    const QString req = spy.calls().at(0).args.at(2), ref = spy.calls().at(0).args.at(7);
    EXPECT_EQ(spy.calls().at(0).args,
              (QStringList{"100001", "500040B", req, "MD01", "500", "D002", "CLK", ref, "AR-1001", "MD", "PKG-ANN"}));
    EXPECT_EQ(spy.calls().at(1).args,
              (QStringList{"100001", "500040B", req, "XR01", "1500.5", "D002", "CLK", ref, "AR-1001", "XR", "PKG-ANN"}));
    EXPECT_EQ(spy.calls().at(2).procedure, kRequest);
    // The window's own proposal, marked so: taken meanwhile, the next one is stored.
    EXPECT_EQ(spy.calls().at(2).args, (QStringList{"100001", "500040B", "C-26009", "DELA CRUZ", "JUAN", "SANTOS", "AR-1001",
                                                   "D002", "O", "", "PKG-ANN", ref, "1"}));

    const Recordset stored = db().query(QStringLiteral("SELECT ItemID, Amount, UserID, RefNum, RequestNum FROM Vestrel.tbVestrelCharges "
                                                       "WHERE IDNum = '500040B' ORDER BY ItemID"));
    ASSERT_EQ(stored.recordCount(), 2);
    // 1,500.50 is stored exactly, as 150050 cents.
    EXPECT_EQ(Money::fromValue(stored.at(1, QStringLiteral("Amount"))), Money::fromCents(150050));
    EXPECT_EQ(stored.textAt(0, QStringLiteral("UserID")), QStringLiteral("CLK"));
    EXPECT_EQ(count(QStringLiteral("tbVestrelRequest")), 1);

    // The slip of the numbers just drawn.
    EXPECT_EQ(slip.caption, QStringLiteral("Chargelip Printing..."));
    EXPECT_TRUE(slip.file.endsWith(QStringLiteral("ChargeSlip.rpt")));
    EXPECT_EQ(slip.parameters, (QStringList{gCompanyName, gCompanyAddress, ref, "500040B", "0"}));
    // The slip's total is 2,000.50, which is 500 + 1,500.50.
    for (const QString &expected : {ref, QStringLiteral("C-26009"), QStringLiteral("PHYSICAL EXAMINATION"),
                                    QStringLiteral("1,500.50"), QStringLiteral("2,000.50")})
        EXPECT_TRUE(slip.text.contains(expected)) << expected.toStdString() << "\n" << slip.text.toStdString();
}

// On a database whose counters were never drawn from, the first
// registration is request 1 on charge slip 1.
TEST_F(RegisterSaveTest, TheFirstRegistrationOfANewDatabaseIsNumberedOne)
{
    // Empties the counter table, so neither counter has a value before the save.
    db().exec(QStringLiteral("DELETE FROM Patient_Data.tbCounter"));
    openRegister(row(), [&](frmPERegister *w) {
        script.expect(kSaved, QStringLiteral("Message"), MsgResult::No);
        w->cmdSave->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(script.done());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT RefNum FROM Vestrel.tbVestrelRequest WHERE IDNum = '500040B'")).toString(),
              QStringLiteral("1"));
    const Recordset lines =
        db().query(QStringLiteral("SELECT DISTINCT RequestNum, RefNum FROM Vestrel.tbVestrelCharges WHERE IDNum = '500040B'"));
    ASSERT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lines.text(QStringLiteral("RequestNum")), QStringLiteral("1"));
    EXPECT_EQ(lines.text(QStringLiteral("RefNum")), QStringLiteral("1"));
}

// A control number pasted with characters that show nothing, in fullwidth
// and small letters, is saved and printed as it reads.
TEST_F(RegisterSaveTest, AControlNumberWrittenAlikeIsStoredAndPrintedAsItReads)
{
    Shown slip;
    openRegister(row(), [&](frmPERegister *w) {
        w->txtControlNo->clear();
        EXPECT_TRUE(pasteBy(PasteRoad::CtrlV, w->txtControlNo, QStringLiteral("\u200B\uFF43\uFF0D\uFF17\uFF17\uFF10\uFF10\uFF11\uFEFF")));
        // The box turns the pasted text into the plain characters it reads as.
        EXPECT_EQ(w->txtControlNo->text(), QStringLiteral("C-77001"));
        script.expect(kSaved, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
        w->cmdSave->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(script.done());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ControlNum FROM Vestrel.tbVestrelRequest WHERE IDNum = '500040B'")).toString(),
              QStringLiteral("C-77001"));
    EXPECT_TRUE(slip.text.contains(QStringLiteral("C-77001"))) << slip.text.toStdString();
}

TEST_F(RegisterSaveTest, TheCaseTypeTravelsAsItsLetter)
{
    ProcedureSpy spy;
    spy.watch(kRequest);
    // The letters sent for optCase[0] through optCase[5], in order.
    const QStringList letters = {"P", "A", "E", "C", "O", "U"};
    // Index -1 touches no option, to show the letter the window opens with. Each pass uses a new
    // visit and a distinct control number, so the saves do not collide.
    for (int element = -1; element < 6; ++element) {
        addVisit(QStringLiteral("50005%1B").arg(element + 1), QStringLiteral("100001"), QStringLiteral("D001"), QStringLiteral("PKG-BASIC"));
        openRegister(row(QStringLiteral("50005%1B").arg(element + 1)), [&](frmPERegister *w) {
            if (element >= 0)
                w->optCase[element]->setChecked(true);
            w->txtControlNo->setText(QStringLiteral("K-%1").arg(element + 1));
            script.expect(kSaved, QStringLiteral("Message"), MsgResult::No);
            w->cmdSave->click();
            EXPECT_FALSE(w->isVisible()) << "No closes without a slip";
        });
    }
    ASSERT_EQ(spy.calls().size(), 7);
    // The first call is the one from index -1.
    EXPECT_EQ(spy.calls().at(0).args.at(8), QStringLiteral("P")) << "left as opened";
    for (int element = 0; element < 6; ++element)
        EXPECT_EQ(spy.calls().at(element + 1).args.at(8), letters[element]);
}

TEST_F(RegisterSaveTest, ARefusedSaveDrawsNoNumberAndStoresNothing)
{
    // A request that already holds TAKEN-1 for another examinee, so the last case's save is
    // refused.
    db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, Status) "
                             "VALUES ('500099B', '100004', 'TAKEN-1', 'DELA ROSA', 'PEDRO', '')"));
    const struct {
        const char *name;
        std::function<void(frmPERegister *)> change;
        const char *message;
    } cases[] = {
        {"package", [](frmPERegister *w) { w->txtPackageCode->setText(QStringLiteral(" ")); }, "Please enter Charge Slip Number"},
        {"control number", [](frmPERegister *w) { w->txtControlNo->clear(); }, "Cannot proceed if CONTROL No. is blank"},
        {"examiner", [](frmPERegister *w) { w->txtExaminer->setText(QStringLiteral(" ")); },
         "Cannot proceed if MEDICAL EXAMINER is blank"},
        {"hospital number", [](frmPERegister *w) { w->txtHospNo->clear(); }, "Cannot proceed if HOSPITAL No. is blank"},
        {"amount", [](frmPERegister *w) { w->grdDetails->setTextMatrix(1, 4, QStringLiteral("12x")); },
         "The amount of line 1 (PHYSICAL EXAMINATION) is not an amount: \"12x\"."},
        // Taken by another examinee after the window opened.
        {"taken control number", [](frmPERegister *w) { w->txtControlNo->setText(QStringLiteral("TAKEN-1")); },
         "You have entered a duplicate Control No.\n(DELA ROSA, PEDRO)"},
    };
    for (const auto &c : cases) {
        // Read before each case. If the counters are equal afterwards, the refusal came before any
        // number was drawn.
        const QString requestNum = counter(QStringLiteral("RequestNum")), refNum = counter(QStringLiteral("RefNum"));
        openRegister(row(), [&](frmPERegister *w) {
            c.change(w);
            script.expect(QString::fromUtf8(c.message));
            w->cmdSave->click();
            EXPECT_TRUE(script.done()) << c.name;
            EXPECT_TRUE(w->isVisible()) << c.name;
        });
        EXPECT_EQ(counter(QStringLiteral("RequestNum")), requestNum) << c.name;
        EXPECT_EQ(counter(QStringLiteral("RefNum")), refNum) << c.name;
        // Nothing was stored for the default examinee either.
        EXPECT_EQ(count(QStringLiteral("tbVestrelCharges")), 0) << c.name;
        EXPECT_EQ(count(QStringLiteral("tbVestrelRequest")), 0) << c.name;
    }
}

TEST_F(RegisterSaveTest, AWalkInIsChargedOnlyToAnAccountThatMayBeCharged)
{
    db().exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoCompany (CompanyID, Company, AccountNum, Status, Class) "
                             "VALUES ('SUS', 'SUSPENDED TRADING', 'AR-9009', 'A', 'S')"));
    // Counts the requests stored for the walk-in row.
    const auto walkInRequests = [this] {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE HospNum = '100004' "
                                          "AND IDNum = 'WALKIN'")).toInt();
    };
    // The clerk looks the package up, picks the examiner, types the account
    // instead of picking it and saves.
    const auto typeAccountAndSave = [](frmPERegister *w, const QString &account) {
        typeInto(w->txtPackageCode, QStringLiteral("PKG-BASIC"));
        enter(w->txtPackageCode);
        w->cmdExaminer->click();
        typeInto(w->txtCode, account);
        w->cmdSave->click();
    };
    // The same examiner pick is reused for every attempt.
    const ScriptedMessages::Action examiner = choose(QStringLiteral("D003"));
    const struct {
        const char *typed, *message;
    } refused[] = {
        {"ZZZ-1", "Account Code does not exist..."},
        {"HFI", "Account Code does not exist..."},  // a company's code, not its account number
        {"AR-9009", "Invalid Account Code..."},
    };
    for (const auto &c : refused) {
        const QString requestNum = counter(QStringLiteral("RequestNum")), refNum = counter(QStringLiteral("RefNum"));
        const int charges = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges")).toInt();
        openRegister(row(QStringLiteral("WALKIN"), QStringLiteral("100004")), [&](frmPERegister *w) {
            script.onModal(QStringLiteral("frmCodeSearch"), examiner).expect(QString::fromUtf8(c.message));
            typeAccountAndSave(w, QString::fromUtf8(c.typed));
            EXPECT_TRUE(script.done()) << c.typed;
            EXPECT_TRUE(w->isVisible()) << c.typed;
            // The refused account stays in the box as typed.
            EXPECT_EQ(w->txtCode->text(), QString::fromUtf8(c.typed));
        });
        EXPECT_EQ(counter(QStringLiteral("RequestNum")), requestNum) << c.typed;
        EXPECT_EQ(counter(QStringLiteral("RefNum")), refNum) << c.typed;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges")).toInt(), charges) << c.typed;
        EXPECT_EQ(walkInRequests(), 0) << c.typed;
    }

    openRegister(row(QStringLiteral("WALKIN"), QStringLiteral("100004")), [&](frmPERegister *w) {
        script.onModal(QStringLiteral("frmCodeSearch"), examiner).expect(kSaved, QStringLiteral("Message"), MsgResult::No);
        typeAccountAndSave(w, QStringLiteral("AR-1003"));
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(script.done());
    const Recordset stored = db().query(QStringLiteral("SELECT AccountNum, Employer FROM Vestrel.tbVestrelRequest "
                                                       "WHERE HospNum = '100004' AND IDNum = 'WALKIN'"));
    ASSERT_EQ(stored.recordCount(), 1);
    // The account number is stored, with the company name as the employer.
    EXPECT_EQ(stored.text(QStringLiteral("AccountNum")), QStringLiteral("AR-1003"));
    EXPECT_EQ(stored.text(QStringLiteral("Employer")), QStringLiteral("HARBOUR FOODS INC."));
}

// Every request stored for the examinee bills the lines of the package it
// names, each line under that package, and at least one.
static void expectEachRequestBillsItsPackage(Database &db, const QString &hospNum, const QString &idNum)
{
    // Formats each row as "item amount", with the ID trimmed and the amount in plain money format.
    // The list is sorted, so charges and package details compare regardless of order.
    const auto amounts = [&db](const QString &sql, const QString &key) {
        const Recordset rs = db.query(sql, {key});
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, 0).toString().trimmed() + QLatin1Char(' ') + Money::fromValue(rs.at(r, 1)).format(Money::PlainFormat);
        out.sort();
        return out;
    };
    const Recordset requests = db.query(QStringLiteral("SELECT Category, RefNum FROM Vestrel.tbVestrelRequest "
                                                       "WHERE HospNum = ? AND IDNum = ?"),
                                        {hospNum, idNum});
    for (int r = 0; r < requests.recordCount(); ++r) {
        const QString package = requests.textAt(r, QStringLiteral("Category"));
        const QString slip = requests.textAt(r, QStringLiteral("RefNum"));
        const QStringList billed =
            amounts(QStringLiteral("SELECT ItemID, Amount FROM Vestrel.tbVestrelCharges WHERE RefNum = ?"), slip);
        EXPECT_FALSE(billed.isEmpty()) << package.toStdString();
        EXPECT_EQ(billed, amounts(QStringLiteral("SELECT ItemID, Amount FROM BUILD_FILE.tbCoPackageDetail WHERE PackageID = ?"),
                                  package))
            << package.toStdString();
        // No charge on the request's slip may belong to another package.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = ? AND PackageID <> ?"),
                            {slip, package})
                      .toInt(),
                  0)
            << package.toStdString();
    }
}

// A code typed over the package looked up, without Enter, is looked up at
// the save, which stops so the clerk sees the lines it bills; the next save
// stores that package with its own lines and prints them.
TEST_F(RegisterSaveTest, ACodeTypedWithoutEnterIsLookedUpAndItsLinesShownBeforeTheSave)
{
    const struct {
        const char *name, *idNum, *hospNum, *typed, *shown, *total;
        int lines;
    } cases[] = {
        // PKG-ANN looked up when the window opened (3 lines, 1,030.00).
        {"over another package", "500040B", "100001", "PKG-SEA",
         "The lines of package PKG-SEA (SEAFARER PRE-EMPLOYMENT PACKAGE) are now shown, total 1,420.00. "
         "Look them over and save again. Nothing was saved yet.",
         "1,420.00", 5},
        // A walk-in's admission has no package: nothing was ever looked up.
        {"walk-in, never looked up", "WALKIN", "100004", "PKG-BASIC",
         "The lines of package PKG-BASIC (BASIC PRE-EMPLOYMENT PACKAGE) are now shown, total 680.00. "
         "Look them over and save again. Nothing was saved yet.",
         "680.00", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString idNum = QString::fromLatin1(c.idNum), hospNum = QString::fromLatin1(c.hospNum);
        const QString typed = QString::fromLatin1(c.typed);
        Shown slip;
        openRegister(row(idNum, hospNum), [&](frmPERegister *w) {
            // A walk-in needs an examiner and an account before its save gets as far as the
            // package check.
            if (idNum == QLatin1String("WALKIN")) {
                script.onModal(QStringLiteral("frmCodeSearch"), choose(QStringLiteral("D003")));
                w->cmdExaminer->click();
                typeInto(w->txtCode, QStringLiteral("AR-1003"));
            }
            typeInto(w->txtPackageCode, typed);
            script.expect(QString::fromUtf8(c.shown), QStringLiteral("Message"), MsgResult::OK);
            // The first save looks up the typed code, shows its lines and stops without storing
            // anything.
            w->cmdSave->click();
            EXPECT_TRUE(script.done());
            ASSERT_TRUE(w->isVisible());
            EXPECT_EQ(lines(w->grdDetails).size(), c.lines);
            EXPECT_EQ(w->lblTotal->text(), QLatin1Char(' ') + QString::fromLatin1(c.total));
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE HospNum = ? AND IDNum = ?"),
                                  {hospNum, idNum})
                          .toInt(),
                      0);

            // The second save stores the request and prints its slip.
            script.expect(kSaved, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
            w->cmdSave->click();
            EXPECT_FALSE(w->isVisible());
        });
        EXPECT_TRUE(script.done());
        // The request's category is the typed code.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT Category FROM Vestrel.tbVestrelRequest WHERE HospNum = ? AND IDNum = ?"),
                              {hospNum, idNum})
                      .toString(),
                  typed);
        expectEachRequestBillsItsPackage(db(), hospNum, idNum);
        EXPECT_TRUE(slip.text.contains(typed)) << slip.text.toStdString();
        EXPECT_TRUE(slip.text.contains(QString::fromLatin1(c.total))) << slip.text.toStdString();
        // The total of the package looked up first appears nowhere on the slip.
        EXPECT_FALSE(slip.text.contains(QStringLiteral("1,030.00"))) << slip.text.toStdString();
    }
}

// The request and slip counters set back by one after a registration (as a
// hand's UPDATE or an older copy of them leaves them): a walk-in's package
// posted next is charged and printed on a slip of its own, and the first
// slip keeps its lines.
TEST_F(RegisterSaveTest, ASlipAfterTheSlipCountersWereSetBackHasANumberOfItsOwn)
{
    // Predicted before the first save, which draws this slip number.
    const QString firstSlip = nextRefNum();
    openRegister(row(), [&](frmPERegister *w) {
        script.expect(kSaved, QStringLiteral("Message"), MsgResult::No);
        w->cmdSave->click();
        EXPECT_FALSE(w->isVisible());
    });
    const auto slipLines = [this](const QString &slip) {
        // Rows are joined as ChargeID|HospNum|IDNum|RequestNum|ItemID|Amount and ordered by
        // ChargeID, so any change to the first slip's lines shows in the comparison.
        const Recordset rs = db().query(QStringLiteral("SELECT ChargeID, HospNum, IDNum, RequestNum, ItemID, Amount FROM "
                                                       "Vestrel.tbVestrelCharges WHERE RefNum = ? ORDER BY ChargeID"),
                                        {slip});
        QStringList rows;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList row;
            for (int c = 0; c < rs.fieldCount(); ++c)
                row << rs.at(r, c).toString();
            rows << row.join(QLatin1Char('|'));
        }
        return rows;
    };
    const QStringList firstLines = slipLines(firstSlip);
    ASSERT_FALSE(firstLines.isEmpty());

    // Sets both counters back by one, so a plain draw would repeat the first registration's
    // numbers.
    db().exec(QStringLiteral("UPDATE Patient_Data.tbCounter SET Value = Value - 1 WHERE Name IN ('RefNum', 'RequestNum')"));
    Shown slip;
    openRegister(row(QStringLiteral("WALKIN"), QStringLiteral("100004")), [&](frmPERegister *w) {
        script.onModal(QStringLiteral("frmCodeSearch"), choose(QStringLiteral("D003")))
            .expect(kSaved, QStringLiteral("Message"), MsgResult::Yes)
            .onModal(QStringLiteral("frmReportView"), capture(slip));
        typeInto(w->txtPackageCode, QStringLiteral("PKG-BASIC"));
        enter(w->txtPackageCode);
        w->cmdExaminer->click();
        typeInto(w->txtCode, QStringLiteral("AR-1003"));
        w->cmdSave->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(script.done());
    const QString walkInSlip =
        db().scalar(QStringLiteral("SELECT RefNum FROM Vestrel.tbVestrelRequest WHERE HospNum = '100004' AND IDNum = 'WALKIN'"))
            .toString();
    EXPECT_NE(walkInSlip, firstSlip);
    // The slip shown must be for the walk-in's own number.
    ASSERT_EQ(slip.parameters.value(2), walkInSlip);
    EXPECT_EQ(slipLines(firstSlip), firstLines);
    // The first slip still has only its own request.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE RefNum = ?"), {firstSlip}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = ? AND HospNum <> '100004'"),
                          {walkInSlip})
                  .toInt(),
              0);
    // The walk-in's request number is its own too.
    const QString firstRequest = firstLines.first().section(QLatin1Char('|'), 3, 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RequestNum = ? AND HospNum = '100004'"),
                          {firstRequest})
                  .toInt(),
              0);
}

TEST_F(RegisterSaveTest, ALineTheServerRefusesLeavesNothingStoredAndTheWindowOpen)
{
    ProcedureSpy spy;
    int line = 0;
    // The real body is taken before the spy replaces it, so every call except the second can still
    // store its line.
    const Procedures::Body real = Procedures::instance().find(kLine)->body;
    spy.answer(kLine, [&](const QStringList &args) {
        // The second line call fails as the server would.
        if (++line == 2)
            throw DbError(QStringLiteral("No such item: LB01."));
        QVariantList values;
        // The string arguments are passed to the real body as variants.
        for (const QString &a : args)
            values << a;
        return real(db(), values);
    });
    openRegister(row(), [&](frmPERegister *w) {
        script.expect(QStringLiteral("No such item: LB01."), QStringLiteral("Message"), MsgResult::OK);
        w->cmdSave->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->txtControlNo->text(), QStringLiteral("C-26009")) << "the window keeps its entries";
    });
    // The first line, which the real body did store, is gone as well, so the failure undid the
    // whole save.
    EXPECT_EQ(count(QStringLiteral("tbVestrelCharges")), 0);
    EXPECT_EQ(count(QStringLiteral("tbVestrelRequest")), 0);
}

}  // namespace tst_registersave
