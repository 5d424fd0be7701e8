#pragma once

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace platform {
class Grid;
}

namespace search {

// What the two company search windows share: a banner, the last-name box
// `txtLastname` with the picture button `cmdSearch`, the patient grid
// `grdPatient` (with the hospital number in its design heading) and its
// count `lblNumber`, and `cmdClose` (also Esc). Each window adds its own
// grids below the patient grid and its own search.
class CompanySearchWindow : public platform::Form {
    Q_OBJECT
public:
    CompanySearchWindow(const QString &name, const QString &caption, const QString &banner);

    // The search of the last-name box (cmdSearch, Enter in the box).
    virtual void Search() = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;

    QVBoxLayout *body() const { return m_body; }

    QLineEdit *m_lastName = nullptr;
    platform::Grid *m_patients = nullptr;
    QLabel *m_number = nullptr;

private:
    QVBoxLayout *m_body = nullptr;
};

}  // namespace search
