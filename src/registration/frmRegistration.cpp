/*
 * Registers an out-patient visit, or corrects one, for a patient who is already in the master file
 * or one given the hospital number "NEW". build() lays out the header, two tabs and the command
 * row; it binds boxes to stored columns and sets the Enter order, key filters and per-box leaving
 * checks. Before the window is shown, SearchPatient decides whether it opens for a new visit
 * (onLoad, LoadData) or for today's visit (loadVisitForEdit, openVisit). A save runs ValidateData
 * and then SaveData, which draws numbers, checks the rows again under a counter lock and writes
 * both rows in one transaction. State shared across windows (codes, lookup caches, flags, patient
 * type) lives in the process-wide RegistrationState.
 */
#include "registration/frmRegistration.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

#include "app/Globals.h"
#include "app/ModFunc.h"
#include "app/ReportService.h"
#include "app/clsDoctor.h"
#include "app/PackagePick.h"
#include "app/clsService.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/Money.h"
#include "platform/ui/Widgets.h"
#include "platform/fields/Builder.h"
#include "registration/KeyPreview.h"
#include "suite/CodeSearch.h"
#include "suite/CurrentUser.h"

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using platform::msgBox;

namespace registration {

namespace {

// A loaded row as column and text, without the server's clock.
QList<std::pair<QString, QString>> storedRow(const platform::Recordset &rs)
{
    // Only the first row is taken, and no rows gives an empty list. Leaving out CurrentDate keeps
    // the server's clock from showing up as a change when changedSinceOpened compares the row
    // taken at open with the row read at save.
    QList<std::pair<QString, QString>> row;
    if (rs.recordCount() == 0)
        return row;
    // The column name is compared without regard to case, so "currentdate" is left out as well.
    for (const QString &column : rs.columns())
        if (column.compare(QLatin1String("CurrentDate"), Qt::CaseInsensitive) != 0)
            row.append({column, rs.textAt(0, column)});
    return row;
}

// What the clerk calls a stored column of the patient's record or the visit.
QString storedFieldName(const QString &column)
{
    // Lower-cased column names mapped to the clerk's words. Province and ZipCode both read "town",
    // and Company and AccountNum both read "account", so changedSinceOpened's removeDuplicates
    // reports each pair once.
    static const QHash<QString, QString> names = {
        {"lastname", "last name"}, {"firstname", "first name"}, {"middlename", "middle name"},
        {"housestreet", "house street"}, {"province", "town"}, {"zipcode", "town"},
        {"employeraddress", "employer's address"}, {"employertelnum", "employer's telephone"},
        {"telnum", "telephone"}, {"birthdate", "birth date"}, {"civilstatus", "civil status"},
        {"admdate", "admission date"}, {"company", "account"}, {"accountnum", "account"},
        {"bloodpressure", "blood pressure"}, {"bloodtype", "blood type"}, {"consultationtype", "consultation type"},
        {"hospplan", "hospitalization plan"}, {"opdstatus", "revocation"}, {"packageid", "package"}};
    const QString key = column.toLower();
    if (const auto it = names.find(key); it != names.end())
        return it.value();
    // Numbered columns are named by their prefix with "id" removed. "ServiceID3" becomes the key
    // "serviceid3", which matches "serviceid" and gives "service"; "InformantName" gives
    // "informant" unchanged.
    for (const char *prefix : {"serviceid", "doctorid", "informant", "guarantor"})
        if (key.startsWith(QLatin1String(prefix)))
            return QString::fromLatin1(prefix).remove(QLatin1String("id"));
    // Any other column is reported by its lower-cased name, such as "remarks".
    return key;
}

// A status's position is its stored code. LoadData turns a stored 0..5 back into text, and
// ValidateData stores indexOf as a number, so "Child" is code 0 and the order must not change.
const QStringList kCivilStatus = {QStringLiteral("Child"), QStringLiteral("Single"), QStringLiteral("Married"),
                                  QStringLiteral("Widow"), QStringLiteral("Separated"), QStringLiteral("Divorced")};
const QString kNotification = QStringLiteral("Notification");
// What a package refusal asks the clerk to do.
const QString kChoosePackage = QStringLiteral(" Choose the package from its list (Enter or \"...\").");

// Every query in this window goes through the signed-in user's connection.
platform::Database &db()
{
    return suite::currentUser().SQLConnection();
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Month/day/year text is used both as a procedure parameter and for same-day checks: Revoke,
// Unrevoke and openVisit compare two dates by comparing their mdy strings.
QString mdy(const QDate &d)
{
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

// A stored date and time as the engine gives it (a date-time, or its text).
QDateTime storedDateTime(const QVariant &value)
{
    // A null value gives an invalid date-time. openVisit treats that like the zero date and uses
    // the server's clock instead.
    if (value.isNull())
        return {};
    // A value the engine already typed as a date-time is returned as it is.
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    // Text is tried against each format in turn and the first valid parse wins; text none of them
    // reads falls through to ModFunc_ToDate.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return ModFunc_ToDate(value);
}

int roundedAge(const QString &text)
{
    // ModFunc_Val reads the number and lround rounds it, so "14.6" counts as 15. ageRule and
    // civilStatusRule both use this, so they agree on where the pediatric limit falls.
    return static_cast<int>(std::lround(ModFunc_Val(text.trimmed())));
}

}  // namespace

clsService &RegistrationState::service(int i)
{
    // The clsService is built on first use from ServiceID[i] and kept. A later change to
    // ServiceID[i] is not seen until releaseLookups drops it, which is why openVisit sets the ID
    // before asking for the service.
    if (!Service[i]) {
        Service[i] = std::make_unique<clsService>();
        Service[i]->setCode(ServiceID[i]);
    }
    return *Service[i];
}

clsDoctor &RegistrationState::doctor(int i)
{
    // Built lazily from DoctorID[i], under the same rule as service(): set the ID first, and the
    // cache keeps that code until it is released.
    if (!AttendingDoctor[i]) {
        AttendingDoctor[i] = std::make_unique<clsDoctor>();
        AttendingDoctor[i]->setCode(DoctorID[i]);
    }
    return *AttendingDoctor[i];
}

void RegistrationState::releaseLookups()
{
    // Dropping every cached object means the next open builds its lookups from its own IDs.
    // SearchPatient's guard, and the guard in SaveData's edit offer, call this on every way out.
    for (auto &s : Service)
        s.reset();
    for (auto &d : AttendingDoctor)
        d.reset();
}

RegistrationState &registrationState()
{
    // A function-local static: one state per process, shared by every registration window.
    static RegistrationState state;
    return state;
}

frmRegistration::frmRegistration() : Form(QStringLiteral("frmRegistration"))
{
    // Only the widgets are made here; the data waits for onLoad or openVisit.
    build();
}

frmRegistration::~frmRegistration() = default;

void frmRegistration::build()
{
    setWindowTitle(QStringLiteral("Registration"));
    // The window cannot be maximised; resize() at the end of build gives its size.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // A box's limit stops typing only: what the file holds is shown and saved whole.
    auto box = [](const QString &name, int maxLength = 0, const char *column = nullptr) {
        // maxLength 0 passes the platform's own default; a column, when given, binds the box to
        // that stored field.
        QLineEdit *e = platform::fields::textBox(name, maxLength);
        if (column)
            platform::fields::storedIn(e, QLatin1String(column));
        return e;
    };
    // A locked box is read-only but can still take focus. Some callers also disable it so that it
    // leaves the focus chain's use.
    auto locked = [&](const QString &name, int maxLength = 0) {
        QLineEdit *e = box(name, maxLength);
        e->setReadOnly(true);
        return e;
    };
    auto dots = [](const QString &name) {
        // Every "..." button is 28 pixels wide and autoDefault is off.
        auto *b = new QPushButton(QStringLiteral("..."));
        b->setObjectName(name);
        b->setFixedWidth(28);
        b->setAutoDefault(false);
        return b;
    };
    auto option = [](const QString &name, const QString &caption) {
        auto *o = new QRadioButton(caption);
        o->setObjectName(name);
        return o;
    };
    // The label goes in column 0 and the widgets share one line in column 1. Buttons get stretch
    // 0, so only the boxes widen.
    auto row = [](QGridLayout *grid, int r, const QString &label, std::initializer_list<QWidget *> widgets) {
        grid->addWidget(new QLabel(label), r, 0);
        auto *line = new QHBoxLayout;
        for (QWidget *w : widgets)
            line->addWidget(w, qobject_cast<QPushButton *>(w) ? 0 : 1);
        grid->addLayout(line, r, 1);
    };
    // Column 1 of each frame's grid stretches. Callers unpack the pair as a structured binding of
    // frame and grid.
    auto frame = [](const QString &title) {
        auto *g = new QGroupBox(title);
        auto *grid = new QGridLayout(g);
        grid->setColumnStretch(1, 1);
        return std::make_pair(g, grid);
    };

    // Header.
    auto *title = new QLabel(QStringLiteral("  Registration"));
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setStyleSheet(QStringLiteral("background:#1f3f6f; color:white; font-weight:bold; padding:4px;"));
    // The three name boxes take 30 characters and are bound to the master record's name columns.
    txtLastname = box(QStringLiteral("txtLastname"), 30, "Patient_Data.tbMaster.LastName");
    txtFirstname = box(QStringLiteral("txtFirstname"), 30, "Patient_Data.tbMaster.FirstName");
    txtMiddleName = box(QStringLiteral("txtMiddleName"), 30, "Patient_Data.tbMaster.MiddleName");
    txtHospNum = box(QStringLiteral("txtHospNum"));
    // The hospital number is shown but not editable. It comes from the opener, the master record,
    // or the draw at save time.
    txtHospNum->setEnabled(false);
    txtOPDNum = locked(QStringLiteral("txtOPDNum"));
    // The OPD number is read-only and disabled. openVisit fills it and SaveData strips its last
    // character to get the stored visit number.
    txtOPDNum->setEnabled(false);
    dtpAdmDate = new platform::DatePicker;
    dtpAdmDate->setObjectName(QStringLiteral("dtpAdmDate"));
    txtAdmTime = new platform::TimePicker;
    txtAdmTime->setObjectName(QStringLiteral("txtAdmTime"));
    // This is the same "hh:mm AP" format SaveData uses to write the admission time, so what is
    // shown is what is stored.
    txtAdmTime->setDisplayFormat(QStringLiteral("hh:mm AP"));
    auto *header = new QGridLayout;
    const QList<QPair<QString, QWidget *>> heads = {
        {QStringLiteral("Last Name"), txtLastname}, {QStringLiteral("First Name"), txtFirstname},
        {QStringLiteral("Middle Name"), txtMiddleName}, {QStringLiteral("Hosp. No."), txtHospNum},
        {QStringLiteral("OPD No."), txtOPDNum}, {QStringLiteral("Adm. Date"), dtpAdmDate},
        {QStringLiteral("Time"), txtAdmTime}};
    for (int i = 0; i < heads.size(); ++i) {
        header->addWidget(new QLabel(heads[i].first), 0, i);
        header->addWidget(heads[i].second, 1, i);
        // The three name columns stretch 3 and the rest stretch 2, so names get the most room.
        header->setColumnStretch(i, i < 3 ? 3 : 2);
    }

    // Tab 0.
    auto [patient, pg] = frame(QStringLiteral("Patient Information"));
    optMale = option(QStringLiteral("optMale"), QStringLiteral("&Male"));
    optFemale = option(QStringLiteral("optFemale"), QStringLiteral("&Female"));
    cboCivilStatus = new QComboBox;
    cboCivilStatus->setObjectName(QStringLiteral("cboCivilStatus"));
    cboCivilStatus->addItems(kCivilStatus);
    // Nothing is selected until onLoad picks "Single" for a new patient or LoadData maps the
    // stored code.
    cboCivilStatus->setCurrentIndex(-1);
    txtBirthDate = new platform::MaskedDateEdit;
    txtBirthDate->setObjectName(QStringLiteral("txtBirthDate"));
    txtAge = box(QStringLiteral("txtAge"), 3);
    // The age is not typed. birthDateRule computes it and disables the box again on every pass.
    txtAge->setEnabled(false);
    txtHousestreet = box(QStringLiteral("txtHousestreet"), 50, "Patient_Data.tbMaster.HouseStreet");
    txtBarangay = box(QStringLiteral("txtBarangay"), 50, "Patient_Data.tbMaster.Barangay");
    txtZipcode = box(QStringLiteral("txtZipcode"), 10, "Patient_Data.tbMaster.ZipCode");
    // Button indices are fixed by lookAllCodes: 0 to 4 for the services, 5 for the account, 6 and
    // 7 for the doctors, 8 for the town.
    for (int i = 0; i < 9; ++i)
        cmdSearch[i] = dots(QStringLiteral("cmdSearch_%1").arg(i));
    txtZipCodeName = locked(QStringLiteral("txtZipCodeName"), 30);
    // The town name comes only from a lookup (codeBoxRule) or the master record (Province).
    txtZipCodeName->setEnabled(false);
    txtTelNum = box(QStringLiteral("txtTelNum"), 15, "Patient_Data.tbMaster.TelNum");
    auto *sexGroup = new QWidget;
    auto *sexLine = new QHBoxLayout(sexGroup);
    sexLine->setContentsMargins(0, 0, 0, 0);
    sexLine->addWidget(optMale);
    sexLine->addWidget(optFemale);
    sexLine->addStretch(1);
    // Rows in the entry order: the address and telephone first.
    row(pg, 0, QStringLiteral("House Street"), {txtHousestreet});
    row(pg, 1, QStringLiteral("Barangay"), {txtBarangay});
    row(pg, 2, QStringLiteral("Town/Prov."), {txtZipcode, cmdSearch[8], txtZipCodeName});
    row(pg, 3, QStringLiteral("Tel. No."), {txtTelNum});
    row(pg, 4, QStringLiteral("Birth Date"), {txtBirthDate});
    row(pg, 5, QStringLiteral("Age"), {txtAge});
    row(pg, 6, QStringLiteral("Civil Status"), {cboCivilStatus});
    // The sex options sit in their own widget so that they form one exclusive group apart from the
    // plan options.
    row(pg, 7, QStringLiteral("Sex"), {sexGroup});

    auto [plan, plg] = frame(QStringLiteral("Hospitalization Plan"));
    // A plan's position is its index: 0 Personal, 1 Company, 2 Insurance/HMO. These match PlanCode
    // "P", "C", "I" in ValidateData and the mapping back in openVisit.
    const char *plans[3] = {"Personal", "Company", "Insurance/HMO"};
    auto *planGroup = new QWidget;
    auto *planLine = new QHBoxLayout(planGroup);
    planLine->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        optHospPlan[i] = option(QStringLiteral("optHospPlan_%1").arg(i), QString::fromLatin1(plans[i]));
        planLine->addWidget(optHospPlan[i]);
    }
    planLine->addStretch(1);
    // Personal is checked before the toggled signals are connected, so planChanged does not run
    // for this default.
    optHospPlan[0]->setChecked(true);
    txtAccount[0] = box(QStringLiteral("txtAccount_0"), 20, "Patient_Data.tbOutPatient.AccountNum");
    // The account name is read-only and disabled, and is filled from the company lookup or the
    // stored visit's Company.
    txtAccount[1] = locked(QStringLiteral("txtAccount_1"));
    txtAccount[1]->setEnabled(false);
    // The package code is bound to the visit's PackageId, and its name box is filled only by
    // packageLookup.
    txtPackageCode = box(QStringLiteral("txtPackageCode"), 20, "Patient_Data.tbOutPatient.PackageId");
    cmdSearchPackage = dots(QStringLiteral("cmdSearchPackage"));
    txtPackageName = locked(QStringLiteral("txtPackageName"));
    txtRemarks = box(QStringLiteral("txtRemarks"), 60, "Patient_Data.tbOutPatient.Remarks");
    // The plan options span both grid columns above the account rows.
    plg->addWidget(planGroup, 0, 0, 1, 2);
    row(plg, 1, QStringLiteral("Account #"), {txtAccount[0], cmdSearch[5], txtAccount[1]});
    row(plg, 2, QStringLiteral("Package"), {txtPackageCode, cmdSearchPackage, txtPackageName});
    row(plg, 3, QStringLiteral("Remarks"), {txtRemarks});

    auto *tab0 = new QWidget;
    auto *t0 = new QVBoxLayout(tab0);
    t0->addWidget(patient);
    t0->addWidget(plan);
    t0->addStretch(1);

    // Tab 1.
    auto [guarantor, gg] = frame(QStringLiteral("Responsible for the Patient's Account "));
    // Lengths and columns go by index: element i of each array belongs to txtGuarantor[i].
    const int guarantorLength[5] = {50, 50, 15, 50, 15};
    const char *const guarantorColumn[5] = {"Patient_Data.tbOutPatient.GuarantorName", "Patient_Data.tbOutPatient.GuarantorAddress",
                                            "Patient_Data.tbOutPatient.GuarantorEmployer", "Patient_Data.tbOutPatient.GuarantorTelnum",
                                            "Patient_Data.tbOutPatient.GuarantorEmployerAddress"};
    for (int i = 0; i < 5; ++i)
        txtGuarantor[i] = box(QStringLiteral("txtGuarantor_%1").arg(i), guarantorLength[i], guarantorColumn[i]);
    // Rows "Employer" and "Tel. #" hold elements 3 and 2.
    row(gg, 0, QStringLiteral("Name"), {txtGuarantor[0]});
    row(gg, 1, QStringLiteral("Address"), {txtGuarantor[1]});
    row(gg, 2, QStringLiteral("Employer"), {txtGuarantor[3]});
    row(gg, 3, QStringLiteral("Tel. #"), {txtGuarantor[2]});
    row(gg, 4, QStringLiteral("Emp. Add."), {txtGuarantor[4]});

    auto [services, sg] = frame(QStringLiteral("Services"));
    // Even indices are 10-character code boxes and odd indices are their read-only names. Service
    // i has its code at 2*i and its name at 2*i+1.
    for (int i = 0; i < 10; ++i)
        txtService[i] = (i % 2) ? locked(QStringLiteral("txtService_%1").arg(i)) : box(QStringLiteral("txtService_%1").arg(i), 10);
    for (int i = 0; i < 5; ++i)
        platform::fields::storedIn(txtService[2 * i], QStringLiteral("Patient_Data.tbOutPatient.ServiceID%1").arg(i + 1));
    for (int i = 0; i < 5; ++i) {
        txtService[2 * i]->setMaximumWidth(90);
        row(sg, i, QStringLiteral("%1. ").arg(i + 1), {txtService[2 * i], cmdSearch[i], txtService[2 * i + 1]});
    }
    auto [doctors, dg] = frame(QStringLiteral("Attending Doctors"));
    for (int i = 0; i < 4; ++i) {
        // The doctors use the same pairing as the services; their name boxes are also disabled.
        txtDoctor[i] = (i % 2) ? locked(QStringLiteral("txtDoctor_%1").arg(i)) : box(QStringLiteral("txtDoctor_%1").arg(i), 10);
        if (i % 2)
            txtDoctor[i]->setEnabled(false);
        else
            txtDoctor[i]->setMaximumWidth(90);
    }
    // Only the code boxes are bound, to DoctorID1 and DoctorID2.
    platform::fields::storedIn(txtDoctor[0], QStringLiteral("Patient_Data.tbOutPatient.DoctorID1"));
    platform::fields::storedIn(txtDoctor[2], QStringLiteral("Patient_Data.tbOutPatient.DoctorID2"));
    row(dg, 0, QStringLiteral("1. "), {txtDoctor[0], cmdSearch[6], txtDoctor[1]});
    row(dg, 1, QStringLiteral("2. "), {txtDoctor[2], cmdSearch[7], txtDoctor[3]});

    auto [informant, ig] = frame(QStringLiteral("Informant"));
    // The array order is name, address, telephone, relation; the rows below show the relation
    // before the telephone.
    const int informantLength[4] = {50, 50, 15, 30};
    const char *const informantColumn[4] = {"Patient_Data.tbOutPatient.InformantName", "Patient_Data.tbOutPatient.InformantAddress",
                                            "Patient_Data.tbOutPatient.InformantTelNum", "Patient_Data.tbOutPatient.InformantRelation"};
    for (int i = 0; i < 4; ++i)
        txtInformant[i] = box(QStringLiteral("txtInformant_%1").arg(i), informantLength[i], informantColumn[i]);
    row(ig, 0, QStringLiteral("Name"), {txtInformant[0]});
    row(ig, 1, QStringLiteral("Address"), {txtInformant[1]});
    row(ig, 2, QStringLiteral("Rel.to Px"), {txtInformant[3]});
    // The visible order here is the same as the Enter order in the list below.
    row(ig, 3, QStringLiteral("Tel. #"), {txtInformant[2]});

    auto [employer, eg] = frame(QStringLiteral("Employer"));
    const int employerLength[3] = {50, 50, 15};
    const char *const employerColumn[3] = {"Patient_Data.tbMaster.Employer", "Patient_Data.tbMaster.EmployerAddress",
                                           "Patient_Data.tbMaster.EmployerTelNum"};
    for (int i = 0; i < 3; ++i)
        txtEmployer[i] = box(QStringLiteral("txtEmployer_%1").arg(i), employerLength[i], employerColumn[i]);
    row(eg, 0, QStringLiteral("Name"), {txtEmployer[0]});
    row(eg, 1, QStringLiteral("Address"), {txtEmployer[1]});
    row(eg, 2, QStringLiteral("Tel. #"), {txtEmployer[2]});

    auto [vitals, vg] = frame(QStringLiteral("Vital Signs"));
    // A vital sign is a short reading: "65.5 kg", "37.2 C", "120/80 mmHg".
    constexpr int kVitalSignLength = 15;
    txtWeight = box(QStringLiteral("txtWeight"), kVitalSignLength, "Patient_Data.tbOutPatient.Weight");
    txtTemperature = box(QStringLiteral("txtTemperature"), kVitalSignLength, "Patient_Data.tbOutPatient.Temperature");
    txtBP = box(QStringLiteral("txtBP"), kVitalSignLength, "Patient_Data.tbOutPatient.BloodPressure");
    txtBloodType = box(QStringLiteral("txtBloodType"), 5, "Patient_Data.tbOutPatient.BloodType");
    // The blood type is enabled only by onLoad, for a new visit.
    txtBloodType->setEnabled(false);
    row(vg, 0, QStringLiteral("Weight"), {txtWeight});
    row(vg, 1, QStringLiteral("B.P."), {txtBP});
    row(vg, 2, QStringLiteral("Temperature"), {txtTemperature});
    row(vg, 3, QStringLiteral("Blood Type"), {txtBloodType});

    auto [consultation, cg] = frame(QStringLiteral("Consultation Type"));
    optConsType[0] = option(QStringLiteral("optConsType_0"), QStringLiteral("Without Bill"));
    optConsType[1] = option(QStringLiteral("optConsType_1"), QStringLiteral("With Bill"));
    // "Without Bill" is the default. ConsultationCode is "W" only for "With Bill" and empty
    // otherwise.
    optConsType[0]->setChecked(true);
    cg->addWidget(optConsType[0], 0, 0);
    cg->addWidget(optConsType[1], 1, 0);

    auto *tab1 = new QWidget;
    // The left column holds guarantor, informant and employer; the right holds services, doctors,
    // and vitals beside the consultation type. Row 3 takes the spare height.
    auto *t1 = new QGridLayout(tab1);
    t1->addWidget(guarantor, 0, 0);
    t1->addWidget(informant, 1, 0);
    t1->addWidget(employer, 2, 0);
    t1->addWidget(services, 0, 1);
    t1->addWidget(doctors, 1, 1);
    auto *small = new QHBoxLayout;
    small->addWidget(vitals, 1);
    small->addWidget(consultation);
    t1->addLayout(small, 2, 1);
    t1->setRowStretch(3, 1);

    tabOPD = new QTabWidget;
    tabOPD->setObjectName(QStringLiteral("tabOPD"));
    tabOPD->addTab(tab0, QStringLiteral("Personal Information"));
    tabOPD->addTab(tab1, QStringLiteral("Consultation Information"));

    cmdRevoke = platform::commandButton(QStringLiteral("cmdRevoke"), QStringLiteral("&Revoke"));
    cmdSave = platform::commandButton(QStringLiteral("cmdSave"), QStringLiteral("&Register"));
    cmdCancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cmdPrint = platform::commandButton(QStringLiteral("cmdPrint"), QStringLiteral("Save/&Print"));
    cmdUnRevoke = platform::commandButton(QStringLiteral("cmdUnRevoke"), QStringLiteral("&Unrevoke"));
    // Both revoke buttons stay hidden until openVisit shows the one that fits the stored status.
    cmdRevoke->hide();
    cmdUnRevoke->hide();
    // Cancel is enabled only once onLoad or openVisit has run, and Esc follows it through
    // keyPressEvent.
    cmdCancel->setEnabled(false);
    // Pressing Cancel does not run the focused box's leaving check, so the clerk can quit from a
    // box that refuses its text.
    setCausesValidation(cmdCancel, false);
    lblAdmissionStatus = new QLabel(QStringLiteral("( Revoked )"));
    lblAdmissionStatus->setObjectName(QStringLiteral("lblAdmissionStatus"));
    lblAdmissionStatus->setStyleSheet(QStringLiteral("color:#8b0000; font-weight:bold;"));
    // The label is shown by openVisit only for a visit stored as revoked.
    lblAdmissionStatus->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblAdmissionStatus);
    buttons->addStretch(1);
    for (QPushButton *b : {cmdRevoke, cmdUnRevoke, cmdSave, cmdPrint, cmdCancel})
        buttons->addWidget(b);

    auto *content = new QWidget;
    auto *root = new QVBoxLayout(content);
    root->addWidget(title);
    root->addLayout(header);
    root->addWidget(tabOPD, 1);
    // The whole form, header and tabs, sits in a scroll area.
    QScrollArea *scroll = platform::fields::scrolling(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll, 1);
    // The buttons stay in sight while the fields scroll on a small screen.
    buttons->setContentsMargins(9, 0, 9, 9);
    outer->addLayout(buttons);
    resize(1200, 700);

    // Tab order: Enter walks the fields in this order, each page top to
    // bottom (the tabs are turned by the remarks' Enter, or by Ctrl+Tab).
    tabOPD->tabBar()->setFocusPolicy(Qt::NoFocus);
    QList<QWidget *> order = {txtLastname, txtFirstname, txtMiddleName, txtHospNum, txtOPDNum, dtpAdmDate, txtAdmTime, txtHousestreet,
                              txtBarangay, txtZipcode, cmdSearch[8], txtZipCodeName, txtTelNum, txtBirthDate, txtAge,
                              cboCivilStatus, optMale, optFemale, optHospPlan[0], optHospPlan[1], optHospPlan[2],
                              txtAccount[0], cmdSearch[5], txtAccount[1], txtPackageCode, cmdSearchPackage, txtPackageName,
                              txtRemarks, txtGuarantor[0], txtGuarantor[1],
                              txtGuarantor[3], txtGuarantor[2], txtGuarantor[4], txtInformant[0], txtInformant[1],
                              txtInformant[3], txtInformant[2], txtEmployer[0], txtEmployer[1], txtEmployer[2]};
    for (int i = 0; i < 5; ++i)
        order << txtService[2 * i] << cmdSearch[i] << txtService[2 * i + 1];
    order << txtDoctor[0] << cmdSearch[6] << txtDoctor[1] << txtDoctor[2] << cmdSearch[7] << txtDoctor[3];
    order << txtWeight << txtBP << txtTemperature << txtBloodType << optConsType[0] << optConsType[1];
    // Each widget is chained to the next, so the list order is the Enter and Tab order.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Keys.
    ModFunc_AttachKeyFilter(txtLastname, ModFunc_NameFilter());
    ModFunc_AttachKeyFilter(txtMiddleName, ModFunc_NameFilter());
    ModFunc_AttachKeyFilter(txtFirstname, ModFunc_FirstNameFilter());
    // This window filters these four widgets. The remarks and the consultation options switch the
    // key preview, and the package code handles Enter itself.
    for (QWidget *w : {static_cast<QWidget *>(txtRemarks), static_cast<QWidget *>(txtPackageCode),
                       static_cast<QWidget *>(optConsType[0]), static_cast<QWidget *>(optConsType[1])})
        w->installEventFilter(this);
    m_preview = new KeyPreview(this);
    // The preview watches every child, and eventFilter switches it off and on.
    m_preview->watchChildren();

    // Buttons and rules.
    connect(cmdSave, &QPushButton::clicked, this, &frmRegistration::Register);
    connect(cmdPrint, &QPushButton::clicked, this, &frmRegistration::SaveAndPrint);
    connect(cmdRevoke, &QPushButton::clicked, this, &frmRegistration::Revoke);
    connect(cmdUnRevoke, &QPushButton::clicked, this, &frmRegistration::Unrevoke);
    // Cancel asks first and closes the window only on OK.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        if (msgBox(QStringLiteral("Are you sure to close this program?"), MsgButtons::OKCancel, MsgIcon::Question,
                   QStringLiteral("OPD Registration System"))
            == MsgResult::OK)
            unload();
    });
    connect(cmdSearchPackage, &QPushButton::clicked, this, &frmRegistration::packageLookup);
    for (int i = 0; i < 9; ++i)
        connect(cmdSearch[i], &QPushButton::clicked, this, [this, i] { lookAllCodes(i); });
    for (QRadioButton *o : optHospPlan)
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                planChanged();
        });
    connect(tabOPD, &QTabWidget::tabBarClicked, this,
            [this](int index) { SelectTab(index, registrationState().FocusOnTab); });

    // Each code box's check looks its code up when focus leaves it; a false result keeps the focus
    // in the box.
    setLeavingCheck(txtZipcode, [this] { return codeBoxRule(Zip, 0); });
    for (int i = 0; i < 10; i += 2)
        setLeavingCheck(txtService[i], [this, i] { return codeBoxRule(Service, i); });
    for (int i = 0; i < 4; i += 2)
        setLeavingCheck(txtDoctor[i], [this, i] { return codeBoxRule(Doctor, i); });
    setLeavingCheck(txtAccount[0], [this] { return codeBoxRule(Account, 0); });
    setLeavingCheck(txtBirthDate, [this] { return birthDateRule(); });
    setLeavingCheck(txtAge, [this] { return ageRule(); });
    setLeavingCheck(cboCivilStatus, [this] { return civilStatusRule(); });
    setLeavingCheck(dtpAdmDate, [this] { return admissionDateRule(); });
    // The package check reuses a lookup already made for the same code (packageRule).
    setLeavingCheck(txtPackageCode, [this] { return packageRule(); });
}

void frmRegistration::onLoad()
{
    // The flag is cleared on every load and set only by a failed master read, which SearchPatient
    // checks after ensureLoaded.
    m_loadFailed = false;
    // An edit is filled by openVisit, so the load does nothing more for it.
    if (!isNewMode())
        return;
    txtBloodType->setEnabled(true);
    txtHospNum->setText(HospNum);
    txtOPDNum->setText(AdmissionNumber);
    cmdCancel->setEnabled(true);
    cmdSave->setText(QStringLiteral("&Register"));
    // The server's date is refreshed first, so the admission date and time come from the server's
    // clock, not the workstation's.
    ModFunc_RefreshServerDate();
    dtpAdmDate->setDate(gServerDate.date());
    txtAdmTime->setTime(gServerDate.time());
    // "NEW" in any case means a new patient. Any other number loads the master record and marks
    // the patient type "O"; a new patient is "N".
    if (HospNum.toUpper() != QLatin1String("NEW")) {
        m_loadFailed = LoadData() == Load::Failed;
        registrationState().PatientType = QStringLiteral("O");
    } else {
        registrationState().PatientType = QStringLiteral("N");
        // A new patient starts as male and single.
        optMale->setChecked(true);
        cboCivilStatus->setCurrentText(QStringLiteral("Single"));
    }
}

void frmRegistration::loadFailed(const QString &what, const QString &why)
{
    // Every read failure shares this message, naming what could not be read.
    msgBox(QStringLiteral("The ") + what + QStringLiteral(" could not be read: ") + why, MsgButtons::OK,
           MsgIcon::Critical, QStringLiteral("Error"));
}

bool frmRegistration::SearchPatient()
{
    // The guard empties the lookup cache on every return below, so nothing built from this pick
    // outlives it.
    RegistrationState &state = registrationState();
    struct Release {
        RegistrationState &s;
        ~Release() { s.releaseLookups(); }
    } release{state};

    // A new visit first asks whether the patient already has a visit today, going by the
    // workstation's date.
    if (isNewMode()) {
        platform::Recordset today;
        try {
            today = db().call(QStringLiteral("Patient_Data..sp_aopd_Check_if_admitted_today"),
                              {HospNum, mdy(QDate::currentDate())});
        } catch (const std::exception &e) {
            loadFailed(QStringLiteral("patient's visits"), errorText(e));
            return false;
        }
        // With no visit today the window opens as a new visit. If the master record could not be
        // read, it is unloaded and not opened.
        if (today.recordCount() == 0) {
            // The window loads now so that a master record that cannot be read keeps it shut.
            ensureLoaded();
            if (m_loadFailed) {
                unload();
                return false;
            }
            return true;
        }
        // With a visit today, No keeps the window shut; Yes switches to EDIT and opens that visit.
        if (!offerToEdit(today))
            return false;
    }
    return loadVisitForEdit();
}

bool frmRegistration::offerToEdit(const platform::Recordset &today)
{
    // The message shows the trimmed number, while AdmissionNumber below keeps IDNum as stored.
    if (msgBox(QStringLiteral("Patient ") + today.text(QStringLiteral("PatientsName"))
                   + QStringLiteral("  has current OPD Registration record with OPD # ")
                   + today.text(QStringLiteral("IDNum")).trimmed() + QStringLiteral(".\r\n")
                   + QStringLiteral("Do you want to Edit his/her record?"),
               MsgButtons::YesNoDefaultNo, MsgIcon::Exclamation, QStringLiteral("Verification"))
        != MsgResult::Yes)
        return false;
    // Only a Yes changes FormType and AdmissionNumber, which is why SaveData saves and restores
    // them around this call.
    FormType = QStringLiteral("EDIT");
    AdmissionNumber = today.text(QStringLiteral("IDNum"));
    return true;
}

bool frmRegistration::loadVisitForEdit()
{
    platform::Recordset visit;
    try {
        visit = db().call(QStringLiteral("VesTrel..spVes_LoadOutPatient"), {AdmissionNumber});
    } catch (const std::exception &e) {
        loadFailed(QStringLiteral("visit"), errorText(e));
        return false;
    }
    // No row for the admission number means there is nothing to edit.
    if (visit.recordCount() == 0) {
        msgBox(QStringLiteral("Hosp. # (") + HospNum + QStringLiteral(") was never an out-patient."), MsgButtons::OK,
               MsgIcon::None, kNotification);
        return false;
    }
    const QDate adm = ModFunc_ParseDate(visit.value(QStringLiteral("AdmDate")));
    const QDate current = ModFunc_ParseDate(visit.value(QStringLiteral("CurrentDate")));
    // Only visits at most one day old by the server's date can be edited: a gap of 1 passes and a
    // gap of 2 is refused. An unreadable admission date skips the check.
    if (adm.isValid() && adm.daysTo(current) > 1) {
        msgBox(QStringLiteral("You are not allowed to edit previous OPD consultation."), MsgButtons::OK, MsgIcon::None,
               kNotification);
        return false;
    }
    // A visit that fails to open unloads the window it had started to fill.
    if (!openVisit(visit)) {
        unload();
        return false;
    }
    return true;
}

bool frmRegistration::openVisit(const platform::Recordset &visit)
{
    RegistrationState &state = registrationState();
    auto col = [&](const char *name) { return visit.text(QString::fromLatin1(name)); };
    // The window is loaded before any box is filled, so the values set here are the ones that
    // stay.
    ensureLoaded();
    // This snapshot of the visit is what changedSinceOpened compares at save time.
    m_openedVisit = storedRow(visit);
    txtAccount[1]->setText(col("Company"));
    txtAccount[0]->setText(col("AccountNum"));
    txtRemarks->setText(col("Remarks"));
    txtOPDNum->setText(col("IDNum"));
    for (int i = 0; i < 5; ++i) {
        // The ID has to be set before service(i) is first called, since the cache reads the code
        // only when it builds the object.
        state.ServiceID[i] = col(QStringLiteral("ServiceID%1").arg(i + 1).toLatin1().constData());
        txtService[2 * i]->setText(state.service(i).code());
        txtService[2 * i + 1]->setText(state.service(i).ServiceName());
    }
    for (int i = 0; i < 2; ++i) {
        state.DoctorID[i] = col(i == 0 ? "DoctorID1" : "DoctorID2");
        txtDoctor[2 * i]->setText(state.doctor(i).code());
        txtDoctor[2 * i + 1]->setText(state.doctor(i).CompleteName());
    }
    txtWeight->setText(col("Weight"));
    txtTemperature->setText(col("Temperature"));
    txtBP->setText(col("BloodPressure"));
    txtBloodType->setText(col("BloodType"));
    // "W" selects "With Bill"; any other stored value shows "Without Bill".
    optConsType[col("Consultationtype") == QLatin1String("W") ? 1 : 0]->setChecked(true);
    txtInformant[0]->setText(col("InformantName"));
    txtInformant[1]->setText(col("InformantAddress"));
    txtInformant[3]->setText(col("InformantRelation"));
    txtInformant[2]->setText(col("InformantTelNum"));
    txtGuarantor[0]->setText(col("GuarantorName"));
    txtGuarantor[1]->setText(col("GuarantorAddress"));
    txtGuarantor[3]->setText(col("GuarantorTelnum"));
    txtGuarantor[2]->setText(col("GuarantorEmployer"));
    txtGuarantor[4]->setText(col("GuarantorEmployerAddress"));
    // An admission date of 0 (the zero date, or none) shows the server's clock.
    QDateTime adm = storedDateTime(visit.value(QStringLiteral("AdmDate")));
    const QDateTime current = storedDateTime(visit.value(QStringLiteral("CurrentDate")));
    // ModFunc_ToDate of a null value gives the engine's zero date, which counts as no date at all.
    if (!adm.isValid() || adm == ModFunc_ToDate(QVariant()))
        adm = current;
    dtpAdmDate->setDate(adm.date());
    txtAdmTime->setTime(adm.time());
    const QString planCode = col("HospPlan");
    // "I" and "C" select their plans and anything else selects Personal. planChanged is called
    // directly because checking an option that is already checked emits no toggled signal.
    optHospPlan[planCode == QLatin1String("I") ? 2 : planCode == QLatin1String("C") ? 1 : 0]->setChecked(true);
    planChanged();
    // A revoked visit shows its label, and Unrevoke appears only when it was admitted on the
    // server's current day. Any other visit shows Revoke.
    if (col("OPDStatus") == QLatin1String("R")) {
        lblAdmissionStatus->show();
        cmdUnRevoke->setVisible(mdy(adm.date()) == mdy(current.date()));
    } else {
        cmdRevoke->show();
    }
    // The package is looked up only after LoadData, because packageLookup goes by the sex option
    // the master record sets.
    txtPackageCode->setText(col("PackageId"));
    const Load master = LoadData();
    // A master record that could not be read stops the open; NoRow still opens the visit, with its
    // names left editable.
    if (master == Load::Failed)
        return false;
    if (!txtPackageCode->text().isEmpty())
        packageLookup();
    if (master == Load::Loaded) {
        txtHospNum->setEnabled(false);
        txtOPDNum->setEnabled(false);
        cmdSave->setEnabled(true);
        // Once a master record is loaded, the names are read-only, so a correction cannot rename
        // the patient.
        for (QLineEdit *e : {txtLastname, txtMiddleName, txtFirstname})
            e->setReadOnly(true);
    }
    cmdSave->setText(QStringLiteral("&Update"));
    cmdSave->show();
    cmdCancel->setEnabled(true);
    return true;
}

frmRegistration::Load frmRegistration::LoadData()
{
    platform::Recordset rs;
    try {
        // The result has three states: Failed for a read error, NoRow for an empty result, and
        // Loaded.
        rs = db().call(QStringLiteral("Patient_Data..sp_aopd_Load_TbMaster"), {HospNum});
    } catch (const std::exception &e) {
        loadFailed(QStringLiteral("master record"), errorText(e));
        return Load::Failed;
    }
    // The snapshot is taken even when there is no row, so changedSinceOpened reports a master row
    // that appears later.
    m_openedMaster = storedRow(rs);
    if (rs.recordCount() == 0)
        return Load::NoRow;
    auto col = [&](const char *name) { return rs.text(QString::fromLatin1(name)); };
    txtLastname->setText(col("LastName"));
    txtFirstname->setText(col("FirstName"));
    txtMiddleName->setText(col("MiddleName"));
    txtHospNum->setText(col("HospNum"));
    txtHousestreet->setText(col("HouseStreet"));
    txtBarangay->setText(col("Barangay"));
    txtZipCodeName->setText(col("Province"));
    txtZipcode->setText(col("ZipCode"));
    txtEmployer[0]->setText(col("Employer"));
    txtEmployer[1]->setText(col("EmployerAddress"));
    txtEmployer[2]->setText(col("EmployerTelNum"));
    txtTelNum->setText(col("telnum"));
    const QVariant birth = rs.value(QStringLiteral("Birthdate"));
    // A null or unparseable birth date shows the empty mask rather than a date.
    if (birth.isNull() || !ModFunc_ParseDate(birth).isValid())
        txtBirthDate->setMaskedText(platform::MaskedDateEdit::emptyText());
    else
        txtBirthDate->setDate(ModFunc_ParseDate(birth));
    const QString age = col("Age").trimmed();
    // A stored age wins; only when it is empty is the age computed from the birth date just shown.
    txtAge->setText(!age.isEmpty() ? age : QString::number(ModFunc_AgeInYears(txtBirthDate->maskedText())));
    const QString sex = col("Sex").toUpper();
    // Only "F" or "M" changes the options; any other value leaves them as they were.
    if (sex == QLatin1String("F"))
        optFemale->setChecked(true);
    else if (sex == QLatin1String("M"))
        optMale->setChecked(true);
    bool ok = false;
    const int civil = col("CivilStatus").toInt(&ok);
    // Only a whole number from 0 to 5 is mapped through kCivilStatus; anything else leaves the
    // combo as it was.
    if (ok && civil >= 0 && civil <= 5)
        cboCivilStatus->setCurrentText(kCivilStatus[civil]);
    // The focus is set only when the window is visible, since SearchPatient can call this before
    // it is shown.
    if (isVisible())
        txtLastname->setFocus();
    return Load::Loaded;
}

// --- Keys and tabs ---------------------------------------------------

bool frmRegistration::eventFilter(QObject *watched, QEvent *event)
{
    // The preview is off while the remarks have the focus and back on once they lose it. The
    // consultation options only switch it off.
    if (watched == txtRemarks) {
        if (event->type() == QEvent::FocusIn)
            m_preview->setOn(false);
        else if (event->type() == QEvent::FocusOut)
            m_preview->setOn(true);
    } else if ((watched == optConsType[0] || watched == optConsType[1]) && event->type() == QEvent::FocusIn) {
        m_preview->setOn(false);
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter in the remarks turns to the consultation tab and puts the focus on the guarantor's
        // name; the key goes no further.
        if (enter && watched == txtRemarks && !m_preview->isOn()) {
            SelectTab(1, true);
            return true;
        }
        // Enter looks the code up and then moves on, as the window's key
        // handling says; a code refused, or a list closed without a choice,
        // keeps the focus here, said once (the move's own check would look
        // it up again).
        if (enter && watched == txtPackageCode) {
            // An empty code opens the package list and lets Enter move on whatever the outcome. A
            // typed code goes through packageRule, so a code already looked up is not asked again.
            const bool chosen = txtPackageCode->text().trimmed().isEmpty() ? (packageLookup(), true) : packageRule();
            if (!chosen)
                return true;
        }
    }
    // Everything else, and an Enter whose package code was accepted, gets the default handling.
    return Form::eventFilter(watched, event);
}

void frmRegistration::keyPressEvent(QKeyEvent *event)
{
    // Esc is "&Cancel", only while it is enabled.
    if (event->key() == Qt::Key_Escape) {
        // Esc is always swallowed here; it only clicks Cancel when Cancel is enabled.
        if (cmdCancel->isEnabled())
            cmdCancel->click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmRegistration::SelectTab(int index, bool focus)
{
    // The focus choice is stored for the next tab-bar click. Tab 0 focuses the house street and
    // tab 1 the guarantor's name.
    registrationState().FocusOnTab = focus;
    tabOPD->setCurrentIndex(index);
    if (focus)
        (index == 0 ? txtHousestreet : txtGuarantor[0])->setFocus();
}

// --- Code boxes --------------------------------------------------------

QString frmRegistration::sexLetter() const
{
    // Neither option checked gives an empty letter, which ValidateData refuses before saving.
    return optMale->isChecked() ? QStringLiteral("M") : optFemale->isChecked() ? QStringLiteral("F") : QString();
}

bool frmRegistration::codeBoxRule(CodeKind kind, int index)
{
    RegistrationState &state = registrationState();
    // The "..." flag is read and cleared at once, so one press widens only one check.
    const bool all = state.LookupAll;
    state.LookupAll = false;
    // Under the Personal plan the account is not checked at all.
    if (kind == Account && optHospPlan[0]->isChecked())
        return true;
    QLineEdit *code = kind == Zip ? txtZipcode : kind == Service ? txtService[index]
                                                : kind == Doctor ? txtDoctor[index] : txtAccount[0];
    QLineEdit *name = kind == Zip ? txtZipCodeName : kind == Service ? txtService[index + 1]
                                                : kind == Doctor ? txtDoctor[index + 1] : txtAccount[1];
    // An empty code with no "..." press clears its name and passes.
    if (code->text().isEmpty() && !all) {
        name->clear();
        return true;
    }
    suite::CodeSearch &cs = suite::codeSearch();
    const int listType = kind == Zip ? suite::CodeSearch::Address : kind == Service ? suite::CodeSearch::Service
                                                                  : kind == Doctor ? suite::CodeSearch::Doctor
                                                                                   : suite::CodeSearch::Company;
    bool found = false;
    try {
        // A "..." press searches with empty text, asking for the complete list instead of the
        // typed code.
        found = cs.SearchListing(all ? QString() : code->text(), listType);
    } catch (const std::exception &e) {
        msgBox(errorText(e), MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Error"));
        return false;
    }
    // A code not found refuses the leave; only the account says why.
    if (!found) {
        if (kind == Account)
            msgBox(QStringLiteral("Account Code does not exist..."), MsgButtons::OK, MsgIcon::Critical, QString());
        return false;
    }
    switch (kind) {
    case Zip:
        code->setText(cs.AddressRecord.ResultCode);
        name->setText(cs.AddressRecord.townAndProvince());
        break;
    case Service:
        // A service is checked against the patient's sex and age before anything is written back,
        // so a refused service leaves the box's text as it was.
        if (!ModFunc_ValidateServiceForPatient(cs.ServiceRecord.ResultCode, sexLetter(), txtAge->text()))
            return false;
        code->setText(cs.ServiceRecord.ResultCode);
        name->setText(cs.ServiceRecord.Service);
        break;
    case Doctor:
        code->setText(cs.DoctorRecord.ResultCode);
        // A doctor's name is written as the trimmed last name, a comma and a space, then the first
        // name.
        name->setText(cs.DoctorRecord.LastName.trimmed() + QStringLiteral(", ") + cs.DoctorRecord.FirstName);
        break;
    case Account:
        // The account's number and name are written before its class is checked; a class that
        // mayNotBeCharged refuses the leave.
        code->setText(cs.CompanyRecord.AccountNumber);
        name->setText(cs.CompanyRecord.CompanyName);
        if (suite::mayNotBeCharged(cs.CompanyRecord.Class)) {
            msgBox(QStringLiteral("Invalid Account Code..."), MsgButtons::OK, MsgIcon::Critical, QString());
            return false;
        }
        break;
    }
    return true;
}

void frmRegistration::lookAllCodes(int button)
{
    // Buttons map to boxes: 0 to 4 to the service codes, 5 to the account, 6 and 7 to the doctors,
    // 8 to the zip code. For example, button 3 gives txtService[6] with index 6, and button 7
    // gives txtDoctor[2] with index 2.
    QLineEdit *code = button <= 4 ? txtService[2 * button]
                      : button == 5 ? txtAccount[0]
                      : button == 6 ? txtDoctor[0]
                      : button == 7 ? txtDoctor[2] : txtZipcode;
    const CodeKind kind = button <= 4 ? Service : button == 5 ? Account : button <= 7 ? Doctor : Zip;
    const int index = button <= 4 ? 2 * button : button == 7 ? 2 : 0;
    // The flag is read and cleared by codeBoxRule.
    registrationState().LookupAll = true;
    code->setFocus();
    // Leaving the code box runs its rule over the complete list.
    if (codeBoxRule(kind, index))
        code->nextInFocusChain()->setFocus();
}

void frmRegistration::planChanged()
{
    // Only a plan other than Personal enables the account boxes and their "..." button.
    const bool account = !optHospPlan[0]->isChecked();
    txtAccount[0]->setEnabled(account);
    txtAccount[1]->setEnabled(account);
    cmdSearch[5]->setEnabled(account);
}

bool frmRegistration::packageLookup()
{
    try {
        // Female gives "F"; male, or neither option checked, gives "M".
        const app::PackagePick pick =
            app::pickPackage(txtPackageCode->text(), optFemale->isChecked() ? QStringLiteral("F") : QStringLiteral("M"));
        // A pick fills the code and name and remembers the code, so packageRule can skip a second
        // lookup.
        if (pick.result == app::PackagePick::Picked) {
            txtPackageCode->setText(pick.code);
            txtPackageName->setText(pick.description);
            m_packageLooked = pick.code;
            return true;
        }
        // Any result other than Picked or Refused, such as a list closed without a choice, returns
        // false with no message.
        if (pick.result == app::PackagePick::Refused) {
            // The package named before is not this code's: it goes.
            txtPackageName->clear();
            m_packageLooked.clear();
            msgBox(pick.refusal + kChoosePackage, MsgButtons::OK, MsgIcon::None, kNotification);
        }
    } catch (const std::exception &e) {
        msgBox(errorText(e), MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Error"));
    }
    return false;
}

bool frmRegistration::packageRule()
{
    const QString code = txtPackageCode->text().trimmed();
    // An empty code passes, and clears the name and the remembered code.
    if (code.isEmpty()) {
        txtPackageName->clear();
        m_packageLooked.clear();
        return true;
    }
    // The same code, already looked up and still showing its name, passes without asking again.
    if (code == m_packageLooked && !txtPackageName->text().isEmpty())
        return true;
    txtPackageName->clear();
    m_packageLooked.clear();
    return packageLookup();
}


// --- Leaving checks ----------------------------------------------------

bool frmRegistration::birthDateRule()
{
    // The age box is disabled again on every pass through the birth date check.
    txtAge->setEnabled(false);
    const QString text = txtBirthDate->maskedText();
    // "/  /" is what the mask shows with no digits typed.
    if (text.trimmed() == QLatin1String("/  /")) {
        msgBox(QStringLiteral("Please enter the patient's Birthdate"), MsgButtons::OK, MsgIcon::None, kNotification);
        return false;
    }
    // The birth date is accepted only within the range ModFunc_DateInRange allows, with the
    // admission date as its upper bound.
    if (!ModFunc_DateInRange(text, QString(), mdy(dtpAdmDate->date()))) {
        msgBox(QStringLiteral("Invalid date..."), MsgButtons::OK, MsgIcon::None, QString());
        return false;
    }
    if (ModFunc_ParseDate(text) > gServerDate.date()) {
        msgBox(QStringLiteral("Birthdate must not be greater than the date today!"), MsgButtons::OK,
               MsgIcon::Information, kNotification);
        return false;
    }
    // The age is computed as of the admission date.
    txtAge->setText(QString::number(ModFunc_AgeAtServerDate(text, mdy(dtpAdmDate->date()))));
    return true;
}

bool frmRegistration::ageRule()
{
    const int age = roundedAge(txtAge->text());
    // Ages from 0 to 140 pass after rounding; "0.4" rounds to 0 and passes.
    if (age > 140 || age < 0) {
        msgBox(QStringLiteral("Invalid Age..."), MsgButtons::OK, MsgIcon::None, QString());
        return false;
    }
    // Age 0 sets "Child" and ages 1 to 14 set "Single"; older ages leave the choice alone.
    if (age == 0)
        cboCivilStatus->setCurrentText(QStringLiteral("Child"));
    else if (age <= 14)
        cboCivilStatus->setCurrentText(QStringLiteral("Single"));
    return true;
}

bool frmRegistration::civilStatusRule()
{
    // "Child" is refused for a rounded age above 14; an age of 15 is refused, 14 passes.
    if (cboCivilStatus->currentText() == QLatin1String("Child") && roundedAge(txtAge->text()) > 14) {
        msgBox(QStringLiteral("Child is not allowed for patient's above pediatric age..."), MsgButtons::OK,
               MsgIcon::Critical, QString());
        return false;
    }
    return true;
}

bool frmRegistration::admissionDateRule()
{
    const QDate adm = dtpAdmDate->date();
    QString refusal;
    // The first refusal wins. The order is: later than the server's date, earlier than a valid
    // birth date, then earlier than the fixed floor in the code.
    if (adm > gServerDate.date())
        refusal = QStringLiteral("Admission must not be later than the current date...");
    else if (txtBirthDate->date().isValid() && adm < txtBirthDate->date())
        refusal = QStringLiteral("Admission date must not be earlier than the patient's birthdate...");
    else if (adm < QDate(1980, 1, 1))
        refusal = QStringLiteral("Invalid admission date...");
    if (refusal.isEmpty())
        return true;
    msgBox(refusal, MsgButtons::OK, MsgIcon::None, QString());
    return false;
}

// --- Saving ------------------------------------------------------------

bool frmRegistration::ValidateData()
{
    auto refuse = [](const QString &text, MsgIcon icon, const QString &title) {
        msgBox(text, MsgButtons::OK, icon, title);
        return false;
    };
    const QString warning = QStringLiteral("Warning");
    // The checks run in this order and the first refusal stops the save: account, names, zip code,
    // sex, birth date, package.
    if (!optHospPlan[0]->isChecked() && txtAccount[0]->text().isEmpty())
        return refuse(QStringLiteral("Please enter Account Code"), MsgIcon::Critical, warning);
    if (txtLastname->text().isEmpty() || txtFirstname->text().isEmpty())
        return refuse(QStringLiteral("Invalid Patient Name"), MsgIcon::Critical, warning);
    if (txtZipcode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Please enter patient's zip code!"), MsgIcon::Critical, warning);
    if (!optMale->isChecked() && !optFemale->isChecked())
        return refuse(QStringLiteral("You must specify the out-patient's sex."), MsgIcon::None, kNotification);
    // These codes are set before the later checks and are set again on the next try.
    SexCode = optMale->isChecked() ? QStringLiteral("M") : QStringLiteral("F");
    ConsultationCode = optConsType[1]->isChecked() ? QStringLiteral("W") : QString();
    PlanCode = optHospPlan[2]->isChecked() ? QStringLiteral("I") : optHospPlan[1]->isChecked() ? QStringLiteral("C")
                                                                                           : QStringLiteral("P");
    const QString birth = txtBirthDate->maskedText();
    if (birth.trimmed() == QLatin1String("/  /"))
        return refuse(QStringLiteral("Please enter the patient's Birthdate"), MsgIcon::None, kNotification);
    if (!ModFunc_IsDate(birth))
        return refuse(QStringLiteral("Invalid Birthdate"), MsgIcon::None, kNotification);
    // The trimmed masked text is what SaveData stores as the birth date.
    BirthDateText = birth.trimmed();
    if (txtPackageCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Please enter package to proceed."), MsgIcon::None, kNotification);
    // The package is checked again against the sex, since the sex may have changed after the
    // package was looked up.
    if (const QString refusal = app::packageRefusal(txtPackageCode->text().trimmed(), sexLetter()); !refusal.isEmpty()) {
        txtPackageName->clear();
        return refuse(refusal + kChoosePackage, MsgIcon::None, kNotification);
    }
    // Civil status is stored as its index in kCivilStatus; no selection stores empty.
    const int civil = kCivilStatus.indexOf(cboCivilStatus->currentText());
    CivilStatusCode = civil < 0 ? QString() : QString::number(civil);
    return true;
}

QString frmRegistration::drawNumber(const QString &procedure, const QString &column, QString &into, const QString &failure)
{
    // The result is empty on success, with the number put into "into"; otherwise it is the text to
    // show.
    QString number, why;
    try {
        const platform::Recordset rs = db().call(procedure);
        if (rs.recordCount() > 0)
            number = rs.text(column).trimmed();
    } catch (const platform::DbError &e) {
        // A broken link is no fault of the counter: the save says it in the
        // link's words, as wherever else in the save it breaks.
        if (platform::linkDown(e))
            throw;
        // The server's words say why (a counter whose numbers no longer fit).
        why = e.message().trimmed();
    } catch (const std::exception &) {
        // Any other failure gives the bare failure text.
        number.clear();
    }
    // A draw that gives no number failed as surely as one that was refused.
    if (number.isEmpty())
        return why.isEmpty() ? failure : failure + QStringLiteral(": ") + why;
    // "into" is touched only on success, so a failed draw leaves the earlier number in place.
    into = number;
    return {};
}

// Taking the counter's row makes two workstations' visit saves (new visits
// and corrections alike) wait for each other on every engine until the
// first commits, so the later one reads what the first saved.
void frmRegistration::lockVisitSaves(platform::Database &db)
{
    db.nextNumber(QStringLiteral("RegistrationEdit"));
}

platform::Recordset frmRegistration::visitOfTheDay(const QString &hospNum)
{
    // The lock is taken first, so the check sees any visit another workstation committed ahead of
    // this one. The day checked is the admission date, not the workstation's clock.
    lockVisitSaves(db());
    return db().call(QStringLiteral("Patient_Data..sp_aopd_Check_if_admitted_today"), {hospNum, mdy(dtpAdmDate->date())});
}

QStringList frmRegistration::changedSinceOpened()
{
    // The lock comes before both reads, so the comparison sees everything committed ahead of this
    // save.
    lockVisitSaves(db());
    const QList<std::pair<QString, QString>> master =
        storedRow(db().call(QStringLiteral("Patient_Data..sp_aopd_Load_TbMaster"), {HospNum}));
    const QList<std::pair<QString, QString>> visit =
        storedRow(db().call(QStringLiteral("VesTrel..spVes_LoadOutPatient"), {AdmissionNumber}));
    QStringList changed;
    for (const auto &[opened, now] : {std::pair{&m_openedMaster, &master}, std::pair{&m_openedVisit, &visit}}) {
        // Each column and text now stored that the open did not see is named. For example, a
        // changed Province reads "the town", and a changed ZipCode also gives "the town", which
        // removeDuplicates keeps once.
        for (const auto &[column, text] : *now)
            if (!opened->contains(std::pair{column, text}))
                changed << QStringLiteral("the ") + storedFieldName(column);
        // A row that shrank, or vanished, is reported as removed.
        if (opened->size() > now->size())
            changed << QStringLiteral("the record was removed");
    }
    changed.removeDuplicates();
    return changed;
}

platform::SaveName frmRegistration::saveName() const
{
    // The middle name and the space before it appear only when the middle name is not blank.
    const QString patient = txtLastname->text().toUpper() + QStringLiteral(", ") + txtFirstname->text().toUpper()
                            + (txtMiddleName->text().trimmed().isEmpty() ? QString() : QLatin1Char(' ') + txtMiddleName->text().toUpper());
    // A new patient is the same entry by name and birth date; a new visit
    // by the patient and the day; a correction by its visit.
    QString entry;
    // The entry part uses none of the drawn numbers, so the name asked about before the draw and
    // the one stored after it share the same entry.
    if (isEditMode())
        entry = QStringLiteral("registration edit|") + AdmissionNumber;
    else if (HospNum.toUpper() == QLatin1String("NEW"))
        entry = QStringList{QStringLiteral("registration new"), txtLastname->text().trimmed().toUpper(),
                            txtFirstname->text().trimmed().toUpper(), txtMiddleName->text().trimmed().toUpper(),
                            txtBirthDate->maskedText().trimmed()}
                    .join(QLatin1Char('|'));
    else
        entry = QStringLiteral("registration visit|") + txtHospNum->text().trimmed() + QLatin1Char('|') + mdy(dtpAdmDate->date());
    QStringList numbers;
    // Each number is listed only once it is known; the case number gets the same "B" suffix the
    // visit is stored with.
    if (!RegHospNum.isEmpty())
        numbers << QStringLiteral("Hosp. # ") + RegHospNum;
    if (!RegOPDNum.isEmpty())
        numbers << QStringLiteral("Case # ") + RegOPDNum.toUpper() + QLatin1Char('B');
    const QString description = (isEditMode() ? QStringLiteral("The correction of the registration of ")
                                               : QStringLiteral("The registration of "))
                                + patient + (numbers.isEmpty() ? QString() : QStringLiteral(" (") + numbers.join(QStringLiteral(", ")) + QLatin1Char(')'));
    return m_saveOwner.name(entry, description);
}

void frmRegistration::tellStored()
{
    // A visit corrected through EDIT says so; a new one that it was registered.
    msgBox(txtLastname->text().toUpper() + QStringLiteral(", ") + txtFirstname->text().toUpper() + QLatin1Char(' ')
               + txtMiddleName->text().toUpper()
               + (isEditMode() ? QStringLiteral(" was updated: Hosp. # (") : QStringLiteral(" was registered as Hosp. # ("))
               + RegHospNum + QStringLiteral(") and Case # (") + RegOPDNum + QStringLiteral("B)."),
           MsgButtons::OK, MsgIcon::Information, kNotification);
}

bool frmRegistration::SaveData()
{
    struct Pointer {
        // The wait cursor lasts the whole save and is restored on every return.
        Pointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Pointer() { QApplication::restoreOverrideCursor(); }
    } pointer;
    // What became of an earlier save whose commit the link cut comes
    // first: this window's own, stored after all, is the save it goes on
    // with, storing nothing again.
    try {
        // If an earlier save from this window was committed even though the link broke, its
        // numbers are reported and nothing is written again.
        if (db().learnBeforeSave(saveName()) == platform::Database::EarlierSave::Stored) {
            RegHospNum = m_committedHospNum;
            RegOPDNum = m_committedOPDNum;
            tellStored();
            return true;
        }
    } catch (const platform::DbError &e) {
        msgBox(e.message(), MsgButtons::OK, MsgIcon::Critical, kNotification);
        return false;
    }
    // The admission date and time are joined into one text, with the time in the picker's display
    // format.
    const QString admitted = mdy(dtpAdmDate->date()) + QLatin1Char(' ') + txtAdmTime->time().toString(QStringLiteral("hh:mm AP"));

    if (HospNum.toUpper() != QLatin1String("NEW")) {
        // An existing patient's number comes from the box; an empty one is refused before any
        // number is drawn.
        RegHospNum = txtHospNum->text().trimmed();
        // Refused before a visit number is drawn, so none is wasted.
        if (RegHospNum.isEmpty()) {
            msgBox(QStringLiteral("Cant register patient. "), MsgButtons::OK, MsgIcon::Information,
                   QStringLiteral("Message"));
            return false;
        }
    }
    // An existing visit's number is the shown OPD number without its last character, so "123B"
    // gives "123". qMin keeps an empty box empty.
    if (AdmissionNumber != kToBeGenerated)
        RegOPDNum = txtOPDNum->text().chopped(qMin(1, txtOPDNum->text().size()));
    // What the save stores; its numbers are drawn inside its transaction.
    const auto master = [&](const QString &visitNumber) -> QVariantList { return {
        RegHospNum, txtLastname->text().toUpper(), txtFirstname->text().toUpper(), txtMiddleName->text().toUpper(),
        txtHousestreet->text().toUpper(), txtBarangay->text().toUpper(), txtZipcode->text(), SexCode.trimmed(),
        BirthDateText.trimmed(), txtTelNum->text().toUpper(), txtAge->text().trimmed(), txtEmployer[0]->text(),
        txtEmployer[1]->text(), txtEmployer[2]->text(), visitNumber, txtGuarantor[0]->text(), txtGuarantor[1]->text(),
        txtGuarantor[3]->text(), txtGuarantor[2]->text(), txtInformant[0]->text(), txtInformant[1]->text(),
        txtInformant[3]->text(), txtInformant[2]->text(), CivilStatusCode, txtGuarantor[4]->text(), QString(),
        QString(), QString()}; };
    // A visit being corrected keeps the patient type of its first save (the server keeps it).
    const QString patientType = isEditMode() ? QString() : registrationState().PatientType;
    // Both lists are built when they are called inside the transaction, so they carry the hospital
    // number just drawn. The visit number is passed in because it is formed only after the draw.
    const auto visit = [&](const QString &visitNumber) -> QVariantList { return {
        RegHospNum, visitNumber, txtAccount[0]->text(), txtRemarks->text().toUpper(), txtService[0]->text(),
        txtService[2]->text(), txtService[4]->text(), txtService[6]->text(), txtService[8]->text(), txtDoctor[0]->text(),
        txtDoctor[2]->text(), PlanCode, ConsultationCode, txtWeight->text(), txtTemperature->text(), txtBP->text(),
        patientType, db().sessionUser(), admitted, txtPackageCode->text().trimmed(), txtBloodType->text().trimmed().toUpper()}; };
    // These results are kept outside the try, so their messages come after the transaction is
    // gone.
    QStringList changed;
    platform::Recordset registeredMeanwhile;
    QString drawFailure;
    try {
        // The numbers are drawn in the save's own transaction and commit
        // with it: a save rolled back gives its numbers back, unused.
        platform::Transaction transaction(db());
        // A new patient's hospital number is drawn first; the OPD number is drawn only if that
        // worked and the visit still needs one.
        if (HospNum.toUpper() == QLatin1String("NEW"))
            drawFailure = drawNumber(QStringLiteral("Patient_Data..sp_adm_GetNewHospNum"), QStringLiteral("HospNum"), RegHospNum,
                                     QStringLiteral("Unable to assign a new hospnum"));
        if (drawFailure.isEmpty() && AdmissionNumber == kToBeGenerated)
            drawFailure = drawNumber(QStringLiteral("Patient_Data..sp_aopd_GetNewOPDID"), QStringLiteral("IdNum"), RegOPDNum,
                                     QStringLiteral("Unable to assign a new OPD Number"));
        if (drawFailure.isEmpty()) {
            // A correction compares the stored rows with the snapshot; a new visit of an existing
            // patient looks for a visit that day. A new patient gets neither check.
            if (isEditMode())
                changed = changedSinceOpened();
            else if (HospNum.toUpper() != QLatin1String("NEW"))
                // The pick's check, again where it holds: another workstation
                // may have registered the patient since this window opened.
                registeredMeanwhile = visitOfTheDay(RegHospNum);
        }
        // The rows are written only when every check is clear. Otherwise the transaction leaves
        // scope uncommitted and nothing is stored.
        if (drawFailure.isEmpty() && changed.isEmpty() && registeredMeanwhile.recordCount() == 0) {
            const QString visitNumber = RegOPDNum.toUpper() + QLatin1Char('B');
            db().call(QStringLiteral("Patient_Data..sp_Ostrevanic_Update_TbMaster"), master(visitNumber));
            db().call(QStringLiteral("Patient_Data..sp_Ostrevanic_Update_tbOutpatient"), visit(visitNumber));
            // The save's name is stored in the same transaction, so it commits exactly when the
            // rows do, and learnBeforeSave can find it on a retry.
            db().nameSave(saveName());
            // The numbers are kept before the commit, so a retry after a commit whose link broke
            // still knows them.
            m_committedHospNum = RegHospNum;
            m_committedOPDNum = RegOPDNum;
            transaction.commit();
        }
    } catch (const std::exception &e) {
        // A link that broke, or a server out of reach, is said in its own
        // words (nothing was stored, save again); any other failure in the
        // window's.
        msgBox(platform::linkDown(e) ? static_cast<const platform::DbError &>(e).message()
                        : QStringLiteral("An error has occured during the registry. Please click on REGISTER to try again."),
               MsgButtons::OK, MsgIcon::Critical, kNotification);
        return false;
    }
    // Told once the transaction is rolled back, so nobody waits on a message.
    if (!drawFailure.isEmpty()) {
        // The draw failure is reported with its server text when the server gave one.
        msgBox(drawFailure, MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Error"));
        return false;
    }
    if (!changed.isEmpty()) {
        msgBox(QStringLiteral("Another workstation changed this registration since it was opened: %1. "
                              "Nothing was saved; close the window and open it again.")
                   .arg(changed.join(QStringLiteral(", "))),
               MsgButtons::OK, MsgIcon::Critical, kNotification);
        return false;
    }
    if (registeredMeanwhile.recordCount() > 0) {
        // Answered as the pick answers: the visit of the day opens for
        // editing on Yes; on No the window stays as the clerk left it.
        const QString formType = FormType, admission = AdmissionNumber;
        if (offerToEdit(registeredMeanwhile)) {
            // The lookup cache is emptied after the edit load, as SearchPatient's guard does.
            struct Release {
                ~Release() { registrationState().releaseLookups(); }
            } release;
            if (!loadVisitForEdit()) {
                FormType = formType;
                AdmissionNumber = admission;
            }
        }
        // Either way the save did not happen, so Register does not unload the window.
        return false;
    }
    tellStored();
    return true;
}

void frmRegistration::Register()
{
    // The window closes only after a save that succeeded.
    if (ValidateData() && SaveData())
        unload();
}

void frmRegistration::SaveAndPrint()
{
    if (!ValidateData() || !SaveData())
        return;
    QString database = QStringLiteral("Patient_Data");
    // The data sheet is prepared for the stored visit number with its "B" suffix.
    const bool prepared = ModFunc_PrepareReport(database, programFolder() + QStringLiteral("\\DataSheet.rpt"),
                                                {RegOPDNum.toUpper() + QLatin1Char('B'), gCompanyAddress});
    // The window closes whether or not the report was prepared; the report is shown only if it
    // was.
    unload();
    if (prepared)
        ModFunc_ShowReport(false, QStringLiteral("Vestrel Record"), false);
}

// --- Revoke and restore ------------------------------------------------

void frmRegistration::Revoke()
{
    const QString visitNumber = txtOPDNum->text();
    const QString failed = QStringLiteral(
        "An error has occured while revoking this patient's admission. You may click on REVOKE to try again.");
    const QString pending = QStringLiteral("You are not allowed to revoke admissions with pending hospital bills.");
    try {
        const platform::Recordset bill = db().call(QStringLiteral("billing..sp_OPD_ComputeHospitalBill"), {visitNumber});
        // A bill that is not zero refuses the revoke; no row counts as nothing owed.
        if (bill.recordCount() > 0 && !platform::Money::fromValue(bill.value(QStringLiteral("HospitalBill"))).isZero()) {
            msgBox(pending, MsgButtons::OK, MsgIcon::None, kNotification);
            return;
        }
    } catch (const std::exception &) {
        // Any error while computing the bill stops the revoke with the retry message.
        msgBox(failed, MsgButtons::OK, MsgIcon::Critical, kNotification);
        return;
    }
    // Only a visit admitted on the workstation's current date can be revoked, compared as mdy
    // text.
    if (mdy(dtpAdmDate->date()) != mdy(QDate::currentDate())) {
        msgBox(QStringLiteral("You can only revoke admissions made today."), MsgButtons::OK, MsgIcon::None, kNotification);
        return;
    }
    if (msgBox(QStringLiteral("Are you sure you want this patient's admission to be revoked."), MsgButtons::YesNo,
               MsgIcon::Critical, kNotification)
        != MsgResult::Yes)
        return;
    try {
        const platform::Recordset rs =
            db().call(QStringLiteral("Patient_Data..sp_Ostrevanic_RevokeOutPatient"), {visitNumber.toUpper()});
        // The server must report exactly one row changed, or the revoke counts as failed.
        if (rs.value(QStringLiteral("Changed")).toInt() != 1) {
            msgBox(failed, MsgButtons::OK, MsgIcon::Critical, kNotification);
            return;
        }
    } catch (const platform::DbError &e) {
        // The server's own refusal (a bill posted meanwhile) says why.
        msgBox(errorText(e) == pending ? pending : failed, MsgButtons::OK, MsgIcon::Critical, kNotification);
        return;
    }
    // A successful revoke closes the window.
    unload();
}

void frmRegistration::Unrevoke()
{
    // The same-day rule is checked before the question, and by the workstation's date.
    if (mdy(dtpAdmDate->date()) != mdy(QDate::currentDate())) {
        msgBox(QStringLiteral("You can only un-revoke admissions made today."), MsgButtons::OK, MsgIcon::None,
               kNotification);
        return;
    }
    if (msgBox(QStringLiteral("Are you sure you want this patient's admission to be Restored."), MsgButtons::YesNo,
               MsgIcon::Critical, kNotification)
        != MsgResult::Yes)
        return;
    const QString failed = QStringLiteral(
        "An error has occured while un-revoking this patient's admission. You may click on UNREVOKE to try again.");
    try {
        const platform::Recordset rs =
            db().call(QStringLiteral("Patient_Data..sp_Ostrevanic_RestoreOutPatient"), {txtOPDNum->text().toUpper()});
        // As with Revoke, exactly one changed row counts as success; anything else, or any error,
        // shows the retry message.
        if (rs.value(QStringLiteral("Changed")).toInt() != 1) {
            msgBox(failed, MsgButtons::OK, MsgIcon::Critical, kNotification);
            return;
        }
    } catch (const std::exception &) {
        msgBox(failed, MsgButtons::OK, MsgIcon::Critical, kNotification);
        return;
    }
    // A successful restore closes the window.
    unload();
}

}  // namespace registration
