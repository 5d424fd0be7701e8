#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "suite/CurrentUser.h"
#include "suite/frmPatientSearch.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_listcounts {

using platform::DbConfig;
using platform::Form;

namespace {

// A thousand ZETAs (the first 500 named ANA, the rest BEA), each with a
// visit today, a registration and a charge line, beside the demo's own few:
// every list that finds them holds exactly its length; one more ZETA ANA
// makes each one row too long.
class ListCountTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        addZetas(1, 1000);
        platform::Forms::instance().reset();
        registerAllForms();
        bindFormSlots(true);
        suite::currentUser().setLoggedIn(QStringLiteral("EMP01"), QStringLiteral("DELA CRUZ, JUAN"));
    }
    // ZETAs numbered `from` to `to`, in one statement per table.
    void addZetas(int from, int to)
    {
        const QString rows = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) ")
                                 .arg(from)
                                 .arg(to);
        const QString first = QStringLiteral("CASE WHEN i <= 500 OR i > 1000 THEN 'ANA' ELSE 'BEA' END");
        const QVariantList now{QDateTime(QDate::currentDate(), QTime(7, 30))};
        db().exec(rows + QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName) "
                                        "SELECT 'Z' || i, 'ZETA', %1 FROM n").arg(first));
        db().exec(rows + QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate) "
                                        "SELECT 'Z' || i || 'B', 'Z' || i, ? FROM n"),
                  now);
        db().exec(rows + QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, "
                                        "FirstName, RefNum, Status, TransDate) "
                                        "SELECT 'Z' || i || 'B', 'Z' || i, 'ZC' || i, 'ZETA', %1, 'ZR' || i, '', ? FROM n")
                                 .arg(first),
                  now);
        db().exec(rows + QStringLiteral("INSERT INTO Vestrel.tbVestrelCharges (HospNum, IDNum, RefNum, ItemID, Amount, TransDate) "
                                        "SELECT 'Z' || i, 'Z' || i || 'B', 'ZR' || i, 'CBC', 100, ? FROM n"),
                  now);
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
    // The data rows of the window's list (its longest grid).
    static int listedRows(QWidget *w)
    {
        int most = 0;
        for (const platform::Grid *grid : w->findChildren<platform::Grid *>())
            most = std::max(most, grid->rows() - grid->fixedRows());
        return most;
    }
    static QString countOf(QWidget *w)
    {
        auto *count = w->findChild<QLabel *>(QStringLiteral("lblNumber"));
        return count ? count->text() : QStringLiteral("(no count)");
    }

    TestDatabase t{GetParam()};
};

}  // namespace

// Every list reads one row beyond its length: exactly its length of matches
// is counted plainly, and only the row beyond says that the list was cut
// ("1000+"), without being shown.
TEST_P(ListCountTest, AListOfExactlyItsLengthIsWholeAndOneRowMoreIsCut)
{
    struct Case {
        const char *window;
        const char *taskMode;  // the menu's task the window opens for
        const char *box;
        const char *button;
    };
    const Case cases[] = {
        {"frmOutPatientIndex", "", "txtName_0", "Command1_0"},      // the master index
        {"frmSearchPost", "POSTENTRY", "txtPatname", "cmdSearch"},  // the visits' worklist
        {"frmSearchPost", "POST-EMPLOYMENT", "txtPatname", "cmdSearch"},
        {"frmPostCharge", "", "txtPatname", "cmdSearch"},  // additional charges
        {"frmRequestCancellation", "", "txtSearch", "cmdSearch"},
        {"frmSearcher", "SearchRequest", "txtLastname", "cmdSearch"},
        {"frmSearcher", "SearchOutPatient", "txtLastname", "cmdSearch"},
    };
    // The list's count and its data rows after each search; the login's
    // patient search lists the 500 newest visits of a name.
    const auto counts = [&] {
        QStringList shown;
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.window), QLatin1String(c.taskMode)).toStdString());
            ScriptedMessages quiet;
            gTaskMode = QString::fromLatin1(c.taskMode);
            shown << countAfterSearch(QString::fromLatin1(c.window), c.box, c.button, QStringLiteral("ZETA"))
                  << QString::number(listedRows(platform::Forms::instance().form(QString::fromLatin1(c.window))));
            if (QLatin1String(c.window) == QLatin1String("frmRequestCancellation")) {
                // The cancellation list per exam, its other option.
                Form *w = platform::Forms::instance().form(QStringLiteral("frmRequestCancellation"));
                w->findChild<QRadioButton *>(QStringLiteral("optPerExam"))->click();
                shown << countOf(w) << QString::number(listedRows(w));
            }
            platform::Forms::instance().unloadAll();
        }
        suite::frmPatientSearch search(db());
        search.findChild<QLineEdit *>(QStringLiteral("txtLastName"))->setText(QStringLiteral("ZETA"));
        search.findChild<QLineEdit *>(QStringLiteral("txtFirstName"))->setText(QStringLiteral("ANA"));
        search.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
        shown << countOf(&search) << QString::number(listedRows(&search));
        gTaskMode.clear();
        return shown;
    };
    // Seven windows, the cancellation's second option, the patient search.
    const QStringList exact{"1000", "1000", "1000", "1000", "1000", "1000", "1000", "1000", "1000", "1000", "1000", "1000",
                            "1000", "1000", "1000", "1000", "500",  "500"};
    EXPECT_EQ(counts().join(QLatin1Char(' ')).toStdString(), exact.join(QLatin1Char(' ')).toStdString());
    addZetas(1001, 1001);
    QStringList cut = exact;
    for (int i = 0; i < cut.size(); i += 2)
        cut[i] += QLatin1Char('+');
    EXPECT_EQ(counts().join(QLatin1Char(' ')).toStdString(), cut.join(QLatin1Char(' ')).toStdString());

    suite::frmPatientSearch search(db());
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

}  // namespace tst_listcounts
