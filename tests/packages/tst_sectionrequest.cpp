/*
 * Tests the exam-request windows over every test backend. The spy answers each section's exam
 * procedure and, in some tests, the log-book save procedure. The tests then tick rows in a section
 * list, read the requested list the window builds, save, and check the rows written to the
 * log-book table. `open` shows a window with a fixed patient, and the small helpers find a
 * section's list, tick an exam by its description or double-click a requested entry.
 * `PackageRoadTest` starts from the registration window and handles the request window it opens
 * modally.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>

#include "packages/RequestWindows.h"
#include "platform/db/Database.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_sectionrequest {

using namespace requesttest;
using platform::DbConfig;
using platform::Form;
using platform::Recordset;
namespace controls = platform::controls;

namespace {

// The procedure whose answer fills section 0's list; its exams are saved under section XR.
const QString kXray = QStringLiteral("STATION..XrayExams");
const QString kLogBook = QStringLiteral("VESTREL..spVes_Save2LogBook");
// Every list entry puts exactly these 150 blanks between the description and the four-character
// code field.
const QString kBlanks(150, QLatin1Char(' '));

// Builds the two-column shape the exam procedures are answered with: one row per exam, description
// first, then code.
Recordset exams(const QList<QStringList> &rows)
{
    return rowsOf({"Description", "code"}, rows);
}

class SectionRequestTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // Each test gets a new client and closes it afterwards, so no window or spy answer carries
    // over into the next test.
    void SetUp() override { freshClient(); }
    void TearDown() override { closeClient(); }

    // Reached through the `TestDatabase` member, which is built for the backend this instance of
    // the suite runs on.
    platform::Database &db() { return t.db(); }

    // The window as its opener fills it, shown.
    Form *open(const char *name, const QString &hospNo = QStringLiteral("H0003"))
    {
        // Takes the window from the forms registry by its name. The three name boxes get fixed
        // text, and the hospital number defaults to the one the save tests expect in `HospNum`.
        Form *w = platform::Forms::instance().form(QString::fromLatin1(name));
        controls::setText(w, "txtSname", "O'NEIL");
        controls::setText(w, "txtFname", "JOSE");
        controls::setText(w, "txtMname", "TAN");
        controls::setText(w, "txtHospNo", hospNo);
        w->show();
        return w;
    }
public:
    // Public so `PackageRoadTest` can reach a request window's lists. Section `n` is the list
    // named `lstExams` with index `n`; the tab test ties 0, 3 and 6 to the X-Ray, CT-Scan and
    // Heart Station headings.
    static QListWidget *list(Form *w, int section)
    {
        return control<QListWidget>(w, controls::indexedName("lstExams", section));
    }

protected:
    // The list of what has been requested. Ticking a section row appends an entry here, and
    // unticking removes it.
    static QListWidget *requested(Form *w) { return control<QListWidget>(w, "lstAddExams"); }
    // The texts of all rows in order, so a whole list can be compared with one expectation.
    static QStringList texts(QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // The row of the section list whose description begins so.
    static QListWidgetItem *exam(Form *w, int section, const QString &description)
    {
        QListWidget *l = list(w, section);
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text().startsWith(description))
                return l->item(i);
        ADD_FAILURE() << description.toStdString();
        return nullptr;
    }
    // Sets the check state directly; the window reacts to that change as it would to a user's
    // tick.
    static void tick(Form *w, int section, const QString &description, bool on = true)
    {
        exam(w, section, description)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Double-clicks row `row` of the requested list, aiming 20 pixels in from its left edge at the
    // row's vertical centre.
    static void doubleClick(Form *w, int row)
    {
        QListWidget *l = requested(w);
        QApplication::processEvents();  // the list lays its rows out late
        const QRect rect = l->visualItemRect(l->item(row));
        const QPoint at(rect.left() + 20, rect.center().y());
        // A user's double click: a click, then the second press that the system reports as double.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    }
    // Ordered by `LogID`, so rows come back in the order the save wrote them.
    Recordset logBook()
    {
        return db().query("SELECT HospNum, ItemID, Description, SectionID, DoctorID, UserID FROM Vestrel.tbVestrelLogBook "
                          "ORDER BY LogID");
    }
    // Each saved row as "SectionID:ItemID", for example "XR:X2", so a whole save can be compared
    // with one list.
    QStringList logBookItems()
    {
        QStringList out;
        const Recordset rs = logBook();
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.textAt(r, "SectionID") + QLatin1Char(':') + rs.textAt(r, "ItemID");
        return out;
    }

    // Initialised during construction, before `SetUp`, from the backend this instance was given.
    TestDatabase t{GetParam()};
};

// The section list sorts case-insensitively, so "ankle…", "BONE…", "CERVICAL…" and "DENTAL…" land
// at positions 0 to 3. A requested entry repeats the list row and adds the position padded to four
// characters and then the section: "ankle ap/lat" + 150 blanks + "X   " + "0   XR".
TEST_P(SectionRequestTest, EntriesCarryTheCutDescriptionTheCodeFieldAndThePosition)
{
    const QString twenty = QStringLiteral("BONE AGE STUDY (HAND");                             // 20
    const QString fifty = QStringLiteral("CERVICAL SPINE APL WITH OBLIQUES AND FLEXION VIEWS");  // 50
    ASSERT_EQ(twenty.size(), 20);
    ASSERT_EQ(fifty.size(), 50);
    ProcedureSpy spy;
    // Listed out of order: the list sorts them by text, case ignored.
    spy.answer(kXray, exams({{fifty, "XR1234"}, {"ankle ap/lat", "X"}, {twenty, "X004"}, {"DENTAL PANORAMIC", QString()}}));
    Form *w = open("frmOutRequest");

    // One expected exam: its cut description, the four-character field shown in the list, the code
    // that is saved, and its sorted position.
    struct Row {
        const char *name;
        QString description, codeField, code;
        int position;
    };
    const Row rows[] = {
        {"one-character code padded", "ankle ap/lat", "X   ", "X", 0},
        {"twenty characters whole, four-character code fills the field", twenty, "X004", "X004", 1},
        {"fifty characters cut to 35, six-character code whole", fifty.left(35), "XR1234", "XR1234", 2},
        {"a missing code leaves the field blank", "DENTAL PANORAMIC", "    ", "", 3},
    };
    ASSERT_EQ(list(w, 0)->count(), 4);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The fifty-character description shows only its first 35 characters, while the
        // six-character code is shown whole.
        EXPECT_EQ(list(w, 0)->item(r.position)->text(), r.description + kBlanks + r.codeField);
        tick(w, 0, r.description);
        EXPECT_EQ(requested(w)->item(requested(w)->count() - 1)->text(),
                  r.description + kBlanks + r.codeField + QString::number(r.position) + QStringLiteral("   XR"));
    }

    // Saving closes the window and writes one log-book row per requested entry, in ticking order.
    // The empty code is saved as empty text, and the description is saved trimmed.
    controls::click(w, "cmdSave");
    EXPECT_FALSE(isOpen("frmOutRequest"));
    const Recordset saved = logBook();
    ASSERT_EQ(saved.recordCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(saved.textAt(i, "HospNum"), "H0003");
        EXPECT_EQ(saved.textAt(i, "ItemID"), rows[i].code);
        EXPECT_EQ(saved.textAt(i, "Description"), rows[i].description.trimmed());
        EXPECT_EQ(saved.textAt(i, "SectionID"), "XR");
        EXPECT_EQ(saved.textAt(i, "DoctorID"), "");  // the out-patient road has no doctor
        EXPECT_EQ(saved.textAt(i, "UserID"), "EMP07");
    }
}

// There are seven tabs, `lblExam0` to `lblExam6`. The selected tab is teal with pale yellow text
// and the others are black with white text; only the selected section's list is visible, and the
// heading starts with a blank.
TEST_P(SectionRequestTest, ATabShowsItsListUnderItsHeadingInTheSelectedColours)
{
    Form *w = open("frmOtherRequest");
    auto tab = [w](int i) { return control<QLabel>(w, controls::indexedName("lblExam", i)); };
    auto expectSelected = [&](int selected, const char *heading) {
        // All seven sections are checked on each step, so a click must also deselect the tab that
        // was selected before.
        for (int j = 0; j < 7; ++j) {
            SCOPED_TRACE(j);
            const QPalette p = tab(j)->palette();
            EXPECT_EQ(p.color(QPalette::Window), j == selected ? QColor(0, 128, 128) : QColor(Qt::black));
            EXPECT_EQ(p.color(QPalette::WindowText), j == selected ? QColor(255, 255, 192) : QColor(Qt::white));
            EXPECT_EQ(list(w, j)->isVisible(), j == selected);
            // No spy answer is set here, so these lists are filled from the test database itself.
            EXPECT_GT(list(w, j)->count(), 0);  // every section's list is read at load
        }
        EXPECT_EQ(controls::text(w, "lblHeading"), heading);
    };
    expectSelected(0, " X-Ray Section");
    QTest::mouseClick(tab(6), Qt::LeftButton);
    expectSelected(6, " Heart Station Section");
    QTest::mouseClick(tab(3), Qt::LeftButton);
    expectSelected(3, " CT-Scan Section");
}

TEST_P(SectionRequestTest, UntickingRemovesTheRequestAndTickingAgainRequestsItOnce)
{
    ProcedureSpy spy;
    spy.answer(kXray, exams({{"CHEST PA", "X1"}, {"SKULL AP/LAT", "X2"}, {"PELVIS AP", "X3"}}));
    Form *w = open("frmOutRequest");
    tick(w, 0, "CHEST PA");
    tick(w, 0, "SKULL AP/LAT");
    // Unticking removes only that exam's entry; "SKULL AP/LAT" stays. Ticking "CHEST PA" again
    // adds it once, at the end, after "SKULL AP/LAT".
    tick(w, 0, "CHEST PA", false);
    EXPECT_EQ(requested(w)->count(), 1);
    tick(w, 0, "CHEST PA");
    tick(w, 0, "PELVIS AP");
    // The requested order is now SKULL, CHEST, PELVIS, so row 1 is "CHEST PA".
    ASSERT_EQ(requested(w)->count(), 3);

    // Double-clicking the middle entry un-ticks its exam; the others keep their order.
    doubleClick(w, 1);
    EXPECT_EQ(exam(w, 0, "CHEST PA")->checkState(), Qt::Unchecked);
    EXPECT_EQ(exam(w, 0, "SKULL AP/LAT")->checkState(), Qt::Checked);
    EXPECT_EQ(exam(w, 0, "PELVIS AP")->checkState(), Qt::Checked);
    const QStringList left = texts(requested(w));
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].startsWith("SKULL AP/LAT"));
    EXPECT_TRUE(left[1].startsWith("PELVIS AP"));

    controls::click(w, "cmdSave");
    EXPECT_EQ(logBookItems(), QStringList({"XR:X2", "XR:X3"}));  // in ticking order, one row each
}

// The spy only watches the log-book procedure here; an empty list must not call it at all.
TEST_P(SectionRequestTest, AnEmptyRequestSavesNothingAndCloses)
{
    ProcedureSpy spy;
    spy.watch(kLogBook);
    Form *w = open("frmOutRequest");
    controls::click(w, "cmdSave");
    EXPECT_TRUE(spy.calls().isEmpty());
    EXPECT_FALSE(isOpen("frmOutRequest"));
}

// The answer refuses the second row after writing the first. A log book with no rows afterwards
// shows that the first write was undone with it, and the window stays open with both entries and
// both ticks.
TEST_P(SectionRequestTest, ARefusedRowStoresNoneAndKeepsTheWindowWithItsLists)
{
    ProcedureSpy spy;
    int calls = 0;
    spy.answer(kLogBook, [this, &calls](const QStringList &args) {
        if (++calls == 2)
            throw platform::DbError("the log book is full");
        // Writes a real row, so the undo of the whole save can be seen in the table.
        db().exec("INSERT INTO Vestrel.tbVestrelLogBook (HospNum, ItemID) VALUES (?, ?)", {args[0], args[1]});
        return Recordset();
    });
    Form *w = open("frmOutRequest");
    list(w, 0)->item(0)->setCheckState(Qt::Checked);
    list(w, 2)->item(0)->setCheckState(Qt::Checked);
    {
        // The save must show exactly this message box, which is answered OK. The script is checked
        // when this block's scope ends.
        ScriptedMessages script;
        script.expect("ERROR : the log book is full\nNothing was saved.", "Error", platform::MsgResult::OK);
        controls::click(w, "cmdSave");
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(logBook().recordCount(), 0);
    ASSERT_TRUE(isOpen("frmOutRequest"));
    EXPECT_EQ(requested(w)->count(), 2);
    EXPECT_EQ(list(w, 2)->item(0)->checkState(), Qt::Checked);
}

// Escape pressed in a section list closes either window; the ticked exam is not saved.
TEST_P(SectionRequestTest, EscapeClosesBothListsWithoutSaving)
{
    for (const char *window : {"frmOutRequest", "frmOtherRequest"}) {
        SCOPED_TRACE(window);
        Form *w = open(window);
        list(w, 0)->item(0)->setCheckState(Qt::Checked);
        QTest::keyClick(list(w, 0), Qt::Key_Escape);
        EXPECT_FALSE(isOpen(window));
        EXPECT_EQ(logBook().recordCount(), 0);
    }
}

// Codes repeat every thousand exams (`i % 1000`), so position 4321 saves as "H321". The requested
// entry ends with the position padded to four characters and then the section: "0   HS" and
// "4321HS".
TEST_P(SectionRequestTest, TenThousandExamsKeepTheirPositions)
{
    QList<QStringList> rows;
    for (int i = 9999; i >= 0; --i)  // served in reverse: the list puts them in order
        rows << QStringList{QStringLiteral("EXAM %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("H%1").arg(i % 1000)};
    ProcedureSpy spy;
    // The Heart Station exams, read into section 6.
    spy.answer("STATION..HSExams", exams(rows));
    Form *w = open("frmOutRequest");
    QListWidget *heart = list(w, 6);
    ASSERT_EQ(heart->count(), 10000);
    for (int position : {0, 4321, 9999}) {
        SCOPED_TRACE(position);
        EXPECT_TRUE(heart->item(position)->text().startsWith(QStringLiteral("EXAM %1").arg(position, 5, 10, QLatin1Char('0'))));
        heart->item(position)->setCheckState(Qt::Checked);
        EXPECT_TRUE(requested(w)->item(requested(w)->count() - 1)->text().endsWith(
            QStringLiteral("%1HS").arg(position, -4, 10, QLatin1Char(' '))));
    }
    // Removing the last one un-ticks the exam at that position.
    doubleClick(w, 2);
    EXPECT_EQ(heart->item(9999)->checkState(), Qt::Unchecked);
    EXPECT_EQ(heart->item(4321)->checkState(), Qt::Checked);
    controls::click(w, "cmdSave");
    EXPECT_EQ(logBookItems(), QStringList({"HS:H0", "HS:H321"}));
}

// Runs every test of the suite once for each backend that `testBackends()` returns, named by
// `backendName`.
INSTANTIATE_TEST_SUITE_P(Engines, SectionRequestTest, testing::ValuesIn(testBackends()), backendName);

// The package road: the registration's "&Other Request" fills the list, and
// its save names the registration's examiner.
class PackageRoadTest : public PackageTest {};

TEST_F(PackageRoadTest, TheRegistrationsRequestsCarryItsExaminerAcrossSections)
{
    openRegister(row(), [this](packages::frmPERegister *w) {
        EXPECT_EQ(w->txtDoctorID->text(), "D002");
        // The blanks around the new examiner are gone in the saved `DoctorID`, which reads "D001".
        w->txtDoctorID->setText(" D001 ");
        script.onModal("frmOtherRequest", [](QDialog *d) {
            auto *requests = qobject_cast<Form *>(d);
            EXPECT_EQ(requests->windowTitle(), "Other Request");
            EXPECT_EQ(controls::text(d, "txtHospNo"), "100001");
            EXPECT_EQ(controls::text(d, "txtControlNo"), "C-26009");
            EXPECT_EQ(controls::text(d, "txtSname"), "DELA CRUZ");
            // Section 1 is ticked before section 0, so its "LB" row comes first by `LogID` and the
            // "XR" row second.
            SectionRequestTest::list(requests, 1)->item(0)->setCheckState(Qt::Checked);
            SectionRequestTest::list(requests, 0)->item(0)->setCheckState(Qt::Checked);
            controls::click(d, "cmdSave");
        });
        // The click opens the request window modally, and the scripted handler above runs inside
        // it. `done()` confirms that the handler did run.
        w->cmdOther->click();
        EXPECT_TRUE(script.done());
    });
    // Both rows carry the registration's hospital number, the examiner as changed above, and the
    // registration's user.
    const Recordset saved = db().query("SELECT HospNum, SectionID, DoctorID, UserID FROM Vestrel.tbVestrelLogBook ORDER BY LogID");
    ASSERT_EQ(saved.recordCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(saved.textAt(r, "HospNum"), "100001");
        EXPECT_EQ(saved.textAt(r, "DoctorID"), "D001");
        EXPECT_EQ(saved.textAt(r, "UserID"), "CLK");
    }
    EXPECT_EQ(saved.textAt(0, "SectionID"), "LB");
    EXPECT_EQ(saved.textAt(1, "SectionID"), "XR");
}

}  // namespace

}  // namespace tst_sectionrequest
