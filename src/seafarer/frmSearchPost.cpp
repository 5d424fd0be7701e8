/*
 * Finds posted visits by registration date and last-name prefix and lists them in a grid. The
 * window's count label shows how many were found. On load the title follows gTaskMode, the date is
 * set to today and a search runs at once. Search asks the worklist server through the current
 * user's connection and refills the grid, and it hides the number and code columns. In POSTENTRY
 * mode, double-clicking a row copies the examinee's names and numbers into page 1 of the
 * examination and then loads that examination by its registration number. The name box takes the
 * focus each time the window is shown or reactivated.
 */
#include "seafarer/frmSearchPost.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "app/ModFunc.h"
#include "platform/Controls.h"
#include "platform/Widgets.h"
#include "platform/fields/Builder.h"
#include "platform/Database.h"
#include "platform/Grid.h"
#include "platform/Messages.h"
#include "seafarer/Globals.h"
#include "server/Worklist.h"
#include "suite/CurrentUser.h"

namespace seafarer {

namespace {

// Grid columns (after the fixed one) of the visit search.
enum GridColumn { colLastname = 1, colFirstname, colMiddlename, colHospnum, colCardNumber, colIDNum, colSex, colCivilStatus };

}  // namespace

// The controls keep object names such as txtDate, txtPatname and grdPatient, so other code can
// find them by name.
frmSearchPost::frmSearchPost() : Form(QStringLiteral("frmSearchPost"))
{
    setWindowTitle(QStringLiteral("Search Posted"));
    resize(900, 560);

    auto *panel = new QGridLayout;
    auto *dateLabel = new QLabel(QStringLiteral("Registration &Date"));
    m_date = new platform::MaskedDateEdit;
    m_date->setObjectName(QStringLiteral("txtDate"));
    dateLabel->setBuddy(m_date);
    auto *nameLabel = new QLabel(QStringLiteral("&Last Name"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("txtPatname"));
    platform::fields::limitTyping(m_name, 30);
    nameLabel->setBuddy(m_name);
    // Typing in the name box goes through the upper-case key filter. This form also watches the
    // box, so that Enter can start a search.
    ModFunc_AttachKeyFilter(m_name, ModFunc_UpperCaseFilter());
    m_name->installEventFilter(this);

    auto *search = platform::commandButton(QStringLiteral("cmdSearch"), QStringLiteral("&Search"));
    auto *close = platform::commandButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    m_number = new QLabel(QStringLiteral("0"));
    m_number->setObjectName(QStringLiteral("lblNumber"));

    panel->addWidget(dateLabel, 0, 0);
    panel->addWidget(m_date, 0, 1);
    panel->addWidget(nameLabel, 1, 0);
    panel->addWidget(m_name, 1, 1);
    panel->addWidget(search, 0, 2);
    panel->addWidget(close, 1, 2);
    panel->addWidget(new QLabel(QStringLiteral("No. of Patients Searched")), 0, 3);
    panel->addWidget(m_number, 0, 4);
    panel->setColumnStretch(5, 1);

    m_grid = new platform::Grid;
    m_grid->setObjectName(QStringLiteral("grdPatient"));

    auto *root = new QVBoxLayout(this);
    root->addLayout(panel);
    root->addWidget(m_grid, 1);

    connect(search, &QPushButton::clicked, this, &frmSearchPost::Search);
    connect(close, &QPushButton::clicked, this, [this] { unload(); });
    connect(m_grid, &platform::Grid::rowDoubleClicked, this, &frmSearchPost::Pick);
}

void frmSearchPost::onLoad()
{
    if (gTaskMode == QLatin1String("POST-EMPLOYMENT"))
        setWindowTitle(QStringLiteral("Post-Employment"));
    else if (gTaskMode == QLatin1String("POSTENTRY"))
        setWindowTitle(QStringLiteral("Pre/Post-Employment Physical Examination Result Entry"));
    // Today's date is set before the first search, so the first list shows visits registered since
    // today.
    m_date->setDate(QDate::currentDate());
    Search();
}

void frmSearchPost::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    m_name->setFocus();
}

void frmSearchPost::changeEvent(QEvent *event)
{
    Form::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_name->setFocus();
}

void frmSearchPost::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        unload();
        return;
    }
    Form::keyPressEvent(event);
}

bool frmSearchPost::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the name box searches, and the focus stays there.
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Search();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void frmSearchPost::Search()
{
    // An empty date box lists visits of any day; a text that is no date is refused.
    const QDate since = m_date->isEmptyDate() ? QDate() : m_date->date();
    // A date box that is neither empty nor a valid date gets a message and the focus, and no
    // search is run.
    if (!m_date->isEmptyDate() && !since.isValid()) {
        platform::msgBox(QStringLiteral("%1 is not a date. Type the date as mm/dd/yyyy.").arg(m_date->maskedText().trimmed()),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
        m_date->setFocus();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the pointer change show before the search holds the window.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // A name box of blanks still asks for a name (of any letters).
    const QString name = m_name->text();
    // An empty box leaves the prefix null, while a box of blanks gives a non-null empty prefix;
    // searchWorklist receives the two differently.
    QString prefix;
    if (!name.isEmpty()) {
        prefix = name.trimmed();
        if (prefix.isNull())
            prefix = QStringLiteral("");
    }
    const QString mode = gTaskMode;

    platform::Recordset rs;
    try {
        rs = server::searchWorklist(suite::currentUser().SQLConnection(), since, prefix, mode);
    } catch (const std::exception &e) {
        // The wait cursor is restored before the error message, so the message is not shown under
        // it.
        QApplication::restoreOverrideCursor();
        platform::msgBox(QString::fromStdString(e.what()), platform::MsgButtons::OK);
        return;
    }

    // Fixed rows are dropped before the row count is cut to one; one header row and one fixed
    // column are then restored, so no rows from an earlier search remain when the new results are
    // filled in.
    m_grid->setFixedRows(0);
    m_grid->setRows(1);
    m_grid->setFixedRows(1);
    m_grid->setFixedCols(1);
    m_grid->fillFromRecordset(rs);
    // Numbers and codes stay out of sight; the pick still reads them.
    QList<int> hidden = {colHospnum, colCardNumber, colIDNum, colSex, colCivilStatus};
    // Post-employment results hide columns 9 to 12 as well.
    if (mode == QLatin1String("POST-EMPLOYMENT"))
        hidden << 9 << 10 << 11 << 12;
    // Every column after the fixed one is set shown or hidden, so a column hidden by an earlier
    // search in another mode shows again.
    for (int c = 1; c < m_grid->cols(); ++c)
        m_grid->setColumnHidden(c, hidden.contains(c));
    m_number->setText(QString::number(rs.recordCount()));
    QApplication::restoreOverrideCursor();
}

void frmSearchPost::Pick(int row)
{
    // Picking only fills page 1 in POSTENTRY mode; in other modes a double-click does nothing.
    if (gTaskMode != QLatin1String("POSTENTRY"))
        return;
    // Header rows and out-of-range rows name no visit.
    if (row < m_grid->fixedRows() || row >= m_grid->rows())
        return;
    // The empty row of an empty result names no visit.
    if (m_grid->textMatrix(row, colIDNum).trimmed().isEmpty())
        return;
    platform::Form *page1 = gPhysicalExamForm();
    if (!page1)
        return;
    const QList<QPair<int, const char *>> copies = {{colLastname, "txtSname"},
                                                    {colFirstname, "txtFname"},
                                                    {colMiddlename, "txtMname"},
                                                    {colHospnum, "txtHospNo"},
                                                    {colIDNum, "txtIDNum"}};
    // The grid's texts are copied as they stand, untrimmed, while the registration number passed
    // on below is trimmed.
    for (const auto &[column, control] : copies)
        platform::controls::setText(page1, QString::fromLatin1(control), m_grid->textMatrix(row, column));
    Globals_LoadPhysicalExam(m_grid->textMatrix(row, colIDNum).trimmed());
}

}  // namespace seafarer
