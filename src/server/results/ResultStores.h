#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/db/Recordset.h"
#include "server/records/Record.h"

namespace platform {
class Database;
}

// The stores of examination results: one stored row per examination, keyed
// by its ID number, written by the form's save procedure (its values in the
// record's column order, as text) and read back by
// VESTREL..spVes_ViewResult with the form's result type.
namespace server::results {

struct ResultStore {
    QString formType;       // the result form type of spVes_ViewResult ("0")
    QString saveProcedure;  // "VESTREL..spVes_SavePhysicalExamination"
    const records::RecordDef *record = nullptr;  // numbered columns in value order; the key among them
    QString key = QStringLiteral("IDNum");
    QString keyMissing = QStringLiteral("the examination has no ID number");  // refusal of an empty key
    // The columns of the examiner's and the department head's doctor codes
    // whose names spVes_ViewResult adds as ExaminerName and DeptHeadName
    // ("Last, First Middle"); empty: the stored row as it stands.
    QString viewedExaminer;
    QString viewedDeptHead;
    // A client company's store, listed by VESTREL..spVes_SearchCompanyResult
    // under its company code; empty: no company lists it.
    QString companyCode;
    QString dateColumn;      // the examination date the results list shows
    QString remarksColumn;   // the remarks it shows; empty: none kept
    // (the doctors it shows are viewedExaminer and viewedDeptHead)
};

// Every store, one entry per examination family (ResultStores.cpp).
const QList<ResultStore> &resultStores();
const ResultStore *storeOfType(const QString &formType);

// The stores of medical histories: one row per hospital number and form,
// written by the questionnaire's save procedure and read by
// VESTREL..spVes_SearchMedicalHistory(type, hospital number), which
// dispatches on the form type.
const QList<ResultStore> &historyStores();

// The stores of records that read their own table by ID number (the
// hospital edition's three): saved as any store, viewed by no type.
const QList<ResultStore> &recordStores();

// A save: the store's values in order and text form (dates "MM/dd/yyyy",
// truth values "1"/"0", an empty text null in a number or date column).
// Refuses a wrong count, a value its column cannot hold and an empty key;
// the key is stored trimmed; saving a key again updates its row.
// An examination store (records::RecordDef::perRequest) takes two more
// arguments after the values, as the windows send them: the request's
// charge slip ("Transaction No.", which keys a walk-in's examination; a
// walk-in's save without it is refused) and the revision of the stored row
// the window opened ("" for none). Such a save is refused when a row was
// stored since a window opened empty, or when the row is not at the
// revision opened; the check and the write are one transaction.
void saveResult(platform::Database &db, const ResultStore &store, const QVariantList &args);
// The slip that keys the examination of `key` in the store: the given one
// for a walk-in, "" for an admission and for a store keyed otherwise.
QString requestSlip(const ResultStore &store, const QString &key, const QString &slip);
// The name of the doctor joined as BUILD_FILE.tbCoDoctor `alias`, "Last, First
// Middle" as the doctor pick writes it; '' for an unknown code.
QString doctorName(const char *alias);
// True when a store of the form type holds, for the patient of the
// walk-in request whose charge slip is `slip`, a walk-in's examination
// stored without a slip (saved before each walk-in's examination was kept
// under its own): it opens from no walk-in's request, only from the
// result inquiry, which lists it without a Transaction No.
bool hasWalkInResultWithoutSlip(platform::Database &db, const QString &formType, const QString &walkInKey,
                                const QString &slip);
// The stored row of a key (no row when none is stored); a walk-in's row by
// its request's charge slip.
platform::Recordset viewResult(platform::Database &db, const ResultStore &store, const QString &key,
                               const QString &slip = {});
// VESTREL..spVes_ViewResult: the row of the first store of the type that
// holds the key, stores in list order (type "0": the general sheet's, then
// the earlier sheet's), with the column ResultStore naming the store's
// table, so a loader refuses a row of another sheet. An unknown type is refused.
inline constexpr const char *kResultStoreColumn = "ResultStore";
platform::Recordset viewResultOfType(platform::Database &db, const QString &formType, const QString &key,
                                     const QString &slip = {});
// Whether the current row of such a result came from the record's store.
bool isRowOf(const platform::Recordset &rs, const records::RecordDef &record);

// Registers every store's save procedure, VESTREL..spVes_ViewResult and
// VESTREL..spVes_SearchMedicalHistory.
void registerResultProcedures();

// VESTREL..spVes_SearchPatientsInfo(hospital number): the patient's
// LastName, FirstName and MiddleName; no row for an unknown or empty number.
platform::Recordset patientNames(platform::Database &db, const QString &hospNum);
// VESTREL..spVes_SearchCompanyResult over a client store (selector,
// company code, last name, hospital number). Selector '0': its examinees
// whose last name begins with the one given (all when none), by name:
// LastName, FirstName, MiddleName, ControlNum, HospNum. Selector '1': its
// results of one hospital number, oldest first: IDNum, "Examination Date",
// Remarks, "Medical Examiner" (name), Examiner (code), "Department Head"
// (name), DeptHead (code), TransNum (the walk-in's charge slip that keys
// the row beside its IDNum, else ""); names "Last, First Middle".
platform::Recordset companyExaminees(platform::Database &db, const ResultStore &store, const QString &lastName);
platform::Recordset companyResults(platform::Database &db, const ResultStore &store, const QString &hospNum);

// Vestrel..spVes_LoadMasterPatientInformation(ID number): Sex ("MALE",
// "FEMALE"), Age, CivilStatus ("SINGLE", "MARRIED"), TelNumber, Occupation
// of the master record of the examination's request, and the request's
// Employer (the master record's while the request has none); no row for an
// unknown or empty number.
// A walk-in's request is the one of its charge slip (`slip`).
platform::Recordset masterPatientInformation(platform::Database &db, const QString &idNum, const QString &slip = {});
// Selector '9' of VESTREL..spVes_SearchResult: the patient's stored
// hospital-edition records, oldest first, in the inquiry's result columns
// with the charge slip of its request in column 13 (TransNum; for a
// walk-in the one that keys the record, "" for a record stored before
// walk-ins were kept apart).
platform::Recordset hospitalRecordsOfPatient(platform::Database &db, const QString &hospNum);

// Selector '4' of VESTREL..spVes_SearchResult: the patient's stored general
// examinations of both sheets, oldest first, in the inquiry's result
// columns, with the charge slip in column 13 (TransNum) as the hospital
// records: a walk-in's own, an admission's that of its request.
platform::Recordset generalResultsOfPatient(platform::Database &db, const QString &hospNum);
// VESTREL..spVes_SearchGeneralExaminees(last name, first name, hospital
// number; trimmed, "" not given): the patients of both general sheets'
// stored examinations, by name, in the columns of the seafarer examinee
// search (Lastname, Firstname, Middlename, ControlNum, HospNum, TransDate),
// so the inquiry's patient list reads them alike; as that search, nothing
// given lists the first of them by name, one more than the list shows so
// it can say that more matched.
platform::Recordset generalExaminees(platform::Database &db, const QString &lastName, const QString &firstName,
                                     const QString &hospNum);

}  // namespace server::results
