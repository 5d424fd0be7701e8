#pragma once

#include "search/CompanySearchWindow.h"

namespace search {

// The company examination search: the open requests of the client company
// in gCompanyCode, narrowed by last name; the chosen request opens the
// client form of the task mode for a new examination, with the request's
// examiner. Unloading empties gCompanyCode.
class frmSearchCompany : public CompanySearchWindow {
    Q_OBJECT
public:
    frmSearchCompany();

    void Search() override;
    // Opens the client form of the current mode for a data row of grdPatient.
    void Pick(int row);

protected:
    void onLoad() override;
    void onUnload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace search
