#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "app/App.h"
#include "app/ReportService.h"
#include "hospital_record/Module.h"
#include "hospital_record/frmPETolmaven.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Procedures.h"
#include "platform/fields/Groups.h"
#include "platform/fields/ItemGrid.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace platform;
using platform::fields::ItemGrid;

namespace {

const QString kWindow = QStringLiteral("frmPETolmaven");
const QString kSaved = QStringLiteral("Data successfully saved.");

class TolmavenTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        hospital_record::registerForms();
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
    }
    void TearDown() override
    {
        Forms::instance().reset();
        suite::currentUser().clear();
        QLocale::setDefault(QLocale::c());
    }

    Form *window() { return Forms::instance().form(kWindow); }
    ItemGrid *grid(const char *name) { return qobject_cast<ItemGrid *>(controls::require(window(), name)); }
    QString cell(const char *name, int row, int col) { return grid(name)->textMatrix(row, col); }

    // The patient search's writes for O'Brien's request, then the window shown.
    void open(const QString &idNum = QStringLiteral("500002B"))
    {
        const QString values[] = {"O'BRIEN", "PATRICK", "", "C-26002", "100002", idNum, "CS-000102"};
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
        Grid *g = grid(name);
        g->scrollTo(g->model()->index(row - 1 >= 0 ? row : 0, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->viewport()->mapFrom(g, g->cellRect(row, col).center()));
    }
    void press(QWidget *w, Qt::Key key) { QTest::keyClick(w, key); }
    QLineEdit *editor(const char *name) { return qobject_cast<QLineEdit *>(controls::require(window(), name)); }
    int rows(const char *table) { return t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.%1").arg(table)).toInt(); }
    QStringList values() { return hospital_record::frmPETolmaven::codec().encodeTexts({window()}); }

    TestDatabase t{GetParam()};
};

TEST_P(TolmavenTest, OpensOnThePhysicalExaminationWithTheListsAndThePatient)
{
    open();
    EXPECT_EQ(window()->windowTitle(), "Medical Examination Record");
    auto *tabs = window()->findChild<QTabWidget *>("ssTab");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->tabText(0), "I. Medical History");
    EXPECT_EQ(tabs->tabText(2), "III. X-Ray, ECG and Laboratory");
    // Header, one row per item, one empty row.
    EXPECT_EQ(grid("grdDetails")->rows(), 32);
    EXPECT_EQ(cell("grdDetails", 30, 2), "Others");
    EXPECT_EQ(cell("grdDetails", 31, 2), "");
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

TEST_P(TolmavenTest, AShortListStillGivesARowForEveryAnswer)
{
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
    EXPECT_FALSE(entry->isVisible());
    clickCell("grdFindings", 1, 2);
    ASSERT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->text(), "Normal");
    EXPECT_EQ(entry->selectedText(), "Normal");
    QTest::keyClicks(entry, "  scar on the left forearm");
    EXPECT_EQ(entry->text(), "  scar on the left f") << "typing stops at 20 characters";
    entry->setText("  scar, left arm ");
    entry->setModified(true);
    press(entry, Qt::Key_Return);
    EXPECT_EQ(cell("grdFindings", 1, 2), "scar, left arm") << "Enter stores trimmed";
    EXPECT_EQ(g->row(), 2);
    EXPECT_EQ(entry->text(), "Normal") << "and opens on the next row";

    QTest::keyClicks(entry, "pale");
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

INSTANTIATE_TEST_SUITE_P(Backends, TolmavenTest, testing::Values(DbConfig::Backend::Sqlite), backendName);

}  // namespace
