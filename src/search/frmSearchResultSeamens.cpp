/*
 * Builds the inquiry window: a search pane, a patient grid and a results grid, with every action
 * routed by the current gTaskMode. A search fills the patient grid from the procedure that fits
 * the mode, then resets the results grid to that mode's heading. Choosing a patient row (by click,
 * by entering a cell, or by Enter) lists that patient's previous results by the hospital number in
 * column 5. Double-clicking a result hands it to a loader hook or an inquiry route, and the modal
 * loaders are followed by a relist with the same selector. The m_binding flag keeps a fill of the
 * patient grid by code from counting as a row choice.
 */
#include "search/frmSearchResultSeamens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Widgets.h"
#include "seafarer/LoadEarlierResult.h"
#include "search/SearchControls.h"
#include "search/TaskDispatch.h"
#include "suite/CurrentUser.h"

namespace search {

namespace {

// One procedure serves most searches and listings: a selector string first, then last name, first
// name, hospital number, control number and company account, with empty strings in the places a
// call does not use.
const QString kSearchResult = QStringLiteral("VESTREL..spVes_SearchResult");
// currentHospNum reads the hospital number from this column, so it must match the layout that
// every search procedure returns.
constexpr int kHospitalColumn = 5;  // of every mode's patient list

// gTaskMode is global and the menu can change it while this window is open, so each handler calls
// this again instead of keeping a copy.
bool isMode(const char *mode)
{
    return gTaskMode == QLatin1String(mode);
}

platform::Database &db()
{
    return suite::currentUser().SQLConnection();
}

// Which examination road the physical-exam slot was bound to at start;
// without a binding of either road, the "SeaFarer" tick of this moment.
bool seafarerWindowsBound()
{
    // The slot name is compared case-insensitively, so "FRMPHYSICALEXAMSEAMENS" also counts as the
    // seafarer road. The live tick decides only when neither name matches, so a bound slot gives
    // the same answer even after the tick changes.
    const QString &page1 = gFormSlots.physicalExamForm;
    if (page1.compare(QLatin1String("frmPhysicalExamSeamens"), Qt::CaseInsensitive) == 0)
        return true;
    if (page1.compare(QLatin1String("frmPhysicalExaminationA"), Qt::CaseInsensitive) == 0)
        return false;
    return gSeafarerTicked();
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: bold; padding: 3px;"));
    return label;
}

}  // namespace

QString frmSearchResultSeamens::statusHeading()
{
    // A negative width in QString::arg left-aligns the text and pads it with spaces, so each title
    // fills a fixed-width field between the bars: "IDNum" becomes "IDNum" followed by nine spaces.
    return QStringLiteral("   |%1|%2|%3|%4")
        .arg(QStringLiteral("IDNum"), -14)
        .arg(QStringLiteral("Examination Date"), -41)
        .arg(QStringLiteral("Status"), -19)
        .arg(QStringLiteral("Medical Examiner"), -38);
}

// The same layout with a Remarks column in place of Status and Examiner. Search and
// ShowPreviousResults use it only in TaiwanResult mode.
QString frmSearchResultSeamens::remarksHeading()
{
    return QStringLiteral("   |%1|%2|%3")
        .arg(QStringLiteral("IDNum"), -14)
        .arg(QStringLiteral("Examination Date"), -45)
        .arg(QStringLiteral("Remarks"), -64);
}

frmSearchResultSeamens::frmSearchResultSeamens() : Form(QStringLiteral("frmSearchResultSeamens"))
{
    setWindowTitle(QStringLiteral("Search Result"));
    resize(1180, 680);

    m_patients = titledGrid(QStringLiteral("grdPatient"), patientHeading(false));
    // The filter lets Enter in the patient grid list results. The results grid gets no filter, so
    // a double-click is the only way to reopen a result.
    m_patients->installEventFilter(this);
    m_results = titledGrid(QStringLiteral("grdResults"), statusHeading());

    m_pane = new SearchCategoryPane({QStringLiteral("Enter Last Name :"), QStringLiteral("First Name :"),
                                     QStringLiteral("Hospital No. :"), QStringLiteral("Control No. :")},
                                    [this] { Search(); }, m_patients);
    m_pane->setFixedWidth(280);

    auto *close = platform::commandButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"));

    auto *banner = new QLabel(QStringLiteral("Inquiry / Update File"));
    banner->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt; padding: 4px;"));
    QHBoxLayout *count = patientCountRow(m_number);
    auto *hint = new QLabel(QStringLiteral("Double-click on the previous results you want to update/view from the list"));
    auto *footer = new QHBoxLayout;
    footer->addWidget(hint, 1);
    footer->addWidget(close);

    auto *right = new QVBoxLayout;
    right->addWidget(heading(QStringLiteral("Patient List")));
    right->addWidget(m_patients, 3);
    right->addLayout(count);
    right->addWidget(heading(QStringLiteral("List of Previous Results")));
    right->addWidget(m_results, 2);
    right->addLayout(footer);

    auto *body = new QHBoxLayout;
    body->addWidget(m_pane);
    body->addLayout(right, 1);
    auto *root = new QVBoxLayout(this);
    root->addWidget(banner);
    root->addLayout(body, 1);

    // Reading order: the pane top to bottom, then the two lists and the button.
    const QList<QWidget *> order{m_pane->lastName(), m_pane->firstName(), m_pane->hospNo(), m_pane->controlNo(),
                                 m_pane->searchButton(), m_pane->findChild<QWidget *>(QStringLiteral("lblGo")),
                                 m_pane->companies()->grid(), m_patients, m_results, close};
    // Each step joins a widget to the next one, so setTabOrder builds a single chain in list
    // order.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(close, &QPushButton::clicked, this, [this] { unload(); });
    // Ignored while bindPatients runs, so filling the grid does not query results for whichever
    // row the fill lands on.
    connect(m_patients, &platform::Grid::enterCell, this, [this] {
        if (!m_binding)
            ShowPreviousResults();
    });
    connect(m_patients, &platform::Grid::cellClicked, this, &frmSearchResultSeamens::ShowPreviousResults);
    connect(m_results, &platform::Grid::rowDoubleClicked, this, &frmSearchResultSeamens::ReopenResult);
    // Focus moves to the company grid when it appears, so the keyboard can choose a company at
    // once.
    connect(m_pane, &SearchCategoryPane::companiesShown, this,
            [this] { m_pane->companies()->grid()->setFocus(Qt::OtherFocusReason); });
    // A chosen company replaces the patient list. A failure is reported instead of leaving the
    // signal handler.
    connect(m_pane->companies(), &CompanyPane::companyChosen, this,
            [this](const QString &account) { reportFailures([&] { listCompany(account); }); });
}

void frmSearchResultSeamens::onLoad()
{
    // The company list starts hidden and is read again on every load. A failure to read it is
    // reported, and focus still goes to the last-name box.
    m_pane->hideCompanies();
    reportFailures([this] { m_pane->companies()->loadActiveCompanies(); });
    m_pane->lastName()->setFocus(Qt::OtherFocusReason);
}

void frmSearchResultSeamens::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        unload();
        return;
    }
    Form::keyPressEvent(event);
}

bool frmSearchResultSeamens::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is consumed here, so it lists the current row's results and never reaches the grid's
    // own key handling.
    if (watched == m_patients && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ShowPreviousResults();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void frmSearchResultSeamens::bindPatients(const platform::Recordset &rows)
{
    // The flag is raised around the fill so the enterCell handler ignores the row moves it causes.
    // The count label is refreshed once the fill is done.
    m_binding = true;
    bindRows(m_patients, rows);
    m_binding = false;
    showRowCount(m_number, m_patients);
}

void frmSearchResultSeamens::clearResults(const QString &heading)
{
    // Called after each new patient list, so results of an earlier patient never stay on screen
    // next to a different list.
    resetToHeading(m_results, heading, 2);
}

void frmSearchResultSeamens::Search()
{
    // The mode picks the selector: QuayloResult sends "5", TaiwanResult and SearchResultTVN send
    // "2", and SearchResult uses its own procedures. Any other mode returns before touching either
    // grid.
    const bool seafarerStore = isMode("SearchResult");
    const bool taiwan = isMode("TaiwanResult");
    QString selector;
    if (isMode("QuayloResult"))
        selector = QStringLiteral("5");
    else if (taiwan || isMode("SearchResultTVN"))
        selector = QStringLiteral("2");
    else if (!seafarerStore)
        return;
    reportFailures([&] {
        // SearchResult uses REGISTER's examinee search when seafarer windows are bound, and the
        // VESTREL general search otherwise. Only three boxes are sent, and none is trimmed.
        if (seafarerStore) {
            // The store of the windows bound at start: a general-bound run finds general results.
            // The names as typed: a blank at the end is part of the prefix.
            bindPatients(db().call(seafarerWindowsBound() ? QStringLiteral("REGISTER..spReg_SearchExaminees")
                                                          : QStringLiteral("VESTREL..spVes_SearchGeneralExaminees"),
                                   {m_pane->lastName()->text(), m_pane->firstName()->text(), m_pane->hospNo()->text()}));
        } else {
            // The other modes trim every box and leave the sixth argument, the company account,
            // empty.
            const platform::Recordset rows =
                db().call(kSearchResult, {selector, m_pane->lastName()->text().trimmed(),
                                          m_pane->firstName()->text().trimmed(), m_pane->hospNo()->text().trimmed(),
                                          m_pane->controlNo()->text().trimmed(), QString()});
            // The Taiwan search that finds nobody leaves the earlier list.
            if (!taiwan || rows.recordCount() > 0)
                bindPatients(rows);
            else
                showRowCount(m_number, m_patients);
        }
        // Runs after either branch once the query succeeds, even when the Taiwan list was kept, so
        // the results grid starts empty under the mode's heading.
        clearResults(taiwan ? remarksHeading() : statusHeading());
    });
}

void frmSearchResultSeamens::listCompany(const QString &account)
{
    // Selector "3" with only the account filled lists the company's patients. The results heading
    // is the status one in every mode, Taiwan included.
    bindPatients(db().call(kSearchResult, {QStringLiteral("3"), QString(), QString(), QString(), QString(), account}));
    clearResults(statusHeading());
}

QString frmSearchResultSeamens::currentHospNum() const
{
    // Rows below fixedRows are headings. A current row there, or -1 when no row is current, gives
    // an empty hospital number.
    const int row = m_patients->row();
    return row < m_patients->fixedRows() ? QString() : m_patients->textMatrix(row, kHospitalColumn).trimmed();
}

void frmSearchResultSeamens::ShowPreviousResults()
{
    // QuayloResult sends "6", SearchResult on general windows "4", TaiwanResult "8" and
    // SearchResultTVN "9". SearchResult on seafarer windows keeps the empty selector and uses
    // REGISTER's previous results. Other modes return.
    QString selector;
    if (isMode("QuayloResult"))
        selector = QStringLiteral("6");
    else if (isMode("SearchResult") && !seafarerWindowsBound())
        selector = QStringLiteral("4");  // both general sheets' results
    else if (isMode("TaiwanResult"))
        selector = QStringLiteral("8");
    else if (isMode("SearchResultTVN"))
        selector = QStringLiteral("9");
    else if (!isMode("SearchResult"))
        return;
    reportFailures([&] {
        // When a heading row is current, the empty hospital number is still sent to the query.
        const QString hospNum = currentHospNum();
        if (selector.isEmpty()) {
            bindRows(m_results, db().call(QStringLiteral("REGISTER..spReg_PreviousResults"), {hospNum}));
            return;
        }
        const platform::Recordset rows = db().call(kSearchResult, {selector, QString(), QString(), hospNum, QString(), QString()});
        // For SearchResultTVN, an empty answer resets the grid to the status heading. Every other
        // selector binds even an empty answer.
        if (selector == QLatin1String("9") && rows.recordCount() == 0)
            clearResults(statusHeading());
        else
            bindRows(m_results, rows);
    });
}

QStringList frmSearchResultSeamens::chosenResult() const
{
    const int row = m_results->row();
    // rowHasData turns away heading rows and the blank row of an empty list, so callers only need
    // to test isEmpty.
    return rowHasData(m_results, row) ? rowTexts(m_results, row) : QStringList();
}

void frmSearchResultSeamens::ReopenResult()
{
    // The empty row of an empty list names no result.
    const QStringList result = chosenResult();
    if (result.isEmpty())
        return;
    // In SearchResult mode, general windows go through LoadPEResult. Seafarer windows go through
    // the hook when one is set, and otherwise the seafarer window is shown or reported as not
    // available.
    if (isMode("SearchResult")) {
        // The windows bound at start decide: a tick changed since then would
        // put one road's stored examination into the other road's windows.
        if (!seafarerWindowsBound()) {
            LoadPEResult();
        } else if (gLoadPhysicalExamHook) {
            // IDNum, and a walk-in's slip in the last column.
            const QString key = result.value(1);
            // A row of 14 cells passes the trimmed cell 13 as the slip. A row of 13 cells or fewer
            // passes an empty slip.
            const QString slip = result.size() > 13 ? result.value(13).trimmed() : QString();
            reportFailures([&] { gLoadPhysicalExamHook(key, slip); });
        } else {
            platform::Forms::instance().formOrSayNotAvailable(QStringLiteral("frmPhysicalExamSeamens"));
        }
    } else if (isMode("QuayloResult")) {
        // Quaylo reopens through the client hook, then lists again with selector "6".
        reopenThen(gReopenClientResultHook, QStringLiteral("frmPEQuaylo"), QStringLiteral("6"));
    } else if (isMode("TaiwanResult")) {
        LoadTaiwanResult();
    } else if (isMode("SearchResultTVN")) {
        // Gets the result row here; openHospitalEditionRecord adds the current patient row to it.
        reportFailures([&] { openHospitalEditionRecord(result); });
    }
}

void frmSearchResultSeamens::relistResults(const QString &selector)
{
    reportFailures([&] {
        // currentHospNum is read at relist time, so whichever patient row is current after the
        // modal window closes decides what comes back.
        bindRows(m_results, db().call(kSearchResult, {selector, QString(), QString(), currentHospNum(), QString(), QString()}));
    });
}

void frmSearchResultSeamens::reopenThen(void (*reopen)(const QStringList &), const QString &window,
                                        const QString &selector)
{
    // With no loader set, the named window is shown or reported unavailable, and no relist
    // follows.
    if (!reopen) {
        platform::Forms::instance().formOrSayNotAvailable(window);
        return;
    }
    // The row is read before the loader runs, so the loader gets the result as it was listed.
    const QStringList result = rowTexts(m_results, m_results->row());
    reportFailures([&] { reopen(result); });
    relistResults(selector);
}

void frmSearchResultSeamens::LoadPEResult()
{
    // The general sheet's loader, relisted with "4", the same selector ShowPreviousResults uses
    // for general-bound SearchResult.
    reopenThen(gLoadPEResultHook, QStringLiteral("frmPhysicalExaminationA"), QStringLiteral("4"));
}

void frmSearchResultSeamens::LoadTaiwanResult()
{
    // The Taiwan loader, relisted with "8", matching ShowPreviousResults in TaiwanResult mode.
    reopenThen(gLoadTaiwanResultHook, QStringLiteral("frmPETaiwan"), QStringLiteral("8"));
}

void frmSearchResultSeamens::openHospitalEditionRecord(const QStringList &result)
{
    // The SearchResultTVN inquiry route gets two lists: the current patient row, then the result.
    // If runRoute returns false, the route's window is shown or reported unavailable.
    const Route *route = inquiryRoute(QStringLiteral("SearchResultTVN"));
    if (!runRoute(*route, {rowTexts(m_patients, m_patients->row()), result}))
        platform::Forms::instance().formOrSayNotAvailable(route->window);
}

void frmSearchResultSeamens::LoadSeafarerResult()
{
    // Row -1 gives an empty key. Otherwise column 1, trimmed, is the key; for example " 12345 "
    // becomes "12345".
    const QString key = m_results->row() < 0 ? QString() : m_results->textMatrix(m_results->row(), 1).trimmed();
    reportFailures([&] { seafarer::LoadEarlierResult(key); });
    relistResults(QStringLiteral("4"));
}

}  // namespace search
