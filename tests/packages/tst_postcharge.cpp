/*
 * Tests the post-charge window, opened through the dispatcher the way the main menu opens it. A
 * patient search fills the patient and doctor boxes. Grid rows hold revenue centre, code,
 * description and amount. Save asks for confirmation, sends each line to the billing procedure and
 * prints one slip. The RefNum and RequestNum counters are read before and after each save, which
 * shows a refused or failed save draws no number, and charge counts show nothing was stored. A
 * second fixture runs on its own server and cuts the link while a commit is held, covering saves
 * whose outcome is unknown, including one remembered across a client restart.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include "app/Dispatch.h"
#include "packages/PackageFixture.h"
#include "packages/frmPostCharge.h"
#include "support/OwnServer.h"
#include "support/ProcedureSpy.h"

namespace tst_postcharge {

using namespace platform;
using packages::frmPostCharge;

namespace {

// Procedure called once per charge line; the spy watches and stubs it by this exact name.
const QString kLine = QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster");
// Confirmation asked before every save; answering No cancels that save.
const QString kSure = QStringLiteral("Saving charges. Are you sure?");

}  // namespace

// The window opened as the main menu opens it, on the seeded registrations
// (DELA CRUZ 500001B with REYES, DELA ROSA 500004B with HALVORSEN, ...).
class PostChargeTest : public PackageTest {
protected:
    PostChargeTest() = default;
    explicit PostChargeTest(DbConfig::Backend backend) : PackageTest(backend) {}
    frmPostCharge *openWindow()
    {
        auto *w = qobject_cast<frmPostCharge *>(app::dispatch::showWindow(QStringLiteral("frmPostCharge")));
        EXPECT_NE(w, nullptr);
        // Makes the window active so that key clicks and focus land in it.
        QApplication::setActiveWindow(w);
        return w;
    }
    void searchFor(frmPostCharge *w, const QString &text)
    {
        // Types the text, then presses Enter in the name box, which runs the search.
        typeInto(w->txtPatname, text);
        enter(w->txtPatname);
    }
    // DELA CRUZ picked, with the registration's doctor and account.
    frmPostCharge *openOnDelaCruz()
    {
        frmPostCharge *w = openWindow();
        searchFor(w, QStringLiteral("DELA CRUZ"));
        EXPECT_EQ(w->txtIDNum->text(), QStringLiteral("500001B"));
        return w;
    }
    static void line(Grid *g, int row, const QString &centre, const QString &code, const QString &amount)
    {
        // Writes one row straight into the grid cells, bypassing its editors. Column 1 is the
        // centre, 2 the code, 3 "ITEM <code>" (blank when there is no code) and 4 the amount.
        g->setTextMatrix(row, 1, centre);
        g->setTextMatrix(row, 2, code);
        g->setTextMatrix(row, 3, code.isEmpty() ? QString() : QStringLiteral("ITEM ") + code);
        g->setTextMatrix(row, 4, amount);
    }
    static QString patient(frmPostCharge *w)
    {
        QStringList out;
        // Eleven boxes joined by '|', so a patient with every box empty reads as ten bars.
        for (QLineEdit *b : {w->txtSname, w->txtFname, w->txtMname, w->txtContNo, w->txtHospNo, w->txtIDNum, w->txtSex,
                             w->txtDoctorCode, w->txtDoctorName, w->txtAccountCode, w->txtCompany})
            out << b->text();
        return out.join('|');
    }
    int chargesOf(const QString &idNum)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE IDNum = ?"), {idNum}).toInt();
    }
};

TEST_F(PostChargeTest, TheSearchListsRegistrationsAndTheRowPickedFillsThePatient)
{
    frmPostCharge *w = openWindow();
    // Eleven revenue centres are listed, with AU first.
    EXPECT_EQ(w->cboCharge->count(), 11);
    EXPECT_EQ(w->cboCharge->itemText(0), QStringLiteral("AU"));
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_EQ(w->grdPatient->cols(), 8);
    // The grid has eight columns, with headers in row 0; column 4 is the control number.
    EXPECT_EQ(w->grdPatient->textMatrix(0, 4).trimmed(), QStringLiteral("Control No."));

    // A first search that finds nothing: no rows counted, nobody picked.
    searchFor(w, QStringLiteral("ZZZ"));
    EXPECT_EQ(w->lblNumber->text(), QStringLiteral("0"));
    EXPECT_EQ(patient(w), QStringLiteral("||||||||||"));

    searchFor(w, QStringLiteral("dela"));
    // The search text is upper-cased in the box. Of the two matches, the first one listed is the
    // patient shown.
    EXPECT_EQ(w->txtPatname->text(), QStringLiteral("DELA"));
    EXPECT_EQ(w->lblNumber->text(), QStringLiteral("2"));
    const QString delaCruz = QStringLiteral(
        "DELA CRUZ|JUAN|SANTOS|C-26001|100001|500001B|MALE|D001|REYES, ANTONIO LIM|AR-1001|BLUEWAVE SHIPPING");
    EXPECT_EQ(patient(w), delaCruz);
    EXPECT_TRUE(w->cmdSave->isEnabled());

    // Nothing found after a list: the list, its count and the patient stay.
    searchFor(w, QStringLiteral("ZZZ"));
    EXPECT_EQ(w->lblNumber->text(), QStringLiteral("2"));
    EXPECT_EQ(patient(w), delaCruz);

    // A registration the doctor look-up finds nothing for shows no doctor or
    // account (not the previous patient's), and "&Save" waits for a doctor.
    ProcedureSpy spy;
    // The real procedure body is kept, so the stub answers other admissions normally and returns
    // an empty recordset only for 500004B.
    const Procedures::Body real = Procedures::instance().find(QStringLiteral("VesTrel.dbo.spVes_GetRequestingDoctor"))->body;
    spy.answer(QStringLiteral("VesTrel.dbo.spVes_GetRequestingDoctor"), [&](const QStringList &args) {
        return args.value(0) == QLatin1String("500004B") ? Recordset() : real(db(), {args.value(0), args.value(1)});
    });
    // Moving the current cell to row 2 picks that registration. The doctor look-up receives its
    // admission and hospital numbers.
    w->grdPatient->setCurrentCell(2, 3);
    EXPECT_EQ(patient(w), QStringLiteral("DELA ROSA|PEDRO|GARCIA|C-26004|100004|500004B|MALE||||"));
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_EQ(spy.calls().constLast().args, (QStringList{"500004B", "100004"}));

    // The doctor pick enables "&Save".
    script.onModal(QStringLiteral("frmCodeSearch"), choose(QStringLiteral("D003")));
    w->cmdExaminer->click();
    EXPECT_EQ(w->txtDoctorCode->text(), QStringLiteral("D003"));
    EXPECT_EQ(w->txtDoctorName->text(), QStringLiteral("HALVORSEN, ERIK "));
    EXPECT_TRUE(w->cmdSave->isEnabled());
    EXPECT_TRUE(script.done());
}

TEST_F(PostChargeTest, OnlyTheCapitalSexLettersAreNamedAndReceivableNeedsAnAccount)
{
    // Adds a third registration for the same patient, with no AccountNum, which the receivable
    // filter must drop.
    db().exec(QStringLiteral("INSERT INTO Vestrel.tbVestrelRequest (IDNum, HospNum, ControlNum, LastName, FirstName, Category, "
                             "RefNum, Status, TransDate) VALUES ('500077B', '100003', 'C-26077', 'SANTOS', 'MARIA', 'PKG-ANN', "
                             "'177', '', ?)"),
              {QDateTime::currentDateTime()});
    frmPostCharge *w = openWindow();
    const struct {
        const char *stored, *shown;
    } cases[] = {{"F", "FEMALE"}, {"M", "MALE"}, {"f", ""}, {"", ""}};
    for (const auto &c : cases) {
        db().exec(QStringLiteral("UPDATE Patient_Data.tbMaster SET Sex = ? WHERE HospNum = '100003'"), {QString::fromLatin1(c.stored)});
        searchFor(w, QStringLiteral("SANTOS"));
        EXPECT_EQ(w->txtSname->text(), QStringLiteral("SANTOS")) << c.stored;
        EXPECT_EQ(w->txtSex->text(), QString::fromLatin1(c.shown)) << c.stored;
    }
    // Three registrations of hers; the one without an account is no receivable.
    EXPECT_EQ(w->lblNumber->text(), QStringLiteral("3"));
    // Ticking the receivable box and searching again drops the registration without an account,
    // leaving 2 of the 3.
    w->chkReceivable->setChecked(true);
    w->cmdSearch->click();
    EXPECT_EQ(w->lblNumber->text(), QStringLiteral("2"));
}

TEST_F(PostChargeTest, SavePostsEveryLineExactlyUnderOneSlipAndPrintsIt)
{
    ProcedureSpy spy;
    spy.watch(kLine);
    frmPostCharge *w = openOnDelaCruz();
    // The QPointer records whether the window was deleted after printing. The check below accepts
    // the window either deleted or hidden.
    QPointer<frmPostCharge> window(w);
    Grid *g = w->grdCharges;
    // Rows 2 and 3 are filled straight into the cells. Row 3's amount is left blank here and is
    // filled below from editor text that is never confirmed.
    line(g, 2, QStringLiteral("MD"), QStringLiteral("D003"), QStringLiteral("12.50"));
    line(g, 3, QStringLiteral("XR"), QStringLiteral("XR02"), QString());
    // The first line typed through the grid's editor: centre, item picked with its rate, the rate overtyped.
    g->setCurrentCell(1, 1);
    w->cboCharge->setCurrentText(QStringLiteral("LB"));
    enter(w->cboCharge);
    typeInto(w->txtEntry, QStringLiteral("LB01"));
    enter(w->txtEntry);
    typeInto(w->txtAmount, QStringLiteral("250"));
    enter(w->txtAmount);
    ASSERT_EQ(lines(g).first(), QStringLiteral("LB|LB01|COMPLETE BLOOD COUNT|250"));
    // The last amount typed and not yet confirmed counts, as the clerk sees it.
    g->setCurrentCell(3, 4);
    // 1,500.00 stays in the editor without Enter, and it is what row 3 posts, sent as 1500.
    typeInto(w->txtAmount, QStringLiteral("1,500.00"));

    // The expected slip number is the RefNum counter plus one, drawn once for the whole save.
    const QString refNum = QString::number(counter(QStringLiteral("RefNum")).toLongLong() + 1);
    Shown slip;
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
    w->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the window closes after its slip";

    // One call per grid line, in grid order, and all three share the request number drawn for this
    // save.
    ASSERT_EQ(spy.calls().size(), 3);
    const QString requestNum = spy.calls().at(0).args.at(2);
    EXPECT_FALSE(requestNum.isEmpty());
    // Arguments: hospital number, admission number, request number, code, amount, doctor, user,
    // slip number, account, centre, and an empty final value.
    EXPECT_EQ(spy.calls().at(0).args, (QStringList{"100001", "500001B", requestNum, "LB01", "250", "D001", "CLK", refNum,
                                                   "AR-1001", "LB", ""}));
    // Amounts are sent without grouping or trailing zeros: 12.50 goes as 12.5, and 1,500.00 as
    // 1500.
    EXPECT_EQ(spy.calls().at(1).args.at(4), QStringLiteral("12.5"));
    EXPECT_EQ(spy.calls().at(2).args.at(4), QStringLiteral("1500"));

    const Recordset stored = db().query(
        QStringLiteral("SELECT ItemID, Amount, RefNum, RequestNum, PackageID, UserID, Status FROM Vestrel.tbVestrelCharges "
                       "WHERE RefNum = ? ORDER BY ItemID"),
        {refNum});
    ASSERT_EQ(stored.recordCount(), 3);
    // Ordering by ItemID gives D003, LB01, XR02, so the expected cents are 1250, 25000 and 150000.
    const Money expected[] = {Money::fromCents(1250), Money::fromCents(25000), Money::fromCents(150000)};  // D003, LB01, XR02
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Money::fromValue(stored.at(r, QStringLiteral("Amount"))), expected[r]) << r;
        EXPECT_EQ(stored.textAt(r, QStringLiteral("RequestNum")), requestNum);
        EXPECT_EQ(stored.textAt(r, QStringLiteral("PackageID")), QString());
        EXPECT_EQ(stored.textAt(r, QStringLiteral("UserID")), QStringLiteral("CLK"));
        EXPECT_EQ(stored.textAt(r, QStringLiteral("Status")), QString());
    }

    EXPECT_EQ(slip.caption, QStringLiteral("Chargelip Printing..."));
    // The fifth parameter is 1 here, where the editing window's reprint sends 0.
    EXPECT_EQ(slip.parameters, (QStringList{gCompanyName, gCompanyAddress, refNum, "500001B", "1"}));
    // 1,762.50 is the slip total: 250 + 12.50 + 1,500.00.
    for (const QString &text : {QStringLiteral("ADDITIONAL CHARGES"), QStringLiteral("HALVORSEN, ERIK"),
                                QStringLiteral("1,500.00"), QStringLiteral("12.50"), QStringLiteral("1,762.50"),
                                QStringLiteral("C-26001")})
        EXPECT_TRUE(slip.text.contains(text)) << text.toStdString() << "\n" << slip.text.toStdString();
}

TEST_F(PostChargeTest, ARefusedSaveDrawsNoNumberAndStoresNothing)
{
    const QString incomplete = QStringLiteral("Line %1 is incomplete: it has no %2. Complete the line before saving.");
    const struct {
        const char *name;
        std::function<void(frmPostCharge *)> change;
        QString message;
    } cases[] = {
        {"no patient picked",
         [](frmPostCharge *w) {
             w->txtHospNo->clear();
             w->txtIDNum->clear();
         },
         QStringLiteral("Please pick the patient to charge from the List of Patients.")},
        {"nothing to post",
         [](frmPostCharge *w) {
             // Blanks every cell of rows 1 to 4, so no line is left.
             for (int r = 1; r <= 4; ++r)
                 line(w->grdCharges, r, {}, {}, {});
         },
         QStringLiteral("There are no charges to post.")},
        {"a line without its code before a complete one",
         [](frmPostCharge *w) { line(w->grdCharges, 3, QStringLiteral("XR"), QString(), QStringLiteral("90")); },
         incomplete.arg(3).arg(QStringLiteral("code"))},
        {"a line without centre and amount",
         [](frmPostCharge *w) { line(w->grdCharges, 2, QString(), QStringLiteral("LB02"), QString()); },
         incomplete.arg(2).arg(QStringLiteral("revenue center, no amount"))},
        {"a line without centre, its amount zero",
         [](frmPostCharge *w) { line(w->grdCharges, 2, QString(), QStringLiteral("LB02"), QStringLiteral("0")); },
         incomplete.arg(2).arg(QStringLiteral("revenue center"))},
        {"a negative amount", [](frmPostCharge *w) { w->grdCharges->setTextMatrix(2, 4, QStringLiteral("-1,500.00")); },
         QStringLiteral("Line 2: the amount -1,500.00 is not above zero. The amount of a charge must be above zero.")},
        {"an amount of zero", [](frmPostCharge *w) { w->grdCharges->setTextMatrix(3, 4, QStringLiteral("0.00")); },
         QStringLiteral("Line 3: the amount 0.00 is not above zero. The amount of a charge must be above zero.")},
        {"an amount that is none", [](frmPostCharge *w) { w->grdCharges->setTextMatrix(1, 4, QStringLiteral("12x")); },
         QStringLiteral("Line 1: \"12x\" is not an amount. Type the amount in figures, such as 1500 or 1,500.00.")},
        {"an amount above the largest", [](frmPostCharge *w) { w->grdCharges->setTextMatrix(4, 4, QStringLiteral("1000000000000")); },
         QStringLiteral("Line 4: 1000000000000 is more than a charge line takes: the largest amount of a line is "
                        "999,999,999,999.99.")},
        {"No to the question", [](frmPostCharge *) {}, kSure},
    };
    // Counted once before the loop; each case must leave this count unchanged.
    const int stored = chargesOf(QStringLiteral("500001B"));
    for (const auto &c : cases) {
        // Both counters are read before each case, so each case checks its own refusal drew
        // nothing.
        const QString refNum = counter(QStringLiteral("RefNum")), requestNum = counter(QStringLiteral("RequestNum"));
        frmPostCharge *w = openOnDelaCruz();
        // Four complete lines are filled, row 4 before row 3, and each case then changes one
        // thing.
        line(w->grdCharges, 1, QStringLiteral("LB"), QStringLiteral("LB03"), QStringLiteral("250"));
        line(w->grdCharges, 2, QStringLiteral("US"), QStringLiteral("US01"), QStringLiteral("1500"));
        line(w->grdCharges, 4, QStringLiteral("HS"), QStringLiteral("HS01"), QStringLiteral("300"));
        line(w->grdCharges, 3, QStringLiteral("XR"), QStringLiteral("XR02"), QStringLiteral("550"));
        c.change(w);
        // No dismisses each refusal. In the last case, No declines the confirmation itself, which
        // must also draw no number.
        script.expect(c.message, QStringLiteral("Message"), MsgResult::No);
        w->cmdSave->click();
        EXPECT_TRUE(script.done()) << c.name;
        EXPECT_TRUE(w->isVisible()) << c.name;
        // The window's RefNum stays empty, so no slip number was taken for it.
        EXPECT_EQ(w->RefNum, QString()) << c.name;
        EXPECT_EQ(counter(QStringLiteral("RefNum")), refNum) << c.name;
        EXPECT_EQ(counter(QStringLiteral("RequestNum")), requestNum) << c.name;
        EXPECT_EQ(chargesOf(QStringLiteral("500001B")), stored) << c.name;
        // The window is closed and its deletion run before the next case opens a fresh one.
        w->cmdClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PostChargeTest, ALineTheServerRefusesLeavesNothingStoredAndTheLinesInPlace)
{
    ProcedureSpy spy;
    int calls = 0;
    const Procedures::Body real = Procedures::instance().find(kLine)->body;
    // The second call throws a database error. Every other call converts its arguments to variants
    // and runs the real body.
    spy.answer(kLine, [&](const QStringList &args) {
        if (++calls == 2)
            throw DbError(QStringLiteral("No such item: LB02."));
        QVariantList values;
        for (const QString &a : args)
            values << a;
        return real(db(), values);
    });
    const QString refNum = counter(QStringLiteral("RefNum"));
    const int stored = chargesOf(QStringLiteral("500001B"));
    frmPostCharge *w = openOnDelaCruz();
    line(w->grdCharges, 1, QStringLiteral("LB"), QStringLiteral("LB03"), QStringLiteral("250"));
    line(w->grdCharges, 2, QStringLiteral("LB"), QStringLiteral("LB02"), QStringLiteral("90"));
    // The server's error is shown prefixed with "Error ", and no viewer is scripted.
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes).expect(QStringLiteral("Error No such item: LB02."));
    w->cmdSave->click();  // no slip is shown: an unexpected viewer would fail here
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(w->isVisible());
    // Both lines stay in the grid. The charge count equals the earlier one, so the first line's
    // stored charge did not remain either.
    EXPECT_EQ(lines(w->grdCharges).mid(0, 2), (QStringList{"LB|LB03|ITEM LB03|250", "LB|LB02|ITEM LB02|90"}));
    EXPECT_EQ(w->RefNum, QString());
    EXPECT_EQ(counter(QStringLiteral("RefNum")), refNum);
    EXPECT_EQ(chargesOf(QStringLiteral("500001B")), stored);

    // Another workstation holding the write lock: the save cannot even start.
    const std::unique_ptr<Database> other = t.holdWriteLock(QStringLiteral("Vestrel.tbVestrelCharges"));
    // With the lock held, the message only has to start with "Data NOT saved: ", and the counter
    // and charge count stay put.
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes).expectStart(QStringLiteral("Data NOT saved: "));
    w->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(lines(w->grdCharges).mid(0, 2), (QStringList{"LB|LB03|ITEM LB03|250", "LB|LB02|ITEM LB02|90"}));
    EXPECT_EQ(counter(QStringLiteral("RefNum")), refNum);
    EXPECT_EQ(chargesOf(QStringLiteral("500001B")), stored);
}

namespace {

// OnOwnServer is listed first, so it is constructed before PostChargeTest, and backend() is ready
// when PostChargeTest receives it.
class HeldCommitTest : protected OnOwnServer, public PostChargeTest {
protected:
    HeldCommitTest() : PostChargeTest(backend()) {}
    int slipsOf(const QString &idNum)
    {
        // Counts the distinct slip numbers for the admission, one for each save stored.
        return db().scalar(QStringLiteral("SELECT COUNT(DISTINCT RefNum) FROM Vestrel.tbVestrelCharges WHERE IDNum = ?"), {idNum})
            .toInt();
    }
};

}  // namespace

// A save whose COMMIT the server wrote and whose link then broke is never
// said to be unstored. The server back within the wait: the save goes on as
// stored, its slip printed. Away longer: the window says it is not known
// whether the save was stored and keeps the lines; saved again once the
// server is back, it goes on as the save stored after all: that save's slip
// printed, the window closed, billed once.
TEST_F(HeldCommitTest, ASaveWhoseCommitTheLinkLostIsSaidAsItWasAndBilledOnce)
{
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    const QString idNum = QStringLiteral("500001B");
    // Baseline slip and line counts; both parts of the test are measured against them.
    const int slips = slipsOf(idNum), charges = chargesOf(idNum);

    // Restarted within the wait: stored, said as stored.
    Database::setCommitOutcomeWaitMs(30000);
    QPointer<frmPostCharge> first(openOnDelaCruz());
    line(first->grdCharges, 1, QStringLiteral("LB"), QStringLiteral("LB01"), QStringLiteral("250"));
    // Commits are held, and the thread cuts the server while one is held. join waits for the
    // thread before the results are checked.
    OwnServer::holdCommits(db());
    std::thread restart = server.cutWhileHeld(QStringLiteral("restart"));
    Shown slip;
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
    first->cmdSave->click();
    restart.join();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_TRUE(slip.text.contains(QStringLiteral("250.00"))) << slip.text.toStdString();
    // The save counted as stored: one new slip with its one line.
    EXPECT_EQ(slipsOf(idNum), slips + 1);
    EXPECT_EQ(chargesOf(idNum), charges + 1);

    // Stopped past the wait: not known, asked again, then refused as stored.
    Database::setCommitOutcomeWaitMs(500);
    frmPostCharge *w = openOnDelaCruz();
    line(w->grdCharges, 1, QStringLiteral("LB"), QStringLiteral("LB02"), QStringLiteral("20"));
    line(w->grdCharges, 2, QStringLiteral("LB"), QStringLiteral("LB01"), QStringLiteral("250"));
    OwnServer::holdCommits(db());
    std::thread halt = server.cutWhileHeld(QStringLiteral("halt"));
    const QString unknown = QStringLiteral("The connection to the database server broke while a save was being committed");
    // Save is clicked twice during the halt, and each time the result is reported as not known.
    // The window keeps its lines after both.
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes).expectStart(unknown);
    w->cmdSave->click();
    halt.join();
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes).expectStart(unknown);
    w->cmdSave->click();
    EXPECT_TRUE(script.done());
    // None of the last three messages may say that the save failed or stored nothing.
    for (const QString &said : script.shown().mid(script.shown().size() - 3)) {
        EXPECT_FALSE(said.contains(QLatin1String("NOT saved"), Qt::CaseInsensitive)) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("Nothing was stored"))) << said.toStdString();
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(lines(w->grdCharges).mid(0, 2), (QStringList{"LB|LB02|ITEM LB02|20", "LB|LB01|ITEM LB01|250"}));

    server.control(QStringLiteral("resume"));
    QPointer<frmPostCharge> cut(w);
    // The counter already holds the slip the cut save drew. The next Save must print that slip and
    // draw no new one.
    const QString cutSlip = counter(QStringLiteral("RefNum"));
    Shown again;
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(again));
    w->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(cut.isNull() || !cut->isVisible());
    EXPECT_TRUE(again.text.contains(cutSlip)) << again.text.toStdString();
    // 270.00 = 20 + 250, the two lines of the cut save.
    EXPECT_TRUE(again.text.contains(QStringLiteral("270.00"))) << again.text.toStdString();
    // In all: two slips and three lines, the one line from the first part plus the cut save's two,
    // billed once.
    EXPECT_EQ(slipsOf(idNum), slips + 2);
    EXPECT_EQ(chargesOf(idNum), charges + 3);
    EXPECT_EQ(counter(QStringLiteral("RefNum")), cutSlip);
}

// A save whose outcome was not known when the client ended is remembered
// by the workstation: the next start says what became of it, naming the
// patient and the slip, and the same charges posted again are refused once,
// naming that save, before they are billed a second time.
TEST_F(HeldCommitTest, ChargesNotKnownWhenTheClientEndedAreToldAtTheNextStartAndNotBilledTwiceUnasked)
{
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    const QString idNum = QStringLiteral("500001B");
    const int slips = slipsOf(idNum), charges = chargesOf(idNum);
    // The slip number the cut save is expected to draw.
    const QString slip = QString::number(counter(QStringLiteral("RefNum")).toLongLong() + 1);
    Database::setCommitOutcomeWaitMs(500);
    const auto post = [&] {
        frmPostCharge *w = openOnDelaCruz();
        line(w->grdCharges, 1, QStringLiteral("LB"), QStringLiteral("LB02"), QStringLiteral("20"));
        line(w->grdCharges, 2, QStringLiteral("LB"), QStringLiteral("LB01"), QStringLiteral("250"));
        return w;
    };
    frmPostCharge *w = post();
    OwnServer::holdCommits(db());
    std::thread halt = server.cutWhileHeld(QStringLiteral("halt"));
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes)
        .expectStart(QStringLiteral("The connection to the database server broke while a save was being committed"));
    w->cmdSave->click();
    halt.join();
    EXPECT_TRUE(script.done());
    // The client ends; started again once the server is back.
    w->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    t.close();
    server.control(QStringLiteral("resume"));
    t.open();
    suite::currentUser().setLoggedIn(QStringLiteral("CLK"), QStringLiteral("TEST"));
    const QString what = QStringLiteral("The additional charges of DELA CRUZ");
    script.expectStart(what);
    // At start, the remembered save is reported under the title "Earlier save", naming the slip
    // and its outcome.
    db().tellRememberedSaves();
    ASSERT_TRUE(script.done());
    const QString told = script.shown().last();
    EXPECT_TRUE(told.contains(QStringLiteral("slip # ") + slip)) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral(": stored."))) << told.toStdString();
    EXPECT_EQ(script.titles().last(), QStringLiteral("Earlier save"));

    w = post();
    // The same two lines posted again are refused once, naming the earlier save, and the window
    // stays open.
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes)
        .expectStart(QStringLiteral("The save whose commit the broken connection cut was stored after all (") + what);
    w->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(w->isVisible());
    // Still only the cut save's one slip and two lines.
    EXPECT_EQ(slipsOf(idNum), slips + 1);
    EXPECT_EQ(chargesOf(idNum), charges + 2);
    // Told once: the clerk who means to post them again does.
    Shown printed;
    // The second attempt goes through and prints, adding a second slip.
    script.expect(kSure, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(printed));
    w->cmdSave->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(slipsOf(idNum), slips + 2);
}

}  // namespace tst_postcharge
