/*
 * Builds the section-exam request window and saves its requests. The constructor lays out the
 * patient's locked boxes, a row of seven section tabs over seven stacked check-lists, and the
 * requested list, and onLoad fills each check-list from its section's source. Ticking an exam adds
 * one entry to the requested list, carrying the exam's code, description, section and position as
 * item data. Un-ticking removes the entry, and so does double-clicking it. save makes one log-book
 * call per requested entry inside one transaction and closes the window once that commits.
 */
#include "packages/requests/frmSectionRequest.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ModFunc.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/fields/Builder.h"
#include "suite/CurrentUser.h"

namespace packages {

namespace {

// What each item keeps beside its text, so nothing is read back out of it.
enum Role {
    // Starting at Qt::UserRole keeps these roles clear of the roles Qt uses for text, check state
    // and the like. tickChanged copies all four roles from an exam to its requested entry, and
    // save reads code, description and section from them.
    CodeRole = Qt::UserRole,
    DescriptionRole,
    SectionRole,
    PositionRole,
};

// Descriptions are cut to 35 characters, and the code and the position each take a field of 4.
constexpr int kDescriptionWidth = 35;
constexpr int kFieldWidth = 4;
// The selected tab is painted in these colours; every other tab is painted white on black.
const QColor kSelectedBack(0, 128, 128);
const QColor kSelectedText(255, 255, 192);

// A field of `width`: the trimmed text padded with blanks; a longer text whole.
QString field(const QString &text, int width)
{
    const QString t = ModFunc_Trim(text);
    // For example, field("7", 4) gives "7" and three blanks, while field("ABCDE", 4) gives "ABCDE"
    // whole.
    return t.size() > width ? t : Globals_PadRight(t, width);
}

// A section tab: a label that answers a click.
class TabLabel : public QLabel {
public:
    TabLabel(const QString &caption, std::function<void()> clicked) : QLabel(caption), m_clicked(std::move(clicked))
    {
        setAlignment(Qt::AlignCenter);
        // Auto-fill lets the Window colour that paint sets show as the tab's background; without
        // it only the caption colour would change.
        setAutoFillBackground(true);
        setMargin(4);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // A press of any mouse button selects the tab's section.
    void mousePressEvent(QMouseEvent *) override { m_clicked(); }

private:
    std::function<void()> m_clicked;
};

void paint(QLabel *tab, const QColor &back, const QColor &text)
{
    // The palette is copied, changed and set back. Window is the background and WindowText the
    // caption.
    QPalette p = tab->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, text);
    tab->setPalette(p);
}

QLineEdit *lockedBox(const char *name, int maxLength)
{
    // Every patient box on this window is made through here; only the name and the length differ.
    return platform::fields::textBox(QString::fromLatin1(name), maxLength, true);
}

// A dark band naming the part of the window under it.
QLabel *band(const QString &caption)
{
    auto *label = new QLabel(caption);
    // Needed so the navy Window colour set by paint is actually drawn behind the caption.
    label->setAutoFillBackground(true);
    paint(label, QColor(0, 0, 128), Qt::white);
    label->setMargin(3);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

}  // namespace

const QList<frmSectionRequest::Section> &frmSectionRequest::sections()
{
    // Built once, on the first call, and shared by every window. A section's index here is also
    // the index of its tab in m_tabs and its list in m_lists, and index 0 (X-Ray) is selected
    // first.
    static const QList<Section> all = {
        {"XR", "X-Ray", " X-Ray Section", "STATION..XrayExams"},
        {"LB", "Laboratory", " Laboratory Section", "STATION..LaboratoryExams"},
        {"US", "Ultrasound", " Ultrasound Section", "STATION..UltraExams"},
        {"CT", "CT-Scan", " CT-Scan Section", "STATION..CTExams"},
        {"AU", "Audiometry", " Audiometry Section", "STATION..AudioExams"},
        {"NU", "Nuclear", " Nuclear Section", "STATION..NuclearExams"},
        {"HS", "Heart", " Heart Station Section", "STATION..HSExams"},
    };
    return all;
}

QString frmSectionRequest::sectionEntry(const QString &description, const QString &code)
{
    // For example, description "Chest PA" with code "12" gives "Chest PA", then 150 blanks, then
    // "12" and two blanks: 162 characters.
    return description.left(kDescriptionWidth) + QString(150, QLatin1Char(' ')) + field(code, kFieldWidth);
}

QString frmSectionRequest::requestedEntry(const QString &sectionEntry, int position, const QString &sectionCode)
{
    // For example, that entry with position 3 in section XR ends in "3", three blanks and "XR".
    return sectionEntry + field(QString::number(position), kFieldWidth) + sectionCode;
}

frmSectionRequest::frmSectionRequest(Road road)
    : platform::Form(road == Road::Package ? QStringLiteral("frmOtherRequest") : QStringLiteral("frmOutRequest")),
      m_road(road)
{
    // The road decides the form name, title, band captions, the Control No. row, the cancel
    // button, and whether save looks up a doctor.
    const bool package = road == Road::Package;
    setWindowTitle(package ? QStringLiteral("Other Request") : QStringLiteral("Out-Patient Request Entry"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The patient.
    m_hospNo = lockedBox("txtHospNo", 15);
    auto *patient = new QGridLayout;
    patient->addWidget(band(package ? QStringLiteral("General Information") : QStringLiteral("Out-Patient Information")),
                       0, 0, 1, 4);
    patient->addWidget(new QLabel(QStringLiteral("Hospital No.")), 1, 0);
    patient->addWidget(m_hospNo, 1, 1);
    // Only the package road shows a control number, in a fourth column beside the hospital number.
    if (package) {
        patient->addWidget(new QLabel(QStringLiteral("Control No.")), 1, 2);
        patient->addWidget(lockedBox("txtControlNo", 8), 1, 3);
    }
    patient->addWidget(new QLabel(QStringLiteral("Lastname")), 2, 0);
    patient->addWidget(lockedBox("txtSname", 15), 2, 1);
    patient->addWidget(new QLabel(QStringLiteral("First Name")), 2, 2);
    patient->addWidget(lockedBox("txtFname", 20), 2, 3);
    patient->addWidget(new QLabel(QStringLiteral("Middle Name ")), 3, 0);
    patient->addWidget(lockedBox("txtMname", 15), 3, 1);
    patient->setColumnStretch(1, 1);
    patient->setColumnStretch(3, 1);

    // The sections: tabs over one place holding the seven lists.
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(1);
    auto *lists = new QGridLayout;
    for (int i = 0; i < sections().size(); ++i) {
        // The index is captured so a click selects this tab's section.
        auto *tab = new TabLabel(sections()[i].tab, [this, i] { selectSection(i); });
        tab->setObjectName(platform::controls::indexedName(QStringLiteral("lblExam"), i));
        tabs->addWidget(tab);
        m_tabs << tab;
        auto *list = new QListWidget;
        list->setObjectName(platform::controls::indexedName(QStringLiteral("lstExams"), i));
        // The code and position stand far right, out of sight, as in the lists the sections keep.
        list->setTextElideMode(Qt::ElideNone);
        // With no horizontal scroll bar, the 150 blanks keep the code and position out of view.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setMinimumWidth(320);
        // itemChanged fires when a check state changes, which is how ticks reach tickChanged with
        // their section's index. onLoad blocks the signal while it fills the list.
        connect(list, &QListWidget::itemChanged, this, [this, i](QListWidgetItem *item) { tickChanged(i, item); });
        // All seven lists share cell (0, 0), and selectSection shows one and hides the rest.
        lists->addWidget(list, 0, 0);
        m_lists << list;
    }
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("lblHeading"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    auto *examsColumn = new QVBoxLayout;
    examsColumn->addLayout(tabs);
    examsColumn->addWidget(m_heading);
    examsColumn->addLayout(lists, 1);

    m_requested = new QListWidget;
    m_requested->setObjectName(QStringLiteral("lstAddExams"));
    m_requested->setTextElideMode(Qt::ElideNone);
    m_requested->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_requested->setMinimumWidth(280);
    // Double-clicking a requested entry cancels it, as the caption below tells the user.
    connect(m_requested, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *entry) { removeRequested(entry); });
    auto *requestedColumn = new QVBoxLayout;
    requestedColumn->addWidget(band(package ? QStringLiteral("Additional Exams") : QStringLiteral("Requested Exams")));
    requestedColumn->addWidget(m_requested, 1);
    requestedColumn->addWidget(new QLabel(QStringLiteral("Double-click on the item you want to cancel.")));

    auto *examsRow = new QHBoxLayout;
    examsRow->addLayout(examsColumn, 3);
    examsRow->addLayout(requestedColumn, 2);

    auto *cmdSave = platform::commandButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    auto *cmdCancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    // Only the out-patient road gets a cancel button for Esc.
    if (road == Road::OutPatient)
        setCancelButton(cmdCancel);

    auto *root = new QVBoxLayout(this);
    root->addWidget(platform::fields::frame(QStringLiteral("Patient's Record"), patient));
    root->addWidget(platform::fields::frame(QStringLiteral("List of Examinations"), examsRow), 1);
    platform::addButtonRow(root, {cmdSave, cmdCancel});
    resize(820, 560);
    // Paints the tabs and hides all lists but X-Ray's before the window is first shown.
    selectSection(0);
}

void frmSectionRequest::onLoad()
{
    platform::Database &db = suite::currentUser().SQLConnection();
    for (int s = 0; s < sections().size(); ++s) {
        const Section &section = sections()[s];
        platform::Recordset rows;
        try {
            // Each section's source is called with no arguments, and its rows are read by the
            // Description and code columns.
            rows = db.call(section.source);
        } catch (const platform::DbError &e) {
            platform::msgBox(QStringLiteral("The ") + section.tab + QStringLiteral(" list cannot be read: ") + e.message(),
                             platform::MsgButtons::OK, platform::MsgIcon::Critical, QStringLiteral("Error"));
            // The failing section's list stays empty, and the remaining sections still load.
            continue;
        }
        struct Exam {
            QString entry, code, description;
        };
        QList<Exam> exams;
        exams.reserve(rows.recordCount());
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QString description = rows.textAt(r, QStringLiteral("Description"));
            const QString code = rows.textAt(r, QStringLiteral("code"));
            // The shown entry keeps the raw description and code, padded. The stored code is
            // trimmed, and the stored description is cut to 35 and then trimmed; these stored
            // values are what save sends.
            exams.append({sectionEntry(description, code), ModFunc_Trim(code),
                          ModFunc_Trim(description.left(kDescriptionWidth))});
        }
        // The list keeps its entries sorted as a sorted list box does: by text, case ignored.
        std::stable_sort(exams.begin(), exams.end(), [](const Exam &a, const Exam &b) {
            // Stable, so entries whose texts compare equal keep the order the server returned.
            return a.entry.compare(b.entry, Qt::CaseInsensitive) < 0;
        });
        QListWidget *list = m_lists[s];
        // Setting the check state below would otherwise emit itemChanged into tickChanged for
        // every new item. The blocker lifts when it goes out of scope at the end of this section's
        // pass.
        const QSignalBlocker quiet(list);
        for (int i = 0; i < exams.size(); ++i) {
            auto *item = new QListWidgetItem(exams[i].entry);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setData(CodeRole, exams[i].code);
            item->setData(DescriptionRole, exams[i].description);
            item->setData(SectionRole, section.code);
            // Items are added in sorted order, so the position equals the item's row.
            // removeRequested finds the exam again by that row.
            item->setData(PositionRole, i);
            list->addItem(item);
        }
    }
}

void frmSectionRequest::selectSection(int index)
{
    // index must be a section index, 0 to 6, since m_tabs and m_lists hold one entry per section.
    for (int j = 0; j < m_tabs.size(); ++j) {
        if (j == index)
            paint(m_tabs[j], kSelectedBack, kSelectedText);
        else
            paint(m_tabs[j], Qt::black, Qt::white);
        m_lists[j]->setVisible(j == index);
    }
    m_heading->setText(sections()[index].heading);
}

QListWidgetItem *frmSectionRequest::requestedItem(int section, int position) const
{
    const QString code = sections()[section].code;
    for (int i = 0; i < m_requested->count(); ++i) {
        QListWidgetItem *entry = m_requested->item(i);
        if (entry->data(SectionRole).toString() == code && entry->data(PositionRole).toInt() == position)
            return entry;
    }
    return nullptr;
}

// The exam whose tick changed is requested once while it is ticked and not
// at all once un-ticked, however often the tick goes back and forth.
void frmSectionRequest::tickChanged(int section, QListWidgetItem *item)
{
    const int position = item->data(PositionRole).toInt();
    QListWidgetItem *entry = requestedItem(section, position);
    if (item->checkState() == Qt::Checked) {
        // A tick on an exam that already has an entry adds nothing, so no exam is requested twice.
        if (entry)
            return;
        auto *requested = new QListWidgetItem(
            requestedEntry(item->text(), position, sections()[section].code));
        for (int role : {CodeRole, DescriptionRole, SectionRole, PositionRole})
            requested->setData(role, item->data(role));
        m_requested->addItem(requested);
    } else {
        // Deleting an item takes it out of m_requested, and deleting nullptr (un-ticking an exam
        // with no entry) does nothing.
        delete entry;
    }
}

void frmSectionRequest::removeRequested(QListWidgetItem *entry)
{
    // Null guard: there is nothing to remove.
    if (!entry)
        return;
    const QString code = entry->data(SectionRole).toString();
    for (int s = 0; s < sections().size(); ++s) {
        if (sections()[s].code != code)
            continue;
        // Un-ticking its exam removes the entry through the tick's own path.
        QListWidgetItem *exam = m_lists[s]->item(entry->data(PositionRole).toInt());
        // After setCheckState the entry has already been deleted through tickChanged, so the
        // function must return at once without touching it again.
        if (exam && exam->checkState() == Qt::Checked) {
            exam->setCheckState(Qt::Unchecked);
            return;
        }
    }
    // Reached when no ticked exam matches the entry, so it is removed directly.
    delete entry;
}

void frmSectionRequest::save()
{
    const QString hospNo = ModFunc_Trim(m_hospNo->text());
    QString doctor;
    // Only the package road sends a doctor, read from frmPERegister's txtDoctorID when that window
    // is open. Otherwise the doctor is sent empty.
    if (m_road == Road::Package) {
        if (platform::Form *registration = platform::Forms::instance().existing(QStringLiteral("frmPERegister")))
            doctor = ModFunc_Trim(platform::controls::text(registration, QStringLiteral("txtDoctorID")));
    }
    const QString user = suite::currentUser().employeeCode();
    platform::Database &db = suite::currentUser().SQLConnection();
    try {
        // All of the requests or none: a refusal keeps the window and its lists for another try.
        platform::Transaction transaction(db);
        // Six values per requested exam. With no requested exams the loop sends nothing, the empty
        // transaction commits, and the window closes.
        for (int i = 0; i < m_requested->count(); ++i) {
            const QListWidgetItem *entry = m_requested->item(i);
            db.call(QStringLiteral("VESTREL..spVes_Save2LogBook"),
                    {hospNo, entry->data(CodeRole).toString(), entry->data(DescriptionRole).toString(),
                     entry->data(SectionRole).toString(), doctor, user});
        }
        transaction.commit();
    } catch (const platform::DbError &e) {
        platform::msgBox(QStringLiteral("ERROR : ") + e.message() + QStringLiteral("\nNothing was saved."),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, QStringLiteral("Error"));
        return;
    }
    // Reached only after the commit, so the window closes once every request is stored.
    unload();
}


}  // namespace packages
