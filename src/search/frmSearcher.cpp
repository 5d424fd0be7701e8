/*
 * A patient search window whose queries, company listing and row dispatch all branch on gTaskMode.
 * Focusing a search box sets mSearchBy and puts "-" in the boxes that box excludes. runSearch
 * calls the mode's procedure, binds or clears the grid, and opens the patient at once when exactly
 * one comes back. Otherwise a double-click or Enter on a row goes through Pick to dispatch, which
 * opens the mode's route. In SearchPatient mode, dispatch chooses the package route by whether the
 * admission is already charged.
 */
#include "search/frmSearcher.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/fields/Builder.h"
#include "search/SearchControls.h"
#include "search/TaskDispatch.h"
#include "suite/CurrentUser.h"

namespace search {

namespace {

// Marks a box as not given. boxFocused and the company pane put it in the boxes the current search
// kind leaves out.
const QString kNotGiven = QStringLiteral("-");

bool isRequestMode(const QString &mode)
{
    // These three modes search requests for results, share one procedure and the "-ABC" rule, and
    // disable cmdNew on load.
    return mode == QLatin1String("SearchRequest") || mode == QLatin1String("Taiwan") || mode == QLatin1String("Quaylo");
}

bool isOutPatientMode(const QString &mode)
{
    // Both modes query spVes_SearchOutPatient.
    return mode == QLatin1String("SearchOutPatient") || mode == QLatin1String("SearchOutConsultation");
}

}  // namespace

frmSearcher::frmSearcher() : Form(QStringLiteral("frmSearcher"))
{
    setWindowTitle(QStringLiteral("Search Patients"));
    resize(1120, 640);

    m_grid = new platform::Grid;
    m_grid->setObjectName(QStringLiteral("grdPatient"));
    // One fixed row and one fixed column. clearPatients restores the same seven columns.
    m_grid->setFixedRows(1);
    m_grid->setFixedCols(1);
    m_grid->setCols(7);
    resetToHeading(m_grid, patientHeading(false));
    m_grid->installEventFilter(this);
    // Pick checks rowHasData first, so double-clicking a heading or blank row does nothing.
    connect(m_grid, &platform::Grid::rowDoubleClicked, this, &frmSearcher::Pick);

    m_pane = new SearchCategoryPane({QStringLiteral("Enter Last Name :"), QStringLiteral("First Name :"),
                                     QStringLiteral("Enter Hospital No. :"), QStringLiteral("Enter Control No. :")},
                                    [this] { Search(); }, m_grid);
    m_pane->setFixedWidth(300);

    m_inPatient = new QRadioButton(QStringLiteral("IN PATIENT"));
    m_inPatient->setObjectName(QStringLiteral("optInPatient"));
    m_outPatient = new QRadioButton(QStringLiteral("OUT PATIENT"));
    m_outPatient->setObjectName(QStringLiteral("optOutPatient"));
    platform::fields::exclusive(this, {m_inPatient, m_outPatient});
    // Out-patient is checked by default, so SearchPatient sends "O" unless IN PATIENT is chosen.
    m_outPatient->setChecked(true);
    m_receivable = platform::fields::checkBox(QStringLiteral("chkReceivable"), QStringLiteral("Receivable"));
    auto *patientKind = new QHBoxLayout;
    patientKind->addWidget(m_inPatient);
    patientKind->addWidget(m_outPatient);
    m_pane->choices()->addLayout(patientKind);
    m_pane->choices()->addWidget(m_receivable);

    // Starting values. onLoad then calls boxFocused on the last-name box, which clears it and sets
    // mSearchBy to "0".
    m_pane->lastName()->setText(kNotGiven);
    m_pane->hospNo()->setText(kNotGiven);
    m_pane->controlNo()->setText(kNotGiven);
    for (QLineEdit *box : {m_pane->lastName(), m_pane->firstName(), m_pane->hospNo(), m_pane->controlNo()})
        box->installEventFilter(this);

    m_new = platform::commandButton(QStringLiteral("cmdNew"), QStringLiteral("&New Record"));
    // Starts hidden, and clicking either kind of patient hides it again. Nothing in this window
    // ever shows it.
    m_new->hide();
    auto *close = platform::commandButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"));

    auto *listHeading = new QLabel(QStringLiteral("  Patient List"));
    listHeading->setStyleSheet(QStringLiteral("font-weight: bold; padding: 3px;"));
    QHBoxLayout *footer = patientCountRow(m_number);
    footer->addWidget(m_new);
    footer->addWidget(close);
    auto *right = new QVBoxLayout;
    right->addWidget(listHeading);
    right->addWidget(m_grid, 1);
    right->addLayout(footer);

    auto *root = new QHBoxLayout(this);
    root->addWidget(m_pane);
    root->addLayout(right, 1);

    // Reading order: the pane top to bottom, then the list and its buttons.
    const QList<QWidget *> order{m_inPatient, m_outPatient, m_receivable, m_pane->lastName(), m_pane->firstName(),
                                 m_pane->hospNo(), m_pane->controlNo(), m_pane->searchButton(),
                                 m_pane->findChild<QWidget *>(QStringLiteral("lblGo")), m_pane->companies()->grid(),
                                 m_grid, m_new, close};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(close, &QPushButton::clicked, this, [this] { unload(); });
    connect(m_new, &QPushButton::clicked, this, [] {
        // frmDataEntry opens modally when the form registry returns it; otherwise the click does
        // nothing.
        if (platform::Form *record = platform::Forms::instance().form(QStringLiteral("frmDataEntry")))
            record->showModal();
    });
    // The button stays out of reach: choosing a kind of patient hides it again.
    connect(m_inPatient, &QRadioButton::clicked, m_new, &QWidget::hide);
    connect(m_outPatient, &QRadioButton::clicked, m_new, &QWidget::hide);
    // When the company list appears, three boxes go back to "-". The first-name box keeps its
    // text.
    connect(m_pane, &SearchCategoryPane::companiesShown, this, [this] {
        m_pane->lastName()->setText(kNotGiven);
        m_pane->hospNo()->setText(kNotGiven);
        m_pane->controlNo()->setText(kNotGiven);
    });
    connect(m_pane->companies(), &CompanyPane::companyChosen, this,
            [this](const QString &account) { reportFailures([&] { listCompany(account); }); });
}

void frmSearcher::onLoad()
{
    m_pane->hideCompanies();
    reportFailures([this] { m_pane->companies()->loadActiveCompanies(); });

    // Read once per load, so the hidden choices and disabled boxes stay as set even if the mode
    // changes later.
    const QString mode = gTaskMode;
    if (mode != QLatin1String("SearchPatient")) {
        m_inPatient->hide();
        m_outPatient->hide();
        m_receivable->hide();
    }
    if (mode == QLatin1String("SearchOutPatient")) {
        m_pane->controlNo()->setEnabled(false);
        m_new->setEnabled(false);
    } else if (isRequestMode(mode)) {
        m_new->setEnabled(false);
    }

    // The last-name box is first in the tab order: it has the focus as the window opens.
    m_pane->lastName()->setFocus(Qt::OtherFocusReason);
    // Called directly, so searching by last name holds from the start even if no FocusIn event
    // reaches the filter.
    boxFocused(m_pane->lastName());
}

void frmSearcher::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        unload();
        return;
    }
    Form::keyPressEvent(event);
}

bool frmSearcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Coming back to the window (after a message or a task window) is no
        // new choice of box: what was typed stays.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Only line edits react to FocusIn. Focus on the grid falls through to the base filter.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            if (auto *box = qobject_cast<QLineEdit *>(watched))
                boxFocused(box);
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter picks the grid's current row and is consumed. Pick checks that the row holds
            // data.
            Pick(m_grid->row());
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void frmSearcher::boxFocused(QLineEdit *box)
{
    // Focusing Control No. sets "1", clears that box and puts "-" in last name and hospital
    // number, and first name stays as typed. Last name and hospital number both set "0" and differ
    // only in which box holds "-". First name sets "2" and keeps the last name.
    QLineEdit *last = m_pane->lastName();
    QLineEdit *hosp = m_pane->hospNo();
    QLineEdit *control = m_pane->controlNo();
    if (box == last) {
        mSearchBy = QStringLiteral("0");
        last->clear();
        hosp->setText(kNotGiven);
        control->setText(kNotGiven);
    } else if (box == m_pane->firstName()) {
        mSearchBy = QStringLiteral("2");
        hosp->setText(kNotGiven);
        control->setText(kNotGiven);
    } else if (box == hosp) {
        mSearchBy = QStringLiteral("0");
        last->setText(kNotGiven);
        hosp->clear();
        control->setText(kNotGiven);
    } else if (box == control) {
        mSearchBy = QStringLiteral("1");
        last->setText(kNotGiven);
        hosp->setText(kNotGiven);
        control->clear();
    }
}

void frmSearcher::clearPatients()
{
    // Restores seven columns under the patient heading, the layout the constructor set, so no rows
    // from an earlier search remain.
    m_grid->setCols(7);
    resetToHeading(m_grid, patientHeading(false));
}

void frmSearcher::Search()
{
    // Any failure in the query or the automatic dispatch is reported instead of leaving the slot.
    reportFailures([this] { runSearch(); });
}

void frmSearcher::runSearch()
{
    const QString mode = gTaskMode;
    // Boxes holding "-" stay "-" after trimming, so a box that was not chosen is sent as "-".
    const QString last = m_pane->lastName()->text().trimmed();
    const QString first = m_pane->firstName()->text().trimmed();
    const QString hosp = m_pane->hospNo()->text().trimmed();
    const QString control = m_pane->controlNo()->text().trimmed();

    QString procedure;
    QVariantList args;
    if (mode == QLatin1String("SearchPatient")) {
        procedure = QStringLiteral("VESTREL..spVes_SearchPatient_New");
        // Seven arguments: the search kind, the four boxes, "I" or "O" from the radio buttons, and
        // Receivable as "1" or "0".
        args = {mSearchBy, last, first, hosp, control,
                m_inPatient->isChecked() ? QStringLiteral("I") : QStringLiteral("O"),
                QString::number(m_receivable->isChecked() ? 1 : 0)};
    } else if (isRequestMode(mode)) {
        procedure = QStringLiteral("VESTREL..spVes_SearchRequestForResult");
        // "-ABC" asks for requests by another reading of the name.
        if (m_pane->lastName()->text().startsWith(QLatin1Char('-')) && last.size() > 1)
            args = {QStringLiteral("5"), last.mid(1), first, hosp, control, QString()};
        else
            args = {mSearchBy, last, first, hosp, control, QString()};
    } else if (isOutPatientMode(mode)) {
        procedure = QStringLiteral("VESTREL..spVes_SearchOutPatient");
        // Five arguments with no control number; that box is disabled in SearchOutPatient.
        args = {mSearchBy, last, first, hosp, QString()};
    }

    // Modes without a procedure run no query but still refresh the count and can still auto-open a
    // row.
    if (!procedure.isEmpty()) {
        const platform::Recordset rows = suite::currentUser().SQLConnection().call(procedure, args);
        // A search that finds nothing leaves nobody to open by mistake.
        if (rows.recordCount() < 1)
            clearPatients();
        else
            bindRows(m_grid, rows);
    }
    showRowCount(m_number, m_grid);
    // When row 1, column 1 holds text and the count reads "1", that single patient is dispatched
    // without a click.
    if (!m_grid->textMatrix(1, 1).isEmpty() && m_number->text().trimmed() == QLatin1String("1"))
        dispatch(1);
}

void frmSearcher::listCompany(const QString &account)
{
    const QString mode = gTaskMode;
    QString procedure;
    QVariantList args;
    // Only SearchPatient, SearchRequest and SearchOutPatient list by company; other modes keep the
    // grid and only refresh the count. Unlike runSearch, an empty answer is bound instead of
    // cleared, and nothing opens automatically.
    if (mode == QLatin1String("SearchPatient")) {
        procedure = QStringLiteral("VESTREL..spVes_SearchByCompany");
        args = {account};
    } else if (mode == QLatin1String("SearchRequest")) {
        procedure = QStringLiteral("VESTREL..spVes_SearchRequest");
        args = {QStringLiteral("3"), QString(), QString(), QString(), QString(), account};
    } else if (mode == QLatin1String("SearchOutPatient")) {
        procedure = QStringLiteral("VESTREL..spVes_SearchOutPatient");
        args = {QStringLiteral("2"), QString(), QString(), QString(), account};
    }
    if (!procedure.isEmpty())
        bindRows(m_grid, suite::currentUser().SQLConnection().call(procedure, args));
    showRowCount(m_number, m_grid);
}

void frmSearcher::Pick(int row)
{
    // The empty row of a search that found nothing names nobody.
    if (!rowHasData(m_grid, row))
        return;
    reportFailures([&] { dispatch(row); });
}

bool frmSearcher::isAlreadyCharge(const QString &IDNum, const QString &HospNum)
{
    // Forwards to the namespace function of the same name.
    return search::isAlreadyCharge(IDNum, HospNum);
}

void frmSearcher::dispatch(int row)
{
    const QString mode = gTaskMode;
    const QStringList texts = rowTexts(m_grid, row);
    if (mode == QLatin1String("SearchPatient")) {
        // value() returns an empty string for cells past the end of the row, so a short row sends
        // empty keys instead of failing.
        constexpr int hospitalColumn = 5;
        constexpr int admissionColumn = 13;
        // An admission that is not charged goes straight to packageRoute(false). A charged one
        // asks first, and only Yes opens packageRoute(true).
        if (!isAlreadyCharge(texts.value(admissionColumn), texts.value(hospitalColumn))) {
            runRoute(packageRoute(false), texts);
            return;
        }
        // Enter answers No, as the out-patient registration's question does.
        if (platform::msgBox(QStringLiteral("Do you want to edit information?"), platform::MsgButtons::YesNoDefaultNo,
                             platform::MsgIcon::Information, QStringLiteral("Message")) == platform::MsgResult::Yes)
            runRoute(packageRoute(true), texts);
        return;
    }
    // Other modes look up their own route, and a mode with no route does nothing.
    if (const Route *route = searcherRoute(mode))
        runRoute(*route, texts);
}

}  // namespace search
