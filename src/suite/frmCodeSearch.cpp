/*
 * A pick-list dialog: the caller supplies column headers and a query callback, and every change of
 * the search text reruns the query and refills the grid. Choosing a row records its index into the
 * current recordset and accepts the dialog. choice then returns that row's values as trimmed text,
 * or an empty list when nothing was chosen.
 */
#include "suite/frmCodeSearch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/Grid.h"
#include "platform/fields/Builder.h"

namespace suite {

frmCodeSearch::frmCodeSearch(const QString &caption, const QStringList &headers, Query query, const QString &initialText,
                             QWidget *parent)
    : Form(QStringLiteral("frmCodeSearch"), parent), m_headers(headers), m_query(std::move(query))
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Search")));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("txtSearch"));
    platform::fields::limitTyping(m_search, 50);
    // The initial text is set before the textChanged connection below exists, so it does not
    // trigger refill; onLoad fills the list instead.
    m_search->setText(initialText.trimmed().toUpper());
    row->addWidget(m_search);
    layout->addLayout(row);

    m_grid = new platform::Grid;
    m_grid->setObjectName(QStringLiteral("grdList"));
    // One fixed column; refill writes the headers to the columns after it.
    m_grid->setFixedCols(1);
    m_grid->setMinimumSize(560, 300);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);

    auto *ok = platform::commandButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    auto *cancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    platform::addButtonRow(layout, {ok, cancel});

    platform::keepCapitals(m_search);  // codes and names are kept in capitals
    connect(m_search, &QLineEdit::textChanged, this, &frmCodeSearch::refill);
    connect(m_grid, &platform::Grid::rowDoubleClicked, this, &frmCodeSearch::pick);
    connect(ok, &QPushButton::clicked, this, [this] { pick(m_grid->row()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setCancelButton(cancel);
    m_search->installEventFilter(this);
    m_grid->installEventFilter(this);
}

bool frmCodeSearch::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in either the search box or the grid picks the highlighted row, and the key is
    // consumed so it goes no further.
    if ((watched == m_search || watched == m_grid) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick(m_grid->row());
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void frmCodeSearch::onLoad()
{
    refill();
    m_search->setFocus();
}

// After the fill, the headers are written into row 0, shifted by the fixed columns: with one fixed
// column, header 0 goes to column 1. Any earlier choice is dropped, and the first data row is
// highlighted when there are rows.
void frmCodeSearch::refill()
{
    m_rows = m_query(m_search->text().trimmed());
    m_grid->fillFromRecordset(m_rows);
    for (int c = 0; c < m_headers.size(); ++c)
        m_grid->setTextMatrix(0, c + m_grid->fixedCols(), m_headers.at(c));
    m_grid->fitColumnsToText();
    m_chosen = -1;
    if (m_rows.recordCount() > 0)
        m_grid->setRow(m_grid->fixedRows());
}

void frmCodeSearch::pick(int gridRow)
{
    // Grid rows include the fixed header rows, so grid row fixedRows() is record 0. A header row
    // or a pick in an empty list is ignored, and the dialog stays open.
    const int index = gridRow - m_grid->fixedRows();
    if (index < 0 || index >= m_rows.recordCount())
        return;
    m_chosen = index;
    accept();
}

QStringList frmCodeSearch::choice() const
{
    QStringList values;
    if (m_chosen < 0)
        return values;
    for (int c = 0; c < m_rows.fieldCount(); ++c)
        values << platform::toText(m_rows.at(m_chosen, c)).trimmed();
    return values;
}

}  // namespace suite
