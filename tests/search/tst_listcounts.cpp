#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/Forms.h"
#include "suite/CurrentUser.h"
#include "suite/frmPatientSearch.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

using platform::DbConfig;
using platform::Form;

namespace {

// A thousand and one ZETAs, each with a visit today, a registration and a
// charge line, beside the demo's own few: every list that finds them is cut.
class ListCountTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        const QString rows = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) ");
        const QVariantList now{QDateTime(QDate::currentDate(), QTime(7, 30))};
        db().exec(rows + QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) "
                                        "SELECT 'Z' || i, 'ZETA', 'ANA' FROM n"));
        db().exec(rows + QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) "
                                        "SELECT 'Z' || i || 'B', 'Z' || i, ? FROM n"),
                  now);
        db().exec(rows + QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, "
                                        "FirstName, RefNum, Status, TransDate) "
                                        "SELECT 'Z' || i || 'B', 'Z' || i, 'ZC' || i, 'ZETA', 'ANA', 'ZR' || i, '', ? FROM n"),
                  now);
        db().exec(rows + QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RefNum, ItemID, Amount, TransDate) "
                                        "SELECT 'Z' || i, 'Z' || i || 'B', 'ZR' || i, 'CBC', 100, ? FROM n"),
                  now);
        platform::Forms::instance().reset();
        registerAllForms();
        bindFormSlots(true);
        suite::currentUser().setLoggedIn(QStringLiteral("EMP01"), QStringLiteral("DELA CRUZ, JUAN"));
    }
    void TearDown() override
    {
        platform::Forms::instance().reset();
        suite::currentUser().clear();
    }
    platform::Database &db() { return t.db(); }

    // Opens the window, types `name` into `box` and presses `button`; the count shown.
    QString countAfterSearch(const QString &window, const char *box, const char *button, const QString &name)
    {
        Form *w = platform::Forms::instance().form(window);
        EXPECT_NE(w, nullptr);
        if (!w)
            return {};
        w->showModeless();
        auto *typed = w->findChild<QLineEdit *>(QString::fromLatin1(box));
        auto *press = w->findChild<QPushButton *>(QString::fromLatin1(button));
        EXPECT_TRUE(typed && press) << window.toStdString();
        if (!typed || !press)
            return {};
        typed->setText(name);
        press->setEnabled(true);
        press->click();
        return countOf(w);
    }
    static QString countOf(QWidget *w)
    {
        auto *count = w->findChild<QLabel *>(QStringLiteral("lblNumber"));
        return count ? count->text() : QStringLiteral("(no count)");
    }

    TestDatabase t{GetParam()};
};

}  // namespace

// Every list that stops at its length says so ("1000+"); one that holds
// all that matched counts them alone.
TEST_P(ListCountTest, ACutListSaysSo)
{
    struct Case {
        const char *window;
        const char *box;
        const char *button;
        const char *cut;
    };
    const Case cases[] = {
        {"frmOutPatientIndex", "txtName_0", "Command1_0", "1000+"},  // the master index
        {"frmSearchPost", "txtPatname", "cmdSearch", "1000+"},       // the visits' worklist
        {"frmPostCharge", "txtPatname", "cmdSearch", "1000+"},       // additional charges
        {"frmRequestCancellation", "txtSearch", "cmdSearch", "1000+"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        {
            ScriptedMessages quiet;
            EXPECT_EQ(countAfterSearch(QString::fromLatin1(c.window), c.box, c.button, QStringLiteral("ZETA")),
                      QString::fromLatin1(c.cut));
        }
        platform::Forms::instance().unloadAll();
    }
    // The cancellation list per exam, its other option.
    {
        ScriptedMessages quiet;
        Form *w = platform::Forms::instance().form(QStringLiteral("frmRequestCancellation"));
        w->showModeless();
        w->findChild<QLineEdit *>(QStringLiteral("txtSearch"))->setText(QStringLiteral("ZETA"));
        w->findChild<QRadioButton *>(QStringLiteral("optPerExam"))->click();
        EXPECT_EQ(countOf(w), QStringLiteral("1000+"));
        platform::Forms::instance().unloadAll();
    }
    // The login's patient search lists the 500 newest visits.
    suite::frmPatientSearch search(db());
    search.findChild<QLineEdit *>(QStringLiteral("txtLastName"))->setText(QStringLiteral("ZETA"));
    search.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    EXPECT_EQ(countOf(&search), QStringLiteral("500+"));
    search.findChild<QLineEdit *>(QStringLiteral("txtLastName"))->setText(QStringLiteral("ZETAX"));
    search.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    EXPECT_EQ(countOf(&search), QStringLiteral("0"));
}

// A list that holds all that matched counts them alone, however few.
TEST_P(ListCountTest, AWholeListCountsItsRows)
{
    db().exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET LastName = 'YOTA' WHERE HospNum IN ('Z1', 'Z2', 'Z3')"));
    ScriptedMessages quiet;
    EXPECT_EQ(countAfterSearch(QStringLiteral("frmOutPatientIndex"), "txtName_0", "Command1_0", QStringLiteral("YOTA")),
              QStringLiteral("3"));
    platform::Forms::instance().unloadAll();
    suite::frmPatientSearch search(db());
    search.findChild<QLineEdit *>(QStringLiteral("txtLastName"))->setText(QStringLiteral("YOTA"));
    search.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    EXPECT_EQ(countOf(&search), QStringLiteral("3"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ListCountTest, testing::ValuesIn(testBackends()), backendName);
