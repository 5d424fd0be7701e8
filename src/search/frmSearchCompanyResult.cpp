/*
 * Shows two grids: the patients of gCompanyCode found by last name, and the stored results of the
 * selected patient. Every query goes to one procedure, with selector "0" for patients and "1" for
 * results. Results are keyed by the hospital number in the patient grid's column 5. A double-click
 * on a result passes its row texts to gReopenClientResultHook and then reads the result list
 * again.
 */
#include "search/frmSearchCompanyResult.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "search/SearchControls.h"
#include "suite/CurrentUser.h"

namespace search {

namespace {

const QString kProcedure = QStringLiteral("VESTREL..spVes_SearchCompanyResult");

}  // namespace

QString frmSearchCompanyResult::resultsHeading()
{
    // A negative width left-aligns and pads with blanks. For example, "IDNum" is padded to 14
    // characters. The '|' characters separate the grid's headings.
    return QStringLiteral("   |%1|%2|%3|%4")
        .arg(QStringLiteral("IDNum"), -14)
        .arg(QStringLiteral("Examination Date"), -33)
        .arg(QStringLiteral("Status"), -53)
        .arg(QStringLiteral("Medical Examiner"), -38);
}

frmSearchCompanyResult::frmSearchCompanyResult()
    : CompanySearchWindow(QStringLiteral("frmSearchCompanyResult"), QStringLiteral("Search Patients"),
                          QStringLiteral("List of Patients"))
{
    m_results = titledGrid(QStringLiteral("grdResults"), resultsHeading());
    auto *title = new QLabel(QStringLiteral("List of Previous Results"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *hint = new QLabel(QStringLiteral("Double-click on the previous results you want to update/view on the list above."));
    body()->addWidget(title);
    body()->addWidget(m_results, 1);
    body()->addWidget(hint);
    setTabOrder(m_patients, m_results);

    connect(m_patients, &platform::Grid::rowDoubleClicked, this, [this] { ShowPreviousResults(); });
    connect(m_results, &platform::Grid::rowDoubleClicked, this, [this] { ReopenResult(); });
}

void frmSearchCompanyResult::Search()
{
    reportFailures([this] {
        const platform::Recordset rows = suite::currentUser().SQLConnection().call(
            kProcedure, {QStringLiteral("0"), gCompanyCode, m_lastName->text().trimmed(), QString()});
        // Finding nobody leaves the earlier list on screen.
        if (rows.recordCount() > 0) {
            bindRows(m_patients, rows);
            showRowCount(m_number, m_patients);
        }
    });
}

void frmSearchCompanyResult::ShowPreviousResults()
{
    constexpr int hospitalColumn = 5;
    reportFailures([this] {
        const int row = m_patients->row();
        // With no current row, the hospital number is empty.
        const QString hospNum = row < 0 ? QString() : m_patients->textMatrix(row, hospitalColumn).trimmed();
        bindRows(m_results, suite::currentUser().SQLConnection().call(
                                kProcedure, {QStringLiteral("1"), gCompanyCode, QString(), hospNum}));
    });
}

void frmSearchCompanyResult::ReopenResult()
{
    const int row = m_results->row();
    // The empty row of an empty list names no result.
    if (gReopenClientResultHook && rowHasData(m_results, row)) {
        const QStringList texts = rowTexts(m_results, row);
        reportFailures([&] { gReopenClientResultHook(texts); });
    }
    // Reading the results again after the hook shows any change the client form made.
    ShowPreviousResults();
}

}  // namespace search
