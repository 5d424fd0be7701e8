/*
 * Builds the patient search dialog: three criteria boxes, a grid of matching visits, a count and
 * Select/Cancel buttons. A search runs on load, on the Search button and on Enter in any box. Each
 * search asks the server for one row more than the list shows, rewrites each row's visit column
 * into the clinic's form and keeps exactly the shown rows in m_rows. A double click or Select
 * records the chosen row and accepts the dialog, after which choice() reads the patient from
 * m_rows.
 */
#include "suite/frmPatientSearch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/Database.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Grid.h"
#include "platform/db/ListCount.h"
#include "platform/ui/Messages.h"
#include "server/PatientSearch.h"

namespace suite {

frmPatientSearch::frmPatientSearch(platform::Database &db, QWidget *parent)
    : Form(QStringLiteral("frmPatientSearch"), parent), m_db(db)
{
    setWindowTitle(QStringLiteral("Search Patient"));
    auto *layout = new QVBoxLayout(this);
    auto *criteria = new QGridLayout;
    // Each box gets its object name and a typing limit of maxLength characters (30, 30 and 15
    // below).
    auto box = [](const char *name, int maxLength) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        platform::fields::limitTyping(e, maxLength);
        return e;
    };
    m_lastName = box("txtLastName", 30);
    m_firstName = box("txtFirstName", 30);
    m_hospNum = box("txtHospNum", 15);
    criteria->addWidget(new QLabel(QStringLiteral("Last Name")), 0, 0);
    criteria->addWidget(m_lastName, 1, 0);
    criteria->addWidget(new QLabel(QStringLiteral("First Name")), 0, 1);
    criteria->addWidget(m_firstName, 1, 1);
    criteria->addWidget(new QLabel(QStringLiteral("Patient ID")), 0, 2);
    criteria->addWidget(m_hospNum, 1, 2);
    auto *find = platform::commandButton(QStringLiteral("cmdSearch"), QStringLiteral("&Search"));
    criteria->addWidget(find, 1, 3);
    layout->addLayout(criteria);

    m_grid = new platform::Grid;
    m_grid->setObjectName(QStringLiteral("grdPatients"));
    m_grid->setFixedCols(1);
    m_grid->setMinimumSize(720, 320);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);

    auto *select = platform::commandButton(QStringLiteral("cmdSelect"), QStringLiteral("S&elect"));
    auto *cancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    // The count of the list, "500+" when the search stopped at its length.
    QHBoxLayout *countRow = platform::listCountRow(m_count, QStringLiteral("No. of Patients Searched"));
    countRow->insertStretch(0);
    // Shows 0 until the first search sets the count.
    m_count->setText(QStringLiteral("0"));
    layout->addLayout(countRow);
    platform::addButtonRow(layout, {select, cancel});

    // Every trigger of a search goes through search(), so Enter in any box and the button behave
    // alike.
    connect(find, &QPushButton::clicked, this, &frmPatientSearch::search);
    for (QLineEdit *e : {m_lastName, m_firstName, m_hospNum}) {
        platform::keepCapitals(e);  // names and numbers are kept in capitals
        connect(e, &QLineEdit::returnPressed, this, &frmPatientSearch::search);
    }
    connect(m_grid, &platform::Grid::rowDoubleClicked, this, &frmPatientSearch::pick);
    // Select uses the grid's current row; pick() ignores it when it is not a data row.
    connect(select, &QPushButton::clicked, this, [this] { pick(m_grid->row()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPatientSearch::onLoad()
{
    search();
}

namespace {

// A visit as the clinic writes it, "MM/dd/yyyy hh:mm". The store's own text
// ("yyyy-MM-dd hh:mm:ss") is rearranged as it stands: reading it as a local
// time costs a time-zone lookup per row, more than the search itself.
QString visitText(const QVariant &value)
{
    // The fast path takes only text of this shape: four digits, '-', two digits, '-', two digits,
    // a space or 'T', then hh:mm. Seconds and anything after position 15 are dropped. The size
    // check comes first so that every s.at() stays within the string.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        const auto digits = [&s](int from, int count) {
            for (int i = from; i < from + count; ++i)
                if (!s.at(i).isDigit())
                    return false;
            return true;
        };
        if (s.size() >= 16 && digits(0, 4) && s.at(4) == u'-' && digits(5, 2) && s.at(7) == u'-' && digits(8, 2)
            && (s.at(10) == u' ' || s.at(10) == u'T') && digits(11, 2) && s.at(13) == u':' && digits(14, 2))
            return s.mid(5, 2) + u'/' + s.mid(8, 2) + u'/' + s.left(4) + u' ' + s.mid(11, 5);
    }
    // Any other value, such as a date-time value or text of another shape, goes through
    // toDateTime. A value that does not convert gives an empty cell, not an error.
    const QDateTime visit = platform::toDateTime(value);
    return visit.isValid() ? visit.toString(QStringLiteral("MM/dd/yyyy hh:mm")) : QString();
}

}  // namespace

void frmPatientSearch::search()
{
    const server::PatientCriteria criteria{m_lastName->text().trimmed(), m_firstName->text().trimmed(),
                                           m_hospNum->text().trimmed()};
    // One visit beyond the list's length tells that more matched; it is not shown.
    const platform::Recordset found = server::searchPatientVisits(m_db, criteria, kMaxRows + 1);
    // With 501 rows back, cut is true and only the first 500 are shown; the extra row only makes
    // the count read "500+".
    const bool cut = found.recordCount() > kMaxRows;
    // The visit shown as the clinic writes dates.
    QVector<QVector<QVariant>> rows;
    // The last column of each row is taken to be the visit and replaced by its clinic text; the
    // other columns are kept as found.
    for (int r = 0; r < std::min(found.recordCount(), kMaxRows); ++r) {
        QVector<QVariant> row = found.row(r);
        row.last() = visitText(row.last());
        rows.append(row);
    }
    // m_rows holds exactly the shown rows, so a grid row minus the fixed rows indexes it in pick()
    // and choice().
    m_rows = platform::Recordset(found.columns(), rows);
    m_grid->fillFromRecordset(m_rows);
    m_grid->fitColumnsToText(kRowsMeasured);
    m_count->setText(platform::listCountText(m_grid, cut));
    // A new search drops any earlier choice, so hasChoice() stays false until pick() runs again.
    m_chosen = -1;
    // The first data row, below the fixed rows, is made current so Select works without a click.
    // An empty list leaves no row set.
    if (m_rows.recordCount() > 0)
        m_grid->setRow(m_grid->fixedRows());
}

void frmPatientSearch::pick(int gridRow)
{
    // With one fixed header row, grid row 1 gives index 0. Header rows give a negative index and
    // are ignored, as is a row past the list.
    const int index = gridRow - m_grid->fixedRows();
    if (index < 0 || index >= m_rows.recordCount())
        return;
    m_chosen = index;
    accept();
}

Patient frmPatientSearch::choice() const
{
    // Columns 0-4 are read by position as visit ID, hospital number, last, first and middle name,
    // each trimmed. With no choice an empty Patient is returned.
    Patient p;
    if (m_chosen < 0)
        return p;
    p.IDNum = platform::toText(m_rows.at(m_chosen, 0)).trimmed();
    p.clsPatientMaster.HospitalNumber = platform::toText(m_rows.at(m_chosen, 1)).trimmed();
    p.clsPatientMaster.LastName = platform::toText(m_rows.at(m_chosen, 2)).trimmed();
    p.clsPatientMaster.FirstName = platform::toText(m_rows.at(m_chosen, 3)).trimmed();
    p.clsPatientMaster.MiddleName = platform::toText(m_rows.at(m_chosen, 4)).trimmed();
    return p;
}

}  // namespace suite
