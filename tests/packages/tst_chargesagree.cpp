/*
 * Tests, on each backend that `testBackends()` lists, that the registration window's total, the
 * stored open charge lines and the printed slip agree, and that cancelling, reprinting, concurrent
 * workstations, the order numbers are drawn in, the largest amounts and long names behave as the
 * windows' messages say. Each test drives real windows through the `PackageTest` fixture: it
 * queues the expected message boxes and modal dialogs on `script`, clicks, then checks the
 * database through `db()`. A second connection from `t.openAnother()` plays another workstation.
 * `setCurrentDatabase` sends a window's work to that connection and must be switched back before
 * asserting against `db()`. Printed output is checked as text through `printedTotal` and as pixels
 * through `expectWideFiguresInkedWhole`.
 */
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include <gtest/gtest-spi.h>

#include "app/Dispatch.h"
#include "app/ReportService.h"
#include "packages/PackageFixture.h"
#include "packages/frmPostCharge.h"
#include "packages/frmRequestCancellation.h"
#include "support/ProcedureSpy.h"

namespace tst_chargesagree {

using namespace platform;
using packages::frmPERegister;
using packages::frmPERegisterEditing;
using packages::frmPostCharge;
using packages::frmRequestCancellation;
using Col = packages::frmRequestCancellation::Column;

namespace {

// Asked after a registration saves; the tests answer Yes when they want the slip viewer to open
// and capture it, and No when nothing should print.
const QString kSaved = QStringLiteral("Data successfully saved. Do you want to print chargeslips?");
const QString kAsk = QStringLiteral("Do you want to cancel this request? ");
// Shown when the line picked for cancelling is no longer open, for example because another
// workstation cancelled it after the list was filled.
const QString kNotOpen = QStringLiteral("You cannot cancel request.(Cancelled/With Result Status)");

// The amount of the slip's "TOTAL:" line, as printed.
QString printedTotal(const QString &slipText)
{
    // Captures the figure after the last tab of the "TOTAL:" line. For example "TOTAL: 4
    // item(s)\t1,240.00\n" gives "1,240.00". The expression is static, so it is compiled once for
    // all calls.
    static const QRegularExpression total(QStringLiteral("TOTAL: [^\\n]*\\t([0-9,.]+)\\n"));
    // When the text has no such line the match fails and an empty string is returned, so the
    // comparison fails and shows the slip.
    return total.match(slipText).captured(1);
}

// The glyphs of a drawn figure: runs of image columns holding ink, told
// apart by the blank columns between them.
int inkRuns(const QImage &image)
{
    // A pixel is ink when its gray level is below 96 of 255, so pale antialiased fringes between
    // glyphs do not join them.
    const auto inked = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 96; };
    // A rule drawn across the box (a total's line) is no glyph.
    QList<int> textRows;
    // Rows that are at least three quarters inked are dropped as rules. For a box 400 pixels wide,
    // a row with 300 or more inked pixels is not scanned for glyphs.
    for (int y = 0; y < image.height(); ++y) {
        int ink = 0;
        for (int x = 0; x < image.width(); ++x)
            ink += inked(x, y);
        if (ink < image.width() * 3 / 4)
            textRows << y;
    }
    // Scans columns left to right, and a column counts as inked if any kept row is inked there. A
    // run begins at each change from a blank column to an inked one, so "1,250.00" drawn with
    // separated glyphs gives one run per glyph.
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        // Stops at the first inked row, because one inked pixel is enough to mark the column.
        for (int i = 0; i < textRows.size() && !ink; ++i)
            ink = inked(x, textRows.at(i));
        runs += ink && !inRun;
        inRun = ink;
    }
    return runs;
}

// Every figure of the document too wide for its box in its style's type is
// drawn whole inside the box: the page, painted, shows as many glyphs
// within the box as the figure has when drawn on its own. Returns how many
// such figures there were.
int expectWideFiguresInkedWhole(const report::ReportDocument &doc, const char *what)
{
    // Counts the figures that needed squeezing. The caller asserts this is above zero, so the
    // check cannot pass without looking at any figure.
    int wide = 0;
    for (int page = 0; page < doc.pageCount(); ++page)
        for (const report::TextItem &item : doc.pages.at(page).texts) {
            // Matches money figures with exactly two decimals, an optional minus and digits
            // grouped by commas. "999,999,999,999.99" and "-5.00" match; "12" and "1.5" do not.
            static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9,]*\\.[0-9][0-9]$"));
            const QFont type = report::styleFont(item.style);
            // A figure that fits at its style's natural width is skipped. Only figures the report
            // must narrow or could cut are inspected.
            if (!figure.match(item.text).hasMatch() || QFontMetricsF(type).horizontalAdvance(item.text) <= item.rect.width())
                continue;
            ++wide;
            // The box alone, about 40 pixels a glyph.
            const double scale = 40.0 * item.text.size() / item.rect.width();
            // The image covers only the item's box. Ink the page draws beyond the box is lost, so
            // a figure that is cut or overflows shows fewer runs than it has glyphs.
            QImage box(int(item.rect.width() * scale), int(item.rect.height() * scale), QImage::Format_RGB32);
            box.fill(Qt::white);
            {
                QPainter painter(&box);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                // Scaling comes first, so the translation is in document units and moves the box's
                // top-left corner to the image origin.
                painter.scale(scale, scale);
                painter.translate(-item.rect.topLeft());
                // Paints the whole page; anything outside the box falls outside the image and is
                // discarded.
                doc.paintPage(painter, page);
            }
            QFont large = type;
            // The reference copy is drawn large, at 60 pixels, so that its glyphs stand apart and
            // give the true glyph count.
            large.setPixelSize(60);
            // The width is the figure's advance plus 20 pixels of margin on each side. The text
            // sits on a baseline at 75 in a 100-pixel-high image, so descenders still fit.
            QImage alone(int(QFontMetricsF(large).horizontalAdvance(item.text)) + 40, 100, QImage::Format_RGB32);
            alone.fill(Qt::white);
            {
                QPainter painter(&alone);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                painter.setFont(large);
                painter.setPen(Qt::black);
                painter.drawText(QPointF(20, 75), item.text);
            }
            // An equal count means every glyph of the figure is visible inside its box. The
            // message names the document, the page counted from one, and the figure.
            EXPECT_EQ(inkRuns(box), inkRuns(alone)) << what << ", page " << page + 1 << ": " << item.text.toStdString();
        }
    return wide;
}

// Opens a transaction on the current database and shows a message box while it is open. The test
// at the end of this file expects the fixture to report that as a failure.
void showInsideATransaction()
{
    platform::Transaction tx(platform::currentDatabase());
    platform::msgBox(QStringLiteral("inside"), platform::MsgButtons::OK, platform::MsgIcon::Information);
}

}  // namespace

// What the clerk sees, what is stored and what is printed, on both engines,
// on the seeded registrations (DELA CRUZ's slip 101, five lines).
class ChargesAgreeTest : public PackageTest, public testing::WithParamInterface<DbConfig::Backend> {
protected:
    // The fixture opens the backend chosen by the test's parameter, so every test here runs once
    // per backend.
    ChargesAgreeTest() : PackageTest(GetParam()) {}

    // Sums the amounts of a slip's open lines, those whose Status is null or empty. COALESCE makes
    // null count as empty, and cancelled lines carry "C", as the per-exam test checks.
    Money openLinesOf(const QString &refNum)
    {
        Money sum;
        const Recordset rs = db().query(
            QStringLiteral("SELECT Amount FROM Vestrel.tbVestrelCharges WHERE RefNum = ? AND COALESCE(Status, '') = ''"), {refNum});
        for (int r = 0; r < rs.recordCount(); ++r)
            sum += Money::fromValue(rs.at(r, 0));
        return sum;
    }
    // Formats with grouping, as the window and reports show it; 1240 becomes "1,240.00".
    static QString shown(Money m) { return m.format(Money::GroupedFormat); }

    template <class W>
    W *openByName(const char *name)
    {
        // Opens the window by its registered name. EXPECT_NE records a failure without stopping
        // the test, so a caller can still receive null.
        auto *w = qobject_cast<W *>(app::dispatch::showWindow(QString::fromLatin1(name)));
        EXPECT_NE(w, nullptr);
        // Makes the window active so the keystrokes the tests send reach it.
        QApplication::setActiveWindow(w);
        return w;
    }
    // DELA CRUZ's urinalysis posted through the additional charges window,
    // its slip shown in `printed`.
    frmPostCharge *postUrinalysisToDelaCruz(Shown &printed)
    {
        // Looks up the seeded patient by name; Enter runs the search and fills the window.
        auto *w = openByName<frmPostCharge>("frmPostCharge");
        typeInto(w->txtPatname, QStringLiteral("DELA CRUZ"));
        enter(w->txtPatname);
        // The cells are written directly rather than through the grid's editing overlay, so no
        // pick list or refusal takes part.
        w->grdCharges->setTextMatrix(1, 1, QStringLiteral("LB"));
        w->grdCharges->setTextMatrix(1, 2, QStringLiteral("LB02"));
        w->grdCharges->setTextMatrix(1, 3, QStringLiteral("URINALYSIS"));
        w->grdCharges->setTextMatrix(1, 4, QStringLiteral("90"));
        // Both expectations must be queued before the click, because the confirmation and the slip
        // viewer appear modally while the click runs.
        script.expect(QStringLiteral("Saving charges. Are you sure?"), QStringLiteral("Message"), MsgResult::Yes)
            .onModal(QStringLiteral("frmReportView"), capture(printed));
        w->cmdSave->click();
        // Returns the window so the caller can read the slip number it stored in `RefNum`.
        return w;
    }
    static void listFor(frmRequestCancellation *w, const QString &text, bool perExam)
    {
        // The text is typed first, because the option's click lists the slips and reads the search
        // box at that moment.
        typeInto(w->txtSearch, text);
        (perExam ? w->optPerExam : w->optPerPack)->click();
    }
    static int rowOf(frmRequestCancellation *w, const QString &item, const QString &amount)
    {
        // Rows start at 1 because row 0 is the header. The first row whose item and amount both
        // match wins, and -1 means none.
        for (int r = 1; r < w->grdDetails->rows(); ++r)
            if (w->grdDetails->textMatrix(r, Col::kItem) == item && w->grdDetails->textMatrix(r, Col::kAmount) == amount)
                return r;
        return -1;
    }
    // A slip of additional charges on DELA CRUZ's admission, as a workstation posts it.
    void postSlip(const QString &refNum, const QList<QStringList> &lines)
    {
        // Makes one stored-procedure call per line. Each list holds {centre, item, amount}: the
        // item and amount go in the fourth and fifth arguments and the centre in the tenth. The
        // other arguments are the same for every line.
        for (const QStringList &l : lines)
            db().call(QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster"),
                      {"100001", "500001B", "RQ-77", l.at(1), l.at(2), "D001", "CLK", refNum, "AR-1001", l.at(0), ""});
    }
};

TEST_P(ChargesAgreeTest, TheWindowTotalTheStoredLinesAndThePrintedSlipAgree)
{
    // One registration to save: the package on its visit, the examinee's sex, an optional edit
    // made before saving, and the total and package price the window is expected to show.
    struct Case {
        const char *name;
        QString visitPackage, sex;
        std::function<void(frmPERegister *)> edit;
        QString total, price;  // the window's, and the package's price shown beside it ("" when equal)
    };
    const QList<Case> cases = {
        {"package priced below its lines", QStringLiteral("PKG-PEF"), QStringLiteral("F"), nullptr, QStringLiteral(" 2,470.00"),
         QStringLiteral("Package price 2,400.00")},
        {"package 67 with its line's amount edited", QStringLiteral("67"), QStringLiteral("M"),
         [](frmPERegister *w) {
             w->grdDetails->setCurrentCell(1, 4);
             typeInto(w->txtEntry, QStringLiteral("2,150"));
             enter(w->txtEntry);
         },
         QStringLiteral(" 2,150.00"), QStringLiteral("Package price 500.00")},
        {"a package priced as its lines", QStringLiteral("PKG-US"), QStringLiteral("M"), nullptr, QStringLiteral(" 1,500.00"), QString()},
    };
    // Gives each case an admission of its own: "50007%1B" becomes 500070B, 500071B and 500072B in
    // turn.
    int visit = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString idNum = QStringLiteral("50007%1B").arg(visit++);
        addVisit(idNum, QStringLiteral("100001"), QStringLiteral("D001"), c.visitPackage);
        QString total, price, refNum;
        Shown slip;
        openRegister(row(idNum, QStringLiteral("100001"), c.sex), [&](frmPERegister *w) {
            if (c.edit)
                c.edit(w);
            total = w->lblTotal->text();
            // The price label is read only when it is visible, so a package priced the same as its
            // lines yields an empty string, as the third case expects.
            price = w->lblPackagePrice->isVisibleTo(w) ? w->lblPackagePrice->text() : QString();
            // Queued before the click, since the question and the viewer appear while it runs.
            script.expect(kSaved, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), capture(slip));
            w->cmdSave->click();
            // Read inside the callback, after the save and while the window still exists; it is
            // the slip number whose stored lines are then summed.
            refNum = w->RefNum;
        });
        EXPECT_TRUE(script.done());
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(price, c.price);
        // The expected total has the label's leading space. Trimming it lets the same text be
        // compared with the stored sum and the printed total.
        EXPECT_EQ(shown(openLinesOf(refNum)), c.total.trimmed());
        EXPECT_EQ(printedTotal(slip.text), c.total.trimmed()) << slip.text.toStdString();
    }

    // A line cancelled per exam: the list's amount, the stored open lines
    // and the reprinted slip all leave it out.
    auto *w = openByName<frmRequestCancellation>("frmRequestCancellation");
    // Lists slip 101 per exam, so each of its lines is a row and one can be picked.
    listFor(w, QStringLiteral("101"), true);
    // Picks the COMPLETE BLOOD COUNT line at 180.00. If it were missing, rowOf would return -1 and
    // the cancel below would fail.
    w->grdDetails->setCurrentCell(rowOf(w, QStringLiteral("LB01"), QStringLiteral("180.00")), 1);
    script.expect(kAsk, QStringLiteral("Message"), MsgResult::Yes)
        .expect(QStringLiteral("Data successfuly cancelled: LB01 COMPLETE BLOOD COUNT (180.00) of charge slip 101."));
    w->cmdCancel->click();
    // Listing per package shows the slip's remaining open amount on row 1: the slip's 1,420.00
    // less the cancelled 180.00 gives 1,240.00.
    listFor(w, QStringLiteral("101"), false);
    EXPECT_EQ(w->grdDetails->textMatrix(1, Col::kAmount), QStringLiteral("1,240.00"));
    EXPECT_EQ(shown(openLinesOf(QStringLiteral("101"))), QStringLiteral("1,240.00"));
    // Slip 108 is seeded as cancelled, so its open amount lists as 0.00.
    listFor(w, QStringLiteral("108"), false);  // a cancelled slip: nothing open
    EXPECT_EQ(w->grdDetails->textMatrix(1, Col::kAmount), QStringLiteral("0.00"));
    // Lists slip 101 again so the reprint targets it and not slip 108.
    listFor(w, QStringLiteral("101"), false);
    Shown slip;
    script.onModal(QStringLiteral("frmReportView"), capture(slip));
    w->cmdReprint->click();
    EXPECT_EQ(printedTotal(slip.text), QStringLiteral("1,240.00")) << slip.text.toStdString();
    // Five lines less the cancelled one leaves four items. The cancelled line still prints, marked
    // CANCELLED.
    EXPECT_TRUE(slip.text.contains(QStringLiteral("TOTAL: 4 item(s)"))) << slip.text.toStdString();
    EXPECT_TRUE(slip.text.contains(QStringLiteral("CANCELLED")));
    EXPECT_TRUE(script.done());
}

TEST_P(ChargesAgreeTest, APerExamCancelCancelsTheLineChosenAndNoOther)
{
    // The same item twice on one slip, and a doctor's fee.
    postSlip(QStringLiteral("CS-7001"), {{"LB", "LB01", "180"}, {"LB", "LB01", "200"}, {"MD", "D003", "300"}});
    auto *w = openByName<frmRequestCancellation>("frmRequestCancellation");
    listFor(w, QStringLiteral("CS-7001"), true);
    // The header and three lines.
    ASSERT_EQ(w->grdDetails->rows(), 4);
    // The doctor's fee names its doctor; money and dates as the clerk reads them; the hospital number.
    const int fee = rowOf(w, QStringLiteral("D003"), QStringLiteral("300.00"));
    ASSERT_GT(fee, 0);
    EXPECT_EQ(w->grdDetails->textMatrix(fee, Col::kDescription), QStringLiteral("HALVORSEN, ERIK"));
    // The transaction date is the server's current day in MM/dd/yyyy, the format the clerk reads.
    EXPECT_EQ(w->grdDetails->textMatrix(fee, Col::kTransDate), db().serverNow().toString(QStringLiteral("MM/dd/yyyy")));
    EXPECT_EQ(w->grdDetails->textMatrix(fee, Col::kHospNum), QStringLiteral("100001"));
    // The line column is hidden by its zero width, but it still holds the line's identifier, read
    // below for the other workstation's cancel.
    EXPECT_EQ(w->grdDetails->colWidth(Col::kLine), 0);

    w->grdDetails->setCurrentCell(rowOf(w, QStringLiteral("LB01"), QStringLiteral("200.00")), 1);
    script.expect(kAsk, QStringLiteral("Message"), MsgResult::Yes)
        .expect(QStringLiteral("Data successfuly cancelled: LB01 COMPLETE BLOOD COUNT (200.00) of charge slip CS-7001."));
    w->cmdCancel->click();
    // Ordered by amount, so rows 0 to 2 are the 180, 200 and 300 lines.
    const Recordset lines = db().query(
        QStringLiteral("SELECT ItemID, Amount, COALESCE(Status, '') FROM Vestrel.tbVestrelCharges WHERE RefNum = 'CS-7001' ORDER BY Amount"));
    ASSERT_EQ(lines.recordCount(), 3);
    EXPECT_EQ(lines.at(0, 2).toString(), QString());     // LB01 180: open
    EXPECT_EQ(lines.at(1, 2).toString(), QStringLiteral("C"));  // LB01 200: the one chosen
    EXPECT_EQ(lines.at(2, 2).toString(), QString());

    // The other LB01, cancelled at another workstation after it was listed: refused.
    const int other = rowOf(w, QStringLiteral("LB01"), QStringLiteral("180.00"));
    w->grdDetails->setCurrentCell(other, 1);
    // The hidden identifier lets the other workstation's per-exam cancel name exactly this line
    // among the two with the same item.
    const QString line = w->grdDetails->textMatrix(other, Col::kLine);
    {
        auto workstation = t.openAnother();
        workstation->setSessionUser(QStringLiteral("CLK"));
        workstation->call(QStringLiteral("VesTrel..spVes_CancelRequestPerExam"), {"CS-7001", "500001B", "LB01", "", "", line});
    }
    script.expect(kAsk, QStringLiteral("Message"), MsgResult::Yes).expect(kNotOpen);
    w->cmdCancel->click();
    // Two cancelled lines: the 200 one picked here and the 180 one cancelled by the other
    // workstation. The refused cancel changed nothing further.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE RefNum = 'CS-7001' AND Status = 'C'")).toInt(), 2);

    // The daily transaction report names the doctor too.
    QString database = QStringLiteral("Patient_Data");
    // Prepares the daily report for the server's current day against Patient_Data; its text is
    // searched for the doctor's name.
    const QString report = app::prepareReport(database, programFolder() + QStringLiteral("\\DailyTransactionReport.rpt"),
                                              {db().serverNow().toString(QStringLiteral("MM/dd/yyyy")), gCompanyName, gCompanyAddress})
                               ->document()
                               .toText();
    EXPECT_TRUE(report.contains(QStringLiteral("HALVORSEN, ERIK"))) << report.toStdString();
    EXPECT_TRUE(script.done());
}

TEST_P(ChargesAgreeTest, ReprintHeadingsFollowWhatTheSlipHolds)
{
    // One window serves all three cases; each listing replaces the last one before the reprint.
    auto *w = openByName<frmRequestCancellation>("frmRequestCancellation");
    const struct {
        QString slip;
        bool perExam;
        QString heading;
    } cases[] = {
        {QStringLiteral("101"), false, QStringLiteral("EXAMINATION PACKAGE")},
        {QStringLiteral("101"), true, QStringLiteral("EXAMINATION PACKAGE")},  // a package line reprinted per exam
        {QStringLiteral("110"), true, QStringLiteral("ADDITIONAL CHARGES")},
    };
    for (const auto &c : cases) {
        listFor(w, c.slip, c.perExam);
        Shown slip;
        script.onModal(QStringLiteral("frmReportView"), capture(slip));
        w->cmdReprint->click();
        EXPECT_TRUE(slip.text.contains(c.heading)) << slip.text.toStdString();
        // The heading that does not belong must be absent, so a slip printing both headings fails.
        const QString other = c.heading == QLatin1String("ADDITIONAL CHARGES") ? QStringLiteral("EXAMINATION PACKAGE")
                                                                              : QStringLiteral("ADDITIONAL CHARGES");
        EXPECT_FALSE(slip.text.contains(other)) << slip.text.toStdString();
    }
}

TEST_P(ChargesAgreeTest, CentreCodesAreCapitalsSoXrAndXRAreOneCentre)
{
    auto *w = openByName<frmPostCharge>("frmPostCharge");
    typeInto(w->txtPatname, QStringLiteral("DELA CRUZ"));
    enter(w->txtPatname);
    Grid *g = w->grdCharges;
    // An existing XR01 line under XR, written directly into the cells.
    g->setTextMatrix(1, 1, QStringLiteral("XR"));
    g->setTextMatrix(1, 2, QStringLiteral("XR01"));
    g->setTextMatrix(1, 3, QStringLiteral("CHEST PA"));
    g->setTextMatrix(1, 4, QStringLiteral("350"));
    g->setCurrentCell(2, 1);
    w->cboCharge->setFocus();
    // Lower-case letters typed into the combo's editor; the cell must then hold "XR".
    QTest::keyClicks(w->cboCharge->lineEdit(), QStringLiteral("xr"));
    enter(w->cboCharge->lineEdit());
    EXPECT_EQ(g->textMatrix(2, 1), QStringLiteral("XR"));
    // The same item under the same centre, however it was typed, is refused with this message.
    script.expect(QStringLiteral("Examination already selected."));
    typeInto(w->txtEntry, QStringLiteral("XR01"));
    enter(w->txtEntry);
    EXPECT_TRUE(script.done());
    // The refused code is not written to the cell.
    EXPECT_EQ(g->textMatrix(2, 2), QString());

    // Stored in capitals whatever a workstation sends.
    db().call(QStringLiteral("VesTrel..spVes_SaveBillingChargesAndDepartmentsMaster"),
              {"100001", "500001B", "RQ-1", "XR02", "550", "D001", "CLK", "CS-7002", "AR-1001", "xr", ""});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT RevenueID FROM Vestrel.tbVestrelCharges WHERE RefNum = 'CS-7002'")).toString(),
              QStringLiteral("XR"));
}

TEST_P(ChargesAgreeTest, AnEditThatChangesNothingSaysWhyAndPrintsNothing)
{
    const QStringList delaRosa = {QString(), "DELA ROSA", "PEDRO", "GARCIA", "X-1", "100004", "2", "M", "1980-02-29",
                                  "ENGINEER", QString(), "AR-1002", "NORTHSTAR MARINE", "500004B"};
    struct Case {
        const char *name;
        QString otherWorkstation;  // what another workstation writes while the window is open
        QString message;
    };
    const QList<Case> cases = {
        {"cancelled meanwhile", QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET Status = 'C' WHERE RefNum = '104'"),
         QStringLiteral("This registration was cancelled (charge slip 104). Nothing was saved.")},
        {"with a result", QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET Status = 'R' WHERE RefNum = '104'"),
         QStringLiteral("This registration's examination already has a result (charge slip 104). Nothing was saved.")},
        {"edited meanwhile", QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET ControlNum = 'C-26555', DoctorID = 'D001' WHERE RefNum = '104'"),
         QStringLiteral("Another workstation changed this registration since it was opened: the control number is now C-26555, "
                        "the examiner is now D001. Nothing was saved; close the window and open it again.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores request 104 to an open state with known control number and doctor before each
        // case, so a case does not depend on the one before it.
        db().exec(QStringLiteral("UPDATE Vestrel.tbVestrelRequest SET Status = '', ControlNum = 'C-26004', DoctorID = 'D003' "
                                 "WHERE RefNum = '104'"));
        openEditing(delaRosa, [&](frmPERegisterEditing *w) {
            // The other connection writes after the editing window has loaded the registration.
            // That change is what the save must detect.
            t.openAnother()->exec(c.otherWorkstation);
            // Checks a case option so the save has a change to write.
            w->optCase[2]->setChecked(true);
            script.expect(c.message, QStringLiteral("Message"), MsgResult::OK);
            w->cmdSave->click();
            // The window stays open after the message, so the clerk's entries are not lost.
            EXPECT_TRUE(w->isVisible()) << "the entries stay";
        });
        EXPECT_TRUE(script.done());
        // The case type stays other than "E", which shows the checked option was not written.
        EXPECT_NE(db().scalar(QStringLiteral("SELECT CaseType FROM Vestrel.tbVestrelRequest WHERE RefNum = '104'")).toString(),
                  QStringLiteral("E"));
    }
}

TEST_P(ChargesAgreeTest, TwoWorkstationsRegisteringOneAdmissionKeepOneRegistration)
{
    openRegister(row(), [&](frmPERegister *w) {
        // Another workstation registers the admission after this window opened.
        auto other = t.openAnother();
        other->setSessionUser(QStringLiteral("EMP02"));
        other->call(QStringLiteral("VESTREL..spVes_SaveRequest_New"),
                    {"100001", "500040B", "C-26900", "DELA CRUZ", "JUAN", "", "AR-1001", "D002", "P", "", "PKG-ANN", "CS-7900"});
        script.expect(QStringLiteral("ERROR : This admission was registered meanwhile at another workstation (charge slip CS-7900, "
                                     "control number C-26900). Nothing was saved."));
        w->cmdSave->click();
        EXPECT_TRUE(w->isVisible());
    });
    EXPECT_TRUE(script.done());
    // One request row, the other workstation's, and no charge lines: this window's refused save
    // wrote neither.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE IDNum = '500040B'")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE IDNum = '500040B'")).toInt(), 0);
}

// Two desks open Post Package at the same moment and are offered the same
// control number, which nobody holds. The other desk saves first; this
// desk's save then stores the next number, not refusing its own proposal
// as a duplicate, and says so with the box showing the number stored; or,
// leaving the box first, it is given the next one there. Each examinee is
// stored once, under a number of its own.
TEST_P(ChargesAgreeTest, TwoDesksOfferedOneControlNumberBothRegisterUnderNumbersOfTheirOwn)
{
    // The proposal function is called on `db()` after the other desk saves, and its CtrlNum column
    // gives the number expected next.
    const QString kProposal = QStringLiteral("Vestrel.dbo.fn_GetLastControlNum");
    // One connection for the other desk, kept across both cases.
    std::unique_ptr<Database> other = t.openAnother();
    other->setSessionUser(QStringLiteral("EMP02"));
    const struct {
        const char *name;
        bool leaveTheBoxFirst;
        QString here, there;  // the two admissions
    } cases[] = {
        {"saved at once", false, QStringLiteral("500040B"), QStringLiteral("500044B")},
        {"the box left first", true, QStringLiteral("500045B"), QStringLiteral("500046B")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture already holds a visit for 500040B; the second case's admission needs one
        // added.
        if (c.here != QLatin1String("500040B"))  // the fixture's
            addVisit(c.here, QStringLiteral("100001"), QStringLiteral("D002"), QStringLiteral("PKG-ANN"));
        addVisit(c.there, QStringLiteral("100004"), QStringLiteral("D001"), QStringLiteral("PKG-US"));
        QString offeredHere, offeredThere, next, shownAfter;
        openRegister(row(c.here), [&](frmPERegister *here) {
            offeredHere = here->txtControlNo->text();
            // The other desk's window, opened as the search opens it.
            setCurrentDatabase(other.get());
            auto *there = qobject_cast<frmPERegister *>(Forms::instance().create(QStringLiteral("frmPERegister")));
            ASSERT_NE(there, nullptr);
            const QStringList values{QStringLiteral("REYES"), QStringLiteral("ANA"), QString(), QStringLiteral("X-1"),
                                     QStringLiteral("100004"), QStringLiteral("AR-1001"), QStringLiteral("BLUEWAVE SHIPPING"),
                                     c.there};
            QLineEdit *const boxes[] = {there->txtSname, there->txtFname, there->txtMname, there->txtControlNo,
                                        there->txtHospNo, there->txtCode, there->txtCompany, there->txtAdmNo};
            for (int i = 0; i < values.size(); ++i)
                boxes[i]->setText(values.at(i));
            // Runs when the other window shows modally: it records that window's offered number
            // and saves at once, before this desk saves.
            script.onModal(QStringLiteral("frmPERegister"), [&](QDialog *) {
                offeredThere = there->txtControlNo->text();
                script.expect(kSaved, QStringLiteral("Message"), MsgResult::No);
                there->cmdSave->click();
                EXPECT_FALSE(there->isVisible());
            });
            there->showModal();
            // Switched back before reading the proposal, so it is read on this desk's connection.
            setCurrentDatabase(&db());
            // Both desks were offered the same number; otherwise the test would not reproduce the
            // collision.
            ASSERT_EQ(offeredThere, offeredHere);
            // With the offered number now stored, the proposal must be the next one.
            next = db().call(kProposal).text(QStringLiteral("CtrlNum"));
            ASSERT_NE(next, offeredHere);

            // Tabbing out of the box runs the check there and puts the next number in the box,
            // with its own message.
            if (c.leaveTheBoxFirst) {
                script.expect(QStringLiteral("Control No. %1 was taken meanwhile by another registration; the next one, "
                                             "%2, is proposed in its place.")
                                  .arg(offeredHere, next),
                              QStringLiteral("Message"), MsgResult::OK);
                here->txtControlNo->setFocus();
                QTest::keyClick(here->txtControlNo, Qt::Key_Tab);
                EXPECT_TRUE(script.done());
                EXPECT_EQ(here->txtControlNo->text(), next);
            } else {
                script.expect(QStringLiteral("Control No. %1 was taken meanwhile by another registration; this "
                                             "registration was saved under Control No. %2.")
                                  .arg(offeredHere, next),
                              QStringLiteral("Message"), MsgResult::OK);
            }
            script.expect(kSaved, QStringLiteral("Message"), MsgResult::No);
            here->cmdSave->click();
            // Read after the save: the box must show the number stored, not the one first offered.
            shownAfter = here->txtControlNo->text();
            EXPECT_FALSE(here->isVisible());
        });
        EXPECT_TRUE(script.done());
        EXPECT_EQ(shownAfter, next);
        // Lists every control number stored for an admission, so a duplicate registration shows as
        // two entries.
        const auto controlOf = [this](const QString &idNum) {
            const Recordset rs =
                db().query(QStringLiteral("SELECT ControlNum FROM Vestrel.tbVestrelRequest WHERE IDNum = ?"), {idNum});
            QStringList numbers;
            for (int r = 0; r < rs.recordCount(); ++r)
                numbers << rs.textAt(r, QStringLiteral("ControlNum"));
            return numbers;
        };
        EXPECT_EQ(controlOf(c.there), QStringList{offeredHere});
        EXPECT_EQ(controlOf(c.here), QStringList{next});
        // This desk's save stored charge lines as well as the request.
        EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE IDNum = ?"), {c.here}).toInt(), 0);
    }
}

// A registration holding its request number while additional charges are
// posted at another workstation: both saves draw the request number first,
// so the second waits for the first and neither is refused (in the opposite
// orders PostgreSQL found a deadlock and refused one of them).
TEST_P(ChargesAgreeTest, RegistrationAndAdditionalChargesDrawTheirNumbersInOneOrder)
{
    // The other workstation, in its own transaction, draws a request number, signals, holds the
    // transaction for 600 ms, then draws a slip number and commits. The main thread's posting runs
    // during that hold.
    std::atomic<bool> drawn{false};
    std::string failure;
    std::thread registering([&] {
        try {
            auto other = t.openAnother();
            other->setSessionUser(QStringLiteral("EMP02"));
            Transaction tx(*other);
            other->call(QStringLiteral("Patient_Data..sp_Ostrevanic_GetNewRequestNum"));
            // Signals only after the request number is drawn, so the main thread's save starts
            // while the other transaction holds it.
            drawn = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            other->call(QStringLiteral("Patient_Data..sp_Ostrevanic_GetNewRefNum"));
            tx.commit();
        } catch (const DbError &e) {
            // An error is kept as text and checked on the main thread. Setting `drawn` here too
            // lets the wait loop end when the draw fails.
            failure = e.message().toStdString();
            drawn = true;
        }
    });
    // Waits until the other transaction holds its request number before posting.
    while (!drawn)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    Shown slip;
    postUrinalysisToDelaCruz(slip);
    // Joined before checking, so `failure` is final and the other transaction has ended.
    registering.join();
    EXPECT_EQ(failure, std::string());
    EXPECT_TRUE(script.done());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelCharges WHERE ItemID = 'LB02' AND IDNum = '500001B'")).toInt(), 2);
}

// The two windows' own saves, each at a workstation of its own: the
// registration and the additional charges draw the request number, then the
// slip number, so that either waits for the other (the test above shows why).
TEST_P(ChargesAgreeTest, RegistrationAndAdditionalChargesWindowsDrawTheirNumbersInTheSameOrder)
{
    const QString request = QStringLiteral("Patient_Data..sp_Ostrevanic_GetNewRequestNum");
    const QString slip = QStringLiteral("Patient_Data..sp_Ostrevanic_GetNewRefNum");
    // Records calls to the two number procedures. `drawn` returns their names in call order and
    // clears the record, so each window's draws are read apart.
    ProcedureSpy spy;
    spy.watch(request).watch(slip);
    auto drawn = [&spy] {
        QStringList order;
        for (const ProcedureSpy::Call &c : spy.calls())
            order << c.procedure;
        spy.clear();
        return order;
    };

    // This workstation registers DELA CRUZ's visit.
    openRegister(row(), [&](frmPERegister *w) {
        script.expect(kSaved, QStringLiteral("Message"), MsgResult::No);
        w->cmdSave->click();
        EXPECT_FALSE(w->isVisible());
    });
    const QStringList registering = drawn();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Vestrel.tbVestrelRequest WHERE IDNum = '500040B'")).toInt(), 1);

    // Another posts additional charges on DELA CRUZ's admission.
    std::unique_ptr<Database> other = t.openAnother();
    other->setSessionUser(QStringLiteral("EMP02"));
    // The posting runs on the other connection, as a second workstation.
    setCurrentDatabase(other.get());
    Shown printed;
    const frmPostCharge *w = postUrinalysisToDelaCruz(printed);
    const QStringList posting = drawn();
    setCurrentDatabase(&db());
    EXPECT_TRUE(script.done());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ItemID FROM Vestrel.tbVestrelCharges WHERE RefNum = ?"), {w->RefNum}).toString(),
              "LB02");

    // Registering draws the request number, then the slip number, and posting must draw them in
    // that same order.
    EXPECT_EQ(registering, (QStringList{request, slip}));
    EXPECT_EQ(posting, registering);
}

// The largest amount a line takes, typed on every line of the window and
// posted on a slip that fills pages, on a day that holds both: the grid and
// the total box show every amount whole, and the slip and both daily
// reports print each total as the sum of what is stored, whole.
TEST_P(ChargesAgreeTest, TheLargestAmountShowsAndPrintsWholeOnTheGridTheSlipAndTheDailyReports)
{
    // The check below pins the text of the largest amount, so the width checks test that figure.
    const QString largest = Money::largestText();
    ASSERT_EQ(largest, QStringLiteral("999,999,999,999.99"));
    QList<QStringList> pageful;
    // Sixty lines, enough to run the slip over more than one page. The amount is sent without
    // grouping.
    for (int i = 0; i < 60; ++i)
        pageful << QStringList{QStringLiteral("XR"), QStringLiteral("XR01"), QStringLiteral("999999999999.99")};
    postSlip(QStringLiteral("CS-8001"), pageful);

    auto *w = openByName<frmPostCharge>("frmPostCharge");
    typeInto(w->txtPatname, QStringLiteral("DELA CRUZ"));
    enter(w->txtPatname);
    Grid *g = w->grdCharges;
    // Each amount is typed into the amount overlay. Moving to the next line's cell stores it, and
    // the final move to (1, 1) stores the ninth.
    for (int r = 1; r <= 9; ++r) {
        g->setTextMatrix(r, 1, QStringLiteral("LB"));
        g->setTextMatrix(r, 2, QStringLiteral("LB01"));
        g->setTextMatrix(r, 3, QStringLiteral("COMPLETE BLOOD COUNT"));
        g->setCurrentCell(r, 4);
        typeInto(w->txtAmount, largest);
    }
    g->setCurrentCell(1, 1);
    // Lets pending layout and repaint run before widths are measured.
    QCoreApplication::processEvents();
    const QFontMetrics cell(g->font());
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(g->textMatrix(r, 4), largest) << r;
    // The amount column is wider than the largest amount in the grid's font, so it shows whole.
    EXPECT_LT(cell.horizontalAdvance(largest), g->colWidth(4));
    // The total of nine lines at the largest amount, in the window's total format; the box must
    // hold it whole.
    const QString nine = Money::fromCents(9 * Money::MaxCents).format(Money::TotalFormat);
    EXPECT_EQ(w->txtTotal->text(), nine);
    EXPECT_LT(QFontMetrics(w->txtTotal->font()).horizontalAdvance(nine), w->txtTotal->width());

    Shown printed;
    script.expect(QStringLiteral("Saving charges. Are you sure?"), QStringLiteral("Message"), MsgResult::Yes)
        .onModal(QStringLiteral("frmReportView"), capture(printed));
    w->cmdSave->click();
    ASSERT_TRUE(script.done());
    // The slip number is taken from the printed text, since the window is read only through its
    // printout here.
    const QString refNum =
        QRegularExpression(QStringLiteral("Charge Slip No\\. (\\S+)")).match(printed.text).captured(1);
    ASSERT_FALSE(refNum.isEmpty()) << printed.text.toStdString();
    EXPECT_EQ(openLinesOf(refNum), Money::fromCents(9 * Money::MaxCents));
    EXPECT_EQ(printedTotal(printed.text), shown(openLinesOf(refNum)));
    // The slip's subtotal for the laboratory centre equals the sum of what is stored.
    EXPECT_TRUE(printed.text.contains(QStringLiteral("Total LABORATORY\t") + shown(openLinesOf(refNum)))) << printed.text.toStdString();
    // A cut figure would show an ellipsis (U+2026); none may appear.
    EXPECT_FALSE(printed.text.contains(QChar(0x2026))) << printed.text.toStdString();

    // The slip that fills pages, reprinted.
    QString database = QStringLiteral("Vestrel");
    const report::ReportDocument bigSlipPages =
        app::prepareReport(database, programFolder() + QStringLiteral("\\ChargeSlip.rpt"),
                           {gCompanyName, gCompanyAddress, QStringLiteral("CS-8001"), QStringLiteral("500001B"), QStringLiteral("1")})
            ->document();
    const QString bigSlip = bigSlipPages.toText();
    EXPECT_GT(expectWideFiguresInkedWhole(bigSlipPages, "slip"), 0);
    EXPECT_EQ(printedTotal(bigSlip), shown(openLinesOf(QStringLiteral("CS-8001"))));
    EXPECT_FALSE(bigSlip.contains(QChar(0x2026)));

    // The day: every open line stored today, on both daily reports.
    const QDate today = db().serverNow().date();
    const Recordset day = db().query(QStringLiteral("SELECT Amount FROM Vestrel.tbVestrelCharges WHERE TransDate >= ? AND TransDate < ? "
                                                    "AND COALESCE(Status, '') = ''"),
                                     {QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))});
    Money daySum;
    for (int r = 0; r < day.recordCount(); ++r)
        daySum += Money::fromValue(day.at(r, 0));
    const QString dayText = today.toString(QStringLiteral("MM/dd/yyyy"));
    database = QStringLiteral("Patient_Data");
    const report::ReportDocument dailyPages =
        app::prepareReport(database, programFolder() + QStringLiteral("\\DailyTransactionReport.rpt"),
                           {dayText, gCompanyName, gCompanyAddress})
            ->document();
    const QString daily = dailyPages.toText();
    EXPECT_GT(expectWideFiguresInkedWhole(dailyPages, "daily report"), 0);
    // The grand total gives the day's open line count and their stored sum.
    EXPECT_TRUE(daily.contains(QStringLiteral("GRAND TOTAL: %1 item(s)\t%2").arg(day.recordCount()).arg(shown(daySum))))
        << daily.toStdString();
    database = QStringLiteral("Vestrel");
    const QString period = app::prepareReport(database, programFolder() + QStringLiteral("\\ReportDailyTransaction.rpt"),
                                              {gCompanyName, gCompanyAddress, dayText, dayText, QStringLiteral("O")})
                               ->document()
                               .toText();
    // Both the day's subtotal and the grand total must match the stored sum.
    EXPECT_TRUE(period.contains(QStringLiteral("Total for %1: %2 item(s)\t%3").arg(dayText).arg(day.recordCount()).arg(shown(daySum))))
        << period.toStdString();
    EXPECT_TRUE(period.contains(QStringLiteral("GRAND TOTAL: %1 item(s)\t%2").arg(day.recordCount()).arg(shown(daySum))));
    for (const QString &text : {daily, period})
        EXPECT_FALSE(text.contains(QChar(0x2026)));

    // The cancellation's list shows each line's amount whole.
    auto *c = openByName<frmRequestCancellation>("frmRequestCancellation");
    listFor(c, QStringLiteral("CS-8001"), true);
    // Each listed line shows the largest amount in full, in a column wide enough to hold it.
    ASSERT_EQ(c->grdDetails->textMatrix(1, Col::kAmount), largest);
    EXPECT_LT(QFontMetrics(c->grdDetails->font()).horizontalAdvance(largest), c->grdDetails->colWidth(Col::kAmount));
}

// The slip of an examinee whose last, first and middle names are thirty
// letters each: the header wraps the names and prints both numbers whole,
// in the viewer's document, its text and the PDF saved from it.
TEST_P(ChargesAgreeTest, TheSlipOfAnExamineeWithLongNamesPrintsBothNumbersWhole)
{
    const QString last = QStringLiteral("MACARAEG-DELOS SANTOS-VILLANUE"), first = QStringLiteral("MARIA CONCEPCION ESPERANZA LUZ"),
                  middle = QStringLiteral("BUENAVENTURA-ILUSTRISIMO ZAMOR");
    // Each name is exactly thirty characters, so the header must wrap rather than cut.
    ASSERT_EQ(last.size(), 30);
    ASSERT_EQ(first.size(), 30);
    ASSERT_EQ(middle.size(), 30);
    // The patient is inserted directly so the registration's search row can name it.
    db().exec(QStringLiteral("INSERT INTO Patient_Data.tbMaster (HospNum, LastName, FirstName, MiddleName, Sex) VALUES (?, ?, ?, ?, 'F')"),
              {QStringLiteral("100777"), last, first, middle});
    addVisit(QStringLiteral("507777B"), QStringLiteral("100777"), QStringLiteral("D001"), QStringLiteral("PKG-PEF"));
    QStringList searchRow = row(QStringLiteral("507777B"), QStringLiteral("100777"), QStringLiteral("F"));
    // Entries 1 to 3 of the search row are the last, first and middle names.
    searchRow[1] = last;
    searchRow[2] = first;
    searchRow[3] = middle;
    Shown slip;
    const report::Report *report = nullptr;
    QString pdfError;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
    openRegister(searchRow, [&](frmPERegister *w) {
        script.expect(kSaved, QStringLiteral("Message"), MsgResult::Yes).onModal(QStringLiteral("frmReportView"), [&](QDialog *d) {
            report = qobject_cast<frmReportView *>(d)->report();
            // A failed ASSERT returns from this handler only. The checks after the callback then
            // fail on the empty slip text.
            ASSERT_NE(report, nullptr);
            EXPECT_TRUE(report->document().exportPdf(pdf, &pdfError)) << pdfError.toStdString();
            // What the viewer shows and prints: every text whole inside the page.
            const report::ReportDocument &doc = report->document();
            for (const report::Page &page : doc.pages)
                for (const report::TextItem &item : page.texts) {
                    // Each text's advance, scaled by the item's fit, stays within its box with
                    // half a unit of tolerance, and the box ends inside the page.
                    EXPECT_LE(QFontMetricsF(report::styleFont(item.style)).horizontalAdvance(item.text) * item.fit,
                              item.rect.width() + 0.5)
                        << item.text.toStdString();
                    EXPECT_LE(item.rect.right(), doc.pageSize.width()) << item.text.toStdString();
                }
            capture(slip)(d);
        });
        w->cmdSave->click();
    });
    EXPECT_TRUE(script.done());
    for (const QString &whole : {QStringLiteral("Hosp. No. 100777"), QStringLiteral("Adm. No. 507777B")})
        EXPECT_TRUE(slip.text.contains(whole)) << whole.toStdString() << "\n" << slip.text.toStdString();
    // The names whole too, wrapped between their words.
    const QString unspaced = QString(slip.text).remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString &name : {last, first, middle})
        EXPECT_TRUE(unspaced.contains(QString(name).remove(QLatin1Char(' ')))) << name.toStdString();
    EXPECT_FALSE(slip.text.contains(QChar(0x2026))) << slip.text.toStdString();
    QFile saved(pdf);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // A PDF file begins with the five bytes "%PDF-".
    EXPECT_TRUE(saved.read(5).startsWith("%PDF-"));
}

// An amount written into the charges from outside that is no number
// ("NaN") refuses the slip naming the line it stands on, not as a total
// too large to print; the slip prints again once it is mended.
TEST_P(ChargesAgreeTest, AnAmountThatIsNoNumberRefusesTheSlipNamingItsLine)
{
    // A NaN amount is written straight into one line of slip 101, as a write from outside the
    // window would leave it.
    db().exec(QStringLiteral("UPDATE Vestrel.tbVestrelCharges SET Amount = ? WHERE RefNum = '101' AND ItemID = 'LB01'"),
              {QStringLiteral("NaN")});
    auto *c = openByName<frmRequestCancellation>("frmRequestCancellation");
    listFor(c, QStringLiteral("101"), false);
    // Only the start of the message is matched; its end is checked below from the text shown.
    script.expectStart(QStringLiteral("The Amount of the line LB01  COMPLETE BLOOD COUNT (101, LABORATORY) is \""));
    c->cmdReprint->click();
    ASSERT_TRUE(script.done());
    const QString said = script.shown().value(0);
    EXPECT_TRUE(said.endsWith(QStringLiteral("\", which is not a number: the report template \"ChargeSlip.rpt\" cannot sum it. "
                                             "Correct it where it is stored.")))
        << said.toStdString();
    // The message must not report the total as beyond what can be printed.
    EXPECT_FALSE(said.contains(QStringLiteral("beyond"))) << said.toStdString();

    // 18000 cents restores the line to 180.00, and the slip's total returns to 1,420.00.
    db().exec(QStringLiteral("UPDATE Vestrel.tbVestrelCharges SET Amount = ? WHERE RefNum = '101' AND ItemID = 'LB01'"),
              {QVariant::fromValue(Money::fromCents(18000))});
    Shown slip;
    script.onModal(QStringLiteral("frmReportView"), capture(slip));
    c->cmdReprint->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(printedTotal(slip.text), QStringLiteral("1,420.00")) << slip.text.toStdString();
}

TEST_P(ChargesAgreeTest, AMessageShownInsideAnOpenTransactionFailsTheTest)
{
    script.expect(QStringLiteral("inside"));
    // EXPECT_NONFATAL_FAILURE passes only when the call reports exactly one nonfatal failure whose
    // message contains this text. The queued "inside" message lets the box be answered.
    EXPECT_NONFATAL_FAILURE(showInsideATransaction(), "Shown inside an open transaction");
}

// Runs the suite once for each backend from `testBackends()`; `backendName` names each instance.
INSTANTIATE_TEST_SUITE_P(Backends, ChargesAgreeTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_chargesagree
