#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class Grid;
class Recordset;
}

// The listing dialog (caption "Listing"): a pick list over the code table
// that gListingKind names. On Select under the task modes "SearchResult" and
// "POSTENTRY" it writes the chosen doctor into txtECode and txtExaminer of
// the window in gExamForm. Each showing loads it afresh; it unloads on close.
class frmListingSeamens : public platform::Form {
    Q_OBJECT
public:
    frmListingSeamens();

protected:
    void onLoad() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const QString &sql, const QVariantList &params = {});
    void searchChanged();
    void selectRow();
    void addVessel();
    void applyColumnFormat(const QString &format);

    QLabel *lblHeading;
    QLineEdit *txtSearchStr;
    QPushButton *cmdSelect;
    QPushButton *cmdCancel;
    QPushButton *cmdAdd;
    platform::Grid *grdList;
    int m_dataRows = 0;
};
