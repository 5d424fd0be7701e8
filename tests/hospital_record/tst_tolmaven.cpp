/*
 * Drives the frmPETolmaven window through Qt events on each backend. open() writes into seven
 * boxes what the patient search would, then shows the window. Tests then type into the
 * questionnaire, findings and examination grids and press cmdSave or cmdSavePrint. A save writes
 * three result tables, the patient's master record and the request; ScriptedMessages answers the
 * message boxes each save shows. values() reads every field through the window's codec, so a
 * reopened window can be compared with what was typed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <optional>

#include "app/App.h"
#include "app/ReportService.h"
#include "hospital_record/Module.h"
#include "hospital_record/frmPETolmaven.h"
#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Forms.h"
#include "platform/db/Procedures.h"
#include "platform/fields/Groups.h"
#include "platform/fields/ItemGrid.h"
#include "suite/CurrentUser.h"
#include "search/Module.h"
#include "server/results/ResultStores.h"
#include "suite/Suite.h"
#include "support/OwnServer.h"
#include "support/Printers.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_tolmaven {

using namespace platform;
using platform::fields::ItemGrid;

namespace {

// Registry name of the window under test.
const QString kWindow = QStringLiteral("frmPETolmaven");
// Message each successful save shows.
const QString kSaved = QStringLiteral("Data successfully saved.");

class TolmavenTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // Empties the form registry and registers every module's forms, so form(kWindow) builds a new
    // window for this test.
    void SetUp() override
    {
        Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        hospital_record::registerForms();
        search::registerForms();
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
    }
    void TearDown() override
    {
        Forms::instance().reset();
        suite::currentUser().clear();
        // Undoes the United Kingdom locale one test sets.
        QLocale::setDefault(QLocale::c());
    }

    // Builds the window on first use; tests call existing() when they must not create one.
    Form *window() { return Forms::instance().form(kWindow); }
    ItemGrid *grid(const char *name) { return qobject_cast<ItemGrid *>(controls::require(window(), name)); }
    // Row 0 is the header, so item rows start at 1.
    QString cell(const char *name, int row, int col) { return grid(name)->textMatrix(row, col); }

    // The patient search's writes for O'Brien's request, then the window shown.
    void open(const QString &idNum = QStringLiteral("500002B"))
    {
        // Parallel to boxes below: each value goes into the box at the same index.
        const QString values[] = {"O'BRIEN", "PATRICK", "", "C-26002", "100002", idNum, "102"};
        const char *boxes[] = {"txtSname", "txtFname", "txtMname", "txtContNo", "txtHospNo", "txtIDNum", "txtTransNo"};
        for (int i = 0; i < 7; ++i)
            controls::setText(window(), QString::fromLatin1(boxes[i]), values[i]);
        window()->resize(1300, 700);
        window()->showModeless();
        QApplication::setActiveWindow(window());  // keys and focus go where the user puts them
    }
    void showTab(int index) { window()->findChild<QTabWidget *>("ssTab")->setCurrentIndex(index); }
    void clickCell(const char *name, int row, int col)
    {
        // Scrolls the cell into view first, since the click aims at the centre of its rectangle.
        Grid *g = grid(name);
        g->scrollTo(g->model()->index(row - 1 >= 0 ? row : 0, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRect(row, col).center()));
    }
    void press(QWidget *w, Qt::Key key) { QTest::keyClick(w, key); }
    QLineEdit *editor(const char *name) { return qobject_cast<QLineEdit *>(controls::require(window(), name)); }
    int rows(const char *table) { return t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.%1").arg(table)).toInt(); }
    // Every field's text in codec order: 32 medical-history values, then 71 examination values,
    // then the other findings, so index 32 + 71 + 12 is ResultJ, as the short-list test checks.
    QStringList values() { return hospital_record::frmPETolmaven::codec().encodeTexts({window()}); }

    TestDatabase t{GetParam()};
};

TEST_P(TolmavenTest, OpensOnThePhysicalExaminationWithTheListsAndThePatient)
{
    open();
    EXPECT_EQ(window()->windowTitle(), "Medical Examination Record");
    auto *tabs = window()->findChild<QTabWidget *>("ssTab");
    ASSERT_NE(tabs, nullptr);
    // Index 1 is the physical-examination tab.
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->tabText(0), "I. Medical History");
    EXPECT_EQ(tabs->tabText(2), "III. X-Ray, ECG and Laboratory");
    // Header, one row per item, one empty row.
    EXPECT_EQ(grid("grdDetails")->rows(), 32);
    // With 30 history items, row 30 is the last item and row 31 the empty one.
    EXPECT_EQ(cell("grdDetails", 30, 2), "Others");
    EXPECT_EQ(cell("grdDetails", 31, 2), "");
    // Findings 1 + 18 + 1 = 20 and examinations 1 + 12 + 1 = 14, from the 18 and 12 seeded items.
    EXPECT_EQ(grid("grdFindings")->rows(), 20);
    EXPECT_EQ(cell("grdFindings", 9, 1), "Lungs");
    EXPECT_EQ(cell("grdFindings", 9, 2), "Clear breath sounds");
    EXPECT_EQ(grid("grdExams")->rows(), 14);
    EXPECT_EQ(cell("grdExams", 1, 0), "1");
    EXPECT_EQ(cell("grdExams", 1, 2), "");
    EXPECT_EQ(controls::value(window(), "dtExamDate").toDate(), QDate::currentDate());
    // The master look-up by the request of the ID number.
    EXPECT_EQ(controls::text(window(), "txtSex"), "MALE");
    EXPECT_EQ(controls::text(window(), "txtCivilStatus"), "SINGLE");
    EXPECT_EQ(controls::text(window(), "txtTelNum"), "0917-555-0102");
    EXPECT_EQ(controls::text(window(), "txtEmployer"), "BLUEWAVE SHIPPING");
}

TEST_P(TolmavenTest, TheFindingsListStandsWholeOnTheSmallestScreenAndKeepsItsItemsInSight)
{
    open();
    // 1366x768 with a 40 px task bar, the frame counted.
    window()->fitInto(QRect(0, 0, 1366, 768 - 40));
    QApplication::processEvents();
    ItemGrid *g = grid("grdFindings");
    // Fitted into 1366 by 728 pixels, the findings grid needs neither scroll bar and rows 1 to 19
    // all show.
    EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(g->verticalScrollBar()->isVisible());
    for (int r = 1; r < g->rows(); ++r)
        EXPECT_TRUE(g->rowIsVisible(r)) << "row " << r;
    // Typing the last item's finding leaves its name in sight.
    clickCell("grdFindings", 18, 2);
    ASSERT_TRUE(editor("txtEntry")->isVisible());
    const QRect name = g->cellRect(18, 1);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(g->viewport()->geometry().contains(name)) << "the item's name is whole";
    EXPECT_EQ(cell("grdFindings", 18, 1), "Lymph Nodes");
}

TEST_P(TolmavenTest, AShortListStillGivesARowForEveryAnswer)
{
    // Only three exam items remain; the grid keeps 14 rows, so rows 4 to 13 still take answers
    // beside blank names.
    t.db().exec("DELETE FROM Vestrel.tbFileOthers WHERE SequenceNum > 3");
    open();
    EXPECT_EQ(grid("grdExams")->rows(), 14);
    EXPECT_EQ(cell("grdExams", 4, 1), "");
    grid("grdExams")->setTextMatrix(12, 2, "kept");
    EXPECT_EQ(values().at(32 + 71 + 12), "kept") << "ResultJ, row 12";
}

TEST_P(TolmavenTest, QuestionnaireAnswersByKeysAndDoubleClick)
{
    open();
    showTab(0);
    ItemGrid *g = grid("grdDetails");
    struct Step {
        const char *what;
        int startRow;
        Qt::Key key;  // Qt::Key_unknown: a double-click
        QString answer;
        int rowAfter;
    };
    // Y and N write the answer and step down; Delete clears and stays. A double-click cycles empty
    // to Y, Y to N and N to Y. The last item, row 30, steps onto the empty row 31, which ignores
    // keys but still takes a double-click.
    const Step steps[] = {
        {"Y answers and moves down", 1, Qt::Key_Y, "Y", 2},
        {"N answers and moves down", 2, Qt::Key_N, "N", 3},
        {"Delete clears and stays", 2, Qt::Key_Delete, "", 2},
        {"an empty answer double-clicked", 3, Qt::Key_unknown, "Y", 3},
        {"Y double-clicked", 3, Qt::Key_unknown, "N", 3},
        {"N double-clicked", 3, Qt::Key_unknown, "Y", 3},
        {"the last item moves onto the empty row", 30, Qt::Key_Y, "Y", 31},
        {"the empty row takes no key", 31, Qt::Key_Y, "", 31},
        {"but a double-click", 31, Qt::Key_unknown, "Y", 31},
    };
    for (const Step &s : steps) {
        g->setRow(s.startRow);
        g->setFocus();
        if (s.key == Qt::Key_unknown) {
            const QPoint at = g->viewport()->mapFrom(g, g->cellRect(s.startRow, 2).center());
            // A click, then the second press that the system reports as double.
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        } else {
            press(g, s.key);
        }
        EXPECT_EQ(cell("grdDetails", s.startRow, 1), s.answer) << s.what;
        EXPECT_EQ(g->row(), s.rowAfter) << s.what;
    }
    // Going down the list by keys keeps the new row in sight, rows 14 and 15 too.
    g->setRow(12);
    g->setTopRow(1);
    for (int r = 13; r <= 16; ++r) {
        press(g, Qt::Key_N);
        EXPECT_EQ(g->row(), r);
        EXPECT_TRUE(g->rowIsVisible(r)) << r;
        EXPECT_GE(g->topRow(), 1);
    }
}

TEST_P(TolmavenTest, OthersBoxOpensOnFocusOnlyWhileTheLastConditionIsYes)
{
    open();
    showTab(0);
    ItemGrid *g = grid("grdDetails");
    QWidget *others = controls::require(window(), "txtMedHistoryOthers");
    // Locked until row 30's answer is Y and the box then gets focus; after an N it locks again on
    // its next focus but keeps the text.
    EXPECT_TRUE(fields::isLocked(others));
    g->setRow(30);
    g->setFocus();
    press(g, Qt::Key_Y);
    others->setFocus();
    EXPECT_FALSE(fields::isLocked(others));
    QTest::keyClicks(others, "asthma as a child");
    g->setFocus();
    g->setRow(30);
    press(g, Qt::Key_N);
    EXPECT_EQ(controls::text(window(), "txtMedHistoryOthers"), "asthma as a child");
    others->setFocus();
    EXPECT_TRUE(fields::isLocked(others)) << "locked again, its text kept";
    EXPECT_EQ(controls::text(window(), "txtMedHistoryOthers"), "asthma as a child");
}

TEST_P(TolmavenTest, FindingsAreTypedInTheCellEditorAndKeptWhenItMoves)
{
    open();
    QLineEdit *entry = editor("txtEntry");
    ItemGrid *g = grid("grdFindings");
    // The findings editor stays hidden until an answer cell in column 2 is clicked, then opens
    // holding the cell's text, all selected.
    EXPECT_FALSE(entry->isVisible());
    clickCell("grdFindings", 1, 2);
    ASSERT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->text(), "Normal");
    EXPECT_EQ(entry->selectedText(), "Normal");
    QTest::keyClicks(entry, "  scar on the left forearm");
    // The 20-character limit: two spaces and "scar on the left f" make 20.
    EXPECT_EQ(entry->text(), "  scar on the left f") << "typing stops at 20 characters";
    entry->setText("  scar, left arm ");
    // QLineEdit::setText clears the modified flag, so it is set again to make the text count as an
    // edit.
    entry->setModified(true);
    press(entry, Qt::Key_Return);
    // Enter stores the text trimmed, steps to row 2 and reopens the editor there.
    EXPECT_EQ(cell("grdFindings", 1, 2), "scar, left arm") << "Enter stores trimmed";
    EXPECT_EQ(g->row(), 2);
    EXPECT_EQ(entry->text(), "Normal") << "and opens on the next row";

    QTest::keyClicks(entry, "pale");
    // Down, Up, a click on another cell and Tab each store the text first; Tab then leaves the
    // grid for txtFindings.
    press(entry, Qt::Key_Down);
    EXPECT_EQ(cell("grdFindings", 2, 2), "pale") << "Down keeps what was typed";
    EXPECT_EQ(g->row(), 3);
    QTest::keyClicks(entry, "clear");
    press(entry, Qt::Key_Up);
    EXPECT_EQ(cell("grdFindings", 3, 2), "clear");
    EXPECT_EQ(g->row(), 2);
    QTest::keyClicks(entry, "red");
    clickCell("grdFindings", 5, 2);
    EXPECT_EQ(cell("grdFindings", 2, 2), "red") << "a click on another cell keeps it";
    EXPECT_EQ(entry->selectedText(), "Normal");
    QTest::keyClicks(entry, "swollen");
    press(entry, Qt::Key_Tab);
    EXPECT_EQ(cell("grdFindings", 5, 2), "swollen");
    EXPECT_EQ(window()->focusWidget(), controls::require(window(), "txtFindings")) << "Tab goes to Findings";
    // Column 1 holds the item names, which take no editor.
    clickCell("grdFindings", 4, 1);
    EXPECT_FALSE(entry->isVisible()) << "a description cell hides the editor";

    // The empty row after the last item: Enter stores there and stays.
    clickCell("grdFindings", 19, 2);
    QTest::keyClicks(entry, "extra");
    press(entry, Qt::Key_Return);
    EXPECT_EQ(cell("grdFindings", 19, 2), "extra");
    EXPECT_EQ(g->row(), 19);
    EXPECT_TRUE(entry->isVisible());

    // Typed and saved without leaving the editor: the save takes it.
    showTab(2);
    clickCell("grdExams", 1, 2);
    QTest::keyClicks(editor("txtEntry2"), "no active lung lesion");
    ScriptedMessages script;
    script.expect(kSaved, "Message", MsgResult::OK);
    controls::click(window(), "cmdSave");
    EXPECT_EQ(t.db().scalar("SELECT ResultA FROM Vestrel.tbVestrelPhyExamOthers").toString(), "no active lung lesion");
    EXPECT_EQ(t.db().scalar("SELECT Result2 FROM Vestrel.tbVestrelPhyExamTVN").toString(), "red");
}


// Every box and cell of the three tabs as a user fills them: texts with an
// apostrophe and blanks, the findings and answers, a date.
void fillEverything(Form *w)
{
    // n counts every field in codec order, skipped ones too, so each value names its field's
    // position: cells get "c'n ", loaded text boxes " O'n ".
    const fields::FormCodec &codec = hospital_record::frmPETolmaven::codec();
    int n = 0;
    for (const fields::Field &f : codec.table().fields()) {
        ++n;
        if (f.kind == fields::Kind::Cell) {
            qobject_cast<Grid *>(controls::require(w, f.controls.at(0)))->setTextMatrix(f.row, f.cellColumn, QStringLiteral("c'%1 ").arg(n));
        } else if (f.kind == fields::Kind::Text && f.loaded) {
            QWidget *box = controls::require(w, f.controls.at(0));
            // Only line edits have a typing limit; without one the text is cut at 100 characters.
            const int typing = qobject_cast<QLineEdit *>(box) ? fields::typingLimit(box) : 0;
            const int limit = typing > 0 ? typing : 100;
            controls::setText(w, f.controls.at(0), QStringLiteral(" O'%1 ").arg(n).left(limit));
        }
    }
    // Day and month differ, so a swap between them would show.
    controls::setValue(w, "dtExamDate", QDate(2026, 3, 5));
}

TEST_P(TolmavenTest, EveryFieldReopensAsSavedAndTheParticularsAreStored)
{
    // A workstation whose short date reads day first.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    t.db().exec("UPDATE Patient_Data.tbMaster SET TelNum = '0917-555-0102 local 4455' WHERE HospNum = '100002'");
    // The padded ID must be trimmed for the look-up and the saves.
    open(" 500002B ");
    EXPECT_EQ(controls::text(window(), "txtTelNum"), "0917-555-0102 local 4455") << "a longer stored text is shown whole";
    fillEverything(window());
    controls::setText(window(), "txtUpperL8", "x");  // the leftmost upper tooth
    // txtUpperL8 is stored as DentalUpL1 and txtLowerR1 as DentalLowR1, as checked below.
    controls::setText(window(), "txtLowerR1", "v");
    controls::setText(window(), "txtOccupation", "");
    QTest::keyClicks(controls::require(window(), "txtOccupation"), " WELDER'S MATE AND RIGGER");
    // Fifteen characters: a space, WELDER'S, a space, MATE and a space; the master gets it
    // trimmed.
    EXPECT_EQ(controls::text(window(), "txtOccupation"), " WELDER'S MATE ") << "typing stops at 15 characters";
    controls::setText(window(), "txtEmployer", "  O'NEIL MARINE ");
    // Every field before saving, for comparison after reopening.
    const QStringList saved = values();

    ScriptedMessages script;
    script.expect(kSaved, "Message", MsgResult::OK);
    controls::click(window(), "cmdSave");
    EXPECT_TRUE(script.done());
    ASSERT_NE(Forms::instance().existing(kWindow), nullptr) << "the window stays open";
    // One row in each of the three result tables.
    for (const char *table : {"tbVestrelMedicalTVN", "tbVestrelPhyExamTVN", "tbVestrelPhyExamOthers"})
        EXPECT_EQ(rows(table), 1) << table;
    const Recordset exam = t.db().query("SELECT * FROM Vestrel.tbVestrelPhyExamTVN");
    EXPECT_EQ(exam.text("IDNum"), "500002B");
    EXPECT_EQ(exam.text("DentalUpL1"), "x") << "the chart in screen order";
    EXPECT_EQ(exam.text("DentalLowR1"), "v");
    // 5 March is stored month first, whatever the workstation's locale.
    EXPECT_EQ(t.db().scalar("SELECT ExamDate FROM Vestrel.tbVestrelPhyExamOthers").toString(), "03/05/2026");
    const Recordset master = t.db().query("SELECT TelNum, Occupation FROM Patient_Data.tbMaster WHERE HospNum = '100002'");
    EXPECT_EQ(master.text("TelNum"), "0917-555-0102 local 4455") << "written back whole";
    EXPECT_EQ(master.text("Occupation"), "WELDER'S MATE");
    // The employer goes, trimmed, only to the request matching this ID, hospital number and
    // transaction number 102.
    EXPECT_EQ(t.db().scalar("SELECT Employer FROM Vestrel.tbVestrelRequest WHERE IDNum = '500002B' AND HospNum = '100002' "
                            "AND RefNum = '102'").toString(), "O'NEIL MARINE");
    EXPECT_EQ(t.db().scalar("SELECT Employer FROM Vestrel.tbVestrelRequest WHERE IDNum = 'WALKIN' AND HospNum = '100003'")
                  .toString(), "DUNMOR INDUSTRIES") << "another patient's request is left alone";

    window()->unload();
    open("500002B");
    // Reopened, every field reads exactly as it did before saving.
    EXPECT_EQ(values(), saved);
    EXPECT_EQ(controls::value(window(), "dtExamDate").toDate(), QDate(2026, 3, 5));
    EXPECT_EQ(controls::text(window(), "txtUpperL8"), "x");
    EXPECT_EQ(controls::text(window(), "txtEmployer"), "O'NEIL MARINE");
    // The findings box carries its whole text as tooltip.
    EXPECT_EQ(controls::require(window(), "txtFindings")->toolTip(), controls::text(window(), "txtFindings"));

    // A stored date that is none, or the empty 01/01/1900, leaves today.
    for (const char *date : {"01/01/1900", "", "31/12/2026", "not a date"}) {
        t.db().exec("UPDATE Vestrel.tbVestrelPhyExamOthers SET ExamDate = ?", {QString::fromLatin1(date)});
        window()->unload();
        open("500002B");
        EXPECT_EQ(controls::value(window(), "dtExamDate").toDate(), QDate::currentDate()) << date;
        // The remarks box must still show the value at 32 + 71 + 14 that was saved.
        EXPECT_EQ(controls::text(window(), "txtIIIREmarks"), saved.at(32 + 71 + 14)) << "the rest is loaded";
    }
}

TEST_P(TolmavenTest, AFailedWriteStoresNothingAndSaysWhy)
{
    // A refusal the database gives for an update, as its message reads.
    auto refusal = [this](const char *table, const char *row) {
        // The schema is the text before the first dot, as in "Vestrel".
        const QString schema = QString::fromLatin1(table).section('.', 0, 0);
        if (GetParam() == DbConfig::Backend::Postgres) {
            t.db().exec(QStringLiteral("CREATE FUNCTION %1.trRefused() RETURNS trigger LANGUAGE plpgsql AS "
                                       "$$BEGIN RAISE EXCEPTION 'refused'; END$$")
                            .arg(schema));
            t.db().exec(QStringLiteral("CREATE TRIGGER trRefused BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION %2.trRefused()")
                            .arg(QString::fromLatin1(table), schema));
        } else {
            t.db().exec(QStringLiteral("CREATE TRIGGER %1.trRefused BEFORE UPDATE ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(schema, QString::fromLatin1(table).section('.', 1)));
        }
        try {
            Transaction tx(t.db());
            t.db().exec(QStringLiteral("UPDATE %1 SET %2").arg(QString::fromLatin1(table), QString::fromLatin1(row)));
        } catch (const DbError &e) {
            return e.message();
        }
        // Empty when the update was not refused, which the caller asserts against.
        return QString();
    };
    struct Case {
        const char *what;
        QString procedure;      // taken away; empty: a trigger refuses the update
        const char *table = nullptr;
        const char *set = nullptr;
    };
    // Three cases remove a save procedure from the registry; two use a trigger to refuse the
    // update of the master record or the request.
    const Case cases[] = {
        {"the medical history", "Vestrel..spVes_SaveMedicalHistoryTVN"},
        {"the physical examination", "Vestrel..spVes_SavePhysicalExamTVN"},
        {"the other findings", "Vestrel..spVes_SavePhyExamTVNOthers"},
        {"the master record", QString(), "Patient_Data.tbMaster", "TelNum = TelNum"},
        {"the request", QString(), "Vestrel.tbVestrelRequest", "Employer = Employer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open();
        fillEverything(window());
        QString reason;
        std::optional<Procedures::Entry> taken;
        if (!c.procedure.isEmpty()) {
            // The entry is kept so the procedure can be put back with its body and access kind.
            taken = *Procedures::instance().find(c.procedure);
            Procedures::instance().remove(c.procedure);
            reason = "Could not find stored procedure '" + c.procedure + "'.";
        } else {
            reason = refusal(c.table, c.set);
            ASSERT_FALSE(reason.isEmpty());
        }
        ScriptedMessages script;
        // The message is the database's reason behind "error : ". None of the three tables nor the
        // master's TelNum shows any write: the save is undone whole.
        script.expect("error : " + reason, "Message", MsgResult::OK);
        controls::click(window(), "cmdSave");
        EXPECT_TRUE(script.done());
        for (const char *table : {"tbVestrelMedicalTVN", "tbVestrelPhyExamTVN", "tbVestrelPhyExamOthers"})
            EXPECT_EQ(rows(table), 0) << table;
        EXPECT_EQ(t.db().scalar("SELECT TelNum FROM Patient_Data.tbMaster WHERE HospNum = '100002'").toString(), "0917-555-0102");

        // Mended, the same entries save.
        if (taken)
            Procedures::instance().add(c.procedure, taken->body,
                                       taken->writes ? Procedures::Access::Writes : Procedures::Access::Reads);
        else
            t.db().exec(GetParam() == DbConfig::Backend::Postgres
                            ? QStringLiteral("DROP TRIGGER trRefused ON %1").arg(QString::fromLatin1(c.table))
                            : QStringLiteral("DROP TRIGGER %1.trRefused").arg(QString::fromLatin1(c.table).section('.', 0, 0)));
        script.expect(kSaved, "Message", MsgResult::OK);
        controls::click(window(), "cmdSave");
        EXPECT_EQ(rows("tbVestrelPhyExamTVN"), 1);
        // Rows emptied and TelNum reset so the next case starts with nothing stored.
        t.db().exec("DELETE FROM Vestrel.tbVestrelMedicalTVN");
        t.db().exec("DELETE FROM Vestrel.tbVestrelPhyExamTVN");
        t.db().exec("DELETE FROM Vestrel.tbVestrelPhyExamOthers");
        t.db().exec("UPDATE Patient_Data.tbMaster SET TelNum = '0917-555-0102' WHERE HospNum = '100002'");
        window()->unload();
    }

    // Without an ID No. nothing is asked of the database.
    open("  ");
    ScriptedMessages script;
    script.expect("There is no ID No.: open the examinee's request first. Nothing was saved.", "Message", MsgResult::OK);
    controls::click(window(), "cmdSavePrint");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(rows("tbVestrelPhyExamTVN"), 0);
}

TEST_P(TolmavenTest, AnotherWorkstationHoldingTheWriteLockIsToldAndTheEntriesStay)
{
    open();
    fillEverything(window());
    const QStringList typed = values();
    // A second connection holds the write lock on the medical-history table. The save fails with a
    // message starting "error : ", and the window and the typed values stay.
    const std::unique_ptr<Database> other = t.holdWriteLock("Vestrel.tbVestrelMedicalTVN");
    {
        ScriptedMessages script;
        script.expectStart("error : ");
        controls::click(window(), "cmdSave");
    }
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(values(), typed);
    // Releases the lock; the failed save left no row.
    other->rollback();
    EXPECT_EQ(rows("tbVestrelPhyExamTVN"), 0);

    // Once the other workstation is done, the same entries save.
    ScriptedMessages script;
    script.expect(kSaved, "Message", MsgResult::OK);
    controls::click(window(), "cmdSave");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(rows("tbVestrelPhyExamTVN"), 1);
}

TEST_P(TolmavenTest, SavePrintShowsTheRecordWithEachItemBesideItsAnswer)
{
    // Padded ID: the report's first parameter must be the trimmed one.
    open(" 500002B ");
    showTab(0);
    ItemGrid *details = grid("grdDetails");
    details->setRow(1);
    details->setFocus();
    press(details, Qt::Key_Y);
    showTab(2);
    clickCell("grdExams", 1, 2);
    QTest::keyClicks(editor("txtEntry2"), "no active lung lesion");
    controls::setText(window(), "txtUpperL8", "x");
    controls::setText(window(), "txtExaminer", "REYES, ANTONIO LIM");
    controls::setValue(window(), "dtExamDate", QDate(2026, 12, 2));

    ScriptedMessages script;
    script.expect(kSaved, "Message", MsgResult::OK);
    QString caption, text;
    // The report viewer opens modally; this handler reads the report's file, parameter and text,
    // then closes it.
    script.onModal("frmReportView", [&](QDialog *d) {
        caption = d->windowTitle();
        ASSERT_TRUE(gReport);
        EXPECT_EQ(gReport->fileName(), "PhysicalExamTVN.rpt");
        EXPECT_EQ(gReport->parameterText(0), "500002B");
        text = gReport->document().toText();
        // Setting TOLMAVEN_PDF to a path also writes the report there as PDF.
        if (const QByteArray out = qgetenv("TOLMAVEN_PDF"); !out.isEmpty())
            gReport->document().exportPdf(QString::fromLocal8Bit(out));
        d->close();
    });
    controls::click(window(), "cmdSavePrint");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(caption, "Report Generation");
    EXPECT_NE(Forms::instance().existing(kWindow), nullptr) << "the window stays open";
    // Report lines are tab-separated, each item followed by its answer: the Y typed for row 1,
    // default findings and the typed exam text.
    for (const char *shown : {"Name\tO'BRIEN, PATRICK\tExamination date\t12/02/2026", "Head or neck injury\tY",
                              "Lungs\tClear breath sounds", "Lymph Nodes\tNot enlarged",
                              "Chest X-Ray (PA view)\tno active lung lesion", "UPPER\tx", "REYES, ANTONIO LIM"})
        EXPECT_NE(text.indexOf(QString::fromLatin1(shown)), -1) << shown << "\n" << text.toStdString();
    // The dental chart and its findings on one page, never cut apart.
    for (const QString &page : text.split(QLatin1Char('\f')))
        if (page.contains("DENTAL CHART")) {
            // Pages are split on form feeds; the page with the dental chart must also hold the
            // chart's marks and its findings.
            EXPECT_TRUE(page.contains("UPPER\tx")) << page.toStdString();
            EXPECT_TRUE(page.contains("Dental findings")) << page.toStdString();
        }
}

// The inquiry's road back to a stored record: its results list (selector 9)
// names it, and a double-click opens the record with what was saved.
TEST_P(TolmavenTest, TheInquiryListsAStoredRecordAndReopensIt)
{
    // A record is saved and the window closed, so the inquiry must open a new one.
    open();
    controls::setText(window(), "txtHt", "171 cm");
    controls::setText(window(), "txtExaminer", "REYES, ANTONIO LIM");
    controls::setValue(window(), "dtExamDate", QDate(2026, 12, 2));
    {
        ScriptedMessages script;
        script.expect(kSaved, "Message", MsgResult::OK);
        controls::click(window(), "cmdSave");
    }
    controls::click(window(), "cmdExit");
    ASSERT_EQ(Forms::instance().existing(kWindow), nullptr);

    // The patient list of this mode is another search's; it is answered here with O'Brien's row.
    gTaskMode = QStringLiteral("SearchResultTVN");
    ProcedureSpy spy;
    spy.answer("VESTREL..spVes_SearchResult", [this](const QStringList &args) {
        if (args.value(0) == "9")
            return server::results::hospitalRecordsOfPatient(t.db(), args.value(3));
        return Recordset({"LastName", "FirstName", "MiddleName", "ControlNum", "HospNum"},
                         {{"O'BRIEN", "PATRICK", "", "C-26002", " 100002 "}});
    });
    Form *inquiry = Forms::instance().form("frmSearchResultSeamens");
    inquiry->showModeless();
    QTest::keyClicks(controls::require(inquiry, "txtLastname"), "O'BRIEN");
    QTest::keyClick(controls::require(inquiry, "txtLastname"), Qt::Key_Return);
    auto *patients = inquiry->findChild<Grid *>("grdPatient");
    auto *results = inquiry->findChild<Grid *>("grdResults");
    // Clicking the patient lists their stored records; grid columns are the query's shifted by
    // one: 1 the ID, 2 the date, 4 the examiner.
    QTest::mouseClick(patients->viewport(), Qt::LeftButton, {},
                      patients->viewport()->mapFrom(patients, patients->cellRect(1, 1).center()));
    ASSERT_EQ(results->textMatrix(1, 1), "500002B");
    EXPECT_EQ(results->textMatrix(1, 2), "12/02/2026");
    EXPECT_EQ(results->textMatrix(1, 4), "REYES, ANTONIO LIM");

    ScriptedMessages script;
    QString height, hospNum, transNum, sex;
    // The window opens modally on the double-click; the handler reads its boxes, then closes it
    // through cmdExit.
    script.onModal(kWindow, [&](QDialog *d) {
        height = controls::text(d, "txtHt");
        hospNum = controls::text(d, "txtHospNo");
        transNum = controls::text(d, "txtTransNo");
        sex = controls::text(d, "txtSex");
        controls::click(d, "cmdExit");
    });
    results->setRow(1);
    // The signal is emitted directly instead of by mouse.
    emit results->rowDoubleClicked(1);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(height, "171 cm");
    EXPECT_EQ(hospNum, "100002") << "the patient row's number, trimmed";
    EXPECT_EQ(transNum, "102") << "the request's transaction number";
    EXPECT_EQ(sex, "MALE");
    inquiry->unload();
}

INSTANTIATE_TEST_SUITE_P(Backends, TolmavenTest, testing::ValuesIn(testBackends()), backendName);

// On a server of the test's own, which the test holds, restarts and stops.
class TolmavenOnOwnServer : protected OnOwnServer, public TolmavenTest {};

// An examination whose COMMIT the server wrote and whose link then broke is
// never said to be unstored: back within the wait, it is saved; away longer,
// whether it was stored is not known, the entries stay, and once the server
// is back saving again is that save, stored once: the window goes on as
// after it, and its next save stores over it.
TEST_P(TolmavenOnOwnServer, AnExaminationWhoseCommitTheLinkLostIsSaidAsItWas)
{
    // Without a server of its own the test is skipped.
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    open();
    fillEverything(window());
    // A 30-second wait for the commit's outcome outlasts the restart.
    Database::setCommitOutcomeWaitMs(30000);
    {
        ScriptedMessages script;
        script.expect(kSaved, "Message", MsgResult::OK);
        // Commits are held while another thread cuts the link by restarting the server; the save
        // still reports success, and one row is stored.
        OwnServer::holdCommits(t.db());
        std::thread restart = server.cutWhileHeld(QStringLiteral("restart"));
        controls::click(window(), "cmdSave");
        restart.join();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(rows("tbVestrelPhyExamTVN"), 1);

    controls::setText(window(), "txtOccupation", "RIGGER");
    const QStringList typed = values();
    // A 500 ms wait ends before the halted server answers, so the outcome stays unknown. Both
    // saves show the broken-connection message, and the window keeps the typed values.
    Database::setCommitOutcomeWaitMs(500);
    const QString unknown = QStringLiteral("The connection to the database server broke while a save was being committed");
    {
        ScriptedMessages script;
        script.expectStart(unknown).expectStart(unknown);
        OwnServer::holdCommits(t.db());
        std::thread halt = server.cutWhileHeld(QStringLiteral("halt"));
        controls::click(window(), "cmdSave");
        halt.join();
        controls::click(window(), "cmdSave");
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(values(), typed);
    // With the server resumed, the next save stores once: still one row, revision 2, and the
    // master reads RIGGER; the save after it makes revision 3.
    server.control(QStringLiteral("resume"));
    const auto revision = [this] {
        return t.db().scalar("SELECT Revision FROM Vestrel.tbVestrelPhyExamTVN WHERE IDNum = '500002B'").toString();
    };
    {
        ScriptedMessages script;
        script.expect(kSaved, "Message", MsgResult::OK);
        controls::click(window(), "cmdSave");
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(rows("tbVestrelPhyExamTVN"), 1);
    EXPECT_EQ(revision(), "2");
    EXPECT_EQ(t.db().scalar("SELECT Occupation FROM Patient_Data.tbMaster WHERE HospNum = '100002'").toString(), "RIGGER");
    controls::setText(window(), "txtOccupation", "BOSUN");
    {
        ScriptedMessages script;
        script.expect(kSaved, "Message", MsgResult::OK);
        controls::click(window(), "cmdSave");
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(rows("tbVestrelPhyExamTVN"), 1);
    EXPECT_EQ(revision(), "3");
    EXPECT_EQ(t.db().scalar("SELECT Occupation FROM Patient_Data.tbMaster WHERE HospNum = '100002'").toString(), "BOSUN");
}

// Only the last of testBackends() runs here.
INSTANTIATE_TEST_SUITE_P(Backends, TolmavenOnOwnServer, testing::Values(testBackends().back()), backendName);

}  // namespace

}  // namespace tst_tolmaven
