#pragma once

#include "platform/ui/Forms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class Grid;
}

namespace search {

class SearchCategoryPane;

// The patient search: finds examinees, requests or out-patients in the
// task mode the main menu set last, and hands the chosen row to the task
// window of that mode. What the load fixes (hidden choices, disabled boxes)
// keeps the mode of that moment; every handler reads gTaskMode afresh.
class frmSearcher : public platform::Form {
    Q_OBJECT
public:
    frmSearcher();

    // The search of the current mode (cmdSearch, Enter in a box).
    void Search();
    // Opens the task window of the current mode for a data row of grdPatient.
    void Pick(int row);
    // True when the admission is already charged (after saying so); the
    // hospital number tells one walk-in from another.
    bool isAlreadyCharge(const QString &IDNum, const QString &HospNum = QString());

    QString searchBy() const { return mSearchBy; }

protected:
    void onLoad() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runSearch();
    void dispatch(int row);
    void listCompany(const QString &account);
    void boxFocused(QLineEdit *box);
    void clearPatients();

    QString mSearchBy = QStringLiteral("0");
    SearchCategoryPane *m_pane = nullptr;
    QRadioButton *m_inPatient = nullptr;
    QRadioButton *m_outPatient = nullptr;
    QCheckBox *m_receivable = nullptr;
    QPushButton *m_new = nullptr;
    QLabel *m_number = nullptr;
    platform::Grid *m_grid = nullptr;
};

}  // namespace search
