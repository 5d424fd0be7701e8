/*
 * Builds a patient entry window of two columns of framed groups, filters the keys typed into its
 * name and text boxes, and sends the collected values to the database in one stored-procedure
 * call. The constructor does all the wiring. Leaving the birth-date box runs showAge. The three
 * "..." buttons fill the address, nationality and company boxes from code-search pickers, and
 * eventFilter turns Enter in the company name into a lookup by name. Save stays disabled until the
 * first name holds text. The last name is checked both when the focus leaves it and again in save,
 * and m_blankNameSaid keeps the warning from showing twice.
 */
#include "search/frmDataEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "app/CodePicks.h"
#include "app/ModFunc.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"
#include "platform/fields/Builder.h"
#include "platform/fields/Groups.h"
#include "search/SearchControls.h"
#include "suite/CodeSearch.h"
#include "suite/CurrentUser.h"

namespace search {

namespace fields = platform::fields;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

// One warning text, shared by the last name's leaving check and by save, so both say the same
// words.
const QString kBlankEntry = QStringLiteral("Cannot accept blank entry.");

// The birth-date box, which tells the window when the focus has left it
// (after the box has taken or refused what was typed).
class BirthDateBox : public platform::MaskedDateEdit {
public:
    // Set by the constructor to call showAge. If it is left empty, losing focus does nothing
    // beyond the base class's handling.
    std::function<void()> left;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        // The base handler runs first so that the callback reads the date the box now holds, not
        // the text as typed.
        platform::MaskedDateEdit::focusOutEvent(event);
        if (left)
            left();
    }
};

// Names take capital letters (any the databases store), the apostrophe, the
// hyphen and the blank only; anything else beeps.
int nameKey(int code)
{
    // Upper-casing comes before the tests, so a lower-case letter is tested and passed on as its
    // capital. Codes below 32 are the ASCII control characters, such as backspace, and always
    // pass.
    code = ModFunc_UpperCaseKey(code);
    if (code < 32 || ModFunc_IsNameLetter(code) || code == '-' || code == ' ')
        return code;
    // Any other key beeps and yields 0 in place of its code.
    QApplication::beep();
    return 0;
}

// "-" or one blank typed into a name box is a placeholder, not a name.
bool isPlaceholder(const QString &text)
{
    // Only an exact single character counts: "-" or " " is a placeholder, but "--", " -" or two
    // blanks are not.
    return text == QLatin1String("-") || text == QLatin1String(" ");
}

}  // namespace

// Builds the controls, lays them out, sets the tab order, attaches the key filters, ties the boxes
// to their columns and connects the buttons. The constructor keeps as fields only the controls
// that later methods or lambdas reach directly. Save reads every other value back through its
// object name.
frmDataEntry::frmDataEntry() : platform::Form(QStringLiteral("frmDataEntry"))
{
    setWindowTitle(QStringLiteral("Data Entry"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The patient's name.
    txtSname = fields::textBox(QStringLiteral("txtSname"), 15);
    txtFname = fields::textBox(QStringLiteral("txtFname"), 20);
    txtMname = fields::textBox(QStringLiteral("txtMname"), 15);
    auto *cboSuffix = new QComboBox;
    cboSuffix->setObjectName(QStringLiteral("cboSuffix"));
    cboSuffix->setEditable(true);
    // Typed text stays in the edit field but is never added to the list of suffixes.
    cboSuffix->setInsertPolicy(QComboBox::NoInsert);
    cboSuffix->addItems({"JR.", "SR.", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"});
    // Index -1 starts the box with no suffix chosen.
    cboSuffix->setCurrentIndex(-1);
    cboSuffix->setMinimumWidth(80);
    auto *nameGrid = new QGridLayout;
    nameGrid->addWidget(caption(QStringLiteral("Last Name "), txtSname), 0, 0);
    nameGrid->addWidget(txtSname, 0, 1);
    nameGrid->addWidget(caption(QStringLiteral("First Name  "), txtFname), 1, 0);
    nameGrid->addWidget(txtFname, 1, 1);
    nameGrid->addWidget(caption(QStringLiteral("Suffix"), cboSuffix), 1, 2);
    nameGrid->addWidget(cboSuffix, 1, 3);
    nameGrid->addWidget(caption(QStringLiteral("Middle Name "), txtMname), 2, 0);
    nameGrid->addWidget(txtMname, 2, 1);
    nameGrid->setColumnStretch(1, 1);

    // Sex, birth date and age, civil status.
    auto *sex = fields::frame(QStringLiteral("Sex"), new QHBoxLayout);
    // The sex choices carry keys 0 and 1. Save turns 0 into "M" and any other result into "F".
    sex->layout()->addWidget(
        fields::optionGroup(QStringLiteral("optSex"), {{0, QStringLiteral("Male")}, {1, QStringLiteral("Female")}}, 0));
    auto *birthBox = new BirthDateBox;
    birthBox->setObjectName(QStringLiteral("mskBirth"));
    // The lambda captures this. The box is placed in the window's layouts, which ties its life to
    // the window's.
    birthBox->left = [this] { showAge(); };
    mskBirth = birthBox;
    mskBirth->setMinimumWidth(90);
    txtAge = fields::textBox(QStringLiteral("txtAge"), 0, true);
    txtAge->setMinimumWidth(45);
    txtAge->setMaximumWidth(60);
    auto *birthRow = new QHBoxLayout;
    birthRow->addWidget(caption(QStringLiteral("Birth Date"), mskBirth));
    birthRow->addWidget(mskBirth);
    birthRow->addWidget(caption(QStringLiteral("Age"), txtAge));
    birthRow->addWidget(txtAge);
    auto *sexAndBirth = new QHBoxLayout;
    sexAndBirth->addWidget(sex);
    sexAndBirth->addLayout(birthRow, 1);
    auto *status = fields::frame(QStringLiteral("Civil Status"), new QHBoxLayout);
    status->layout()->addWidget(fields::optionGroup(QStringLiteral("optStatus"),
                                                    {{0, QStringLiteral("Single")},
                                                     {1, QStringLiteral("Married")},
                                                     {2, QStringLiteral("Separated")},
                                                     {3, QStringLiteral("Widow/er")}},
                                                    0));

    // The address.
    auto *txtStreet = fields::textBox(QStringLiteral("txtStreet"), 30);
    auto *txtBarangay = fields::textBox(QStringLiteral("txtBarangay"), 30);
    auto *txtZipCode = fields::textBox(QStringLiteral("txtZipCode"), 15, true);
    txtZipCode->setMaximumWidth(90);
    auto *txtTown = fields::textBox(QStringLiteral("txtTown"), 0, true);
    auto *cmdTown = platform::commandButton(QStringLiteral("cmdTown"), QStringLiteral("..."));
    cmdTown->setMaximumWidth(32);
    auto *addressGrid = new QGridLayout;
    addressGrid->addWidget(caption(QStringLiteral("House No./Street"), txtStreet), 0, 0);
    addressGrid->addWidget(txtStreet, 0, 1, 1, 3);
    addressGrid->addWidget(caption(QStringLiteral("Barangay"), txtBarangay), 1, 0);
    addressGrid->addWidget(txtBarangay, 1, 1, 1, 3);
    addressGrid->addWidget(new QLabel(QStringLiteral("Province/Town")), 2, 0);
    addressGrid->addWidget(txtZipCode, 2, 1);
    addressGrid->addWidget(txtTown, 2, 2);
    addressGrid->addWidget(cmdTown, 2, 3);
    addressGrid->setColumnStretch(2, 1);

    // Contact and family.
    auto *txtNation = fields::textBox(QStringLiteral("txtNation"), 0, true);
    auto *txtNationID = fields::textBox(QStringLiteral("txtNationID"), 15, true);
    // Holds the code of the chosen nationality, while txtNation shows its name. Save sends this
    // code, not the name.
    txtNationID->setVisible(false);
    auto *cmdNation = platform::commandButton(QStringLiteral("cmdNation"), QStringLiteral("..."));
    cmdNation->setMaximumWidth(32);
    auto *txtTelNo = fields::textBox(QStringLiteral("txtTelNo"), 15);
    auto *txtSpouse = fields::textBox(QStringLiteral("txtSpouse"), 40);
    auto *txtFather = fields::textBox(QStringLiteral("txtFather"), 40);
    auto *txtMother = fields::textBox(QStringLiteral("txtMother"), 40);
    auto *contactGrid = new QGridLayout;
    contactGrid->addWidget(new QLabel(QStringLiteral("Nationality")), 0, 0);
    contactGrid->addWidget(txtNation, 0, 1);
    // Shares grid cell (0,1) with txtNation. Because this box is hidden, only the name is seen in
    // that cell.
    contactGrid->addWidget(txtNationID, 0, 1);
    contactGrid->addWidget(cmdNation, 0, 2);
    const QList<QPair<QString, QLineEdit *>> family = {{QStringLiteral("Res. Tel. Number"), txtTelNo},
                                                       {QStringLiteral("Spouse's Name"), txtSpouse},
                                                       {QStringLiteral("Father's Name"), txtFather},
                                                       {QStringLiteral("Mother's Name"), txtMother}};
    // Each pair goes one row below the nationality row. For example, i = 0 puts "Res. Tel. Number"
    // in row 1 and its box in row 1, spanning columns 1 and 2.
    for (int i = 0; i < family.size(); ++i) {
        contactGrid->addWidget(caption(family[i].first, family[i].second), i + 1, 0);
        contactGrid->addWidget(family[i].second, i + 1, 1, 1, 2);
    }
    contactGrid->setColumnStretch(1, 1);
    for (QLineEdit *b : {txtNation, txtTelNo, txtSpouse, txtFather, txtMother})
        b->setMinimumWidth(220);

    // Work and employer.
    auto *txtWork = fields::textBox(QStringLiteral("txtWork"), 30);
    auto *txtSSS = fields::textBox(QStringLiteral("txtSSS"), 15);
    // pickCompany fills this box through its object name "txtCode", and save reads it the same
    // way.
    auto *txtCode = fields::textBox(QStringLiteral("txtCode"), 15, true);
    txtCompany = fields::textBox(QStringLiteral("txtCompany"), 0, true);
    auto *cmdCompany = platform::commandButton(QStringLiteral("cmdCompany"), QStringLiteral("..."));
    cmdCompany->setMaximumWidth(32);
    auto *workGrid = new QGridLayout;
    workGrid->addWidget(caption(QStringLiteral("Nature of Work"), txtWork), 0, 0);
    workGrid->addWidget(txtWork, 0, 1, 1, 2);
    workGrid->addWidget(caption(QStringLiteral("SSS/GSIS No."), txtSSS), 1, 0);
    workGrid->addWidget(txtSSS, 1, 1, 1, 2);
    workGrid->addWidget(new QLabel(QStringLiteral("Company Code")), 2, 0);
    workGrid->addWidget(txtCode, 2, 1, 1, 2);
    workGrid->addWidget(new QLabel(QStringLiteral("Company Name")), 3, 0);
    workGrid->addWidget(txtCompany, 3, 1);
    workGrid->addWidget(cmdCompany, 3, 2);
    workGrid->setColumnStretch(1, 1);
    for (QLineEdit *b : {txtWork, txtSSS, txtCode, txtCompany})
        b->setMinimumWidth(220);

    // Kept as a field because the first name's textChanged handler turns it on and off.
    cmdSave = platform::commandButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    auto *cmdClose = platform::commandButton(QStringLiteral("cmdClose"), QStringLiteral("&Cancel"));

    auto *left = new QVBoxLayout;
    left->addWidget(fields::frame(QStringLiteral("Patient's Name"), nameGrid));
    left->addLayout(sexAndBirth);
    left->addWidget(status);
    left->addWidget(fields::frame(QStringLiteral("Address"), addressGrid));
    auto *right = new QVBoxLayout;
    right->addWidget(fields::frame(QString(), contactGrid));
    right->addWidget(fields::frame(QString(), workGrid));
    right->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // Creating the root layout with this as its parent installs it on the window.
    auto *root = new QVBoxLayout(this);
    root->addLayout(columns);
    platform::addButtonRow(root, {cmdSave, cmdClose});

    // The reading order: the sex and birth date above the civil status.
    QList<QWidget *> order{txtSname, txtFname, cboSuffix, txtMname};
    // The option buttons are looked up by their indexed names. The loop counts, 2 here and 4
    // below, match the number of choices given to each optionGroup.
    for (int i = 0; i < 2; ++i)
        order << platform::controls::find(this, platform::controls::indexedName(QStringLiteral("optSex"), i));
    order << mskBirth;
    for (int i = 0; i < 4; ++i)
        order << platform::controls::find(this, platform::controls::indexedName(QStringLiteral("optStatus"), i));
    // The boxes filled only by pickers or by showAge (txtCompany, txtAge, txtTown, txtNation,
    // txtCode, txtZipCode) come after the two buttons, at the end of the chain.
    order << txtStreet << txtBarangay << cmdTown << cmdNation << txtTelNo << txtSpouse << txtFather
          << txtMother << txtWork << txtSSS << cmdCompany << cmdSave << cmdClose << txtCompany << txtAge << txtTown
          << txtNation << txtCode << txtZipCode;
    // Chains each widget to the one before it. For example, i = 1 puts txtFname after txtSname, so
    // Tab follows the list from first to last.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    txtSname->setFocus();

    // Keys: names as names, the other boxes in capitals.
    for (QLineEdit *name : {txtSname, txtFname, txtMname})
        ModFunc_AttachKeyFilter(name, nameKey);
    // txtNation and txtCompany also take capitals, so that text written into them through the
    // typing path is upper-cased like the rest.
    for (QLineEdit *box : {txtStreet, txtBarangay, txtTelNo, txtSpouse, txtFather, txtMother, txtWork, txtSSS, txtNation,
                           txtCompany})
        ModFunc_AttachKeyFilter(box, ModFunc_UpperCaseFilter());
    // The window itself watches txtCompany's key presses; see eventFilter.
    txtCompany->installEventFilter(this);
    const QList<QPair<QLineEdit *, const char *>> stored{
        {txtSname, "LastName"}, {txtFname, "FirstName"}, {txtMname, "MiddleName"}, {txtStreet, "Street"},
        {txtBarangay, "Barangay"}, {txtTelNo, "TelNum"}, {txtSpouse, "Spouse"}, {txtFather, "Father"}, {txtMother, "Mother"}};
    // Each box is handed to fields::storedIn with the table prefix plus its column. For example,
    // txtSname gets "Vestrel.tbVestrelPatient.LastName".
    for (const auto &[box, column] : stored)
        fields::storedIn(box, QStringLiteral("Vestrel.tbVestrelPatient.") + QLatin1String(column));

    // Only the first name's changes ever enable Save, so it stays off until a first name is typed.
    cmdSave->setEnabled(false);
    // clear() fires textChanged again with an empty text, and that inner call enables Save. The
    // setEnabled(false) after clear() must therefore come second, or a placeholder would leave
    // Save enabled.
    connect(txtFname, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (isPlaceholder(text)) {
            txtFname->clear();
            cmdSave->setEnabled(false);
            return;
        }
        cmdSave->setEnabled(true);
    });
    // In the last and middle names a placeholder is just cleared; Save is not affected.
    for (QLineEdit *name : {txtSname, txtMname})
        connect(name, &QLineEdit::textChanged, this, [name](const QString &text) {
            if (isPlaceholder(text))
                name->clear();
        });
    // Any edit to the last name drops the flag, so a later blank save gives its own warning.
    connect(txtSname, &QLineEdit::textChanged, this, [this] { m_blankNameSaid = false; });
    // The check answers true whether or not the name is blank. It is returnFocus that brings the
    // focus back to the last name, and the flag tells the next save that the warning was already
    // shown.
    setLeavingCheck(txtSname, [this] {
        if (ModFunc_Trim(txtSname->text()).isEmpty()) {
            platform::msgBox(kBlankEntry, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Message"));
            m_blankNameSaid = true;
            returnFocus(txtSname);
        }
        return true;
    });
    // Clicking Cancel runs no leaving check, so a blank last name does not block closing the
    // window.
    setCausesValidation(cmdClose, false);
    setCancelButton(cmdClose);

    connect(cmdTown, &QPushButton::clicked, this, [this] { pickTown(); });
    connect(cmdNation, &QPushButton::clicked, this, [this] { pickNationality(); });
    // pickCompany gets the object names of the code box and the name box to fill.
    connect(cmdCompany, &QPushButton::clicked, this,
            [this] { app::pickCompany(this, QStringLiteral("txtCode"), QStringLiteral("txtCompany")); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
}

// Runs each time the focus leaves the birth-date box.
void frmDataEntry::showAge()
{
    // An empty date leaves whatever age is already shown.
    if (mskBirth->isEmptyDate())
        return;
    // A text that is no date shows no age rather than a wrong one.
    const QDate birth = mskBirth->date();
    txtAge->setText(birth.isValid() ? QString::number(ModFunc_AgeFromDate(birth)) : QString());
}

void frmDataEntry::pickTown()
{
    suite::CodeSearch &search = suite::codeSearch();
    // A search that returns false, such as one closed without a choice, leaves both boxes as they
    // were.
    if (!search.SearchListing(QString(), suite::CodeSearch::Address))
        return;
    // The zip box gets the record's ResultCode, and the town box gets its townAndProvince text.
    platform::controls::setText(this, QStringLiteral("txtZipCode"), search.AddressRecord.ResultCode);
    platform::controls::setText(this, QStringLiteral("txtTown"), search.AddressRecord.townAndProvince());
}

void frmDataEntry::pickNationality()
{
    suite::CodeSearch &search = suite::codeSearch();
    if (!search.SearchListing(QString(), suite::CodeSearch::Nationality))
        return;
    // The hidden box takes the code, which save sends; the visible box takes the name.
    platform::controls::setText(this, QStringLiteral("txtNationID"), search.NationalityRecord.ResultCode);
    platform::controls::setText(this, QStringLiteral("txtNation"), search.NationalityRecord.Nationality);
}

// Enter in the company's name looks the name up; the code stays as it was.
void frmDataEntry::findCompanyByName()
{
    // Only the name box's object name is passed, so txtCode is not touched.
    app::pickCompanyByName(this, txtCompany->objectName());
}

bool frmDataEntry::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the company name box are handled here.
    if (watched == txtCompany && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            findCompanyByName();
            // Returning true consumes the Enter key, so it reaches neither the box nor any other
            // handler.
            return true;
        }
    }
    // Every other event goes to the base form.
    return platform::Form::eventFilter(watched, event);
}

void frmDataEntry::save()
{
    // A last name of blanks counts as empty once trimmed.
    if (ModFunc_Trim(txtSname->text()).isEmpty()) {
        // std::exchange returns the flag and resets it to false in one step. If the leaving check
        // has just warned (flag true), no second box appears, and the save after that warns again.
        if (!std::exchange(m_blankNameSaid, false))
            platform::msgBox(kBlankEntry, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Message"));
        txtSname->setFocus();
        return;
    }
    // Reads a box by object name and trims it, so fields reached only by name are read the same
    // way as the stored ones.
    auto text = [this](const char *box) { return ModFunc_Trim(platform::controls::text(this, QString::fromLatin1(box))); };
    // Gives -1 when no status is chosen, which is sent as an empty string. Otherwise the value is
    // 1-based: Married (key 1) is sent as "2".
    const int status = fields::selectedElement(this, QStringLiteral("optStatus"), {0, 1, 2, 3});
    // Eighteen values, passed by position to the procedure's parameters. Their order must match
    // the procedure's: names, company code, street, barangay, zip, sex, birth date, status, work,
    // age, telephone, SSS number, nationality code, spouse, father, mother. The birth date goes as
    // its masked text, not as a date.
    const QVariantList values{
        text("txtSname"), text("txtFname"), text("txtMname"), text("txtCode"), text("txtStreet"), text("txtBarangay"),
        text("txtZipCode"),
        fields::selectedElement(this, QStringLiteral("optSex"), {0, 1}) == 0 ? QStringLiteral("M") : QStringLiteral("F"),
        mskBirth->maskedText(), status < 0 ? QString() : QString::number(status + 1), text("txtWork"), text("txtAge"),
        text("txtTelNo"), text("txtSSS"), text("txtNationID"), text("txtSpouse"), text("txtFather"), text("txtMother")};
    // A DbError shows its message and returns, leaving the window open with the entries intact.
    try {
        suite::currentUser().SQLConnection().call(QStringLiteral("VESTREL..spVes_NewRecord"), values);
    } catch (const platform::DbError &e) {
        platform::msgBox(QStringLiteral("ERROR : ") + e.message(), MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Error"));
        return;
    }
    // The window unloads only after a save that raised no error.
    platform::msgBox(QStringLiteral("Record successfully saved."), MsgButtons::OK);
    unload();
}


}  // namespace search
