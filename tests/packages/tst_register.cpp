/*
 * Tests the registration window that opens from a search row. It covers what the first activation
 * fills in, and how the control number is checked when the box is left. It also covers how
 * packages, examiners and walk-in accounts are picked through modal lists, and how the hidden
 * other-request button hands the examinee on. Each test scripts its expected message boxes and
 * modal dialogs on script before the action that raises them, then runs its checks inside the
 * callback given to openRegister. RegisterTest also registers a simple form for the section-exam
 * list, so the values handed to it can be read back by object name.
 */
#include <QLabel>

#include "app/ModFunc.h"
#include "packages/PackageFixture.h"
#include "platform/fields/Groups.h"
#include "support/Paste.h"
#include "support/ProcedureSpy.h"

namespace tst_register {

using namespace platform;
using packages::frmPERegister;

namespace {

// Reports whether the platform's field lock is set on the box. The walk-in test compares the
// negation of this with whether the case is a walk-in.
bool locked(QLineEdit *box)
{
    return platform::fields::isLocked(box);
}

}  // namespace

// The section-exam list as the registration sees it: the boxes it fills.
class OtherRequestStandIn : public Form {
public:
    // Registers under the name frmOtherRequest and creates one line edit for each box the
    // registration writes into. controls::text finds these boxes by object name, so the names must
    // match the ones the tests read.
    OtherRequestStandIn() : Form(QStringLiteral("frmOtherRequest"))
    {
        for (const char *name : {"txtHospNo", "txtControlNo", "txtSname", "txtFname", "txtMname"}) {
            auto *box = new QLineEdit(this);
            box->setObjectName(QString::fromLatin1(name));
        }
    }
};

// Fixture for the tests that need the section-exam list. The last test derives straight from
// PackageTest and so does not get this factory.
class RegisterTest : public PackageTest {
protected:
    void SetUp() override
    {
        PackageTest::SetUp();
        // Runs after the base SetUp, so the factory is in place before any test opens the window.
        Forms::instance().registerForm(QStringLiteral("frmOtherRequest"), [] { return new OtherRequestStandIn; });
    }
};

// Checks everything the first activation derives from the default search row. The names and birth
// date are copied, and the age is computed from that date. The server's control number is proposed
// with the focus on its box. The examiner and package are found from the visit, and the package
// lines are summed into the total: 500 + 180 + 350 = 1,030.00.
TEST_F(RegisterTest, FirstActivationProposesTheControlNumberAndFindsExaminerAndPackage)
{
    openRegister(row(), [](frmPERegister *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Registration Entry"));
        EXPECT_EQ(w->txtSname->text(), QStringLiteral("DELA CRUZ"));
        EXPECT_TRUE(w->optStatus[1]->isChecked());
        EXPECT_EQ(w->txtBirth->text(), QStringLiteral("03/14/1985"));
        // The age is recomputed with the same helper, so the check holds on any day it runs.
        EXPECT_EQ(w->txtAge->text(), QString::number(ModFunc_AgeFromDate(QStringLiteral("03/14/1985"))));
        // The search row's control number gives way to the server's proposal: the one after
        // the highest used, C-26008 of a cancelled request included.
        EXPECT_EQ(w->txtControlNo->text(), QStringLiteral("C-26009"));
        EXPECT_EQ(w->focusWidget(), w->txtControlNo);
        EXPECT_EQ(w->txtDoctorID->text(), QStringLiteral("D002"));
        EXPECT_EQ(w->txtExaminer->text(), QStringLiteral("VILLANUEVA, CARMEN ORTIZ"));
        EXPECT_TRUE(w->cmdSave->isEnabled());
        EXPECT_EQ(w->txtPackageCode->text(), QStringLiteral("PKG-ANN"));
        EXPECT_EQ(w->txtPackageName->text(), QStringLiteral("ANNUAL PHYSICAL EXAMINATION"));
        EXPECT_EQ(lines(w->grdDetails), (QStringList{"MD|MD01|PHYSICAL EXAMINATION|500.00", "LB|LB01|COMPLETE BLOOD COUNT|180.00",
                                                     "XR|XR01|CHEST PA|350.00"}));
        // The column header is compared with its trailing blank, exactly as the grid holds it.
        EXPECT_EQ(w->grdDetails->textMatrix(0, 1), QStringLiteral("Revenue Center "));
        EXPECT_EQ(w->lblTotal->text(), QStringLiteral(" 1,030.00"));
        // Not a walk-in: the account stays locked, its button hidden, the other request unseen.
        EXPECT_TRUE(locked(w->txtCode));
        EXPECT_FALSE(w->cmdSearchAccount->isVisible());
        EXPECT_FALSE(w->cmdOther->isVisible());
        EXPECT_FALSE(w->Valid_PreviewsRow());
    });
    // Checked after the window closes, so every scripted step must have been used by then.
    EXPECT_TRUE(script.done());
}

TEST_F(RegisterTest, WithoutAProposalTheControlNumberIs00001AndWithoutPackageTheCategoryStaysEmpty)
{
    ProcedureSpy spy;
    // Answering the last-control-number function with an empty recordset leaves the server without
    // a proposal. The window then falls back to 00001.
    spy.answer(QStringLiteral("Vestrel.dbo.fn_GetLastControlNum"), Recordset({QStringLiteral("CtrlNum")}, {}));
    // The visit has neither a doctor nor a package code, so no examiner or package is found and
    // the total stays 0.00.
    addVisit(QStringLiteral("500041B"), QStringLiteral("100001"), QString(), QString());
    openRegister(row(QStringLiteral("500041B")), [](frmPERegister *w) {
        EXPECT_EQ(w->txtControlNo->text(), QStringLiteral("00001"));
        EXPECT_EQ(w->txtPackageCode->text(), QString());
        EXPECT_EQ(w->lblTotal->text(), QStringLiteral(" 0.00"));
        EXPECT_EQ(w->txtExaminer->text(), QString());
        // The save button follows the examiner box both ways: filling the box enables it and
        // clearing the box disables it again.
        EXPECT_FALSE(w->cmdSave->isEnabled()) << "no examiner yet";
        w->txtExaminer->setText(QStringLiteral("REYES, ANTONIO LIM"));
        EXPECT_TRUE(w->cmdSave->isEnabled()) << "the save follows the examiner";
        w->txtExaminer->clear();
        EXPECT_FALSE(w->cmdSave->isEnabled());
    });
}

TEST_F(RegisterTest, OnlyTheExactWordWalkinUnlocksTheAccount)
{
    const struct {
        const char *idNum;
        bool walkIn;
    } cases[] = {{"WALKIN", true}, {"walkin", false}, {" WALKIN", false}};
    for (const auto &c : cases) {
        // Each case opens a fresh window on a row with hospital number 100004.
        openRegister(row(QString::fromLatin1(c.idNum), QStringLiteral("100004")), [&c](frmPERegister *w) {
            EXPECT_EQ(!locked(w->txtCode), c.walkIn) << c.idNum;
            EXPECT_EQ(w->cmdSearchAccount->isVisible(), c.walkIn) << c.idNum;
        });
    }
}

TEST_F(RegisterTest, ThePackagePickIsExactOrAListAndCancelChangesNothing)
{
    ProcedureSpy spy;
    // Only the package search procedure is watched, so its arguments can be read after the exact
    // lookup.
    spy.watch(QStringLiteral("Build_file.dbo.Help_SearchAdmPackage"));
    openRegister(row(QStringLiteral("500040B"), QStringLiteral("100001"), QStringLiteral("F")), [&](frmPERegister *w) {
        // Drops the calls made while the window opened, so first() is the lookup triggered by
        // Enter.
        spy.clear();
        // Exact: Enter in the box.
        typeInto(w->txtPackageCode, QStringLiteral("pkg-us"));
        enter(w->txtPackageCode);
        EXPECT_EQ(w->txtPackageName->text(), QStringLiteral("ULTRASOUND PACKAGE"));
        EXPECT_EQ(lines(w->grdDetails), QStringList{"US|US01|WHOLE ABDOMEN ULTRASOUND|1500.00"});
        EXPECT_EQ(w->lblTotal->text(), QStringLiteral(" 1,500.00"));
        ASSERT_FALSE(spy.calls().isEmpty());
        // The typed code arrives uppercased, beside the sex letter taken from the row's F.
        EXPECT_EQ(spy.calls().first().args, (QStringList{"1", "PKG-US", "F"})) << "the sex letter of a female";

        // Not exact: the list, then a pick.
        script.onModal(QStringLiteral("frmHelpSearch"), [](QDialog *d) {
            EXPECT_EQ(controls::text(d, QStringLiteral("lblCaption")), QStringLiteral("List Of Packages "));
            EXPECT_EQ(controls::text(d, QStringLiteral("txtSearch")), QStringLiteral("PRE-EMP"));
            auto *g = d->findChild<Grid *>(QStringLiteral("gridRecord"));
            ASSERT_NE(g, nullptr);
            // Row 0 is the grid's header, so the scan starts at row 1.
            for (int r = 1; r < g->rows(); ++r)
                EXPECT_NE(g->textMatrix(r, 1), QStringLiteral("PKG-PEM")) << "a male package for a female";
            for (int r = 1; r < g->rows(); ++r)
                if (g->textMatrix(r, 1) == QLatin1String("PKG-PEF"))
                    g->setRow(r);
            controls::click(d, QStringLiteral("cmdSelect"));
        });
        typeInto(w->txtPackageCode, QStringLiteral("PRE-EMP"));
        w->cmdSearch->click();
        EXPECT_EQ(w->txtPackageCode->text(), QStringLiteral("PKG-PEF"));
        EXPECT_EQ(w->grdDetails->rows(), 7);
        // The total of the lines posted; the package's own price beside it.
        EXPECT_EQ(w->lblTotal->text(), QStringLiteral(" 2,470.00"));
        EXPECT_EQ(w->lblPackagePrice->text(), QStringLiteral("Package price 2,400.00"));

        // Cancelled: the typed code stays, everything else as it was.
        script.onModal(QStringLiteral("frmHelpSearch"), [](QDialog *d) { controls::click(d, QStringLiteral("cmdCancel")); });
        typeInto(w->txtPackageCode, QStringLiteral("PKG-"));
        w->cmdSearch->click();
        EXPECT_EQ(w->txtPackageCode->text(), QStringLiteral("PKG-"));
        EXPECT_EQ(w->txtPackageName->text(), QStringLiteral("PRE-EMPLOYMENT PACKAGE (FEMALE)"));
    });
    EXPECT_TRUE(script.done());
}

TEST_F(RegisterTest, AControlNumberOfAnotherExamineeIsEmptiedWithTheFocusBack)
{
    openRegister(row(), [this](frmPERegister *w) {
        // The lowercase entry still matches another examinee's number, so the comparison ignores
        // letter case.
        script.expect(QStringLiteral("You have entered a duplicate Control No.\n(SANTOS, MARIA)"), QStringLiteral("Message"),
                      MsgResult::OK);
        typeInto(w->txtControlNo, QStringLiteral("c-26003"));
        QTest::keyClick(w->txtControlNo, Qt::Key_Tab);
        // Delivers the posted events, so the check run on leaving the box and its message happen
        // before the expectations below.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(w->txtControlNo->text(), QString());
        EXPECT_EQ(w->focusWidget(), w->txtControlNo);

        // The examinee's own number, and a cancelled registration's, pass.
        for (const char *accepted : {"C-26001", "C-26008"}) {
            typeInto(w->txtControlNo, QString::fromLatin1(accepted));
            // Enter on an accepted number moves the focus on and leaves the text as typed.
            enter(w->txtControlNo);
            EXPECT_EQ(w->txtControlNo->text(), QString::fromLatin1(accepted));
            EXPECT_NE(w->focusWidget(), w->txtControlNo) << accepted;
        }
    });
}

// A number that reads as another examinee's is his, typed or pasted: DELA
// ROSA's C-26004 written alike for DELA CRUZ. A letter that only looks
// Latin is refused in words, at the box as at the save, before the server
// is asked. Either way the box is emptied and the focus brought back.
TEST_F(RegisterTest, ALookAlikeOfAnotherExamineesControlNumberIsRefusedTypedOrPasted)
{
    const QString taken = QStringLiteral("You have entered a duplicate Control No.\n(DELA ROSA, PEDRO)");
    const QString cyrillic = QStringLiteral("\u0421-26004");
    // The refusal quotes the offending character and its code point, and it is shown instead of
    // the duplicate message.
    const QString unreadable = QStringLiteral("Control No. \u0421-26004 holds \"\u0421\" (U+0421), which is none of the letters "
                                              "A to Z, the digits 0 to 9 or the signs of the keyboard. Type the control number again.");
    openRegister(row(), [&](frmPERegister *w) {
        QLineEdit *box = w->txtControlNo;
        // Scripts the given message, tabs out of the box and flushes posted events. It then checks
        // that the message came, the box was emptied and the focus stayed on it.
        const auto leaveWith = [&](const QString &message, const std::string &what) {
            script.expect(message, QStringLiteral("Message"), MsgResult::OK);
            QTest::keyClick(box, Qt::Key_Tab);
            QCoreApplication::sendPostedEvents();
            EXPECT_TRUE(script.done()) << what;
            EXPECT_EQ(box->text(), QString()) << what;
            EXPECT_EQ(w->focusWidget(), box) << what;
        };
        // The variants that read as C-26004, plus the one holding a non-Latin letter. Each of them
        // is tried both typed and pasted.
        const QStringList written = lookAlikesOf(QStringLiteral("C-26004")) << cyrillic;
        for (const QString &control : written)
            for (const bool pasted : {false, true}) {
                box->clear();
                if (pasted)
                    EXPECT_TRUE(pasteBy(PasteRoad::CtrlV, box, control));
                else
                    typeCharacters(box, control);
                leaveWith(control == cyrillic ? unreadable : taken,
                          control.toStdString() + (pasted ? " pasted" : " typed"));
            }

        // The two save procedures and the duplicate check are all watched. The refusal must come
        // before any of them is called.
        ProcedureSpy spy;
        spy.watch(QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster"))
            .watch(QStringLiteral("VESTREL..spVes_SaveRequest_New"))
            .watch(QStringLiteral("VESTREL..spVes_DuplicateControlNo"));
        // setText skips the checks made while typing, so only the save's own check can refuse this
        // text.
        box->setText(cyrillic);
        script.expect(unreadable, QStringLiteral("Message"), MsgResult::OK);
        w->cmdSave->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(box->text(), QString());
        EXPECT_TRUE(spy.calls().isEmpty());
    });
    // The refused save stored no request for the examinee.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE IDNum = '500040B'")).toInt(), 0);
}

TEST_F(RegisterTest, EscAndCancelCloseWithoutTheControlNumberCheck)
{
    // The box holds another examinee's number, but no message is scripted. Closing by Esc or by
    // Cancel must therefore skip the duplicate check.
    for (const bool esc : {true, false}) {
        openRegister(row(), [esc](frmPERegister *w) {
            typeInto(w->txtControlNo, QStringLiteral("C-26003"));
            if (esc)
                QTest::keyClick(w->txtControlNo, Qt::Key_Escape);
            else
                QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
            EXPECT_FALSE(w->isVisible());
        });
        // A closed window is unloaded, so the form registry no longer holds it.
        EXPECT_EQ(Forms::instance().existing(QStringLiteral("frmPERegister")), nullptr) << "closed is unloaded";
    }
}

TEST_F(RegisterTest, TheWalkInAccountPickRefusesAnAccountThatMayNotBeCharged)
{
    // Adds a company that the account pick refuses with "Invalid Account Code...".
    db().exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoCompany (CompanyID, Company, AccountNum, Status, Class) "
                             "VALUES ('SUS', 'SUSPENDED TRADING', 'AR-9009', 'A', 'S')"));
    openRegister(row(QStringLiteral("WALKIN"), QStringLiteral("100004")), [this](frmPERegister *w) {
        const QString code = w->txtCode->text(), company = w->txtCompany->text();
        script.expect(QStringLiteral("Invalid Account Code..."));
        typeInto(w->txtCode, QStringLiteral("SUS"));
        w->cmdSearchAccount->click();
        // After a refusal the typed code stays in the box and the company is unchanged.
        EXPECT_EQ(w->txtCode->text(), QStringLiteral("SUS"));
        EXPECT_EQ(w->txtCompany->text(), company);

        // An unknown code opens the code search list. Cancelling it leads to the "does not exist"
        // message.
        script.onModal(QStringLiteral("frmCodeSearch"), cancel())
            .expect(QStringLiteral("Account Code does not exist..."));
        typeInto(w->txtCode, QStringLiteral("ZZZ"));
        w->cmdSearchAccount->click();
        EXPECT_EQ(w->txtCode->text(), QStringLiteral("ZZZ"));

        // A company code, typed in lowercase, is replaced by that company's account number, and
        // the company name is filled in.
        typeInto(w->txtCode, QStringLiteral("hfi"));
        w->cmdSearchAccount->click();
        EXPECT_EQ(w->txtCode->text(), QStringLiteral("AR-1003"));
        EXPECT_EQ(w->txtCompany->text(), QStringLiteral("HARBOUR FOODS INC."));
        // Picked again with the account number the box now holds: found without a list.
        w->cmdSearchAccount->click();
        EXPECT_EQ(w->txtCode->text(), QStringLiteral("AR-1003"));
        EXPECT_EQ(w->txtCompany->text(), QStringLiteral("HARBOUR FOODS INC."));
        EXPECT_TRUE(script.done());
        Q_UNUSED(code);
    });
}

// The examiner's name is stored with a trailing blank, and it is compared with that blank.
TEST_F(RegisterTest, TheExaminerPickFillsCodeAndName)
{
    openRegister(row(), [this](frmPERegister *w) {
        script.onModal(QStringLiteral("frmCodeSearch"), choose(QStringLiteral("D003")));
        w->cmdExaminer->click();
        EXPECT_EQ(w->txtDoctorID->text(), QStringLiteral("D003"));
        EXPECT_EQ(w->txtExaminer->text(), QStringLiteral("HALVORSEN, ERIK "));
    });
    EXPECT_TRUE(script.done());
}

TEST_F(RegisterTest, TheHiddenOtherRequestChecksAndHandsTheExamineeOn)
{
    openRegister(row(), [this](frmPERegister *w) {
        // Both messages are scripted in the order the checks run: the examiner first, then the
        // control number.
        script.expect(QStringLiteral("Cannot proceed if MEDICAL EXAMINER is blank"), QStringLiteral("Message"), MsgResult::OK)
            .expect(QStringLiteral("Cannot proceed if CONTROL NO. is blank."), QStringLiteral("Message"), MsgResult::OK);
        w->txtExaminer->clear();
        w->cmdOther->click();
        // Each refusal returns the focus to the blank box that caused it.
        EXPECT_EQ(w->focusWidget(), w->txtExaminer);
        w->txtControlNo->clear();
        w->cmdOther->click();
        EXPECT_EQ(w->focusWidget(), w->txtControlNo);
        EXPECT_TRUE(script.done());

        w->txtControlNo->setText(QStringLiteral("C-77 "));
        w->txtExaminer->setText(QStringLiteral("REYES, ANTONIO LIM"));
        w->txtDoctorID->setText(QStringLiteral("D001"));
        // The list reads the registration's boxes, untrimmed (the control number's
        // box holds no blank), and its examiner's code while open.
        QStringList handed;
        script.onModal(QStringLiteral("frmOtherRequest"), [&handed](QDialog *d) {
            for (const char *box : {"txtHospNo", "txtControlNo", "txtSname", "txtFname", "txtMname"})
                handed << controls::text(d, QString::fromLatin1(box));
            // Read while the list is open, which shows the registration is still loaded at that
            // moment.
            handed << controls::text(Forms::instance().existing(QStringLiteral("frmPERegister")), QStringLiteral("txtDoctorID"));
            d->reject();
        });
        w->cmdOther->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(handed, (QStringList{"100001", "C-77", "DELA CRUZ", "JUAN", "SANTOS", "D001"}));
    });
}

TEST_F(RegisterTest, TheOtherRequestOfABuildWithoutItSaysSo)
{
    // A factory that returns null makes the button report that the form is not available.
    Forms::instance().registerForm(QStringLiteral("frmOtherRequest"), [] { return nullptr; });
    openRegister(row(), [this](frmPERegister *w) {
        script.expect(kNotAvailable);
        w->cmdOther->click();
        EXPECT_TRUE(script.done());
    });
}

TEST_F(PackageTest, TheOtherRequestOpensTheSectionExamListOfTheExaminee)
{
    openRegister(row(), [this](frmPERegister *w) {
        QStringList shown;
        script.onModal(QStringLiteral("frmOtherRequest"), [&shown](QDialog *d) {
            for (const char *box : {"txtHospNo", "txtControlNo", "txtSname"})
                shown << controls::text(d, QString::fromLatin1(box));
            controls::click(d, QStringLiteral("cmdCancel"));
        });
        w->cmdOther->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(shown, (QStringList{"100001", "C-26009", "DELA CRUZ"}));
        EXPECT_TRUE(w->isVisible()) << "the registration stays while the list is open and after";
    });
}

}  // namespace tst_register
