#include "search/frmSearchPost.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/db/Procedures.h"
#include "platform/ui/Widgets.h"
#include "seafarer/Globals.h"
#include "search/SearchControls.h"
#include "server/Worklist.h"
#include "suite/CurrentUser.h"

namespace search {

namespace {

// The list shows every row the search gives; the count is of those rows,
// and a list full to the search's length says that more may have matched.
// The grid shows the worklist's length and the search reads one row more.
static_assert(server::kWorklistLimit == platform::kListLimit);

// Grid columns (after the fixed one) of the visit search.
enum GridColumn { colLastname = 1, colFirstname, colMiddlename, colHospnum, colCardNumber, colIDNum, colSex, colCivilStatus };

// The names are headed as on the other patient lists.
const QHash<QString, QString> &nameHeadings()
{
    static const QHash<QString, QString> headings{{QStringLiteral("lastname"), QStringLiteral("Lastname")},
                                                  {QStringLiteral("firstname"), QStringLiteral("Firstname")},
                                                  {QStringLiteral("middlename"), QStringLiteral("Middlename")}};
    return headings;
}

// The busy pointer while the search runs, back to normal however it ends.
class BusyPointer {
public:
    BusyPointer()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lets the pointer change show before the search holds the window.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

}  // namespace

frmSearchPost::frmSearchPost() : Form(QStringLiteral("frmSearchPost"))
{
    setWindowTitle(QStringLiteral("Search Posted"));
    resize(900, 560);

    auto *dateLabel = new QLabel(QStringLiteral("Registration &Date"));
    m_date = new platform::MaskedDateEdit;
    m_date->setObjectName(QStringLiteral("txtDate"));
    dateLabel->setBuddy(m_date);
    m_name = searchBox(QStringLiteral("txtPatname"), 30, [this] { Search(); });
    auto *nameLabel = new QLabel(QStringLiteral("&Last Name"));
    nameLabel->setBuddy(m_name);
    auto *search = platform::commandButton(QStringLiteral("cmdSearch"), QStringLiteral("&Search"));
    auto *close = platform::commandButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    setCancelButton(close);

    auto *panel = new QGridLayout;
    panel->addWidget(dateLabel, 0, 0);
    panel->addWidget(m_date, 0, 1);
    panel->addWidget(nameLabel, 1, 0);
    panel->addWidget(m_name, 1, 1);
    panel->addWidget(search, 0, 2);
    panel->addWidget(close, 1, 2);
    panel->addLayout(patientCountRow(m_number), 0, 3);
    panel->setColumnStretch(3, 1);

    // Before the first search: the names, headed as on the other patient lists.
    m_grid = titledGrid(QStringLiteral("grdPatient"), patientHeading(false).section(QLatin1Char('|'), 0, 3));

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

void frmSearchPost::Search()
{
    // An empty date box lists visits of any day; a text that is no date is refused.
    const QDate since = m_date->isEmptyDate() ? QDate() : m_date->date();
    if (!m_date->isEmptyDate() && !since.isValid()) {
        platform::msgBox(QStringLiteral("%1 is not a date. Type the date as mm/dd/yyyy.").arg(m_date->maskedText().trimmed()),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
        m_date->setFocus();
        return;
    }
    // A name box of blanks still asks for a name (of any letters).
    const QString name = m_name->text();
    QString prefix;
    if (!name.isEmpty()) {
        prefix = name.trimmed();
        if (prefix.isNull())
            prefix = QStringLiteral("");
    }
    const QString mode = gTaskMode;

    reportFailures([&] {
        const BusyPointer busy;
        bindRows(m_grid, server::searchWorklist(suite::currentUser().SQLConnection(), since, prefix, mode),
                 nameHeadings());
        // Numbers and codes stay out of sight; the pick still reads them.
        QList<int> hidden = {colHospnum, colCardNumber, colIDNum, colSex, colCivilStatus};
        if (mode == QLatin1String("POST-EMPLOYMENT"))
            hidden << 9 << 10 << 11 << 12;
        for (int c = 1; c < m_grid->cols(); ++c)
            m_grid->setColumnHidden(c, hidden.contains(c));
        showRowCount(m_number, m_grid);
    });
}

void frmSearchPost::Pick(int row)
{
    if (gTaskMode != QLatin1String("POSTENTRY"))
        return;
    if (row < m_grid->fixedRows() || row >= m_grid->rows())
        return;
    const QStringList texts = rowTexts(m_grid, row);
    // The empty row of an empty result names no visit.
    if (texts.value(colIDNum).trimmed().isEmpty())
        return;
    platform::Form *page1 = gPhysicalExamForm();
    if (!page1)
        return;
    const QList<QPair<int, const char *>> copies = {{colLastname, "txtSname"},
                                                    {colFirstname, "txtFname"},
                                                    {colMiddlename, "txtMname"},
                                                    {colHospnum, "txtHospNo"},
                                                    {colIDNum, "txtIDNum"}};
    for (const auto &[column, control] : copies)
        platform::controls::setText(page1, QString::fromLatin1(control), texts.value(column));
    Globals_LoadPhysicalExam(texts.value(colIDNum).trimmed());
}

}  // namespace search
