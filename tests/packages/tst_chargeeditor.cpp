#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "packages/ChargeLineEditor.h"
#include "packages/PackageFixture.h"
#include "suite/CodeSearch.h"

namespace tst_chargeeditor {

using namespace platform;
using packages::ChargeGrid;
using packages::ChargeLineEditor;
using packages::frmPERegister;

namespace {

const QString kAlready = QStringLiteral("Examination already selected.");

// A window with the additional charges' grid and overlays, as that window lays them out.
class ChargeHost : public Form {
public:
    explicit ChargeHost(int height) : Form(QStringLiteral("frmChargeHost"))
    {
        grdCharges = new Grid(this);
        grdCharges->setObjectName(QStringLiteral("grdCharges"));
        cboCharge = new QComboBox(this);
        cboCharge->setObjectName(QStringLiteral("cboCharge"));
        cboCharge->setEditable(true);
        cboCharge->addItems({"AU", "CT", "HS", "LB", "MD", "NU", "PA", "PT", "US", "XR"});
        txtEntry = new QLineEdit(this);
        txtEntry->setObjectName(QStringLiteral("txtEntry"));
        txtAmount = new QLineEdit(this);
        txtAmount->setObjectName(QStringLiteral("txtAmount"));
        txtTotal = new QLineEdit(this);
        txtTotal->setObjectName(QStringLiteral("txtTotal"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(grdCharges);
        layout->addWidget(txtTotal);
        ChargeLineEditor::layOut(ChargeGrid::AdditionalCharges, grdCharges);
        editor = new ChargeLineEditor(ChargeGrid::AdditionalCharges, grdCharges, {txtEntry, cboCharge, txtAmount, txtTotal}, this);
        resize(760, height);
    }
    Grid *grdCharges;
    QComboBox *cboCharge;
    QLineEdit *txtEntry, *txtAmount, *txtTotal;
    ChargeLineEditor *editor;
};

}  // namespace

class ChargeEditorTest : public PackageTest {
protected:
    struct Cell {
        int row, col;
        bool operator==(const Cell &) const = default;
    };
    friend std::ostream &operator<<(std::ostream &os, const Cell &c) { return os << '(' << c.row << ", " << c.col << ')'; }
    static Cell at(Grid *g) { return {g->row(), g->col()}; }

    // The window, its lines filled by `fill` before it shows (a shown grid
    // has its first cell current, with the overlay over it).
    std::unique_ptr<ChargeHost> host(int height = 420, const std::function<void(Grid *)> &fill = {})
    {
        auto h = std::make_unique<ChargeHost>(height);
        if (fill)
            fill(h->grdCharges);
        h->show();
        QApplication::setActiveWindow(h.get());
        return h;
    }
    static void complete(Grid *g, int row)
    {
        g->setTextMatrix(row, 1, QStringLiteral("LB"));
        g->setTextMatrix(row, 2, QStringLiteral("LB0%1").arg(row));
        g->setTextMatrix(row, 3, QStringLiteral("LINE %1").arg(row));
    }
    // Opens the registration on a visit of the open package "67".
    void openOpenPackage(const std::function<void(frmPERegister *)> &clerk)
    {
        addVisit(QStringLiteral("500042B"), QStringLiteral("100001"), QStringLiteral("D001"), QStringLiteral("67"));
        openRegister(row(QStringLiteral("500042B")), clerk);
    }
};

TEST_F(ChargeEditorTest, PackageGridMovesTheCursorAsEachEnterDecides)
{
    openOpenPackage([this](frmPERegister *w) {
        Grid *g = w->grdDetails;
        QLineEdit *entry = w->txtEntry;
        ASSERT_EQ(lines(g), QStringList{"MD|MD01|PHYSICAL EXAMINATION|500.00"});
        EXPECT_FALSE(entry->isVisible());

        // Centre found: the code cell of the line; the line keeps its item until another is chosen.
        g->setCurrentCell(1, 1);
        ASSERT_TRUE(entry->isVisible());
        EXPECT_EQ(entry->text(), QStringLiteral("MD"));
        EXPECT_EQ(entry->selectedText(), QStringLiteral("MD"));
        EXPECT_EQ(entry->geometry().topLeft(), g->cellRect(1, 1).topLeft() + g->pos());
        typeInto(entry, QStringLiteral("xr"));
        enter(entry);
        EXPECT_EQ(at(g), (Cell{1, 2}));
        EXPECT_EQ(lines(g), QStringList{"XR|MD01|PHYSICAL EXAMINATION|500.00"});
        EXPECT_EQ(entry->text(), QStringLiteral("MD01"));

        // Item chosen: the amount cell, code, description and rate written.
        typeInto(entry, QStringLiteral("xr02"));
        enter(entry);
        EXPECT_EQ(at(g), (Cell{1, 4}));
        EXPECT_EQ(lines(g), QStringList{"XR|XR02|CHEST PA AND LATERAL|550.00"});

        // Amount of the last line: written with two decimals, a line added, its centre next.
        typeInto(entry, QStringLiteral("1,500.00"));
        enter(entry);
        EXPECT_EQ(at(g), (Cell{2, 1}));
        EXPECT_EQ(lines(g), (QStringList{"XR|XR02|CHEST PA AND LATERAL|1500.00", "|||"}));
        // The total is the lines', the package's own price beside it.
        EXPECT_EQ(w->lblTotal->text(), QStringLiteral(" 1,500.00"));
        EXPECT_EQ(w->lblPackagePrice->text(), QStringLiteral("Package price 500.00"));

        // Centre not found, list cancelled: the cell and the typed text stay.
        script.onModal(QStringLiteral("frmHelpSearch"), [](QDialog *d) {
            EXPECT_EQ(controls::text(d, QStringLiteral("lblCaption")), QStringLiteral(" List of RevenueCode"));
            controls::click(d, QStringLiteral("cmdCancel"));
        });
        typeInto(entry, QStringLiteral("ZZ"));
        enter(entry);
        EXPECT_EQ(at(g), (Cell{2, 1}));
        EXPECT_EQ(entry->text(), QStringLiteral("ZZ"));
        EXPECT_EQ(g->textMatrix(2, 1), QString());

        // The item another line holds under the same centre: refused, the code cell again.
        typeInto(entry, QStringLiteral("XR"));
        enter(entry);
        script.expect(kAlready, QStringLiteral("Message"), MsgResult::OK);
        typeInto(entry, QStringLiteral("XR02"));
        enter(entry);
        EXPECT_EQ(at(g), (Cell{2, 2}));
        EXPECT_EQ(entry->text(), QString()) << "the previous content, not the refused code";
        EXPECT_EQ(lines(g).at(1), QStringLiteral("XR|||"));

        // Pick list cancelled: nothing written, the amount cell next.
        script.onModal(QStringLiteral("frmCodeSearch"), cancel());
        typeInto(entry, QString());
        enter(entry);
        EXPECT_EQ(at(g), (Cell{2, 4}));
        EXPECT_EQ(lines(g).at(1), QStringLiteral("XR|||"));

        // An amount that is none is refused where it was typed; an empty one is 0.
        script.expect(QStringLiteral("\"12x\" is not an amount. Type the amount in figures, such as 1500 or 1,500.00."),
                      QStringLiteral("Message"), MsgResult::OK);
        typeInto(entry, QStringLiteral("12x"));
        enter(entry);
        EXPECT_EQ(at(g), (Cell{2, 4}));
        EXPECT_EQ(g->textMatrix(2, 4), QString());
        typeInto(entry, QString());
        enter(entry);
        EXPECT_EQ(g->textMatrix(2, 4), QStringLiteral("0.00"));
        EXPECT_EQ(at(g), (Cell{3, 1}));
        EXPECT_EQ(g->rows(), 4);

        // Not the last line: the next line's centre, no line added. The
        // amount is written with two decimals, as the loaded lines are.
        g->setCurrentCell(1, 4);
        typeInto(entry, QStringLiteral("1250.5"));
        enter(entry);
        EXPECT_EQ(g->textMatrix(1, 4), QStringLiteral("1250.50"));
        EXPECT_EQ(at(g), (Cell{2, 1}));
        EXPECT_EQ(g->rows(), 4);

        // The description is never typed; a click on the current cell opens it again.
        g->setCurrentCell(1, 3);
        EXPECT_FALSE(entry->isVisible());
        g->setCurrentCell(1, 2);
        entry->hide();
        emit g->cellClicked();
        EXPECT_TRUE(entry->isVisible());
        EXPECT_TRUE(script.done());
    });
}

TEST_F(ChargeEditorTest, AnyOtherCentreListsItsItemsThroughTheOtherList)
{
    openOpenPackage([this](frmPERegister *w) {
        Grid *g = w->grdDetails;
        // An "MD" centre is no list of its own here.
        for (const char *centre : {"MD"}) {
            g->setTextMatrix(1, 1, QString::fromLatin1(centre));
            g->setCurrentCell(1, 1);
            g->setCurrentCell(1, 2);
            script.onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) {
                EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral("Other Exams"))) << d->windowTitle().toStdString();
                controls::click(d, QStringLiteral("cmdCancel"));
            });
            typeInto(w->txtEntry, QString());
            enter(w->txtEntry);
            EXPECT_TRUE(script.done()) << centre;
            EXPECT_EQ(suite::codeSearch().OtherSectionID, QString::fromLatin1(centre));
            EXPECT_EQ(g->textMatrix(1, 2), QStringLiteral("MD01"));
        }
        // No centre at all: the other list has nothing to offer, and the amount is next.
        g->setTextMatrix(1, 1, QString());
        g->setCurrentCell(1, 2);
        enter(w->txtEntry);
        EXPECT_EQ(suite::codeSearch().OtherSectionID, QString());
        EXPECT_EQ(g->col(), 4);
    });
}

TEST_F(ChargeEditorTest, OnlyTheOpenPackageCanBeEdited)
{
    openRegister(row(), [](frmPERegister *w) {
        Grid *g = w->grdDetails;
        ASSERT_EQ(w->txtPackageCode->text(), QStringLiteral("PKG-ANN"));
        const QStringList loaded = lines(g);
        for (const QString &code : {QStringLiteral("PKG-ANN"), QString(), QStringLiteral("670")}) {
            w->txtPackageCode->setText(code);
            g->setCurrentCell(1, 1);
            emit g->cellClicked();
            g->setCurrentCell(2, 4);
            EXPECT_FALSE(w->txtEntry->isVisible()) << code.toStdString();
            QTest::keyClicks(g, QStringLiteral("9"));
        }
        EXPECT_EQ(lines(g), loaded);
        w->txtPackageCode->setText(QStringLiteral(" 67 "));
        g->setCurrentCell(1, 1);
        EXPECT_TRUE(w->txtEntry->isVisible());
    });
}

TEST_F(ChargeEditorTest, AdditionalChargesGridMovesTheCursorAsEachEnterDecides)
{
    auto h = host();
    Grid *g = h->grdCharges;
    EXPECT_EQ(g->rows(), 10);
    EXPECT_EQ(g->textMatrix(0, 1), QStringLiteral("Revenue Center"));

    // Centre: whatever the combo holds, stored on the way to the code cell.
    g->setCurrentCell(1, 1);
    ASSERT_TRUE(h->cboCharge->isVisible());
    h->cboCharge->setCurrentText(QStringLiteral("LB"));
    enter(h->cboCharge);
    EXPECT_EQ(at(g), (Cell{1, 2}));
    EXPECT_EQ(g->textMatrix(1, 1), QStringLiteral("LB"));
    EXPECT_FALSE(h->cboCharge->isVisible());
    EXPECT_TRUE(h->txtEntry->isVisible());

    // Item: code, description and rate, then the amount box over the amount.
    typeInto(h->txtEntry, QStringLiteral("LB01"));
    enter(h->txtEntry);
    EXPECT_EQ(at(g), (Cell{1, 4}));
    EXPECT_EQ(lines(g).first(), QStringLiteral("LB|LB01|COMPLETE BLOOD COUNT|180.00"));
    EXPECT_EQ(h->txtAmount->text(), QStringLiteral("180.00"));
    EXPECT_FALSE(h->txtEntry->isVisible());

    // Amount kept as typed; the next line's centre; the total follows each entry.
    typeInto(h->txtAmount, QStringLiteral("1,250.50"));
    enter(h->txtAmount);
    EXPECT_EQ(g->textMatrix(1, 4), QStringLiteral("1,250.50"));
    EXPECT_EQ(at(g), (Cell{2, 1}));
    EXPECT_EQ(h->txtTotal->text(), QStringLiteral("1,250.50"));

    // A doctor's fee: code and name as the list gives them, the amount left to the clerk.
    h->cboCharge->setCurrentText(QStringLiteral("MD"));
    enter(h->cboCharge);
    script.onModal(QStringLiteral("frmCodeSearch"), choose(QStringLiteral("D003")));
    typeInto(h->txtEntry, QString());
    enter(h->txtEntry);
    EXPECT_EQ(at(g), (Cell{2, 4}));
    EXPECT_EQ(lines(g).at(1), QStringLiteral("MD|D003|HALVORSEN, ERIK |"));

    // Repeated under the same centre: refused; another line's code cell keeps its content.
    typeInto(h->txtAmount, QStringLiteral("300"));
    enter(h->txtAmount);
    h->cboCharge->setCurrentText(QStringLiteral("LB"));
    enter(h->cboCharge);
    script.expect(kAlready, QStringLiteral("Message"), MsgResult::OK);
    typeInto(h->txtEntry, QStringLiteral("LB01"));
    enter(h->txtEntry);
    EXPECT_EQ(at(g), (Cell{3, 2}));
    EXPECT_EQ(lines(g).at(2), QStringLiteral("LB|||"));
    // The edited line's own item again is no repeat.
    g->setCurrentCell(1, 2);
    typeInto(h->txtEntry, QStringLiteral("LB01"));
    enter(h->txtEntry);
    EXPECT_EQ(at(g), (Cell{1, 4}));
    EXPECT_EQ(lines(g).first(), QStringLiteral("LB|LB01|COMPLETE BLOOD COUNT|180.00"));

    // Pick list cancelled: nothing written, the amount box next.
    g->setCurrentCell(3, 2);
    script.onModal(QStringLiteral("frmCodeSearch"), cancel());
    typeInto(h->txtEntry, QStringLiteral("BLOOD"));
    enter(h->txtEntry);
    EXPECT_EQ(at(g), (Cell{3, 4}));
    EXPECT_EQ(lines(g).at(2), QStringLiteral("LB|||"));

    // Left by a click: a typed code is dropped, a typed amount stored, one that is none refused.
    g->setCurrentCell(3, 2);
    typeInto(h->txtEntry, QStringLiteral("LB02"));
    g->setCurrentCell(3, 4);
    EXPECT_EQ(g->textMatrix(3, 2), QString());
    typeInto(h->txtAmount, QStringLiteral("abc"));
    script.expect(QStringLiteral("\"abc\" is not an amount. Type the amount in figures, such as 1500 or 1,500.00."),
                  QStringLiteral("Message"), MsgResult::OK);
    g->setCurrentCell(1, 4);
    EXPECT_EQ(g->textMatrix(3, 4), QString());
    EXPECT_EQ(h->txtTotal->text(), QStringLiteral("480.00")) << "180.00 and 300";
    EXPECT_TRUE(script.done());
}

// Escape closes the open overlay, the cell keeping its value; the grid,
// whose clicks otherwise only move the cursor, opens it again on a click
// on that cell.
TEST_F(ChargeEditorTest, AdditionalChargesOpenTheOverlayAgainOnAClickAfterEscape)
{
    auto h = host(420, [](Grid *g) {
        complete(g, 1);
        g->setTextMatrix(1, 4, QStringLiteral("180.00"));
    });
    Grid *g = h->grdCharges;
    g->setCurrentCell(1, 4);
    typeInto(h->txtAmount, QStringLiteral("75"));
    QTest::keyClick(h->txtAmount, Qt::Key_Escape);
    EXPECT_TRUE(h->isVisible());
    EXPECT_FALSE(h->txtAmount->isVisible());
    EXPECT_EQ(g->textMatrix(1, 4), QStringLiteral("180.00"));

    const QPoint cell = g->viewport()->mapFrom(g, g->cellRect(1, 4).center());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_TRUE(h->txtAmount->isVisible());
    EXPECT_EQ(h->txtAmount->text(), QStringLiteral("180.00"));
    EXPECT_TRUE(h->txtAmount->hasFocus());
    EXPECT_EQ(at(g), (Cell{1, 4}));
}

TEST_F(ChargeEditorTest, AdditionalChargesEnterALineOnlyBelowACompleteOne)
{
    auto h = host(420, [](Grid *g) {
        complete(g, 1);
        g->setTextMatrix(2, 1, QStringLiteral("LB"));
        g->setTextMatrix(2, 2, QStringLiteral("LB02"));  // no description
    });
    Grid *g = h->grdCharges;
    g->setCurrentCell(3, 1);
    EXPECT_EQ(at(g), (Cell{2, 1})) << lines(g).join(" / ").toStdString();
    g->setCurrentCell(1, 3);  // no overlay here to write back
    g->setTextMatrix(1, 3, QString());
    g->setCurrentCell(4, 2);
    EXPECT_EQ(at(g), (Cell{1, 2}));
    EXPECT_TRUE(h->txtEntry->isVisible());
    // A blank counts as content.
    g->setCurrentCell(1, 3);
    g->setTextMatrix(1, 3, QStringLiteral(" "));
    g->setTextMatrix(2, 3, QStringLiteral(" "));
    g->setCurrentCell(3, 1);
    EXPECT_EQ(at(g), (Cell{3, 1}));
}

TEST_F(ChargeEditorTest, AdditionalChargesAfterTheLastAmountGoToTheNewLineOnlyWhenItIsInSight)
{
    const struct {
        int height;
        Cell expected;
    } cases[] = {{700, {10, 1}}, {190, {9, 1}}};
    for (const auto &c : cases) {
        auto h = host(c.height, [](Grid *g) {
            for (int r = 1; r <= 9; ++r)
                complete(g, r);
        });
        Grid *g = h->grdCharges;
        g->setCurrentCell(9, 4);
        typeInto(h->txtAmount, QStringLiteral("40"));
        enter(h->txtAmount);
        EXPECT_EQ(g->rows(), 11) << c.height;
        EXPECT_EQ(at(g), c.expected) << c.height;
        EXPECT_EQ(g->textMatrix(9, 4), QStringLiteral("40"));
        EXPECT_EQ(lines(g).first(), QStringLiteral("LB|LB01|LINE 1|"));
    }
}

}  // namespace tst_chargeeditor
