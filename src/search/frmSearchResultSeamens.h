#pragma once

#include <QStringList>

#include "platform/ui/Forms.h"

class QLabel;

namespace platform {
class Grid;
class Recordset;
}

namespace search {

class SearchCategoryPane;

// "Inquiry/Update of Patient's Result": finds examinees with stored
// examinations by name, hospital number or company, lists the previous
// results of the patient row chosen, and re-opens a result in the window of
// its kind. Every handler reads gTaskMode afresh ("SearchResult",
// "QuayloResult", "TaiwanResult", "SearchResultTVN"; any other mode makes
// the search, the patient click and the result double-click do nothing).
class frmSearchResultSeamens : public platform::Form {
    Q_OBJECT
public:
    frmSearchResultSeamens();

    // The patient search of the mode (cmdSearch, Enter in a box).
    void Search();
    // The previous results of the current row of grdPatient.
    void ShowPreviousResults();
    // Re-opens the result of the current row of grdResults.
    void ReopenResult();
    // The general result of the current results row, in the general sheet
    // (modal); then the patient's results again with selector '4'.
    void LoadPEResult();
    // The Taiwan result of the current results row, in the Taiwan form
    // (modal); then the patient's results again with selector '8'.
    void LoadTaiwanResult();

    // The results grid's two headings: status (also its design heading) and remarks.
    static QString statusHeading();
    static QString remarksHeading();

protected:
    void onLoad() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reaches the earlier seafarer loader, which nothing in the client calls.
    friend struct EarlierSeafarerLoader;
    // The earlier seafarer loader: the general store's result of the current
    // results row into the seafarer pages, page 2 read as the first
    // companion read it; page 1 shown modal, then the results again with
    // selector '4'.
    void LoadSeafarerResult();

    void listCompany(const QString &account);
    void bindPatients(const platform::Recordset &rows);
    void clearResults(const QString &heading);
    // The patient's results again, by selector, after a modal result window closed.
    void relistResults(const QString &selector);
    // Re-opens the current result through a loader of another road (the
    // window it opens says when it is not in this build), then lists again.
    void reopenThen(void (*reopen)(const QStringList &), const QString &window, const QString &selector);
    QString currentHospNum() const;
    // The current results row, cell k = grid column k; empty when the row holds no result.
    QStringList chosenResult() const;
    void openHospitalEditionRecord(const QStringList &result);

    SearchCategoryPane *m_pane = nullptr;
    platform::Grid *m_patients = nullptr;
    platform::Grid *m_results = nullptr;
    QLabel *m_number = nullptr;
    bool m_binding = false;  // a fill of grdPatient moves its current row; that is no choice
};

}  // namespace search
