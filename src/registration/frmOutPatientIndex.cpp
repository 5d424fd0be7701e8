/*
 * Builds and runs the patient search window: three name boxes and a hospital-number box feed one
 * of two stored-procedure searches, whose rows fill the grid with a count below. Buttons are kept
 * in m_button by index: 0 Search, 1 Select, 2 Close, 3 New. onLoad disables Search, Select and
 * New; any edit of a search box enables Search, and a search disables itself and enables Select
 * and New. Pick reads the current row's hospital number and, by FormType, opens the registration
 * window for that patient or prints the index report. NewPatient opens registration for a new
 * patient; both unload this window first.
 */
#include "registration/frmOutPatientIndex.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ModFunc.h"
#include "app/ReportService.h"
#include "platform/db/Database.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Grid.h"
#include "platform/db/ListCount.h"
#include "platform/ui/Messages.h"
#include "platform/db/ShownColumns.h"
#include "registration/KeyPreview.h"
#include "registration/frmRegistration.h"
#include "server/MasterIndex.h"
#include "suite/CurrentUser.h"

using platform::MsgButtons;
using platform::MsgIcon;

namespace registration {

namespace {

// Pick reads the hospital number from this column of the chosen row.
constexpr int kHospNumColumn = 3;  // where both searches put "Hospital #"

}  // namespace

frmOutPatientIndex::frmOutPatientIndex() : Form(QStringLiteral("frmOutPatientIndex"))
{
    resize(1000, 600);
    auto *title = new QLabel(QStringLiteral(" Out Patient Index"));
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("background:#1f3f6f; color:white; font-weight:bold; padding:6px;"));

    auto *fields = new QGridLayout;
    // Index 0 is the last name, 1 the first, 2 the middle; the search parameters and the leaving
    // checks rely on this order.
    const char *labels[3] = {"Last Name", "First Name", "Middle Name"};
    for (int i = 0; i < 3; ++i) {
        m_name[i] = new QLineEdit;
        m_name[i]->setObjectName(QStringLiteral("txtName_%1").arg(i));
        // Each name box takes at most 30 characters.
        platform::fields::limitTyping(m_name[i], 30);
        ModFunc_AttachKeyFilter(m_name[i], ModFunc_NameFilter());
        auto *label = new QLabel(QString::fromLatin1(labels[i]));
        label->setBuddy(m_name[i]);
        fields->addWidget(label, 0, i);
        fields->addWidget(m_name[i], 1, i);
        // Any edit re-enables Search, which each search turns off again.
        connect(m_name[i], &QLineEdit::textChanged, this, [this] { m_button[0]->setEnabled(true); });
    }
    m_hospNum = new QLineEdit;
    m_hospNum->setObjectName(QStringLiteral("txtHospitalNumber"));
    auto *hospLabel = new QLabel(QStringLiteral("Hospital #"));
    hospLabel->setBuddy(m_hospNum);
    fields->addWidget(hospLabel, 0, 3);
    fields->addWidget(m_hospNum, 1, 3);
    connect(m_hospNum, &QLineEdit::textChanged, this, [this] { m_button[0]->setEnabled(true); });
    // Moving between the search boxes runs no name check: a clerk may search
    // by hospital number or first name alone, and finish a name before it is checked.
    for (QLineEdit *box : {m_name[0], m_name[1], m_name[2], m_hospNum})
        setCausesValidation(box, false);

    const char *captions[4] = {"&Search", "S&elect", "&Close", "&New"};
    for (int i = 0; i < 4; ++i) {
        m_button[i] = platform::commandButton(QStringLiteral("Command1_%1").arg(i), QString::fromLatin1(captions[i]));
        // Pressing a button never runs the name boxes' checks.
        setCausesValidation(m_button[i], false);
    }
    auto *hint = new QLabel(QStringLiteral("Note: Type the First few letters of the patient's First Name, Last Name or "
                                           "Middle Name then click the Search Button or press Alt  S."));
    hint->setObjectName(QStringLiteral("Label2"));
    hint->setWordWrap(true);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_button[0]);
    searchRow->addWidget(hint, 1);

    m_grid = new platform::Grid;
    m_grid->setObjectName(QStringLiteral("grdPatient"));
    // One fixed title row over a single empty data row until a search fills the grid; Pick refuses
    // that empty row.
    m_grid->setFixedRows(1);
    m_grid->setFixedCols(0);
    m_grid->setCols(7);
    m_grid->setRows(2);
    // The window filters the grid's keys, so Enter on the grid picks a row (see eventFilter).
    m_grid->installEventFilter(this);

    // The count of the list, "1000+" when the search stopped at its length.
    QHBoxLayout *buttons = platform::listCountRow(m_count, QStringLiteral("No. of Patients Searched"));
    m_count->setText(QStringLiteral("0"));
    buttons->addStretch(1);
    // Select, New and Close go in that order to the right of the count.
    for (int i : {1, 3, 2})
        buttons->addWidget(m_button[i]);

    auto *root = new QVBoxLayout(this);
    root->addWidget(title);
    root->addLayout(fields);
    root->addLayout(searchRow);
    root->addWidget(m_grid, 1);
    root->addLayout(buttons);

    connect(m_button[0], &QPushButton::clicked, this, &frmOutPatientIndex::Search);
    connect(m_button[1], &QPushButton::clicked, this, &frmOutPatientIndex::Pick);
    connect(m_button[2], &QPushButton::clicked, this, [this] { unload(); });
    setCancelButton(m_button[2]);  // Escape closes the index
    connect(m_button[3], &QPushButton::clicked, this, &frmOutPatientIndex::NewPatient);
    connect(m_grid, &platform::Grid::rowDoubleClicked, this, [this] { Pick(); });

    // Only the last and middle names are checked as the clerk leaves them
    // for the list; the first name never is.
    setLeavingCheck(m_name[0], [this] {
        // The check works on a copy, so the box keeps its text whatever the check does with it.
        QString copy = m_name[0]->text();
        try {
            return ModFunc_ValidateLastName(copy, false);
        } catch (const std::exception &e) {
            platform::msgBox(QString::fromUtf8(e.what()), MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Error"));
            return false;
        }
    });
    setLeavingCheck(m_name[2], [this] {
        QString copy = m_name[2]->text();
        try {
            // The middle name goes through the same check as the last name, passing true where the
            // last name passes false.
            return ModFunc_ValidateLastName(copy, true);
        } catch (const std::exception &e) {
            platform::msgBox(QString::fromUtf8(e.what()), MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Error"));
            return false;
        }
    });

    // Made after every control exists, since watchChildren only reaches the controls present at
    // its call.
    m_preview = new KeyPreview(this);
    m_preview->watchChildren();
}

void frmOutPatientIndex::setSearchText(const QString &text)
{
    // The window is loaded before the last-name box is filled.
    ensureLoaded();
    m_name[0]->setText(text);
}

void frmOutPatientIndex::onLoad()
{
    // Search, Select and New stay off until a box changes or a search runs.
    m_button[0]->setEnabled(false);
    m_button[1]->setEnabled(false);
    m_button[3]->setEnabled(false);
    setWindowTitle(FormType);
    // New is shown only in the NEW REGISTRATION mode, compared in upper case.
    m_button[3]->setVisible(FormType.toUpper() == QLatin1String("NEW REGISTRATION"));
    const int widths[] = {2000, 2000, 2000, 1500, 1500, 1500, 2500, 1500};  // twips
    // Converts twips to pixels at 15 per pixel, so 2000 gives 133. The loop stops at the grid's
    // column count, so with 7 columns the eighth width is not used.
    for (int c = 0; c < m_grid->cols() && c < 8; ++c)
        m_grid->setColWidth(c, widths[c] / 15);
}

bool frmOutPatientIndex::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the grid picks the row, instead of going on to the form's own handling.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Pick();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void frmOutPatientIndex::Search()
{
    m_button[3]->setEnabled(true);
    m_button[0]->setEnabled(false);
    // Searches run on the current user's connection.
    platform::Database &db = suite::currentUser().SQLConnection();
    platform::Recordset rs;
    // Name parts are trimmed and sent as three parameters; a number box holding only blanks sends
    // an empty number.
    try {
        // Any text at all in the number box, even blanks, searches by number.
        if (!m_hospNum->text().isEmpty())
            rs = db.call(QStringLiteral("Patient_Data..sp_AOPD_MasterPatientSearch_ByHospNum"),
                         {m_hospNum->text().trimmed()});
        else
            rs = db.call(QStringLiteral("Patient_Data..sp_AOPD_MasterPatientSearch"),
                         {m_name[0]->text().trimmed(), m_name[1]->text().trimmed(), m_name[2]->text().trimmed()});
    } catch (const std::exception &e) {
        platform::msgBox(QStringLiteral("The search failed: ") + QString::fromUtf8(e.what()), MsgButtons::OK,
                         MsgIcon::Critical, QStringLiteral("Error"));
        // Select is enabled even after a failure, so rows already in the grid can still be picked.
        m_button[1]->setEnabled(true);
        return;
    }
    if (rs.recordCount() == 0) {
        // With no rows found the grid is disabled, but it keeps whatever it showed before.
        m_grid->setEnabled(false);
        platform::msgBox(QStringLiteral("No Patients Found."), MsgButtons::OK, MsgIcon::Information,
                         QStringLiteral("Message"));
    } else {
        m_grid->setEnabled(true);
        if (m_grid->isVisible())
            m_grid->setFocus();
        // At most kListLimit rows are shown.
        m_grid->fillFromRecordset(rs, platform::kListLimit);
        platform::showColumnsAsTheFormsDo(m_grid);
        // The first data row below the title becomes current.
        m_grid->setRow(m_grid->fixedRows());
    }
    // A record count above kListLimit marks the count as cut short.
    m_count->setText(rs.recordCount() == 0 ? QStringLiteral("0") : platform::listCountText(m_grid, rs.recordCount() > platform::kListLimit));
    m_button[1]->setEnabled(true);
}

void frmOutPatientIndex::Pick()
{
    int row = m_grid->row();
    // A current row inside the title row moves down to the first data row.
    if (row < m_grid->fixedRows())
        row = m_grid->fixedRows();
    // When ReturnColumn names a column of the grid, the current cell moves to it in the chosen
    // row.
    if (ReturnColumn >= 0 && ReturnColumn < m_grid->cols())
        m_grid->setCurrentIndex(m_grid->model()->index(row, ReturnColumn));
    HospNumber = m_grid->textMatrix(row, kHospNumColumn);
    // The title cell and the empty row before any find name no patient.
    if (HospNumber == QLatin1String("Hospital #") || HospNumber.trimmed().isEmpty()) {
        platform::msgBox(QStringLiteral("Sorry There Are No Names On The List..."), MsgButtons::OK, MsgIcon::Exclamation,
                         QStringLiteral("Input Check"));
        return;
    }
    // Any other FormType ends here, with HospNumber set and nothing opened.
    const QString type = FormType.toUpper();
    if (type == QLatin1String("NEW REGISTRATION")) {
        auto *reg = platform::Forms::instance().get<frmRegistration>(QStringLiteral("frmRegistration"));
        // Without a registration window from the runtime, nothing happens and this window stays
        // open.
        if (!reg)
            return;
        reg->FormType = QStringLiteral("New");
        reg->HospNum = HospNumber;
        reg->AdmissionNumber = kToBeGenerated;
        unload();
        // The registration window shows only when its patient search succeeds; this window is
        // unloaded either way.
        if (reg->SearchPatient())
            reg->showModal();
    } else if (type == QLatin1String("OUT PATIENT INDEX")) {
        // Kept in a local before unload, and the report call runs after it.
        const QString hospNumber = HospNumber;
        unload();
        QString database = QStringLiteral("VesTrel");
        // The report takes the hospital number as its one parameter and is shown only when
        // preparing it succeeds.
        if (ModFunc_PrepareReport(database, programFolder() + QStringLiteral("\\OutPatientIndex.rpt"), {hospNumber}))
            ModFunc_ShowReport(false, QStringLiteral("Out Patient Index"), false);
    }
}

void frmOutPatientIndex::NewPatient()
{
    auto *reg = platform::Forms::instance().get<frmRegistration>(QStringLiteral("frmRegistration"));
    if (!reg)
        return;
    // FormType and HospNum are both "NEW" here, where Pick sets FormType to "New" and HospNum to
    // the chosen patient's number.
    reg->FormType = QStringLiteral("NEW");
    reg->HospNum = QStringLiteral("NEW");
    reg->AdmissionNumber = kToBeGenerated;
    unload();
    reg->showModal();
}

}  // namespace registration
