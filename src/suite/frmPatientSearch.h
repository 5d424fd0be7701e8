#pragma once

#include "platform/ui/Forms.h"
#include "platform/db/Recordset.h"
#include "suite/ClassLibrary.h"

class QLabel;
class QLineEdit;

namespace platform {
class Database;
class Grid;
}  // namespace platform

namespace suite {

// The suite's patient search: out-patient visits with their master record,
// found by last name, first name or hospital number; the newest first.
class frmPatientSearch : public platform::Form {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 500;
    static constexpr int kRowsMeasured = 50;  // rows the column widths are fitted to

    explicit frmPatientSearch(platform::Database &db, QWidget *parent = nullptr);

    void search();
    bool hasChoice() const { return m_chosen >= 0; }
    Patient choice() const;

protected:
    void onLoad() override;

private:
    void pick(int gridRow);

    platform::Database &m_db;
    QLineEdit *m_lastName;
    QLineEdit *m_firstName;
    QLineEdit *m_hospNum;
    platform::Grid *m_grid;
    QLabel *m_count = nullptr;
    platform::Recordset m_rows;
    int m_chosen = -1;
};

}  // namespace suite
