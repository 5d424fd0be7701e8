#pragma once

#include "platform/ui/Forms.h"
#include "platform/db/Recordset.h"
#include "platform/db/SaveName.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class Grid;
}

namespace packages {

// Lists the charges posted to examinees, per package registration or per
// charged exam, found by one search text; cancels the open request or exam
// of the current row and reprints the charge slip of any row. Opened from the
// main menu ("Request Cancellation/Reprinting").
class frmRequestCancellation : public platform::Form {
    Q_OBJECT
public:
    frmRequestCancellation();

    // The grid's columns (both lists): admission, name, package or item,
    // its name or description, charge slip, amount (money format; per
    // package the slip's open lines), status, date (mm/dd/yyyy), hospital
    // number; per exam also the line's key, in a column of no width.
    enum Column { kIDNum = 1, kName, kItem, kDescription, kRefNum, kAmount, kStatus, kTransDate, kHospNum, kLine };

    QLineEdit *txtSearch;
    QPushButton *cmdSearch;
    QRadioButton *optPerPack, *optPerExam;
    platform::Grid *grdDetails;
    QLabel *lblNumber = nullptr;
    QPushButton *cmdClose, *cmdCancel, *cmdReprint;

protected:
    // Esc presses "Close".
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void cancel();
    void reprint();
    // True when the current row holds a charge; otherwise says so.
    bool currentRowHoldsCharge();
    QString cell(int col) const;
    // What tells a listed row from the others: slip, admission, item, line.
    QStringList rowKey(int row) const;
    // The rows to list, at most the list's length, with their amounts and
    // dates as the clerk reads them, made once before the list is filled.
    static platform::Recordset shownRows(const platform::Recordset &rows);

    platform::SaveOwner m_saveOwner;  // the window's cancellations, as the database layer knows them
};

}  // namespace packages
