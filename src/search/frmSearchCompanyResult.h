#pragma once

#include "search/CompanySearchWindow.h"

namespace search {

// The company result search: examinees of the client company in
// gCompanyCode with stored results, by last name; a patient's double-click
// lists his previous results, and a result's double-click re-opens it in
// the client form (gReopenClientResultHook), after which the list is read
// again.
class frmSearchCompanyResult : public CompanySearchWindow {
    Q_OBJECT
public:
    frmSearchCompanyResult();

    void Search() override;
    // Lists the stored results of the current patient row in grdResults.
    void ShowPreviousResults();
    // Re-opens the result of the current row of grdResults.
    void ReopenResult();

    static QString resultsHeading();

private:
    platform::Grid *m_results = nullptr;
};

}  // namespace search
