#pragma once

#include <QFrame>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace platform {
class Grid;
class Recordset;
}

// The pieces every patient search window is made of: the search boxes, the
// patient grid with its count, and the "Search Category" pane with its
// company list. The patient search, the result inquiry and the company
// searches build their windows from these.
namespace search {

// A search box: what is typed comes out in capitals, Enter runs `search`
// (the focus stays), and when `arrowsTo` is given the Up and Down arrows
// move the focus there.
QLineEdit *searchBox(const QString &name, int maxLength, const std::function<void()> &search,
                     QWidget *arrowsTo = nullptr);

// Runs a handler of a search window; a failure (a refused statement, a lost
// connection, a task window that will not open) is shown in a message and
// the window stays as it was.
void reportFailures(const std::function<void()> &handler);

// The heading of a patient grid before its first search: a blank fixed
// column, then "Lastname", "Firstname", "Middlename", "Control No." and,
// with `hospitalNumber`, "Hosp. No.".
QString patientHeading(bool hospitalNumber);

// A label for `buddy` (Alt and its underlined letter move there).
QLabel *caption(const QString &text, QWidget *buddy);

// A button drawn as a link (blue, underlined), for the "Search By Company"
// links; a button so that it is reached by Tab and pressed by keys as well.
QPushButton *linkButton(const QString &name, const QString &caption);

// Gives a grid its design heading from a format string: headings separated
// by "|", each heading's trailing blanks setting its column's width. Columns
// beyond the heading's stay.
void setDesignHeading(platform::Grid *grid, const QString &format);
// Clears the grid to `rows` rows (its heading and empty rows) under the
// design heading.
void resetToHeading(platform::Grid *grid, const QString &format, int rows = 2);
// A list of a search window: one fixed row and one fixed column, under its
// design heading.
platform::Grid *titledGrid(const QString &name, const QString &heading);
// Shows the rows in the grid: a heading of the columns in words (as the
// forms name and show them, platform::showColumnsAsTheFormsDo, or as
// `headings` words them: keys in lower case) and one row each
// (one empty row when there are none); the first data row becomes current.
// At most platform::kListLimit rows are shown; the count then says that more
// matched (a search procedure returns one row beyond the list's length).
void bindRows(platform::Grid *grid, const platform::Recordset &rows, const QHash<QString, QString> &headings = {});

// Whether a data row of the grid holds any text (the one row a search that
// found nothing leaves holds none).
bool rowHasData(const platform::Grid *grid, int row);
// The cells of one row as stored (codes and dates as the search returned
// them, whatever the grid shows), indexed by grid column.
QStringList rowTexts(const platform::Grid *grid, int row);
// Puts the number of data rows of the grid into the count label; the empty
// row of a search that found nothing counts as none, and a list that
// bindRows cut at its length (the search returned a row more) reads "1000+".
void showRowCount(QLabel *count, const platform::Grid *grid);
// The row "No. of Patients Searched" with the count label `lblNumber` beside
// it (given back in `number`, for showRowCount), then room to its right.
QHBoxLayout *patientCountRow(QLabel *&number);

// The company pane `pctCompany`: a title bar `lblBack` " Search By Company <<"
// that hides the pane, over the grid `grdCompany` of the active client
// companies (columns Code, Company, Accountnum; no fixed column). A letter
// key jumps to the first company whose name begins with that capital; a
// double-click (or Enter) on a company hands its account on.
class CompanyPane : public QFrame {
    Q_OBJECT
public:
    explicit CompanyPane(QWidget *parent = nullptr);

    platform::Grid *grid() const { return m_grid; }
    // Lists the active companies, by name.
    void loadActiveCompanies();
    // Makes the first company whose name begins with `letter` (A to Z, case
    // kept) the current and top row; false when none does.
    bool jumpToLetter(QChar letter);
    // The trimmed account (column 2) of the current row.
    QString currentAccount() const;

signals:
    void companyChosen(const QString &account);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();

    platform::Grid *m_grid = nullptr;
};

// The left pane `pctMenu` of the patient searches, under "Search Category":
// room for a window's own choices at the top, the four search boxes
// (`txtLastname`, `txtFirstname`, `txtHospNo`, `txtControlNo`), `cmdSearch`,
// and the link `lblGo` "Search By Company >>" that opens the company pane in
// its place.
class SearchCategoryPane : public QFrame {
    Q_OBJECT
public:
    struct Labels {
        QString lastName, firstName, hospNo, controlNo;
    };
    // `search` runs on Enter in a box and on `cmdSearch`; Up and Down in the
    // last-name box move to `patientGrid`.
    SearchCategoryPane(const Labels &labels, const std::function<void()> &search, QWidget *patientGrid,
                       QWidget *parent = nullptr);

    QVBoxLayout *choices() const { return m_choices; }
    QLineEdit *lastName() const { return m_lastName; }
    QLineEdit *firstName() const { return m_firstName; }
    QLineEdit *hospNo() const { return m_hospNo; }
    QLineEdit *controlNo() const { return m_controlNo; }
    QPushButton *searchButton() const { return m_search; }
    CompanyPane *companies() const { return m_companies; }

    void showCompanies();
    void hideCompanies();

signals:
    // "Search By Company >>" was chosen; the pane is already shown.
    void companiesShown();

private:
    QVBoxLayout *m_choices = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_hospNo = nullptr;
    QLineEdit *m_controlNo = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_go = nullptr;
    CompanyPane *m_companies = nullptr;
};

}  // namespace search
