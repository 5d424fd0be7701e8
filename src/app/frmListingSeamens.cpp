/*
 * A listing dialog whose content depends on the global gListingKind. findKind maps that text to a
 * heading and an opening statement, and for some kinds also a typing statement and a column
 * layout. onLoad fills the grid once; each change of the search box rebuilds the filtered
 * statement and refills the grid. Select writes examiner fields on the exam form, but only in two
 * task modes. m_dataRows counts the data rows below the header and bounds every selection. For the
 * Vessel kind, an Add button opens frmAddVessel and then lists the vessel whose code the search
 * box holds.
 */
#include "app/frmListingSeamens.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "server/Schema.h"
#include "suite/CurrentUser.h"

namespace {

// What each listing kind shows. The typing statement filters on `likeColumn`
// with the typed text as a prefix; kinds without one do not filter.
struct ListingKind {
    QString heading;
    // Runs once when the dialog loads, with fixedValues bound to its "?" marks.
    QString openSql;
    QString typeFrom;    // statement up to the WHERE column
    QString likeColumn;  // empty: typing changes nothing
    QString typeRest;    // conditions and order after the LIKE
    // Column widths in characters, separated by "|". The first piece sizes the fixed column, and
    // the later pieces also become the headings.
    QString columnFormat;
    QVariantList fixedValues;  // bound after the typed text, in both statements
};

// Returns the kind named by the text, or null for an unknown one. The table is built on the first
// call and lives for the whole run, so the returned pointer stays valid.
const ListingKind *findKind(const QString &kind)
{
    static const QHash<QString, ListingKind> kinds = [] {
        QHash<QString, ListingKind> k;
        k.insert(QStringLiteral("Nation"),
                 {QStringLiteral("Nationality"), QStringLiteral("SELECT * FROM BUILD_FILE.tbCoNationality ORDER BY NationalityID"),
                  QStringLiteral("SELECT * FROM BUILD_FILE.tbCoNationality WHERE "), QStringLiteral("Nationality"),
                  QStringLiteral(" ORDER BY NationalityID"), {}});
        k.insert(QStringLiteral("Religion"),
                 {QStringLiteral("Religion"), QStringLiteral("SELECT * FROM BUILD_FILE.tbCoReligion ORDER BY ReligionID"),
                  QStringLiteral("SELECT * FROM BUILD_FILE.tbCoReligion WHERE "), QStringLiteral("Religion"),
                  QStringLiteral(" ORDER BY ReligionID"), {}});
        k.insert(QStringLiteral("Address"),
                 {QStringLiteral("Address"), QStringLiteral("SELECT * FROM BUILD_FILE.tbCoAddress ORDER BY Town"),
                  QStringLiteral("SELECT * FROM BUILD_FILE.tbCoAddress WHERE "), QStringLiteral("Town"),
                  QStringLiteral(" ORDER BY Town"),
                  QStringLiteral("  |ZipCode      |Town") + QString(48, QLatin1Char(' ')) + QStringLiteral("|Province")
                      + QString(44, QLatin1Char(' '))});
        k.insert(QStringLiteral("Vessel"),
                 {QStringLiteral("Vessel"),
                  QStringLiteral("SELECT VesselCode, VesselName FROM BUILD_FILE.tbCoVessel ORDER BY VesselCode"),
                  QStringLiteral("SELECT * FROM BUILD_FILE.tbCoVessel WHERE "), QStringLiteral("VesselName"),
                  QStringLiteral(" ORDER BY VesselCode"), {}});
        // Kinds with no typing statement list everything, and typing in the box leaves the list as
        // it is.
        k.insert(QStringLiteral("Office"),
                 {QStringLiteral("TREVOS OFFICES"),
                  QStringLiteral("SELECT OfficeCode, Office FROM BUILD_FILE.tbCoOffice ORDER BY OfficeCode"), {}, {}, {}, {}});
        const ListingKind department{
            QStringLiteral("Department"),
            QStringLiteral("SELECT DepartmentID, Department FROM PASSWORD.tbPasswordDepartment ORDER BY DepartmentID"),
            {}, {}, {}, {}};
        // Two names share one definition, as do the two Rights kinds below.
        k.insert(QStringLiteral("Orig_Dept"), department);
        k.insert(QStringLiteral("Department"), department);
        const ListingKind rights{QStringLiteral("Rights"),
                                 QStringLiteral("SELECT RightID, Rights FROM PASSWORD.tbPasswordRights ORDER BY RightID"),
                                 {}, {}, {}, {}};
        k.insert(QStringLiteral("Rights1"), rights);
        k.insert(QStringLiteral("Rights2"), rights);
        k.insert(QStringLiteral("Company"),
                 {QStringLiteral("Company"),
                  QStringLiteral("SELECT CompanyID, Company, AccountNum FROM BUILD_FILE.tbCoCompany ORDER BY Company"),
                  QStringLiteral("SELECT CompanyID, Company, AccountNum FROM BUILD_FILE.tbCoCompany WHERE "),
                  QStringLiteral("Company"), QStringLiteral(" ORDER BY Company"), {}});
        // The Doctor statements bind "A" last; when the user types, it follows the match's values,
        // matching the order of the "?" marks.
        k.insert(QStringLiteral("Doctor"),
                 {QStringLiteral("Doctor"),
                  QStringLiteral("SELECT LastName, FirstName, MiddleName, DoctorID FROM BUILD_FILE.tbCoDoctor "
                                 "WHERE Status = ? ORDER BY LastName, FirstName, MiddleName"),
                  QStringLiteral("SELECT LastName, FirstName, MiddleName, DoctorID FROM BUILD_FILE.tbCoDoctor WHERE "),
                  QStringLiteral("LastName"), QStringLiteral(" AND Status = ? ORDER BY LastName, FirstName, MiddleName"),
                  QStringLiteral("  |Lastname") + QString(27, QLatin1Char(' ')) + QStringLiteral("|Firstname")
                      + QString(27, QLatin1Char(' ')) + QStringLiteral("|Middlename") + QString(24, QLatin1Char(' '))
                      + QStringLiteral("|DoctorID   "),
                  {QStringLiteral("A")}});  // active doctors only
        return k;
    }();
    const auto it = kinds.constFind(kind);  // kinds compare exactly, with case
    return it == kinds.constEnd() ? nullptr : &it.value();
}

// A column's name as its table declares it: an engine that gives unquoted
// names in small letters ("vesselcode") heads the list as the other does.
QString declaredName(const QString &name)
{
    // Built once from the two schema definitions. A lower-cased name declared in both keeps the
    // later schema's spelling, and an undeclared name comes back unchanged.
    static const QHash<QString, QString> declared = [] {
        QHash<QString, QString> d;
        for (const platform::DatabaseDef &db : {server::schemas::buildFile(), server::schemas::password()})
            for (const platform::TableDef &table : db.tables)
                for (const platform::ColumnDef &column : table.columns)
                    d.insert(column.name.toLower(), column.name);
        return d;
    }();
    return declared.value(name.toLower(), name);
}

// Sets the object name and returns the widget, so it can be created, named and cast in one
// expression.
QWidget *named(QWidget *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

frmListingSeamens::frmListingSeamens() : platform::Form(QStringLiteral("frmListingSeamens"))
{
    setWindowTitle(QStringLiteral("Listing"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    // Each widget is named so platform::controls can find it by object name, as frmAddVessel does
    // with txtSearchStr.
    auto *lblTitle = static_cast<QLabel *>(named(new QLabel, "lblTitle"));
    lblTitle->setAutoFillBackground(true);
    QPalette band = lblTitle->palette();
    band.setColor(QPalette::Window, band.color(QPalette::Highlight));
    lblTitle->setPalette(band);
    lblTitle->setMinimumHeight(8);
    auto *imgTitle = static_cast<QLabel *>(named(new QLabel, "imgTitle"));
    imgTitle->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(24, 24));
    lblHeading = static_cast<QLabel *>(named(new QLabel, "lblHeading"));
    QFont bold = lblHeading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    lblHeading->setFont(bold);

    txtSearchStr = static_cast<QLineEdit *>(named(new QLineEdit, "txtSearchStr"));
    cmdSelect = platform::commandButton(QStringLiteral("cmdSelect"), QStringLiteral("&Select"));
    cmdCancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cmdAdd = platform::commandButton(QStringLiteral("cmdAdd"), QStringLiteral("&Add Vessel"));

    auto *fraDispWinFrame = static_cast<QGroupBox *>(named(new QGroupBox(QStringLiteral("Records List")), "fraDispWinFrame"));
    grdList = static_cast<platform::Grid *>(named(new platform::Grid, "grdList"));
    grdList->setMinimumSize(560, 280);
    (new QVBoxLayout(fraDispWinFrame))->addWidget(grdList);

    auto *imgHelpTip = static_cast<QLabel *>(named(new QLabel, "imgHelpTip"));
    imgHelpTip->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    auto *lblHelpTip = static_cast<QLabel *>(
        named(new QLabel(QStringLiteral("Press [Select]/Enter or Double-Click on Table to Select, Cancel to abort.")), "lblHelpTip"));

    auto *title = new QHBoxLayout;
    title->addWidget(imgTitle);
    title->addWidget(lblHeading, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addStretch(1);
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    auto *tip = new QHBoxLayout;
    tip->addWidget(imgHelpTip);
    tip->addWidget(lblHelpTip, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addLayout(title);
    layout->addWidget(txtSearchStr);
    layout->addWidget(fraDispWinFrame, 1);
    layout->addLayout(tip);
    layout->addLayout(buttons);

    txtSearchStr->installEventFilter(this);
    grdList->installEventFilter(this);
    // Every edit of the search box refilters the list through searchChanged.
    connect(txtSearchStr, &QLineEdit::textChanged, this, [this] { searchChanged(); });
    connect(grdList, &platform::Grid::rowDoubleClicked, this, [this] { selectRow(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { selectRow(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { addVessel(); });
}

void frmListingSeamens::onLoad()
{
    // Set before the lookup, so Add stays hidden even for an unknown kind.
    cmdAdd->setVisible(gListingKind == QLatin1String("Vessel"));
    const ListingKind *kind = findKind(gListingKind);
    // An unknown kind leaves the heading and the list empty.
    if (!kind)
        return;
    lblHeading->setText(kind->heading);
    fill(kind->openSql, kind->fixedValues);
    // Applied after the fill, because it sets widths and headings on the columns the fill created.
    if (!kind->columnFormat.isEmpty())
        applyColumnFormat(kind->columnFormat);
    txtSearchStr->setFocus();
}

void frmListingSeamens::applyColumnFormat(const QString &format)
{
    // Each heading is padded with blanks to the width of its column.
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('x'));
    // E.g. the format "  |Code   " makes column 0 two characters wide and column 1 seven
    // characters wide, with the heading "Code".
    const QStringList columns = format.split(QLatin1Char('|'));
    for (int c = 0; c < columns.size() && c < grdList->cols(); ++c) {
        // An empty piece still gets one character, so no column collapses to zero width.
        grdList->setColWidth(c, qMax(1, int(columns.at(c).size())) * charWidth);
        // Column 0 is the fixed column, and its heading stays as the fill set it.
        if (c > 0)
            grdList->setTextMatrix(0, c, columns.at(c).trimmed());
    }
    // The dialog opens wide enough for every column, as far as the screen
    // allows; on a narrower screen the columns share the width they have.
    const int chrome = 2 * grdList->frameWidth() + grdList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int total = 0;
    for (int c = 0; c < grdList->cols(); ++c)
        total += grdList->colWidth(c);
    int room = total + chrome;
    if (const QScreen *screen = this->screen())
        room = std::min(room, screen->availableGeometry().width() - 80);
    // The grid only ever grows here; adjustSize then resizes the dialog to the new minimum.
    if (room > grdList->minimumWidth()) {
        grdList->setMinimumWidth(room);
        adjustSize();
    }
    const int fixed = grdList->colWidth(0);
    // The width left for the non-fixed columns, based on the larger of the target and the grid's
    // current width.
    const int available = std::max(room, grdList->width()) - chrome - fixed;
    // Shrinks columns 1 onward in proportion, e.g. 600 pixels of columns in 450 available leaves
    // each at three quarters of its width, with integer division rounding each one down.
    if (total - fixed > available && available > 0)
        for (int c = 1; c < grdList->cols(); ++c)
            grdList->setColWidth(c, grdList->colWidth(c) * available / (total - fixed));
}

void frmListingSeamens::fill(const QString &sql, const QVariantList &params)
{
    // Starts empty, so a failed query still clears the grid through the fill below.
    platform::Recordset rs;
    try {
        // Runs on the current user's connection, with params bound to the "?" marks in order.
        rs = suite::currentUser().SQLConnection().query(sql, params);
    } catch (const platform::DbError &e) {
        // The list stays empty; the user may try again or cancel.
        platform::msgBox(QStringLiteral("ERROR : ") + e.message(), platform::MsgButtons::OK, platform::MsgIcon::Critical,
                         QStringLiteral("Error"));
    }
    grdList->fillFromRecordset(rs);
    // Retitles the headings with the schema's spelling, e.g. if the schema declares "VesselCode",
    // a heading "vesselcode" becomes "VesselCode".
    for (int c = grdList->fixedCols(); c < grdList->cols() && grdList->fixedRows() > 0; ++c)
        grdList->setTextMatrix(0, c, declaredName(grdList->textMatrix(0, c)));
    // Taken from this result, and 0 after a failure, so selectRow never takes a row from an
    // earlier list.
    m_dataRows = rs.recordCount();
    // The first data row becomes current, so Enter selects it without the user moving first.
    if (m_dataRows > 0)
        grdList->setRow(1);
    else
        grdList->setRows(grdList->fixedRows());  // no blank line to land on when nothing is found
}

void frmListingSeamens::searchChanged()
{
    const ListingKind *kind = findKind(gListingKind);
    // Kinds with no LIKE column ignore typing and keep the listing from the opening statement.
    if (!kind || kind->likeColumn.isEmpty())
        return;
    lblHeading->setText(kind->heading);
    platform::Database &db = suite::currentUser().SQLConnection();
    // The dialect supplies the match's SQL and its values. These values are bound ahead of the
    // kind's fixed values, matching the order of the "?" marks in typeFrom, the match and
    // typeRest.
    const platform::SqlDialect::Condition match = db.dialect().textMatch(kind->likeColumn, txtSearchStr->text());
    fill(kind->typeFrom + match.sql + kind->typeRest, match.params + kind->fixedValues);
}

void frmListingSeamens::selectRow()
{
    const int row = grdList->row();
    // With no row to take, Select changes nothing; the user may pick or cancel.
    if (row < 1 || row > m_dataRows)
        return;
    // Only these two task modes copy the row out; in any other mode, Select just closes the
    // dialog.
    if (gTaskMode == QLatin1String("SearchResult") || gTaskMode == QLatin1String("POSTENTRY")) {
        if (platform::Form *exam = gExamForm()) {
            // With the Doctor columns placed after the fixed column 0, this writes DoctorID as the
            // code and "FirstName LastName" as the examiner.
            platform::controls::setText(exam, QStringLiteral("txtECode"), grdList->textMatrix(row, 4));
            platform::controls::setText(exam, QStringLiteral("txtExaminer"),
                                        grdList->textMatrix(row, 2) + QLatin1Char(' ') + grdList->textMatrix(row, 1));
        }
    }
    // The dialog unloads whether or not an exam form was found.
    unload();
}

void frmListingSeamens::addVessel()
{
    // frmAddVessel runs modally, and its save writes the new code into this dialog's search box,
    // which the refill below reads.
    if (platform::Form *entry = platform::Forms::instance().form(QStringLiteral("frmAddVessel")))
        entry->showModal();
    // Saved or not, show the vessel whose code the search box holds.
    fill(QStringLiteral("SELECT VesselCode, VesselName FROM BUILD_FILE.tbCoVessel WHERE VesselCode = ?"),
         {txtSearchStr->text()});
}

void frmListingSeamens::keyPressEvent(QKeyEvent *event)
{
    // Escape unloads the dialog, like Cancel.
    if (event->key() == Qt::Key_Escape) {
        unload();
        return;
    }
    platform::Form::keyPressEvent(event);
}

bool frmListingSeamens::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Down in the box moves focus to the grid without changing its current row.
        if (watched == txtSearchStr && key == Qt::Key_Down) {
            grdList->setFocus();
            return true;
        }
        // Enter in either the box or the grid selects the current row and consumes the keystroke.
        if ((watched == grdList || watched == txtSearchStr) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            selectRow();
            return true;
        }
    }
    return platform::Form::eventFilter(watched, event);
}
