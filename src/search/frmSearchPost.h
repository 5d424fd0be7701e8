#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;

namespace platform {
class Grid;
class MaskedDateEdit;
}

namespace search {

// The seafarer result-entry worklist: out-patient visits since a date,
// narrowed by the beginning of the last name; a double-click opens the
// visit's examination in the windows of the seafarer road.
class frmSearchPost : public platform::Form {
    Q_OBJECT
public:
    frmSearchPost();

    void Search();
    // Opens the examination of a data row of the grid (task mode "POSTENTRY" only).
    void Pick(int row);

protected:
    void onLoad() override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    platform::MaskedDateEdit *m_date = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_number = nullptr;
    platform::Grid *m_grid = nullptr;
};

}  // namespace search
