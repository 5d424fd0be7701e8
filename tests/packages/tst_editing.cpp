/*
 * Drives the registration-editing window through the fixture's openEditing helper. It passes a
 * search row and a callback that acts on the open window, while scripted message boxes answer each
 * prompt. A ProcedureSpy watches the editing procedure, so a test can check the exact argument
 * list sent on save, or that no call was made when the window refused. Direct queries then read
 * back what the request and charge tables hold. The walk-in suite runs once per database backend
 * and adds two helpers: one reads the stored account, employer, control number and slip-line
 * accounts of a registration, and the other renders the per-company census of that registration's
 * day.
 */
#include "packages/PackageFixture.h"
#include "app/ReportService.h"
#include "support/Paste.h"
#include "support/ProcedureSpy.h"

namespace tst_editing {

using namespace platform;
using packages::frmPERegisterEditing;

namespace {

// The spy keys both its watch and its recorded calls on this exact procedure name, so the string
// must match what the window calls.
const QString kEdit = QStringLiteral("Vestrel..spVes_SaveEditedRegistration");
// This is the prompt after a successful save. Answering Yes opens the slip viewer, so each test
// that answers Yes also installs an onModal capture for frmReportView, or the viewer would be
// unscripted.
const QString kSaved = QStringLiteral("Data successfully saved. Do you want to print chargeslips?");

// DELA ROSA's admission, registered as "OCW" under C-26004 on slip 104.
QStringList delaRosa(const QString &idNum = QStringLiteral("500004B"))
{
    // The row has fourteen columns in search-row order. Index 5 is the hospital number, which
    // becomes the procedure's second argument. Index 13 is the admission number, which becomes the
    // first argument. Index 4 holds X-1, yet the window shows C-26004, so the control number comes
    // from the stored request rather than from this row.
    return {QString(), QStringLiteral("DELA ROSA"), QStringLiteral("PEDRO"), QStringLiteral("GARCIA"), QStringLiteral("X-1"),
            QStringLiteral("100004"), QStringLiteral("2"), QStringLiteral("M"), QStringLiteral("1980-02-29"),
            QStringLiteral("ENGINEER"), QString(), QStringLiteral("AR-1002"), QStringLiteral("NORTHSTAR MARINE"), idNum};
}

}  // namespace

using EditingTest = PackageTest;

// Case option, control number, examiner and slip number all come from the stored request for this
// admission. The stored OCW case lands on optCase index 4.
TEST_F(EditingTest, OpensWithTheStoredCaseTypeControlNumberAndExaminer)
{
    openEditing(delaRosa(), [](frmPERegisterEditing *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Registration Entry Editing"));
        EXPECT_EQ(w->txtControlNo->text(), QStringLiteral("C-26004"));
        EXPECT_TRUE(w->optCase[4]->isChecked()) << "OCW";
        EXPECT_EQ(w->txtDoctorID->text(), QStringLiteral("D003"));
        EXPECT_EQ(w->txtExaminer->text(), QStringLiteral("HALVORSEN, ERIK"));
        // RefNum is the registration's slip number. The save test passes it to the slip report as
        // the third parameter (104).
        EXPECT_EQ(w->RefNum, QStringLiteral("104"));
        // Escape closes it, as Cancel does.
        QTest::keyClick(w->txtControlNo, Qt::Key_Escape);
        // No message is scripted before Escape, and the window is hidden afterwards, so Escape
        // leaves without asking anything.
        EXPECT_FALSE(w->isVisible());
    });
}

TEST_F(EditingTest, AnUnknownLetterOrNoRegistrationKeepsPreEmployment)
{
    // A stored letter the window does not know falls back to option 0, and caseTypeLetter maps
    // that option back to P.
    db().exec(QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET CaseType = 'Z' WHERE IDNum = '500004B'"));
    openEditing(delaRosa(), [](frmPERegisterEditing *w) {
        EXPECT_TRUE(w->optCase[0]->isChecked());
        EXPECT_EQ(w->caseTypeLetter(), QStringLiteral("P"));
    });
    // A second visit of the same hospital number, with no registration of its own, opens with a
    // blank control number and examiner. Save is still enabled, so the blank examiner is caught
    // only when Save is clicked (see the refusal test).
    addVisit(QStringLiteral("500043B"), QStringLiteral("100004"), QString(), QString());
    openEditing(delaRosa(QStringLiteral("500043B")), [](frmPERegisterEditing *w) {
        EXPECT_EQ(w->txtControlNo->text(), QString());
        EXPECT_TRUE(w->optCase[0]->isChecked());
        EXPECT_EQ(w->txtExaminer->text(), QString());
        EXPECT_TRUE(w->cmdSave->isEnabled()) << "enabled at opening, whatever the examiner";
    });
}

TEST_F(EditingTest, SaveSendsTheSixValuesAndReprintsTheRegistrationsSlip)
{
    ProcedureSpy spy;
    spy.watch(kEdit);
    // The user ID carries a trailing blank, but the spy records it as CLK, so the user ID is
    // trimmed before it is sent.
    suite::currentUser().setLoggedIn(QStringLiteral("CLK "), QStringLiteral("TEST"));
    Shown slip;
    openEditing(delaRosa(), [&](frmPERegisterEditing *w) {
        // Option 1 is sent and stored as the letter A.
        w->optCase[1]->setChecked(true);
        // The value is typed in lower case with a trailing blank; it is sent and stored as
        // C-26100. The doctor ID D001 with its trailing blank is trimmed the same way.
        typeInto(w->txtControlNo, QStringLiteral("c-26100 "));
        w->txtDoctorID->setText(QStringLiteral("D001 "));
        script.expect(kSaved, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
        w->cmdSave->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(script.done());
    // Nine arguments: admission number, hospital number, new control number, case letter, doctor,
    // user, and then the three values the window loaded.
    ASSERT_EQ(spy.calls().size(), 1);
    // The last three: the control number, case type and examiner as loaded.
    EXPECT_EQ(spy.calls().first().args,
              (QStringList{"500004B", "100004", "C-26100", "A", "D001", "CLK", "C-26004", "O", "D003"}));
    const Recordset stored =
        db().query(QStringLiteral("SELECT ControlNum, CaseType, DoctorID FROM Vestrel.tbVestrelRequest WHERE IDNum = '500004B'"));
    EXPECT_EQ(stored.row(0), (QVector<QVariant>{"C-26100", "A", "D001"}));
    // Slip parameters: company name, company address, slip number 104, admission number and a
    // trailing 0. The post-charge window sends 1 in that last place.
    EXPECT_EQ(slip.parameters, (QStringList{gCompanyName, gCompanyAddress, "104", "500004B", "0"}));
    EXPECT_TRUE(slip.text.contains(QStringLiteral("Charge Slip No. 104"))) << slip.text.toStdString();
    EXPECT_TRUE(slip.text.contains(QStringLiteral("Control No. C-26100"))) << slip.text.toStdString();
}

TEST_F(EditingTest, ABlankOrTakenControlNumberOrABlankExaminerIsRefused)
{
    ProcedureSpy spy;
    spy.watch(kEdit);
    // Each case changes a single thing on a freshly opened window, and the refusal text must match
    // the window's message exactly, line break included. The examiner case re-enables Save after
    // clearing the box, so the click reaches the examiner check.
    const struct {
        const char *name;
        std::function<void(frmPERegisterEditing *)> change;
        const char *message;
    } cases[] = {
        {"control number", [](frmPERegisterEditing *w) { w->txtControlNo->setText(QStringLiteral(" ")); },
         "Cannot proceed if CONTROL No. is blank"},
        {"examiner", [](frmPERegisterEditing *w) { w->txtExaminer->clear(); w->cmdSave->setEnabled(true); },
         "Cannot proceed if MEDICAL EXAMINER is blank"},
        {"taken", [](frmPERegisterEditing *w) { w->txtControlNo->setText(QStringLiteral("C-26003")); },
         "You have entered a duplicate Control No.\n(SANTOS, MARIA)"},
        {"taken, written alike", [](frmPERegisterEditing *w) { w->txtControlNo->setText(QStringLiteral("Ｃ－２６００３")); },
         "You have entered a duplicate Control No.\n(SANTOS, MARIA)"},
        {"taken, pasted with a zero-width space",
         [](frmPERegisterEditing *w) {
             // The box is cleared first so the paste is all it holds. The zero-width space after
             // C-26003 must not stop the match with the control number already taken.
             w->txtControlNo->clear();
             EXPECT_TRUE(pasteBy(PasteRoad::CtrlV, w->txtControlNo, QStringLiteral("C-26003\u200B")));
         },
         "You have entered a duplicate Control No.\n(SANTOS, MARIA)"},
        {"taken, pasted and typed with blanks inside",
         [](frmPERegisterEditing *w) {
             w->txtControlNo->clear();
             // A no-break space is pasted, then a blank and a full-width space are typed inside
             // the digits. All of them are dropped on entry, so the box reads C-26003, as the next
             // check shows.
             EXPECT_TRUE(pasteBy(PasteRoad::CtrlV, w->txtControlNo, QStringLiteral("C-26\u00A0")));
             typeCharacters(w->txtControlNo, QStringLiteral(" 00\u30003"));
             EXPECT_EQ(w->txtControlNo->text(), QStringLiteral("C-26003"));
         },
         "You have entered a duplicate Control No.\n(SANTOS, MARIA)"},
        {"a letter that only looks Latin", [](frmPERegisterEditing *w) { w->txtControlNo->setText(QStringLiteral("\u0421-26004")); },
         "Control No. \u0421-26004 holds \"\u0421\" (U+0421), which is none of the letters A to Z, the digits 0 to 9 or the "
         "signs of the keyboard. Type the control number again."},
    };
    // After the refusal the clerk leaves by each way in turn: Cancel, Escape, the close box.
    const std::function<void(frmPERegisterEditing *)> leave[] = {
        [](frmPERegisterEditing *w) { w->cmdCancel->click(); },
        [](frmPERegisterEditing *w) {
            // Escape goes to the focused child when that child belongs to the window, and to the
            // window itself otherwise, so the key follows the path a real key press would take.
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key_Escape);
        },
        [](frmPERegisterEditing *w) { w->close(); },
    };
    // way cycles through the three exits across the seven cases: cases 0, 3 and 6 use Cancel,
    // cases 1 and 4 use Escape, and cases 2 and 5 use the close box.
    int way = 0;
    for (const auto &c : cases) {
        openEditing(delaRosa(), [&](frmPERegisterEditing *w) {
            c.change(w);
            // OK acknowledges the refusal. script.done() then confirms that this expected message
            // was consumed before the window is left.
            script.expect(QString::fromUtf8(c.message), QStringLiteral("Message"), MsgResult::OK);
            w->cmdSave->click();
            EXPECT_TRUE(script.done()) << c.name;
            EXPECT_TRUE(w->isVisible()) << c.name;
            leave[way % 3](w);
            EXPECT_FALSE(w->isVisible()) << c.name << ": the window stays open after the refusal";
        });
        ++way;
    }
    // No case reached the procedure, and the stored control number is still the seeded C-26004.
    EXPECT_TRUE(spy.calls().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ControlNum FROM Vestrel.tbVestrelRequest WHERE IDNum = '500004B'")).toString(),
              QStringLiteral("C-26004"));
}

// A walk-in's account changed in the editing window, on both engines:
// O'BRIEN's walk-in registration, control number C-26007, charged to
// AR-2019 (BRASK CONSTRUCTION) on slip 107 with two lines.
class WalkInEditingTest : public PackageTest, public testing::WithParamInterface<DbConfig::Backend> {
protected:
    // GetParam picks the backend the fixture connects to, so each TEST_P below runs once for each
    // engine that testBackends lists.
    WalkInEditingTest() : PackageTest(GetParam()) {}

    // The search row of O'BRIEN's walk-in registration as the search listed it.
    static QStringList obrien()
    {
        // WALKIN sits in the admission column where a visit has its admission number. It also
        // becomes the slip's fourth parameter. Indexes 11 and 12 hold the original account and
        // company.
        return {QString(), QStringLiteral("O'BRIEN"), QStringLiteral("PATRICK"), QString(), QStringLiteral("C-26007"),
                QStringLiteral("100002"), QStringLiteral("1"), QStringLiteral("M"), QStringLiteral("1990-07-02"),
                QStringLiteral("OILER"), QString(), QStringLiteral("AR-2019"), QStringLiteral("BRASK CONSTRUCTION"),
                QStringLiteral("WALKIN")};
    }
    // The request's account, employer and control number, and the accounts of its slip's lines.
    QStringList storedOf(const QString &refNum)
    {
        // The request is looked up by its slip number, RefNum.
        const Recordset request = db().query(
            QStringLiteral("SELECT AccountNum, Employer, ControlNum FROM Vestrel.tbVestrelRequest WHERE RefNum = ?"), {refNum});
        QStringList out{request.text(QStringLiteral("AccountNum")), request.text(QStringLiteral("Employer")),
                        request.text(QStringLiteral("ControlNum"))};
        // DISTINCT folds the slip's two lines into one entry when they share an account. So a slip
        // whose lines all moved to one account yields exactly one "line <account>" item.
        const Recordset lines = db().query(
            QStringLiteral("SELECT DISTINCT AccountNum FROM Vestrel.tbVestrelCharges WHERE RefNum = ? ORDER BY AccountNum"),
            {refNum});
        for (int r = 0; r < lines.recordCount(); ++r)
            out << QStringLiteral("line ") + lines.textAt(r, QStringLiteral("AccountNum"));
        return out;
    }
    // The census per company of the day the registration was made.
    QString censusOfTheDay(const QString &refNum)
    {
        // The registration's TransDate is formatted as month/day/year and passed twice, as the
        // report's third and fourth parameters.
        const QString day = db().scalar(QStringLiteral("SELECT TransDate FROM Vestrel.tbVestrelRequest WHERE RefNum = ?"), {refNum})
                                .toDateTime()
                                .toString(QStringLiteral("MM/dd/yyyy"));
        QString database = QStringLiteral("Vestrel");
        auto report = app::prepareReport(database, programFolder() + QStringLiteral("\\ReportCensusPerCompany.rpt"),
                                         {gCompanyName, gCompanyAddress, day, day});
        return report->document().toText();
    }
};

// Each road reopens the same search row. After the save, four things must all show the chosen
// account: the request, the slip lines, the printed slip and that day's census.
TEST_P(WalkInEditingTest, AnotherChargeableAccountTypedOrPickedIsStoredAndPrinted)
{
    const struct {
        const char *road;
        std::function<void(frmPERegisterEditing *, ScriptedMessages &)> choose;
        QString account, company;
    } roads[] = {
        {"typed", [](frmPERegisterEditing *w, ScriptedMessages &) { typeInto(w->txtCode, QStringLiteral("ar-1003")); },
         QStringLiteral("AR-1003"), QStringLiteral("HARBOUR FOODS INC.")},
        {"picked from the list",
         [](frmPERegisterEditing *w, ScriptedMessages &script) {
             // The code box is emptied before the search button is pressed. choose picks the list
             // entry matching QUAY, and the company box fills from it.
             typeInto(w->txtCode, QString());
             script.onModal(QStringLiteral("frmCodeSearch"), PackageTest::choose(QStringLiteral("QUAY")));
             w->cmdSearchAccount->click();
             EXPECT_EQ(w->txtCompany->text(), QStringLiteral("QUAYLO ELECTRONICS"));
         },
         QStringLiteral("AR-2030"), QStringLiteral("QUAYLO ELECTRONICS")},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        Shown slip;
        openEditing(obrien(), [&](frmPERegisterEditing *w) {
            // The account search button is shown for this walk-in. The non-walk-in test below
            // checks that it is hidden.
            ASSERT_TRUE(w->cmdSearchAccount->isVisible());
            r.choose(w, script);
            script.expect(kSaved, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
            w->cmdSave->click();
            EXPECT_FALSE(w->isVisible());
        });
        EXPECT_TRUE(script.done());
        EXPECT_EQ(storedOf(QStringLiteral("107")),
                  (QStringList{r.account, r.company, QStringLiteral("C-26007"), QStringLiteral("line ") + r.account}));
        EXPECT_EQ(slip.parameters, (QStringList{gCompanyName, gCompanyAddress, "107", "WALKIN", "0"}));
        EXPECT_TRUE(slip.text.contains(QStringLiteral("Company: %1  %2").arg(r.account, r.company))) << slip.text.toStdString();
        const QString census = censusOfTheDay(QStringLiteral("107"));
        // A census line starts after a newline with company, tab, account, tab and the count 1. So
        // the registration now counts under the new company, and the old employer is gone from the
        // report entirely.
        EXPECT_TRUE(census.contains(QStringLiteral("\n%1\t%2\t1\t").arg(r.company, r.account))) << census.toStdString();
        EXPECT_FALSE(census.contains(QStringLiteral("BRASK CONSTRUCTION"))) << census.toStdString();
        // Opened again from the same search row: the account now stored.
        openEditing(obrien(), [&](frmPERegisterEditing *w) {
            EXPECT_EQ(w->txtCode->text(), r.account);
            EXPECT_EQ(w->txtCompany->text(), r.company);
        });
    }
}

TEST_P(WalkInEditingTest, AnUnknownOrUnchargeableAccountIsRefusedAndNothingStored)
{
    ProcedureSpy spy;
    spy.watch(kEdit);
    const QString unknown = QStringLiteral("Account Code does not exist...");
    const QString invalid = QStringLiteral("Invalid Account Code...");
    const struct {
        const char *typed;
        bool pickFirst;  // "..." pressed on the typed account before Save
        QString message;
    } cases[] = {
        {"AR-9999", false, unknown},
        {"AR-9999", true, unknown},
        {"AR-0900", false, invalid},  // OLDPORT TRADING, class S
        {"AR-0900", true, invalid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.pickFirst ? " picked" : " typed"));
        openEditing(obrien(), [&](frmPERegisterEditing *w) {
            typeInto(w->txtControlNo, QStringLiteral("C-26107"));
            typeInto(w->txtCode, QString::fromLatin1(c.typed));
            // For the unknown code, the search dialog opens and is cancelled, and then the refusal
            // follows. For the unchargeable code, the refusal comes with no dialog scripted.
            if (c.pickFirst) {
                if (c.message == unknown)
                    script.onModal(QStringLiteral("frmCodeSearch"), cancel());
                script.expect(c.message);
                w->cmdSearchAccount->click();
            }
            // Save repeats the same refusal whether or not the search button was pressed first.
            script.expect(c.message);
            w->cmdSave->click();
            EXPECT_TRUE(script.done());
            EXPECT_TRUE(w->isVisible());
            // After the refusal, both typed values remain and focus returns to the code box.
            EXPECT_EQ(w->txtCode->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(w->txtControlNo->text(), QStringLiteral("C-26107"));
            EXPECT_EQ(QApplication::focusWidget(), w->txtCode);
        });
        // The seeded account, employer, control number and line account are unchanged, although a
        // new control number was typed as well.
        EXPECT_EQ(storedOf(QStringLiteral("107")),
                  (QStringList{"AR-2019", "BRASK CONSTRUCTION", "C-26007", "line AR-2019"}));
    }
    EXPECT_TRUE(spy.calls().isEmpty());
}

TEST_P(WalkInEditingTest, AnAccountChangedAtAnotherWorkstationIsNotOverwritten)
{
    openEditing(obrien(), [&](frmPERegisterEditing *w) {
        // A second connection changes the account after the window has loaded it. Save has to
        // notice that the stored account differs from the loaded one, and refuse.
        t.openAnother()->exec(QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET AccountNum = 'AR-1001' WHERE RefNum = '107'"));
        typeInto(w->txtCode, QStringLiteral("AR-2030"));
        script.expect(QStringLiteral("Another workstation changed this registration since it was opened: the account is now "
                                     "AR-1001. Nothing was saved; close the window and open it again."),
                      QStringLiteral("Message"), MsgResult::OK);
        w->cmdSave->click();
        EXPECT_TRUE(w->isVisible());
    });
    EXPECT_TRUE(script.done());
    // Only the other workstation's change is stored. The employer, control number and slip line
    // keep their seeded values.
    EXPECT_EQ(storedOf(QStringLiteral("107")), (QStringList{"AR-1001", "BRASK CONSTRUCTION", "C-26007", "line AR-2019"}));
}

TEST_P(WalkInEditingTest, ARegistrationThatIsNoWalkInKeepsItsAccount)
{
    ProcedureSpy spy;
    spy.watch(kEdit);
    Shown slip;
    openEditing(delaRosa(), [&](frmPERegisterEditing *w) {
        // For a registration with a real admission number, the account cannot be changed: the
        // search button is hidden and the code box is read-only.
        EXPECT_FALSE(w->cmdSearchAccount->isVisible());
        EXPECT_TRUE(w->txtCode->isReadOnly());
        // Whatever the box holds, the visit's company stays charged.
        w->txtCode->setText(QStringLiteral("AR-9999"));
        typeInto(w->txtControlNo, QStringLiteral("C-26104"));
        script.expect(kSaved, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
        w->cmdSave->click();
        EXPECT_FALSE(w->isVisible());
    });
    EXPECT_TRUE(script.done());
    ASSERT_EQ(spy.calls().size(), 1);
    // The arguments carry no account at all, so the AR-9999 in the box never reaches the
    // procedure.
    EXPECT_EQ(spy.calls().first().args,
              (QStringList{"500004B", "100004", "C-26104", "O", "D003", "CLK", "C-26004", "O", "D003"}));
    EXPECT_EQ(storedOf(QStringLiteral("104")), (QStringList{"AR-1002", "NORTHSTAR MARINE", "C-26104", "line AR-1002"}));
    EXPECT_TRUE(slip.text.contains(QStringLiteral("Company: AR-1002  NORTHSTAR MARINE"))) << slip.text.toStdString();
}

// backendName names each instance after its engine, so a failure shows which backend it came from.
INSTANTIATE_TEST_SUITE_P(Engines, WalkInEditingTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_editing
