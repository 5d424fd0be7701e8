/*
 * Drives the out-patient index form through the fixture's openIndex, type and controls helpers,
 * and checks how its search, pick and new buttons, its result grid and its name boxes react to
 * typed text and clicks. Each test opens a fresh index, fills the hospital number or name boxes,
 * clicks a button by its object name and reads grid cells back, taking the hospital number from
 * column 3. ScriptedMessages objects answer the message boxes and modal dialogs a click is
 * expected to raise, so each expect or onModal is set before the action that shows it. Two small
 * helpers read a button's enabled state by its index and find the grid by name.
 */
#include <QPushButton>

#include "app/ModFunc.h"
#include "platform/ui/Grid.h"
#include "registration/RegistrationFixture.h"

namespace tst_index {

using namespace platform;
using registration::frmOutPatientIndex;

namespace {

// Expected when a pick lands on a row that names no patient; kNoPatients is expected when a search
// returns no rows.
const QString kNoNames = QStringLiteral("Sorry There Are No Names On The List...");
const QString kNoPatients = QStringLiteral("No Patients Found.");

// Buttons are named Command1_<n>, and the tests use 0 as search, 1 as pick and 3 as new, so
// enabled(w, 1) asks whether picking is allowed.
bool enabled(QWidget *w, int button)
{
    return controls::find(w, QStringLiteral("Command1_%1").arg(button))->isEnabled();
}

Grid *grid(QWidget *w)
{
    return w->findChild<Grid *>(QStringLiteral("grdPatient"));
}

}  // namespace

using IndexTest = RegistrationTest;

// On opening, the caption is the default form type and search, pick and new are all disabled,
// though new is visible. The grid holds a title row and one empty data row across seven columns.
TEST_F(IndexTest, ButtonStatesFollowTheNameBoxesAndTheSearches)
{
    frmOutPatientIndex *w = openIndex();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("New Registration"));
    EXPECT_FALSE(enabled(w, 0));
    EXPECT_FALSE(enabled(w, 1));
    EXPECT_FALSE(enabled(w, 3));
    EXPECT_TRUE(controls::find(w, QStringLiteral("Command1_3"))->isVisibleTo(w));
    // A title row plus one blank data row, so even an empty list has a row 1 that can be selected.
    EXPECT_EQ(grid(w)->rows(), 2);
    EXPECT_EQ(grid(w)->cols(), 7);

    // A hospital number alone enables "&Search", as a name does.
    type(w, QStringLiteral("txtHospitalNumber"), QStringLiteral("100001"));
    EXPECT_TRUE(enabled(w, 0));
    type(w, QStringLiteral("txtName_0"), QStringLiteral("dela"));
    // The name box upper-cases as it is typed: "dela" is stored as "DELA".
    EXPECT_EQ(controls::text(w, QStringLiteral("txtName_0")), QStringLiteral("DELA"));
    EXPECT_TRUE(enabled(w, 0));

    // The number box wins over the names.
    controls::click(w, QStringLiteral("Command1_0"));
    EXPECT_EQ(grid(w)->rows(), 2);
    EXPECT_EQ(grid(w)->textMatrix(0, 3), QStringLiteral("Hospital #"));
    EXPECT_EQ(grid(w)->textMatrix(1, 3), QStringLiteral("100001"));
    // A finished search disables itself until the boxes change, while pick and new become
    // available.
    EXPECT_FALSE(enabled(w, 0));
    EXPECT_TRUE(enabled(w, 1));
    EXPECT_TRUE(enabled(w, 3));

    // Blanks in the number box still search by number, for an empty one: nothing,
    // and the earlier rows stay in the disabled grid.
    controls::setText(w, QStringLiteral("txtHospitalNumber"), QStringLiteral("   "));
    type(w, QStringLiteral("txtName_0"), QStringLiteral("DELA"));
    {
        ScriptedMessages script;
        script.expect(kNoPatients, QStringLiteral("Message"), MsgResult::OK);
        controls::click(w, QStringLiteral("Command1_0"));
    }
    // An empty result disables the grid but leaves the previous search's rows in place, and pick
    // stays enabled.
    EXPECT_FALSE(grid(w)->isEnabled());
    EXPECT_EQ(grid(w)->textMatrix(1, 3), QStringLiteral("100001"));
    EXPECT_TRUE(enabled(w, 1));

    // By names: both DELA patients.
    controls::setText(w, QStringLiteral("txtHospitalNumber"), QString());
    type(w, QStringLiteral("txtName_0"), QStringLiteral("DELA"));
    controls::click(w, QStringLiteral("Command1_0"));
    EXPECT_TRUE(grid(w)->isEnabled());
    // The title row plus the two DELA matches, 100001 listed before 100004.
    EXPECT_EQ(grid(w)->rows(), 3);
    EXPECT_EQ(grid(w)->textMatrix(1, 3), QStringLiteral("100001"));
    EXPECT_EQ(grid(w)->textMatrix(2, 3), QStringLiteral("100004"));
}

// The registration dialog is modal, so its fields are read inside the onModal handler, which then
// closes it so the click can return.
TEST_F(IndexTest, PickReadsColumnThreeAndHandsThePatientToTheRegistration)
{
    frmOutPatientIndex *w = openIndex(QStringLiteral("New Registration"), 1);
    // Two words in the last-name box narrow DELA to the single DELA ROSA row, hospital number
    // 100004.
    type(w, QStringLiteral("txtName_0"), QStringLiteral("DELA R"));
    controls::click(w, QStringLiteral("Command1_0"));
    ASSERT_EQ(grid(w)->textMatrix(1, 3), QStringLiteral("100004"));
    // Row 1 is the first data row; the pick reads the hospital number from column 3 of the current
    // row.
    grid(w)->setRow(1);

    ScriptedMessages script;
    QString shownHospNum, shownName, shownOpd;
    script.onModal(QStringLiteral("frmRegistration"), [&](QDialog *d) {
        shownHospNum = controls::text(d, QStringLiteral("txtHospNum"));
        shownName = controls::text(d, QStringLiteral("txtLastname"));
        shownOpd = controls::text(d, QStringLiteral("txtOPDNum"));
        d->close();
    });
    controls::click(w, QStringLiteral("Command1_1"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(w->HospNumber, QStringLiteral("100004"));
    EXPECT_EQ(grid(w)->currentIndex().column(), 1);  // ReturnColumn made current, column 3 read
    EXPECT_EQ(shownHospNum, QStringLiteral("100004"));
    EXPECT_EQ(shownName, QStringLiteral("DELA ROSA"));
    // A patient with no visit today gets the placeholder OPD number until the visit is saved.
    EXPECT_EQ(shownOpd, QStringLiteral("(TO BE GENERATED)"));
    // Once the patient has been handed to the registration, the index hides itself.
    EXPECT_FALSE(w->isVisible());
}

// Neither the blank row left by a failed search nor the title row (row 0) yields a patient: each
// pick shows the No Names message and the index stays open.
TEST_F(IndexTest, PickingNoPatientIsRefused)
{
    frmOutPatientIndex *w = openIndex();
    // The first search finds nothing: the grid's empty row names no patient.
    type(w, QStringLiteral("txtName_0"), QStringLiteral("ZZZ"));
    {
        ScriptedMessages script;
        script.expect(kNoPatients);
        controls::click(w, QStringLiteral("Command1_0"));
        script.expect(kNoNames, QStringLiteral("Input Check"), MsgResult::OK);
        controls::click(w, QStringLiteral("Command1_1"));
        // The title cell is refused the same way.
        grid(w)->setRow(0);
        script.expect(kNoNames);
        w->Pick();
    }
    EXPECT_TRUE(w->isVisible());
}

// A form type other than "New Registration" becomes the caption and hides the New button. Pick
// then only records the hospital number, here 100003 for SANTOS, without opening a registration or
// hiding the index.
TEST_F(IndexTest, FormTypesDecideCaptionNewAndPick)
{
    frmOutPatientIndex *w = openIndex(QStringLiteral("Something Else"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Something Else"));
    EXPECT_FALSE(controls::find(w, QStringLiteral("Command1_3"))->isVisibleTo(w));
    type(w, QStringLiteral("txtName_0"), QStringLiteral("SANTOS"));
    controls::click(w, QStringLiteral("Command1_0"));
    // With nothing scripted, any message or modal that opens would be unexpected.
    ScriptedMessages script;  // nothing may open
    controls::click(w, QStringLiteral("Command1_1"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->HospNumber, QStringLiteral("100003"));
}

// New still works after an empty search, and the registration it opens starts with NEW, the
// placeholder OPD number, male checked and Single.
TEST_F(IndexTest, NewOpensAnEmptyRegistration)
{
    frmOutPatientIndex *w = openIndex();
    type(w, QStringLiteral("txtName_0"), QStringLiteral("ZZZ"));
    ScriptedMessages script;
    script.expect(kNoPatients);
    controls::click(w, QStringLiteral("Command1_0"));
    QStringList seen;
    script.onModal(QStringLiteral("frmRegistration"), [&](QDialog *d) {
        seen << controls::text(d, QStringLiteral("txtHospNum")) << controls::text(d, QStringLiteral("txtOPDNum"))
             << controls::value(d, QStringLiteral("optMale")).toString()
             << controls::text(d, QStringLiteral("cboCivilStatus"));
        d->close();
    });
    controls::click(w, QStringLiteral("Command1_3"));
    // The male option's value, read through toString, is compared as the string "true".
    EXPECT_EQ(seen, (QStringList{"NEW", "(TO BE GENERATED)", "true", "Single"}));
    EXPECT_FALSE(w->isVisible());
}

// Moving focus among the search boxes raises no question. The spelling check runs only when focus
// leaves for the grid, and answering No keeps the focus in the last-name box.
TEST_F(IndexTest, TheSearchBoxesAreReachedFreelyAndTheNameIsCheckedOnTheWayToTheList)
{
    frmOutPatientIndex *w = openIndex();
    auto *last = controls::find(w, QStringLiteral("txtName_0"));
    auto *first = controls::find(w, QStringLiteral("txtName_1"));
    auto *hospNum = qobject_cast<QLineEdit *>(controls::find(w, QStringLiteral("txtHospitalNumber")));
    ScriptedMessages script;
    // With the last name empty, a click into the number box is taken and the digits stay.
    last->setFocus();
    QTest::mouseClick(hospNum, Qt::LeftButton);
    EXPECT_EQ(w->focusWidget(), hospNum);
    QTest::keyClicks(hospNum, QStringLiteral("100003"));
    EXPECT_EQ(hospNum->text(), QStringLiteral("100003"));
    controls::click(w, QStringLiteral("Command1_0"));
    EXPECT_EQ(grid(w)->textMatrix(1, 3), QStringLiteral("100003"));
    // A partial last name asks nothing while the clerk moves among the boxes.
    controls::setText(w, QStringLiteral("txtHospitalNumber"), QString());
    type(w, QStringLiteral("txtName_0"), QStringLiteral("SAN"));
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(w->focusWidget(), first);
    QTest::mouseClick(last, Qt::LeftButton);
    QTest::mouseClick(hospNum, Qt::LeftButton);
    EXPECT_EQ(w->focusWidget(), hospNum);
    EXPECT_TRUE(script.done());
    // Leaving for the list, a name the hospital does not know is asked about; No keeps the focus.
    type(w, QStringLiteral("txtName_0"), QStringLiteral("XAVIERR"));
    script.expect(QStringLiteral("The lastname ' XAVIERR ' may not be spelled correctly. Select the 'Yes' botton if "
                                 "correct or 'No' botton if not..."),
                  MsgResult::No);
    // mayMoveFocusTo is the check run before focus reaches the grid. An unknown last name raises
    // the spelling question, and the No answer makes it return false.
    EXPECT_FALSE(w->mayMoveFocusTo(grid(w)));
    EXPECT_EQ(w->focusWidget(), last);
    // The buttons never run it.
    script.expect(kNoPatients);
    // A real mouse click on Search with the same unknown name skips the spelling question and goes
    // straight to the search, which shows only the No Patients message.
    QTest::mouseClick(controls::find(w, QStringLiteral("Command1_0")), Qt::LeftButton);
    EXPECT_TRUE(script.done());
}

// Seeds a patient whose names carry an apostrophe and an accented letter, to check that both
// survive the boxes and the search.
TEST_F(IndexTest, KeysAreCapitalsAndNamesKeepApostrophesAndEveryLetter)
{
    db().exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) VALUES ('200001', ?, ?)"),
              {QStringLiteral("O'BRIEN"), QStringLiteral("JOSÉ")});
    frmOutPatientIndex *w = openIndex();
    // The number box upper-cases letters and keeps the apostrophe: "ab'1" becomes "AB'1".
    type(w, QStringLiteral("txtHospitalNumber"), QStringLiteral("ab'1"));
    EXPECT_EQ(controls::text(w, QStringLiteral("txtHospitalNumber")), QStringLiteral("AB'1"));
    // typeKeys sends real keystrokes, so the name box drops the digit and keeps the accented
    // letter: "josé 2x" becomes "JOSÉ X".
    typeKeys(controls::find(w, QStringLiteral("txtName_1")), QStringLiteral("josé 2x"));
    EXPECT_EQ(controls::text(w, QStringLiteral("txtName_1")), QStringLiteral("JOSÉ X"));
    // "O'B" finds O'BRIEN.
    controls::setText(w, QStringLiteral("txtHospitalNumber"), QString());
    controls::setText(w, QStringLiteral("txtName_1"), QString());
    // The apostrophe has to reach the query intact for "O'B" to match O'BRIEN.
    type(w, QStringLiteral("txtName_0"), QStringLiteral("o'b"));
    EXPECT_EQ(controls::text(w, QStringLiteral("txtName_0")), QStringLiteral("O'B"));
    controls::click(w, QStringLiteral("Command1_0"));
    EXPECT_EQ(grid(w)->textMatrix(1, 0), QStringLiteral("O'BRIEN"));
    EXPECT_EQ(grid(w)->textMatrix(1, 3), QStringLiteral("200001"));
}

// Escape pressed in a name box closes the whole index.
TEST_F(IndexTest, EscapeClosesTheIndex)
{
    frmOutPatientIndex *w = openIndex();
    controls::find(w, QStringLiteral("txtName_1"))->setFocus();
    QTest::keyClick(controls::find(w, QStringLiteral("txtName_1")), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// The list's headings, sex and birth date are compared with the patient's stored row rather than
// with fixed text.
TEST_F(IndexTest, TheListShowsHeadingsSexAndDatesAsTheFormsDo)
{
    frmOutPatientIndex *w = openIndex();
    type(w, QStringLiteral("txtName_0"), QStringLiteral("DELA"));
    controls::click(w, QStringLiteral("Command1_0"));
    const QStringList headings{"Last Name", "First Name", "Middle Name", "Hospital #", "Sex", "Birth Date", "Address"};
    for (int c = 0; c < headings.size(); ++c)
        EXPECT_EQ(grid(w)->textMatrix(0, c), headings[c]);
    ASSERT_EQ(grid(w)->textMatrix(1, 3), QStringLiteral("100001"));
    const Recordset m = db().query(QStringLiteral("SELECT Sex, BirthDate FROM Patient_Data.tbMaster WHERE HospNum = '100001'"));
    // Sex code M is shown as Male, and any other code as Female.
    EXPECT_EQ(grid(w)->textMatrix(1, 4), m.text(QStringLiteral("Sex")) == QLatin1String("M") ? "Male" : "Female");
    EXPECT_EQ(grid(w)->textMatrix(1, 5), ModFunc_ParseDate(m.value(QStringLiteral("BirthDate"))).toString("MM/dd/yyyy"));
    // MM/dd/yyyy always gives ten characters, so month and day are zero-padded, as in 03/14/1985.
    EXPECT_EQ(grid(w)->textMatrix(1, 5).size(), 10);
}

}  // namespace tst_index
