#include "server/Schema.h"
#include "server/schema/Columns.h"
#include "server/results/ResultStores.h"
#include "server/Server.h"

namespace server::schemas {

using namespace server::col;

// The Vestrel database: the department's requests, charges, package and result stores.
platform::DatabaseDef vestrel()
{
    // Version 10: the name indexes hold the names as prefix searches read them.
    // Version 11: the other-country and Taiwan medical histories.
    // Version 12: the hospital edition's item lists and its record's three stores.
    // Version 13: the Brask examination store.
    // Version 14: the Taiwan examination's store.
    // Version 15: the Selbrook examination store.
    // Version 16: the Quaylo examination store.
    // Version 17: the general companion's X-ray and laboratory results, the
    //             Dunmor sheet's answers to the family questions.
    // Version 18: each charge line has its own key (ChargeID).
    // Version 19: the indexes that bound the searches at their list's length.
    // Version 20: the examination stores keyed per request (a walk-in's by its charge slip) with a revision.
    // Version 21: a company's registrations with their admissions, read from the index alone;
    //             the registrations newest first with their names.
    // Version 22: the charge lines' search keys, each line with the last names it is registered under.
    // Version 23: the last-name indexes of the registrations and the charge keys keep the name as
    //             stored too, so that a count of a name's range reads the index alone.
    // Version 24: every column that holds a drawn number is indexed (server::schema).
    platform::DatabaseDef db{QStringLiteral("Vestrel"), 25, {}, {}};

    // Examination requests: one row per package registration of an
    // admission (IDNum, "WALKIN" for a walk-in, who is then told apart by
    // HospNum); Category is the package code, RefNum the charge slip. Status:
    // empty while open, "C" cancelled, any other code once it has a result.
    db.tables << platform::TableDef{
        QStringLiteral("tbVestrelRequest"),
        {text("IDNum", 15), text("HospNum", 15), text("ControlNum", 20), text("LastName", 30), text("FirstName", 30),
         text("MiddleName", 30), text("AccountNum", 20), text("DoctorID", 10), text("CaseType", 1),
         text("Category", 20), text("RefNum", 20), text("Status", 1), text("Employer", 100), datetime("TransDate"),
         text("UserID", 20), text("Remarks", 100), text("EditedBy", 20), datetime("EditedDate"),
         text("CancelledBy", 20), datetime("CancelledDate")},
        {},
        {{QStringLiteral("ixVestrelRequestIDNum"), {QStringLiteral("IDNum")}, false},
         {QStringLiteral("ixVestrelRequestTransDate"), {QStringLiteral("TransDate")}, false},
         {QStringLiteral("ixVestrelRequestHospNum"), {QStringLiteral("HospNum")}, false},
         {QStringLiteral("ixVestrelRequestControlNum"), {QStringLiteral("ControlNum")}, false},
         {QStringLiteral("ixVestrelRequestRefNum"), {QStringLiteral("RefNum")}, false},
         // Version 23: the last name as stored too (the count of a name before the cancellation list).
         {QStringLiteral("ixVestrelRequestName"), {QStringLiteral("LastName"), QStringLiteral("FirstName")}, false,
          {QStringLiteral("LastName"), QStringLiteral("FirstName")}, {QStringLiteral("LastName")}},
         {QStringLiteral("ixVestrelRequestAccount"), {QStringLiteral("AccountNum"), QStringLiteral("TransDate")}, false},
         // Version 19: a company's requests by name, the first page of its list.
         {QStringLiteral("ixVestrelRequestAccountName"),
          {QStringLiteral("AccountNum"), QStringLiteral("LastName"), QStringLiteral("FirstName")}, false,
          {QStringLiteral("LastName"), QStringLiteral("FirstName")}},
         // Version 6: the control number of each examination's registration, read
         // from the index alone when the result inquiry lists every examination.
         {QStringLiteral("ixVestrelRequestAdmission"),
          {QStringLiteral("IDNum"), QStringLiteral("HospNum"), QStringLiteral("Status"), QStringLiteral("ControlNum")},
          false},
         // Version 21: the result inquiry's company list: the company's
         // registrations with their admissions and control numbers, and
         // whether an admission is the company's, from the index alone.
         {QStringLiteral("ixVestrelRequestAccountAdmission"),
          {QStringLiteral("AccountNum"), QStringLiteral("IDNum"), QStringLiteral("HospNum"), QStringLiteral("Status"),
           QStringLiteral("ControlNum")},
          false},
         // Version 21: the cancellation window's common names, newest first: the
         // registrations walked by date, each name read from the index.
         {QStringLiteral("ixVestrelRequestDateName"),
          {QStringLiteral("TransDate"), QStringLiteral("RefNum"), QStringLiteral("LastName")}, false,
          {QStringLiteral("LastName")}}}};
    db.tables.last().engineIndexes = {QStringLiteral("ixVestrelRequestNameAnywhere")};

    // Charge lines: one row per exam charged on a charge slip (RefNum), from a
    // package registration (PackageID set) or an additional charge. Status as
    // the request's. ChargeID names one line, so one of two lines of the same
    // item on a slip can be cancelled alone.
    const platform::TableDef charges{
        QStringLiteral("tbVestrelCharges"),
        {serial("ChargeID"), text("HospNum", 15), text("IDNum", 15), text("RequestNum", 20), text("ItemID", 10), money("Amount"),
         text("DoctorID", 10), text("UserID", 20), text("RefNum", 20), text("AccountNum", 20), text("RevenueID", 10),
         text("PackageID", 20), datetime("TransDate"), text("Status", 1), text("CancelledBy", 20),
         datetime("CancelledDate")},
        {QStringLiteral("ChargeID")},
        {{QStringLiteral("ixVestrelChargesRefNum"), {QStringLiteral("RefNum")}, false},
         {QStringLiteral("ixVestrelChargesTransDate"), {QStringLiteral("TransDate")}, false},
         {QStringLiteral("ixVestrelChargesIDNum"), {QStringLiteral("IDNum")}, false},
         {QStringLiteral("ixVestrelChargesHospNum"), {QStringLiteral("HospNum")}, false},
         // Version 19: an admission's lines newest first (a walk-in's by its hospital number).
         {QStringLiteral("ixVestrelChargesAdmission"),
          {QStringLiteral("HospNum"), QStringLiteral("IDNum"), QStringLiteral("TransDate")}, false}}};
    db.tables << charges;
    db.migrations << platform::Migration{18, [charges](platform::Database &d) {
        if (!d.dialect().columnNames(d, QStringLiteral("Vestrel"), charges.name).contains(QStringLiteral("chargeid")))
            platform::rebuildTable(d, QStringLiteral("Vestrel"), charges);
    }};

    // The per-exam cancellation's search key of every charge line: the line
    // with each last name its admission is registered under (an admission
    // is HospNum and IDNum, a walk-in's told apart by HospNum), and its date,
    // slip and item, so that "the newest lines of a name" is one walk of one
    // index, by date for a common name and by name for a rare one. Triggers
    // keep it in step with the lines and the registrations; a line of an
    // admission without a registration has no key.
    const platform::TableDef chargeKeys{
        QStringLiteral("tbVestrelChargeKey"),
        {{QStringLiteral("ChargeID"), platform::ColType::Int, 0, true},
         {QStringLiteral("LastName"), platform::ColType::Text, 30, true, QStringLiteral("''")},
         datetime("TransDate"),
         text("RefNum", 20),
         text("ItemID", 10)},
        {QStringLiteral("ChargeID"), QStringLiteral("LastName")},
        {{QStringLiteral("ixVestrelChargeKeyDate"),
          {QStringLiteral("TransDate"), QStringLiteral("RefNum"), QStringLiteral("ItemID"), QStringLiteral("ChargeID"),
           QStringLiteral("LastName")},
          false,
          {QStringLiteral("LastName")}},
         // Version 23: the last name as stored too (the count of a prefix's keys).
         {QStringLiteral("ixVestrelChargeKeyName"),
          {QStringLiteral("LastName"), QStringLiteral("TransDate"), QStringLiteral("RefNum"), QStringLiteral("ItemID"),
           QStringLiteral("ChargeID")},
          false,
          {QStringLiteral("LastName")},
          {QStringLiteral("LastName")}}}};
    db.tables << chargeKeys;

    using Event = platform::TriggerDef::Event;
    // The keys of the lines that `lines` (a condition on the lines as X)
    // chooses, one per distinct last name of their admissions'
    // registrations; `in` names the tables' database where a statement
    // needs it.
    auto lineKeys = [](const QString &lines, const QString &in = {}) {
        return QStringLiteral("SELECT DISTINCT X.ChargeID, COALESCE(R.LastName, ''), X.TransDate, X.RefNum, X.ItemID "
                              "FROM %2tbVestrelCharges X JOIN %2tbVestrelRequest R "
                              "ON R.IDNum = X.IDNum AND R.HospNum = X.HospNum WHERE %1")
            .arg(lines, in);
    };
    const QStringList keyColumns = {QStringLiteral("ChargeID"), QStringLiteral("LastName"), QStringLiteral("TransDate"),
                                    QStringLiteral("RefNum"), QStringLiteral("ItemID")};
    auto addLineKeys = [lineKeys, keyColumns](const QString &lines) {
        return QStringLiteral("INSERT INTO tbVestrelChargeKey (%1) ").arg(keyColumns.join(QStringLiteral(", ")))
               + lineKeys(lines);
    };
    const QString lineKeysGone = QStringLiteral("DELETE FROM tbVestrelChargeKey WHERE ChargeID = OLD.ChargeID;");
    const QString lineKeysAdded = addLineKeys(QStringLiteral("X.ChargeID = NEW.ChargeID")) + QLatin1Char(';');
    // A new registration adds its name to its admission's lines.
    const QString requestKeysAdded =
        QStringLiteral("INSERT INTO tbVestrelChargeKey (ChargeID, LastName, TransDate, RefNum, ItemID) "
                       "SELECT X.ChargeID, COALESCE(NEW.LastName, ''), X.TransDate, X.RefNum, X.ItemID FROM tbVestrelCharges X "
                       "WHERE X.IDNum = NEW.IDNum AND X.HospNum = NEW.HospNum AND NOT EXISTS (SELECT 1 FROM tbVestrelChargeKey K "
                       "WHERE K.ChargeID = X.ChargeID AND K.LastName = COALESCE(NEW.LastName, ''));");
    // A registration changed or gone: its admission's keys made anew from
    // the registrations the admission has now.
    auto admissionKeys = [addLineKeys](const char *row) {
        const QString r = QString::fromLatin1(row);
        return QStringLiteral("DELETE FROM tbVestrelChargeKey WHERE ChargeID IN (SELECT ChargeID FROM tbVestrelCharges "
                              "WHERE IDNum = %1.IDNum AND HospNum = %1.HospNum); ")
                   .arg(r)
               + addLineKeys(QStringLiteral("X.IDNum = %1.IDNum AND X.HospNum = %1.HospNum").arg(r)) + QLatin1Char(';');
    };
    const QStringList lineKeyColumns = {QStringLiteral("ChargeID"), QStringLiteral("HospNum"), QStringLiteral("IDNum"),
                                        QStringLiteral("TransDate"), QStringLiteral("RefNum"), QStringLiteral("ItemID")};
    const QStringList requestKeyColumns = {QStringLiteral("HospNum"), QStringLiteral("IDNum"), QStringLiteral("LastName")};
    db.triggers = {
        {QStringLiteral("trChargeKeyLineAdded"), QStringLiteral("tbVestrelCharges"), Event::Insert, {}, lineKeysAdded},
        {QStringLiteral("trChargeKeyLineChanged"), QStringLiteral("tbVestrelCharges"), Event::Update, lineKeyColumns,
         lineKeysGone + QLatin1Char(' ') + lineKeysAdded},
        {QStringLiteral("trChargeKeyLineRemoved"), QStringLiteral("tbVestrelCharges"), Event::Delete, {}, lineKeysGone},
        {QStringLiteral("trChargeKeyRequestAdded"), QStringLiteral("tbVestrelRequest"), Event::Insert, {}, requestKeysAdded},
        {QStringLiteral("trChargeKeyRequestChanged"), QStringLiteral("tbVestrelRequest"), Event::Update,
         requestKeyColumns, admissionKeys("OLD") + QLatin1Char(' ') + admissionKeys("NEW")},
        {QStringLiteral("trChargeKeyRequestRemoved"), QStringLiteral("tbVestrelRequest"), Event::Delete, {},
         admissionKeys("OLD")},
    };
    // Files before version 22 get the keys of the lines they hold.
    db.migrations << platform::Migration{22, [lineKeys, keyColumns](platform::Database &d) {
        d.exec(QStringLiteral("DELETE FROM Vestrel.tbVestrelChargeKey"));
        platform::deriveRows(d, QStringLiteral("Vestrel"), QStringLiteral("tbVestrelChargeKey"), keyColumns,
                             lineKeys(QStringLiteral("1 = 1"), QStringLiteral("Vestrel.")));
    }};

    // The log book of section exams requested for a patient, one row per exam.
    db.tables << platform::TableDef{
        QStringLiteral("tbVestrelLogBook"),
        {serial("LogID"), text("HospNum", 15), text("ItemID", 10), text("Description", 100), text("SectionID", 4),
         text("DoctorID", 10), text("UserID", 20), datetime("TransDate")},
        {QStringLiteral("LogID")},
        {{QStringLiteral("ixVestrelLogBookHospNum"), {QStringLiteral("HospNum"), QStringLiteral("TransDate")}, false}}};

    // Out-patient consultations.
    db.tables << platform::TableDef{
        QStringLiteral("tbVestrelConsultation"),
        {serial("ConsultationID"), text("HospNum", 15), text("ControlNum", 20), text("LastName", 30),
         text("FirstName", 30), text("MiddleName", 30), text("AccountNum", 20), text("History", 40),
         text("Findings", 40), text("Diagnosis", 40), text("Treatment", 40), text("Workup", 40),
         text("Disposition", 40), text("DoctorID", 10), text("UserID", 20), datetime("TransDate")},
        {QStringLiteral("ConsultationID")},
        {{QStringLiteral("ixVestrelConsultationHospNum"), {QStringLiteral("HospNum")}, false},
         {QStringLiteral("ixVestrelConsultationControlNum"), {QStringLiteral("ControlNum")}, false}}};

    // The department's own patient records (patients not in the hospital's
    // master file); PatientID is drawn from the "VesPatient" counter.
    db.tables << platform::TableDef{
        QStringLiteral("tbVestrelPatient"),
        {text("PatientID", 15), text("LastName", 30), text("FirstName", 30), text("MiddleName", 30),
         text("CompanyCode", 20), text("Street", 30), text("Barangay", 30), text("ZipCode", 15), text("Sex", 1),
         datetime("BirthDate"), text("CivilStatus", 1), text("Occupation", 30), integer("Age"), text("TelNum", 15),
         text("SSS", 15), text("NationalityID", 15), text("Spouse", 40), text("Father", 40), text("Mother", 40),
         text("UserID", 20), datetime("TransDate")},
        {QStringLiteral("PatientID")},
        {{QStringLiteral("ixVestrelPatientName"), {QStringLiteral("LastName"), QStringLiteral("FirstName")}, false,
          {QStringLiteral("LastName"), QStringLiteral("FirstName")}}}};

    // Out-patient request records: the patient's personal data, the visit,
    // the request and one requested item, as the request record class saves
    // and loads them (every value as the client holds it, text). RecordID
    // orders a patient's records; UserID is who saved the row.
    {
        QList<platform::ColumnDef> columns{serial("RecordID")};
        for (const char *name : {"HospNum", "IDNum", "ControlNum", "LastName", "FirstName", "MiddleName", "Sex",
                                 "CivilStatus", "Birthdate", "Age", "Street", "Barangay", "Town", "Nationality",
                                 "TelNumber", "Spouse", "Father", "Mother", "WorkStat", "SSS", "CompanyCode",
                                 "RequestNum", "OPDNum", "OPDDate", "TransNum", "Transdate", "RequestDoctor",
                                 "ReqStatus", "RecStatus", "RefNum", "ItemCode", "ItemDesc", "UserID"})
            columns << text(name);
        db.tables << platform::TableDef{QStringLiteral("tbVesRequestRecord"),
                                        columns,
                                        {QStringLiteral("RecordID")},
                                        {{QStringLiteral("ixVesRequestRecordHospNum"), {QStringLiteral("HospNum")}, false},
                                         {QStringLiteral("ixVesRequestRecordLastName"), {QStringLiteral("LastName")}, false,
                                          {QStringLiteral("LastName")}}}};
    }

    // The item lists of the hospital edition's record, one row of its grids
    // per item in SequenceNum order: the questionnaire's conditions, the
    // physical-examination findings with each one's default finding, and the
    // X-ray, ECG and laboratory examinations.
    const QStringList itemLists = {QStringLiteral("tbFileMedHistory"), QStringLiteral("tbFileFindings"),
                                   QStringLiteral("tbFileOthers")};
    for (const QString &list : itemLists) {
        QList<platform::ColumnDef> columns{integer("SequenceNum"), text("Description", 100)};
        if (list == QLatin1String("tbFileFindings"))
            columns << text("Results", 50);
        db.tables << platform::TableDef{list, columns, {QStringLiteral("SequenceNum")}, {}};
    }
    // The lists are reference rows: an older file gets them too.
    db.migrations << platform::Migration{12, [itemLists](platform::Database &d) {
        for (const QString &list : itemLists)
            server::loadSeedTable(d, QStringLiteral("Vestrel"), list);
    }};
    // Requests found by a name anywhere in the last name ("-CRUZ"), from an
    // index where the engine has one.
    db.migrations << platform::Migration{19, [](platform::Database &d) {
        d.dialect().createContainsIndex(d, QStringLiteral("Vestrel"), QStringLiteral("tbVestrelRequest"),
                                        QStringLiteral("LastName"), QStringLiteral("ixVestrelRequestNameAnywhere"));
    }};

    // The examination result and medical-history stores of the Vestrel database: their columns
    // live with their records (server/records), their list in results/.
    for (const server::results::ResultStore &store :
         server::results::resultStores() + server::results::historyStores() + server::results::recordStores())
        if (store.record->database.compare(db.name, Qt::CaseInsensitive) == 0)
            db.tables << store.record->tableDef();
    // Rows stored before keep their admission number, with an empty slip.
    db.migrations << platform::Migration{20, [](platform::Database &d) {
        for (const server::results::ResultStore &store :
             server::results::resultStores() + server::results::recordStores())
            if (store.record->perRequest && store.record->database.compare(QLatin1String("Vestrel"), Qt::CaseInsensitive) == 0)
                platform::rebuildTable(d, store.record->database, store.record->tableDef());
    }};

    return db;
}

}  // namespace server::schemas
