#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "platform/Money.h"

class QComboBox;
class QLineEdit;

namespace platform {
class Grid;
}

namespace packages {

// The two charge grids the clerk types charge lines into. Each line is one
// data row: column 1 revenue centre, 2 item code, 3 description, 4 amount.
enum class ChargeGrid {
    Package,            // frmPERegister.grdDetails: the lines of a package, editable only for package "67"
    AdditionalCharges,  // frmPostCharge.grdCharges: empty lines, always editable
};

// What differs between the two grids' editors, as data.
struct ChargeGridVariant {
    QString formatString;     // headings and widths of columns 0 to 4
    int designRows;           // rows the grid has when its window opens (heading included)
    bool centreByCombo;       // column 1 edited in cboCharge (else txtEntry and the centre lookup)
    bool amountBox;           // column 4 edited in txtAmount (else txtEntry)
    bool storeOnLeave;        // leaving a cell stores the combo's / amount box's text
    bool doctorLines;         // "MD" lines pick a doctor (else "MD" is an ordinary other centre)
    bool amountAsTyped;       // Enter keeps the amount's text (else writes it back as a plain number)
    bool keepsTotal;          // the total box follows every cell entry
    bool previousLineRule;    // a line is entered only below a complete one (Valid_PreviewsRow)
    bool clickOpensOverlay;   // a click on the current cell opens its overlay again (else only after Escape closed it)
    bool backToFinishedLine;  // after the last amount, a new line out of sight leaves the cursor on the finished one
    int overlayHeightLess;    // overlay size: the cell's less these pixels
    int overlayWidthLess;

    static const ChargeGridVariant &of(ChargeGrid grid);
};

// The controls the editor lays over the grid's current cell. They must be
// children of the grid's parent widget; the window names them.
struct ChargeOverlays {
    QLineEdit *entry = nullptr;   // txtEntry: item codes (package grid: centre and amount too)
    QComboBox *charge = nullptr;  // cboCharge: the centre (additional charges), its list filled by the window
    QLineEdit *amount = nullptr;  // txtAmount (additional charges)
    QLineEdit *total = nullptr;   // txtTotal (additional charges)
};

// The in-cell editor of a charge grid. Enter confirms a cell: the centre is
// looked up (package grid) or taken from the combo, the item is picked from
// the centre's list of the code search with its rate, a repeated item under
// the same centre is refused ("Examination already selected."; centre codes
// are kept in capitals, so "xr" is "XR"), and the
// amount moves the cursor to the next line, adding one after the last. The
// editor writes only the grid (and the total box); the window saves what
// the grid holds.
//
//   editor = new ChargeLineEditor(ChargeGrid::AdditionalCharges, grdCharges,
//                                 {txtEntry, cboCharge, txtAmount, txtTotal}, this);
//   ChargeLineEditor::layOut(ChargeGrid::AdditionalCharges, grdCharges);  // 10 rows, the format string
class ChargeLineEditor : public QObject {
    Q_OBJECT
public:
    ChargeLineEditor(ChargeGrid kind, platform::Grid *grid, const ChargeOverlays &overlays, QObject *parent = nullptr);

    // The package grid opens its overlay only while this answers true (the
    // window's package code is "67"); unset, the grid is always editable.
    void setEditable(std::function<bool()> editable) { m_editable = std::move(editable); }

    // The grid as designed: its rows and its format string.
    static void layOut(ChargeGrid kind, platform::Grid *grid);

    // The amount a line's text holds: "1,500.00" and "1500" are 1500, an
    // empty text 0; nullopt for a text that is no amount ("12x").
    static std::optional<platform::Money> lineAmount(const QString &text);
    // Why lineAmount refuses a text: no amount, or one above the largest a
    // line takes (said with that largest).
    static QString amountRefusal(const QString &text);
    // The sum of column 4 over every line, a text that is no amount counting 0.
    platform::Money total() const;
    // True when the line above the current one has its centre, code and
    // description (a blank counts as content).
    bool Valid_PreviewsRow() const;
    // Stores what the open centre or amount box holds into its cell, as
    // leaving the cell would, and brings the total up to date, so a save
    // reads what the clerk sees; the box stays open. False when the typed
    // amount is none (the message shown, nothing stored).
    bool storeOpenCell();

    ChargeGrid kind() const { return m_kind; }

signals:
    // A line may have changed (each cell entry, a stored amount): a window
    // showing the lines' total brings it up to date.
    void linesChanged();

public:
    const ChargeGridVariant &variant() const { return ChargeGridVariant::of(m_kind); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool editable() const { return !m_editable || m_editable(); }
    void enterCell();
    void leaveCell();
    void clicked();
    void place(QWidget *overlay, bool fullHeight);
    void hideOverlays();
    bool enterPressed(QObject *overlay);
    void centreLookup();
    void examLookup();
    void amountStep();
    bool refuseAmount(const QString &text);
    void showTotal();
    // Widens the amount column, and the total's box, to their widest text,
    // so that every amount shows whole (never narrower than laid out).
    void showAmountsWhole();
    // Makes (row, col) current and runs the cell-entry step there, also
    // when it is current already.
    void moveTo(int row, int col);

    ChargeGrid m_kind;
    QPointer<platform::Grid> m_grid;
    ChargeOverlays m_overlays;
    std::function<bool()> m_editable;
    bool m_cancelled = false;  // Escape closed the current cell's overlay
    int m_amountWidth = 0;     // the amount column's width as laid out
    int m_totalWidth = 0;      // the total box's widest as laid out
};

}  // namespace packages
