/*
 * Drives the request cancellation window as the main menu opens it, on the PackageTest database
 * with a logged-in clerk CLK. Each test opens the window through the dispatcher, searches by
 * typing into the search box and pressing Return, switches between the per-package and per-exam
 * options, and answers every message box through the fixture's ScriptedMessages. ProcedureSpy
 * either records the stored procedures the window calls or answers one with prepared rows, so a
 * test can check what was sent. The grid is read by data rows from row 1, row 0 being the
 * headings, and the tables are checked afterwards through statusOf.
 */
#include <QLabel>
#include <QPointer>

#include "app/Dispatch.h"
#include "packages/PackageFixture.h"
#include "packages/frmRequestCancellation.h"
#include "support/ProcedureSpy.h"

namespace tst_cancellation {

using namespace platform;
using packages::frmRequestCancellation;
using Col = packages::frmRequestCancellation::Column;

namespace {

// The two search procedures, one per option; ProcedureSpy matches calls by these exact names.
const QString kPerPackage = QStringLiteral("Vestrel..spVes_SearchRequestForCancellation");
const QString kPerExam = QStringLiteral("Vestrel..spVes_SearchRequestCancellationPerExam");
// The two cancel procedures, per package and per exam; they are also called directly to play
// another workstation.
const QString kCancel = QStringLiteral("VesTrel..spVes_CancelRequest");
const QString kCancelExam = QStringLiteral("VesTrel..spVes_CancelRequestPerExam");
// The window's messages, expected verbatim by the script, so each must match the shown text
// character for character.
const QString kNotOpen = QStringLiteral("You cannot cancel request.(Cancelled/With Result Status)");
const QString kAsk = QStringLiteral("Do you want to cancel this request? ");
const QString kDone = QStringLiteral("Data successfuly cancelled.");
const QString kNoCharge = QStringLiteral("Please select a charge from the list first.");

}  // namespace

// The window opened as the main menu opens it, on the seeded charges: slip
// 101 (DELA CRUZ, five lines), 103 (SANTOS: MD01, LB01, XR01),
// 108 cancelled.
class CancellationTest : public PackageTest {
protected:
    // Opens the window through the same dispatch the main menu uses; the cast yields null if
    // another kind of window comes back.
    frmRequestCancellation *openWindow()
    {
        auto *w = qobject_cast<frmRequestCancellation *>(app::dispatch::showWindow(QStringLiteral("frmRequestCancellation")));
        EXPECT_NE(w, nullptr);
        // Made active so that focus and key clicks reach its boxes.
        QApplication::setActiveWindow(w);
        return w;
    }
    // typeInto selects the box's text first, so each search replaces the previous one instead of
    // appending to it.
    static void searchFor(frmRequestCancellation *w, const QString &text)
    {
        typeInto(w->txtSearch, text);
        enter(w->txtSearch);
    }
    // Row 0 of the grid holds the headings, whose padding changes with the option and the search.
    static QString heading(frmRequestCancellation *w, int col) { return w->grdDetails->textMatrix(0, col); }
    // Column k of every data row, joined.
    static QString column(frmRequestCancellation *w, int col)
    {
        // Starts at row 1 to skip the headings; five per-exam rows give e.g.
        // "HS01|LB01|LB02|MD01|XR01", and emptied rows give bare separators.
        QStringList out;
        for (int r = 1; r < w->grdDetails->rows(); ++r)
            out << w->grdDetails->textMatrix(r, col);
        return out.join('|');
    }
    static void selectRow(frmRequestCancellation *w, int col, const QString &text)
    {
        // Selects the first data row whose column holds the text; with no match the failure is
        // recorded and the current row stays where it was.
        for (int r = 1; r < w->grdDetails->rows(); ++r)
            if (w->grdDetails->textMatrix(r, col) == text) {
                w->grdDetails->setCurrentCell(r, 1);
                return;
            }
        ADD_FAILURE() << "not listed: " << text.toStdString();
    }
    QString statusOf(const QString &table, const QString &refNum, const QString &item = {})
    {
        // COALESCE turns a null status into "", so an open request or charge reads as an empty
        // string.
        QString sql = QStringLiteral("SELECT COALESCE(Status, '') FROM Vestrel.%1 WHERE RefNum = ?").arg(table);
        QVariantList args{refNum};
        // With an item the query narrows to that charge line; without one it reads the request's
        // status.
        if (!item.isEmpty()) {
            sql += QStringLiteral(" AND ItemID = ?");
            args << item;
        }
        return db().scalar(sql, args).toString();
    }
};

TEST_F(CancellationTest, EachOptionListsByItsProcedureUnderItsHeading)
{
    // Only the two search procedures are recorded, so the call list at the end shows every search
    // the window ran.
    ProcedureSpy spy;
    spy.watch(kPerPackage).watch(kPerExam);
    frmRequestCancellation *w = openWindow();
    EXPECT_TRUE(w->optPerPack->isChecked());
    EXPECT_EQ(w->grdDetails->cols(), 9);
    EXPECT_EQ(w->grdDetails->rows(), 2);
    // Before any search the grid has one empty data row and a Status heading padded to 37; after a
    // per-package search it is padded to 26.
    EXPECT_EQ(heading(w, Col::kStatus), QStringLiteral("Status").leftJustified(37));
    EXPECT_EQ(heading(w, Col::kTransDate), QStringLiteral("Transaction Date").leftJustified(25));

    // The blanks around 101 are not sent: the spy records "101".
    searchFor(w, QStringLiteral(" 101 "));
    EXPECT_EQ(column(w, Col::kIDNum), QStringLiteral("500001B"));
    EXPECT_EQ(column(w, Col::kItem), QStringLiteral("PKG-SEA"));
    EXPECT_EQ(column(w, Col::kStatus), QString());
    EXPECT_EQ(heading(w, Col::kItem), QStringLiteral("PackageID   "));
    EXPECT_EQ(heading(w, Col::kStatus), QStringLiteral("Status").leftJustified(26));
    EXPECT_EQ(w->grdDetails->row(), 1);

    // A click on an option lists by it at once.
    w->optPerExam->click();
    EXPECT_EQ(column(w, Col::kItem), QStringLiteral("HS01|LB01|LB02|MD01|XR01"));
    EXPECT_EQ(heading(w, Col::kItem), QStringLiteral("ItemID      "));
    EXPECT_EQ(heading(w, Col::kDescription).trimmed(), QStringLiteral("Description"));

    // Nothing found: the rows stay, emptied, under the option's heading; an empty box searches too.
    EXPECT_EQ(w->lblNumber->text(), QStringLiteral("5"));
    searchFor(w, QStringLiteral("ZZZ"));
    // The heading row plus the five earlier rows remain, emptied.
    EXPECT_EQ(w->grdDetails->rows(), 6);
    EXPECT_EQ(column(w, Col::kItem), QStringLiteral("||||"));
    EXPECT_EQ(w->lblNumber->text(), QStringLiteral("0")) << "the emptied rows are not counted";
    // Emptying the box and then clicking the option searches with an empty argument, recorded as
    // "package:".
    typeInto(w->txtSearch, QString());
    w->optPerPack->click();
    EXPECT_EQ(heading(w, Col::kItem), QStringLiteral("PackageID   "));
    EXPECT_EQ(column(w, Col::kRefNum), QStringLiteral("||||"));

    QStringList sent;
    // Tags each recorded call by its procedure so the order of searches and options can be
    // compared in one list.
    for (const ProcedureSpy::Call &c : spy.calls())
        sent << (c.procedure == kPerPackage ? QStringLiteral("package:") : QStringLiteral("exam:")) + c.args.join(',');
    EXPECT_EQ(sent, (QStringList{"package:101", "exam:101", "exam:ZZZ", "package:"}));
}

TEST_F(CancellationTest, CancelPerPackageAndPerExamSendTheirArgumentsAndListAgain)
{
    ProcedureSpy spy;
    spy.watch(kCancel).watch(kCancelExam);
    frmRequestCancellation *w = openWindow();

    // Per exam: one line of the slip; its other lines stay open.
    searchFor(w, QStringLiteral("103"));
    w->optPerExam->click();
    selectRow(w, Col::kItem, QStringLiteral("LB01"));
    // Read before cancelling, because the per-exam cancel sends the listed transaction date.
    const QString listedDate = w->grdDetails->textMatrix(w->grdDetails->row(), Col::kTransDate);
    // Answering No must leave the spy empty: nothing reaches the database.
    script.expect(kAsk, QStringLiteral("Message"), MsgResult::No);
    w->cmdCancel->click();
    EXPECT_TRUE(spy.calls().isEmpty()) << "No sends nothing";
    // The line value, also sent by the per-exam cancel, is read from the selected row before it
    // changes.
    const QString line = w->grdDetails->textMatrix(w->grdDetails->row(), Col::kLine);
    script.expect(kAsk, QStringLiteral("Message"), MsgResult::Yes)
        .expect(QStringLiteral("Data successfuly cancelled: LB01 COMPLETE BLOOD COUNT (180.00) of charge slip 103."),
                QStringLiteral("Message"), MsgResult::OK);
    w->cmdCancel->click();
    EXPECT_TRUE(script.done());
    ASSERT_EQ(spy.calls().size(), 1);
    EXPECT_EQ(spy.calls().at(0).procedure, kCancelExam);
    EXPECT_FALSE(line.isEmpty());
    // The per-exam arguments in order: slip, ID number, item, listed date, the logged-in user and
    // the line.
    EXPECT_EQ(spy.calls().at(0).args, (QStringList{"103", "500003B", "LB01", listedDate, "CLK", line}));
    EXPECT_EQ(column(w, Col::kItem), QStringLiteral("LB01|MD01|XR01"));
    // Listed again after the cancel: only LB01 shows CANCELLED, the slip's other lines stay open.
    EXPECT_EQ(column(w, Col::kStatus), QStringLiteral("CANCELLED||"));
    EXPECT_EQ(statusOf(QStringLiteral("tbVestrelCharges"), QStringLiteral("103"), QStringLiteral("MD01")), QString());
    EXPECT_EQ(statusOf(QStringLiteral("tbVestrelRequest"), QStringLiteral("103")), QString());

    // A line further down: listed again, the list stays on it.
    selectRow(w, Col::kItem, QStringLiteral("XR01"));
    // Kept, and checked to be past row 1, so that staying on it after the relisting cannot be
    // mistaken for a return to the first row.
    const int place = w->grdDetails->row();
    ASSERT_GT(place, 1);
    script.expect(kAsk, QStringLiteral("Message"), MsgResult::Yes)
        .expectStart(QStringLiteral("Data successfuly cancelled: XR01 "));
    w->cmdCancel->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(w->grdDetails->row(), place);
    EXPECT_EQ(w->grdDetails->textMatrix(w->grdDetails->row(), Col::kItem), QStringLiteral("XR01"));
    EXPECT_EQ(column(w, Col::kStatus), QStringLiteral("CANCELLED||CANCELLED"));

    // Per package: the registration and its open lines.
    spy.clear();
    searchFor(w, QStringLiteral("101"));
    w->optPerPack->click();
    script.expect(kAsk, QStringLiteral("Message"), MsgResult::Yes).expect(kDone, QStringLiteral("Message"), MsgResult::OK);
    w->cmdCancel->click();
    ASSERT_EQ(spy.calls().size(), 1);
    EXPECT_EQ(spy.calls().at(0).procedure, kCancel);
    EXPECT_EQ(spy.calls().at(0).args, (QStringList{"101", "500001B", "CLK"}));
    EXPECT_EQ(column(w, Col::kStatus), QStringLiteral("CANCELLED"));
    EXPECT_EQ(statusOf(QStringLiteral("tbVestrelCharges"), QStringLiteral("101"), QStringLiteral("XR01")), QStringLiteral("C"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(CancellationTest, ARowWithAStatusOrWithoutAChargeIsRefusedWithoutAQuestion)
{
    ProcedureSpy spy;
    spy.watch(kCancel).watch(kCancelExam);
    frmRequestCancellation *w = openWindow();
    searchFor(w, QStringLiteral("103"));
    // A lone blank is refused like the named statuses, so any non-empty status text blocks the
    // cancel.
    for (const QString &status : {QStringLiteral("CANCELLED"), QStringLiteral("WITH RESULT"), QStringLiteral(" ")}) {
        w->grdDetails->setTextMatrix(1, Col::kStatus, status);
        // Only the refusal is expected; an unexpected question would fail script.done().
        script.expect(kNotOpen, QStringLiteral("Message"), MsgResult::OK);
        w->cmdCancel->click();
        EXPECT_TRUE(script.done()) << '"' << status.toStdString() << '"';
    }
    // After a search that found nothing the row holds no charge: neither cancelled nor printed.
    searchFor(w, QStringLiteral("ZZZ"));
    // Both buttons check for a charge first and give the same message on an emptied row.
    for (QPushButton *button : {w->cmdCancel, w->cmdReprint}) {
        script.expect(kNoCharge, QStringLiteral("Message"), MsgResult::OK);
        button->click();
        EXPECT_TRUE(script.done()) << button->objectName().toStdString();
    }
    EXPECT_TRUE(spy.calls().isEmpty());
    EXPECT_EQ(statusOf(QStringLiteral("tbVestrelRequest"), QStringLiteral("103")), QString());
}

TEST_F(CancellationTest, ACancelAnotherWorkstationMadeFirstIsRefused)
{
    const struct {
        bool perExam;
        QString procedure;
        QVariantList args;
    } cases[] = {
        {false, kCancel, {QStringLiteral("104"), QStringLiteral("500004B"), QStringLiteral("OTHER")}},
        {true, kCancelExam, {QStringLiteral("103"), QStringLiteral("500003B"), QStringLiteral("LB01"), QString(), QString()}},
    };
    frmRequestCancellation *w = openWindow();
    for (const auto &c : cases) {
        searchFor(w, c.args.at(0).toString());
        if (c.perExam)
            w->optPerExam->click();
        // The row must still show open, so the refusal below comes from the state found after Yes,
        // not from the listing.
        ASSERT_EQ(w->grdDetails->textMatrix(1, Col::kStatus), QString());
        db().call(c.procedure, c.args);  // the other workstation, meanwhile
        script.expect(kAsk, QStringLiteral("Message"), MsgResult::Yes).expect(kNotOpen, QStringLiteral("Message"), MsgResult::OK);
        w->cmdCancel->click();
        EXPECT_TRUE(script.done()) << c.procedure.toStdString();
        EXPECT_EQ(w->grdDetails->textMatrix(1, Col::kStatus), QStringLiteral("CANCELLED")) << "listed again";
    }
}

TEST_F(CancellationTest, ACancelTheDatabaseRefusesIsToldAndTheRowStaysListed)
{
    frmRequestCancellation *w = openWindow();
    searchFor(w, QStringLiteral("104"));
    // A second connection holds a write lock on the charges table, so the cancel fails inside the
    // database.
    const std::unique_ptr<Database> other = t.holdWriteLock(QStringLiteral("Vestrel.tbVestrelCharges"));
    // The refusal message begins with this text and goes on with the database's error.
    script.expect(kAsk, QStringLiteral("Message"), MsgResult::Yes).expectStart(QStringLiteral("The request was not cancelled: "));
    w->cmdCancel->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->grdDetails->textMatrix(1, Col::kRefNum), QStringLiteral("104"));
    // Releasing the lock lets the same row be cancelled on the next try.
    other->rollback();
    script.expect(kAsk, QStringLiteral("Message"), MsgResult::Yes).expect(kDone, QStringLiteral("Message"), MsgResult::OK);
    w->cmdCancel->click();
    EXPECT_EQ(statusOf(QStringLiteral("tbVestrelRequest"), QStringLiteral("104")), QStringLiteral("C"));
}

TEST_F(CancellationTest, AReprintPrintsTheSlipOfTheRowWithTheOptionsKind)
{
    frmRequestCancellation *w = openWindow();
    const struct {
        QString search;
        bool perExam;
        QString kind, heading;
    } cases[] = {
        {QStringLiteral("101"), false, QStringLiteral("0"), QStringLiteral("EXAMINATION PACKAGE")},
        {QStringLiteral("101"), true, QStringLiteral("1"), QStringLiteral("EXAMINATION PACKAGE")},  // what it holds
        {QStringLiteral("108"), false, QStringLiteral("0"), QStringLiteral("CANCELLED")},  // a cancelled slip too
    };
    for (const auto &c : cases) {
        searchFor(w, c.search);
        (c.perExam ? w->optPerExam : w->optPerPack)->click();
        Shown slip;
        script.onModal(QStringLiteral("frmReportView"), capture(slip));
        w->cmdReprint->click();
        EXPECT_TRUE(script.done()) << c.search.toStdString();
        // The first two parameters are not checked; from index 2 come slip, ID number and kind,
        // "0" per package and "1" per exam.
        EXPECT_EQ(slip.parameters.mid(2), (QStringList{c.search, w->grdDetails->textMatrix(1, Col::kIDNum), c.kind}));
        // Each case's slip text must contain the heading, including the cancelled slip 108.
        EXPECT_TRUE(slip.text.contains(c.heading)) << slip.text.toStdString();
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(CancellationTest, CloseAndEscapeCloseTheWindow)
{
    for (bool escape : {false, true}) {
        // QPointer turns null if the window is deleted on closing, so the check below does not
        // touch a freed object.
        QPointer<frmRequestCancellation> w(openWindow());
        if (escape)
            QTest::keyClick(w->txtSearch, Qt::Key_Escape);
        else
            w->cmdClose->click();
        EXPECT_TRUE(w.isNull() || !w->isVisible()) << escape;
        // Closing also removes the window from the forms registry.
        EXPECT_EQ(Forms::instance().existing(QStringLiteral("frmRequestCancellation")), nullptr);
        // Runs the deferred deletes so the next pass opens a new window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CancellationTest, AmountsAndTransactionTimesAreListedAsTheClerkReadsThem)
{
    // Stored as the procedure returns them; shown grouped and as a date. A
    // row without a slip keeps its amount; a time that is no date stays.
    struct Case {
        const char *refNum, *amount, *transDate;
        const char *shownAmount, *shownDate;
    };
    // Amounts get two decimals and grouping, e.g. 1234.5 shown as 1,234.50; the row without a slip
    // keeps 99 as given; dates that do not parse (February 30, 24:00) and the date without a time
    // stay as text.
    const Case cases[] = {
        {"101", "1234.5", "2024-03-05 14:20:00", "1,234.50", "03/05/2024"},
        {"", "99", "2024-12-31T08:00:00.000", "99", "12/31/2024"},
        {"102", "0", "2024-02-30 10:00:00", "0.00", "2024-02-30 10:00:00"},
        {"103", "7.1", "2024-03-05 24:00:00", "7.10", "2024-03-05 24:00:00"},
        {"104", "12", "2024-03-05", "12.00", "2024-03-05"},
        {"105", "12", "", "12.00", ""},
    };
    const QStringList columns{"IDNum", "PatientName", "PackageID", "Package", "RefNum", "Amount", "Status", "TransDate", "HospNum"};
    QVector<QVector<QVariant>> rows;
    for (const Case &c : cases)
        rows.append({"500001B", "DELA CRUZ, JUAN", "PKG", "PACKAGE", QString::fromLatin1(c.refNum),
                     QString::fromLatin1(c.amount), QString(), QString::fromLatin1(c.transDate), "2000001"});
    ProcedureSpy spy;
    // The per-package search is answered with these rows instead of the database, so only the
    // window's formatting is tested.
    spy.answer(kPerPackage, Recordset(columns, rows));
    frmRequestCancellation *w = openWindow();
    searchFor(w, QStringLiteral("DELA"));
    ASSERT_EQ(w->grdDetails->rows() - 1, int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].transDate);
        EXPECT_EQ(w->grdDetails->textMatrix(i + 1, Col::kAmount), QString::fromLatin1(cases[i].shownAmount));
        EXPECT_EQ(w->grdDetails->textMatrix(i + 1, Col::kTransDate), QString::fromLatin1(cases[i].shownDate));
    }
    // All six rows are counted, the one without a slip included.
    EXPECT_EQ(w->lblNumber->text(), QStringLiteral("6"));
}

}  // namespace tst_cancellation
