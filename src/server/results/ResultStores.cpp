/*
 * Binds every examination, history and hospital-edition store to a save procedure and serves the
 * result views and inquiries read from those stores. The three store lists are function-local
 * statics, so registerResultProcedures can capture pointers to their entries. saveResult maps a
 * call's positional values onto the record's numbered columns. It then either upserts the row by
 * its key, or, for a per-request store, reads and compares the Revision inside one transaction
 * before it updates or inserts. The view and inquiry functions build their SQL from a store's
 * table, key, date, remarks and doctor columns.
 */
#include "server/results/ResultStores.h"

#include <QDateTime>

#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/ResultSearches.h"
#include "server/Worklist.h"
#include "server/procedures/Keys.h"
#include "server/records/BraskExamination.h"
#include "server/records/DunmorExamination.h"
#include "server/records/EarlierExamination.h"
#include "server/records/GeneralExamination.h"
#include "server/records/HospitalEditionRecords.h"
#include "server/records/MedicalHistories.h"
#include "server/records/OtherCountryExamination.h"
#include "server/records/SelbrookExamination.h"
#include "server/records/TaiwanExamination.h"
#include "server/records/QuayloExamination.h"

namespace server::results {

using platform::Database;
using platform::DbError;
using platform::Recordset;

// Order matters: viewResultOfType tries the stores of one form type in list order, so the live
// general sheet (type 0) is read before the earlier one.
const QList<ResultStore> &resultStores()
{
    // One line per examination family: its result type, save procedure and record.
    static const QList<ResultStore> stores = [] {
        // viewedExaminer and viewedDeptHead name the columns joined to BUILD_FILE.tbCoDoctor,
        // which makes viewResult return ExaminerName and DeptHeadName and companyResults return
        // doctor names.
        auto withDoctors = [](ResultStore store, const char *examiner, const char *deptHead) {
            store.viewedExaminer = QString::fromLatin1(examiner);
            store.viewedDeptHead = QString::fromLatin1(deptHead);
            return store;
        };
        // A client company's store, listed by the company result inquiry.
        auto ofCompany = [](ResultStore store, const char *company, const char *date, const char *remarks) {
            // A non-empty companyCode is what registerResultProcedures registers for the company
            // inquiry. dateColumn orders and labels companyResults, and an empty remarksColumn (as
            // for Dunmor) makes the remarks column ''.
            store.companyCode = QString::fromLatin1(company);
            store.dateColumn = QString::fromLatin1(date);
            store.remarksColumn = QString::fromLatin1(remarks);
            return store;
        };
        return QList<ResultStore>{
            {QStringLiteral("0"), QStringLiteral("VESTREL..spVes_SavePhysicalExamination"), &records::generalExamination()},
            ofCompany(withDoctors({QStringLiteral("1"), QStringLiteral("VESTREL..spVes_SavePEDunmor"),
                                   &records::dunmorExamination()},
                                  "MedicalExaminer", "DepartmentHead"),
                      "D2", "Transdate", ""),
            // The inquiry grid's remarks are the only road back into the Selbrook window.
            ofCompany(withDoctors({QStringLiteral("2"), QStringLiteral("VESTREL..spVes_SavePESelbrook"),
                                   &records::selbrookExamination()},
                                  "MedicalExaminer", "DepartmentHead"),
                      "S9", "Transdate", "Remarks"),
            ofCompany(withDoctors({QStringLiteral("3"), QStringLiteral("VESTREL..spVes_SavePEQuaylo"),
                                   &records::quayloExamination()},
                                  "Examiner", "DeptHead"),
                      "QUAY", "Transdate", "Remarks"),
            // The earlier general sheet shares the type; the view reads it when the live store has no row.
            {QStringLiteral("0"), QStringLiteral("VESTREL..spVes_SavePEResult"), &records::earlierExamination()},
            ofCompany(withDoctors({QStringLiteral("4"), QStringLiteral("VESTREL..spVes_SavePEBrask"),
                                   &records::braskExamination()},
                                  "MedicalExaminer", "DepartmentHead"),
                      "B19", "Transdate", "Remarks"),
            ofCompany(withDoctors({QStringLiteral("6"), QStringLiteral("VesTrel..spVes_SavePEOtherCountry"),
                                   &records::otherCountryExamination()},
                                  "Examiner", "DeptHead"),
                      "OTHE", "ResultDate", "Remarks"),
            // No company lists it: the result inquiry lists a patient's Taiwan results (selector '8').
            ofCompany(withDoctors({QStringLiteral("5"), QStringLiteral("VESTREL..spVes_SavePETaiwan"),
                                   &records::taiwanExamination()},
                                  "Examiner", "DeptHead"),
                      "", "ExamDate", "Remarks"),
        };
    }();
    return stores;
}

const QList<ResultStore> &historyStores()
{
    // One line per questionnaire: its form type, save procedure and record.
    static const QList<ResultStore> stores = [] {
        // Every history store is keyed by HospNum. saveResult refuses a save with an empty key
        // using the message given here.
        auto history = [](const char *type, const char *procedure, const records::RecordDef &record) {
            return ResultStore{QString::fromLatin1(type), QString::fromLatin1(procedure), &record,
                               QStringLiteral("HospNum"), QStringLiteral("the patient has no hospital number")};
        };
        // The other-country entry has an empty form type, which storeIn never matches, so it is
        // reached only through its save procedure.
        return QList<ResultStore>{
            history("0", "VESTREL..spVes_SaveMedHistory", records::generalMedicalHistory()),
            history("3", "VESTREL..spVes_SaveMedHistQuaylo", records::quayloMedicalHistory()),
            history("4", "VESTREL..spVes_SaveMedHistBrask", records::braskMedicalHistory()),
            history("5", "VESTREL..spVes_SaveMedHistTaiwan", records::taiwanMedicalHistory()),
            // Read from its table by the other-country history record: no form type finds it.
            history("", "VesTrel..spVes_SaveMedHistOtherCountry", records::otherCountryMedicalHistory()),
        };
    }();
    return stores;
}

const QList<ResultStore> &recordStores()
{
    // These entries have a null form type, so they are found only by their save procedure names.
    static const QList<ResultStore> stores = {
        {QString(), QStringLiteral("Vestrel..spVes_SaveMedicalHistoryTVN"), &records::medicalHistoryTVN()},
        {QString(), QStringLiteral("Vestrel..spVes_SavePhysicalExamTVN"), &records::physicalExamTVN()},
        {QString(), QStringLiteral("Vestrel..spVes_SavePhyExamTVNOthers"), &records::phyExamOthersTVN()},
    };
    return stores;
}

// Only the requested type is trimmed, stored types are compared as written, and an empty stored
// type never matches. " 3 " finds the Quaylo store, and the first match wins.
static const ResultStore *storeIn(const QList<ResultStore> &stores, const QString &formType)
{
    for (const ResultStore &s : stores)
        if (!s.formType.isEmpty() && s.formType == formType.trimmed())
            return &s;
    return nullptr;
}

const ResultStore *storeOfType(const QString &formType)
{
    return storeIn(resultStores(), formType);
}

namespace {

// Returns the numbered columns, placeholders included, with unnumbered and own columns left out.
// Entry i therefore matches value i of the save call; for Taiwan there are 69 entries.
QList<const records::RecordColumn *> valueColumns(const ResultStore &store)
{
    QList<const records::RecordColumn *> out;
    for (const records::RecordColumn &c : store.record->columns)
        if (c.position > 0)
            out << &c;
    return out;
}

QString procedureName(const ResultStore &store)
{
    // Keeps the text after the last dot: "VESTREL..spVes_SavePETaiwan" gives "spVes_SavePETaiwan".
    return store.saveProcedure.section(QLatin1Char('.'), -1);
}

// A value's text as its column stores it.
QVariant columnValue(const ResultStore &store, int position, const platform::ColumnDef &column, const QString &text)
{
    // Every refusal names the procedure, the value's position, the column, the reason and the text
    // as given.
    auto refuse = [&](const QString &what) {
        return DbError(QStringLiteral("%1: value %2 (%3) %4: \"%5\".")
                           .arg(procedureName(store))
                           .arg(position)
                           .arg(column.name, what, text));
    };
    switch (column.type) {
    case platform::ColType::Int:
    case platform::ColType::BigInt: {
        // An empty number is stored as NULL.
        if (text.trimmed().isEmpty())
            return QVariant();
        bool ok = false;
        // The text is trimmed first, so " 42 " gives 42; "4.5" or "4a" is refused.
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw refuse(QStringLiteral("is not a whole number"));
        return n;
    }
    case platform::ColType::Date:
    case platform::ColType::DateTime: {
        if (text.trimmed().isEmpty())
            return QVariant();
        // Only this one format is accepted; any other layout is refused rather than guessed.
        const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy"));
        if (!d.isValid())
            throw refuse(QStringLiteral("is not a date (MM/dd/yyyy)"));
        // A DateTime column receives midnight at the start of that day.
        return column.type == platform::ColType::Date ? QVariant(d) : QVariant(d.startOfDay());
    }
    default:
        // An empty box is stored as an empty text, not as null: a flag read from it is then "no", not unknown.
        return text.isNull() ? QStringLiteral("") : text;
    }
}

}  // namespace

// Returns the trimmed slip only for a per-request store, a walk-in key and a non-empty slip.
// Otherwise it returns "", so an admission is always stored and found under TransNum ''.
QString requestSlip(const ResultStore &store, const QString &key, const QString &slip)
{
    // Never null: a null text would be bound as NULL and match nothing.
    if (!store.record->perRequest || !server::procedures::isWalkIn(key) || slip.trimmed().isEmpty())
        return QStringLiteral("");
    return slip.trimmed();
}

// Converts each value to its column's type, checks the key and the placeholders, and writes
// nothing unless every value passes.
void saveResult(Database &db, const ResultStore &store, const QVariantList &args)
{
    const QList<const records::RecordColumn *> columns = valueColumns(store);
    // A per-request save may carry two extra values, the slip and the revision the window opened.
    // For Selbrook, 92 values are accepted plain and 94 are guarded; 93 is refused.
    const bool guarded = store.record->perRequest && args.size() == columns.size() + 2;
    if (args.size() != columns.size() && !guarded)
        throw DbError(QStringLiteral("%1 takes %2 values; %3 were given.")
                          .arg(procedureName(store))
                          .arg(columns.size())
                          .arg(args.size()));
    QStringList names;
    QVariantList bound;
    QString key;
    for (int i = 0; i < columns.size(); ++i) {
        const platform::ColumnDef &c = columns.at(i)->def;
        const QString text = platform::toText(args.at(i));
        if (!columns.at(i)->kept) {
            // A place of the call that carries nothing: a value there would be lost.
            if (!text.isEmpty())
                throw DbError(QStringLiteral("%1: value %2 must be empty: \"%3\"; nothing was saved.")
                                  .arg(procedureName(store))
                                  .arg(columns.at(i)->position)
                                  .arg(text));
            continue;
        }
        // The key column is found by comparing names without regard to case against store.key.
        const bool isKey = c.name.compare(store.key, Qt::CaseInsensitive) == 0;
        if (isKey && text.trimmed().isEmpty())
            throw DbError(QStringLiteral("%1: %2; nothing was saved.").arg(procedureName(store), store.keyMissing));
        if (isKey)
            key = text.trimmed();
        names << c.name;
        // The key is stored trimmed, as the view looks it up.
        bound << columnValue(store, columns.at(i)->position, c, isKey ? text.trimmed() : text);
    }
    if (!store.record->perRequest) {
        // A store that is not per-request is written by one statement keyed on store.key alone; no
        // revision is read or compared.
        db.exec(db.dialect().upsertSql(store.record->qualifiedTable(), names, {store.key}), bound);
        return;
    }
    // An unguarded save passes a null slip, so requestSlip gives "" and the row is stored with
    // TransNum ''.
    const QString slip = requestSlip(store, key, guarded ? platform::toText(args.at(columns.size())) : QString());
    if (server::procedures::isWalkIn(key) && slip.isEmpty())
        // Said in the words of the windows that save it: their boxes "ID No." and "Transaction No.".
        throw DbError(QStringLiteral("Every walk-in has the ID No. \"WALKIN\"; without the Transaction No. of "
                                     "the walk-in's request the examination cannot be told from another's. "
                                     "Nothing was saved."));
    const QString table = store.record->qualifiedTable();
    // The same condition serves the read and the update, with key and slip bound in that order.
    const QString keyWhere = QStringLiteral("%1 = ? AND %2 = ?").arg(store.key, QLatin1String(records::kRequestSlipColumn));
    const QString who = slip.isEmpty() ? QStringLiteral("ID No. %1").arg(key)
                                       : QStringLiteral("ID No. %1, Transaction No. %2").arg(key, slip);
    // Every throw below leaves before tx.commit(), so nothing written after this point is
    // committed.
    platform::Transaction tx(db);
    // Read and written in one transaction; the update below only touches the
    // revision read, so a save that committed meanwhile is never overwritten.
    const Recordset current = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                           .arg(QLatin1String(records::kRevisionColumn), table, keyWhere),
                                       {key, slip});
    // An unguarded save skips these comparisons, but the update still checks the revision it just
    // read.
    if (guarded) {
        // The revision the window opened: empty for a sheet opened without a stored result.
        const QString opened = platform::toText(args.at(columns.size() + 1)).trimmed();
        // The window opened an empty sheet, but a row now exists.
        if (opened.isEmpty() && !current.isEmpty())
            throw DbError(QStringLiteral("A result of %1 is stored already (saved since this sheet was opened empty). "
                                         "Nothing was saved: open the examination again to see the stored result.")
                              .arg(who),
                          QString(), DbError::Kind::ChangedElsewhere);
        // The revision opened must equal the stored one: opened "3" against a stored 4 is refused,
        // as is an opened revision whose row has since gone.
        if (!opened.isEmpty() && (current.isEmpty() || current.text(QLatin1String(records::kRevisionColumn)) != opened))
            throw DbError(QStringLiteral("The result of %1 was changed at another workstation since it was opened. "
                                         "Nothing was saved: open it again to see what is stored now.")
                              .arg(who),
                          QString(), DbError::Kind::ChangedElsewhere);
    }
    if (!current.isEmpty()) {
        QStringList sets;
        QVariantList params;
        // The key is left out of SET. The parameters are the new values, then key, slip and the
        // revision read, in the order their placeholders appear.
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(store.key, Qt::CaseInsensitive) != 0) {
                sets << QStringLiteral("%1 = ?").arg(names.at(i));
                params << bound.at(i);
            }
        sets << QStringLiteral("%1 = %1 + 1").arg(QLatin1String(records::kRevisionColumn));
        params << key << slip << current.value(QLatin1String(records::kRevisionColumn));
        // One changed row is required; no rows means the revision moved between the read and the
        // update.
        if (db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 = ?")
                        .arg(table, sets.join(QStringLiteral(", ")), keyWhere, QLatin1String(records::kRevisionColumn)),
                    params)
            != 1)
            throw DbError(QStringLiteral("The result of %1 was changed at another workstation while it was being "
                                         "saved. Nothing was saved: open it again to see what is stored now.")
                              .arg(who),
                          QString(), DbError::Kind::ChangedElsewhere);
    } else {
        names << QString::fromLatin1(records::kRequestSlipColumn) << QString::fromLatin1(records::kRevisionColumn);
        // A new row starts at revision 1, so the first later save needs the opened revision "1".
        bound << slip << 1;
        // If another workstation inserted the same key and slip first, DO NOTHING leaves zero rows
        // changed, and the save is refused.
        if (db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4, %5) DO NOTHING")
                        .arg(table, names.join(QStringLiteral(", ")), server::procedures::placeholders(names.size()),
                             store.key, QLatin1String(records::kRequestSlipColumn)),
                    bound)
            != 1)
            throw DbError(QStringLiteral("A result of %1 was stored at another workstation while this one was being "
                                         "saved. Nothing was saved: open it again to see what is stored now.")
                              .arg(who),
                          QString(), DbError::Kind::ChangedElsewhere);
    }
    tx.commit();
}

// The name of the doctor joined as `alias` from BUILD_FILE.tbCoDoctor, "Last,
// First Middle" as the doctor pick writes it; an unknown code shows no name.
QString doctorName(const char *alias)
{
    // The CASE tests the joined DoctorID, so an unmatched LEFT JOIN yields '' instead of a NULL
    // from the concatenation.
    return QStringLiteral("CASE WHEN %1.DoctorID IS NULL THEN '' ELSE TRIM(%1.LastName) || ', ' || TRIM(%1.FirstName) "
                          "|| ' ' || TRIM(COALESCE(%1.MiddleName, '')) END")
        .arg(QLatin1String(alias));
}

// Looks the row up by the store's key, plus TransNum for a per-request store, where requestSlip
// makes an admission look under ''. A store with doctor columns adds their names through LEFT
// JOINs, so a row without a doctor is still returned.
Recordset viewResult(Database &db, const ResultStore &store, const QString &key, const QString &slip)
{
    QString where = QStringLiteral("A.%1 = ?").arg(store.key);
    QVariantList params{key};
    if (store.record->perRequest) {
        where += QStringLiteral(" AND A.%1 = ?").arg(QLatin1String(records::kRequestSlipColumn));
        params << requestSlip(store, key, slip);
    }
    if (store.viewedExaminer.isEmpty())
        return db.query(QStringLiteral("SELECT * FROM %1 A WHERE %2").arg(store.record->qualifiedTable(), where), params);
    return db.query(QStringLiteral("SELECT A.*, %1 AS \"ExaminerName\", %2 AS \"DeptHeadName\" FROM %3 A "
                                   "LEFT JOIN BUILD_FILE.tbCoDoctor E ON E.DoctorID = A.%4 "
                                   "LEFT JOIN BUILD_FILE.tbCoDoctor H ON H.DoctorID = A.%5 "
                                   "WHERE %6")
                        .arg(doctorName("E"), doctorName("H"), store.record->qualifiedTable(), store.viewedExaminer,
                             store.viewedDeptHead, where),
                    params);
}

// Tells whether a walk-in's request already has a result stored without a slip. It finds the
// hospital number of the walk-in's request by ID number and slip, then counts that form type's
// per-request rows with the same ID number and hospital number and an empty or NULL TransNum. An
// empty form type, an empty slip or an unknown request gives false.
bool hasWalkInResultWithoutSlip(Database &db, const QString &formType, const QString &walkInKey, const QString &slip)
{
    if (formType.trimmed().isEmpty() || slip.trimmed().isEmpty())
        return false;
    // MAX yields a single value even when several requests match, and NULL for none, which
    // toString turns into empty.
    const QString hospNum = db.scalar(QStringLiteral("SELECT MAX(HospNum) FROM Vestrel.tbVestrelRequest "
                                                     "WHERE IDNum = ? AND RefNum = ?"),
                                      {walkInKey.trimmed(), slip.trimmed()})
                                .toString()
                                .trimmed();
    if (hospNum.isEmpty())
        return false;
    for (const ResultStore &s : resultStores()) {
        // Only per-request stores that keep HospNum can be searched this way.
        if (s.formType != formType.trimmed() || !s.record->perRequest || !s.record->column(QStringLiteral("HospNum")))
            continue;
        const int stored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND COALESCE(%3, '') = '' "
                                                    "AND HospNum = ?")
                                         .arg(s.record->qualifiedTable(), s.key, QLatin1String(records::kRequestSlipColumn)),
                                     {walkInKey.trimmed(), hospNum})
                               .toInt();
        if (stored > 0)
            return true;
    }
    return false;
}

Recordset patientNames(Database &db, const QString &hospNum)
{
    // "? <> ''" bound to the same trimmed number returns no rows for an empty number instead of
    // matching rows with an empty HospNum.
    return db.query(QStringLiteral("SELECT LastName, FirstName, MiddleName FROM Patient_Data.tbMaster "
                                   "WHERE ? <> '' AND HospNum = ?"),
                    {hospNum.trimmed(), hospNum.trimmed()});
}

Recordset companyExaminees(Database &db, const ResultStore &store, const QString &lastName)
{
    // A store that keeps no names (the other-country one) lists them from the master file.
    const bool ownNames = store.record->column(QStringLiteral("LastName")) != nullptr;
    // Names come from the store itself (A) when it has LastName; otherwise they come from the
    // master file joined by HospNum (M).
    const QString names = ownNames ? QStringLiteral("A") : QStringLiteral("M");
    const QString join = ownNames ? QString() : QStringLiteral(" JOIN Patient_Data.tbMaster M ON M.HospNum = A.HospNum");
    QVariantList params;
    const QString typed = lastName.trimmed();
    // An empty last name or "-" lists every examinee. Otherwise nameCondition supplies the text
    // that follows the IS NOT NULL test and adds its own parameters.
    const QString condition = typed.isEmpty() || typed == QLatin1String("-")
                                  ? QString()
                                  : server::nameCondition(db, names + QStringLiteral(".LastName"), typed, params);
    // One line per name and hospital number, with the highest control number, fetching one row
    // more than platform::kListLimit.
    return db.query(QStringLiteral("SELECT %1.LastName, %1.FirstName, %1.MiddleName, MAX(A.ControlNum) AS ControlNum, A.HospNum "
                                   "FROM %2 A%3 WHERE A.HospNum IS NOT NULL%4 "
                                   "GROUP BY %1.LastName, %1.FirstName, %1.MiddleName, A.HospNum "
                                   "ORDER BY %1.LastName, %1.FirstName, A.HospNum LIMIT %5")
                        .arg(names, store.record->qualifiedTable(), join, condition)
                        .arg(platform::kListLimit + 1),
                    params);
}

Recordset companyResults(Database &db, const ResultStore &store, const QString &hospNum)
{
    // A store without a remarks column shows '' for every result.
    const QString remarks = store.remarksColumn.isEmpty() ? QStringLiteral("''")
                                                          : QStringLiteral("COALESCE(A.%1, '')").arg(store.remarksColumn);
    // Results are ordered by the store's date column and then its key; an empty hospital number
    // matches nothing.
    return db.query(QStringLiteral("SELECT A.%1 AS \"IDNum\", A.%2 AS \"Examination Date\", %3 AS \"Remarks\", "
                                   "%4 AS \"Medical Examiner\", A.%5 AS \"Examiner\", "
                                   "%6 AS \"Department Head\", A.%7 AS \"DeptHead\", A.TransNum AS \"TransNum\" "
                                   "FROM %8 A "
                                   "LEFT JOIN BUILD_FILE.tbCoDoctor E ON E.DoctorID = A.%5 "
                                   "LEFT JOIN BUILD_FILE.tbCoDoctor H ON H.DoctorID = A.%7 "
                                   "WHERE ? <> '' AND A.HospNum = ? ORDER BY A.%2, A.%1")
                        .arg(store.key, store.dateColumn, remarks, doctorName("E"), store.viewedExaminer,
                             doctorName("H"), store.viewedDeptHead, store.record->qualifiedTable()),
                    {hospNum.trimmed(), hospNum.trimmed()});
}

// Tries each store of the form type in list order and stops at the first that has a row. If all
// are empty, the result is the last matching store's empty view. A type that no store carries is
// refused. Each row then gets the source table's name in kResultStoreColumn.
Recordset viewResultOfType(Database &db, const QString &formType, const QString &key, const QString &slip)
{
    Recordset found;
    const ResultStore *from = nullptr;
    for (const ResultStore &s : resultStores()) {
        if (s.formType != formType.trimmed())
            continue;
        found = viewResult(db, s, key, slip);
        from = &s;
        if (!found.isEmpty())
            break;
    }
    if (!from)
        throw DbError(QStringLiteral("spVes_ViewResult: no result store of form type \"%1\".").arg(formType));
    QStringList columns = found.columns();
    columns << QString::fromLatin1(kResultStoreColumn);
    QVector<QVector<QVariant>> rows;
    // For type "0", a row from the earlier sheet carries that sheet's table name, which isRowOf
    // can tell from the live one.
    for (int r = 0; r < found.recordCount(); ++r)
        rows << (found.row(r) << from->record->table);
    return Recordset(columns, rows);
}

bool isRowOf(const Recordset &rs, const records::RecordDef &record)
{
    // Compares the row's store column with the record's table name without regard to case.
    return rs.text(QString::fromLatin1(kResultStoreColumn)).compare(record.table, Qt::CaseInsensitive) == 0;
}

// The request of each examination a patient's hospital number was registered
// under: an open one before a cancelled one, the newest first. SlipKey is
// what an examination store keeps beside the admission number (a walk-in's
// charge slip, else ""), and RequestRank ranks the requests of each key;
// AdmissionRank ranks every request of an admission number, so a walk-in's
// row stored before the slip was kept finds the newest walk-in request.
static QString requestOfExamination(const QString &where)
{
    // A cancelled request ('C') sorts after any other, and newer requests come first within each
    // group.
    const QString order = QStringLiteral("ORDER BY CASE WHEN COALESCE(Q.Status, '') = 'C' THEN 1 ELSE 0 END, Q.TransDate DESC");
    // SlipKey matches what a per-request store keeps in TransNum: the RefNum for a walk-in, '' for
    // an admission.
    const QString slip = QStringLiteral("CASE WHEN UPPER(Q.IDNum) = 'WALKIN' THEN COALESCE(Q.RefNum, '') ELSE '' END");
    return QStringLiteral("(SELECT Q.*, %2 AS SlipKey, "
                          "ROW_NUMBER() OVER (PARTITION BY Q.IDNum, %2 %3) AS RequestRank, "
                          "ROW_NUMBER() OVER (PARTITION BY Q.IDNum %3) AS AdmissionRank "
                          "FROM Vestrel.tbVestrelRequest Q WHERE %1)")
        .arg(where, slip, order);
}

// The request row R of the examination row A (kept slip or, for a row
// stored before, the admission's newest request).
static QString requestOfRow(const QString &r, const QString &a)
{
    // The first branch pairs a row with the best request of its own slip, or of the admission when
    // both are ''. The second pairs a row stored with an empty TransNum against the best of all
    // its ID number's walk-in requests.
    return QStringLiteral("%1.IDNum = %2.IDNum AND ((%1.SlipKey = %2.TransNum AND %1.RequestRank = 1) "
                          "OR (%2.TransNum = '' AND %1.SlipKey <> '' AND %1.AdmissionRank = 1))")
        .arg(r, a);
}

// An empty ID number returns nothing. A walk-in with a slip is limited to the request with that
// RefNum; any other ID takes its best request. The employer comes from the request when it has
// one, else from the master file.
Recordset masterPatientInformation(Database &db, const QString &idNum, const QString &slip)
{
    // A walk-in's request is the one of its slip; an admission's any of its number.
    const QString walkInSlip = server::procedures::isWalkIn(idNum) && !slip.trimmed().isEmpty() ? slip.trimmed()
                                                                                                : QStringLiteral("");
    // The master's civil status in words, as the Taiwan sheet shows it.
    return db.query(QStringLiteral("SELECT CASE M.Sex WHEN 'M' THEN 'MALE' WHEN 'F' THEN 'FEMALE' ELSE '' END AS \"Sex\", "
                                   "M.Age AS \"Age\", "
                                   "CASE TRIM(M.CivilStatus) WHEN '0' THEN 'CHILD' WHEN '1' THEN 'SINGLE' "
                                   "WHEN '2' THEN 'MARRIED' WHEN '3' THEN 'WIDOW' WHEN '4' THEN 'SEPARATED' "
                                   "WHEN '5' THEN 'DIVORCED' ELSE '' END AS \"CivilStatus\", "
                                   "M.TelNum AS \"TelNumber\", M.Occupation AS \"Occupation\", "
                                   "COALESCE(R.Employer, M.Employer) AS \"Employer\" "
                                   "FROM %1 R JOIN Patient_Data.tbMaster M ON M.HospNum = R.HospNum "
                                   "WHERE R.AdmissionRank = 1")
                        .arg(requestOfExamination(QStringLiteral("Q.IDNum = ? AND ? <> '' AND (? = '' OR Q.RefNum = ?)"))),
                    {idNum.trimmed(), idNum.trimmed(), walkInSlip, walkInSlip});
}

Recordset hospitalRecordsOfPatient(Database &db, const QString &hospNum)
{
    // Lists the hospital-edition rows of the requests registered under this hospital number.
    // Status and Examiner are always ''. TransNum is the request's RefNum for an admission and the
    // row's own slip for a walk-in.
    return db.query(QStringLiteral("SELECT A.IDNum AS \"IDNum\", A.ExamDate AS \"Examination date\", '' AS \"Status\", "
                                   "COALESCE(A.MedicalExamineer, '') AS \"Medical Examiner\", '' AS \"Examiner\", "
                                   "R.AccountNum AS \"AccountNum\", C.Company AS \"Company\", R.HospNum AS \"HospNum\", "
                                   "R.LastName AS \"LastName\", R.FirstName AS \"FirstName\", "
                                   "R.MiddleName AS \"MiddleName\", R.ControlNum AS \"ControlNum\", "
                                   "CASE WHEN R.SlipKey = '' THEN R.RefNum ELSE A.TransNum END AS \"TransNum\" "
                                   "FROM %1 A JOIN %2 R ON %3 "
                                   "LEFT JOIN BUILD_FILE.tbCoCompany C ON C.AccountNum = R.AccountNum "
                                   "ORDER BY R.TransDate, A.IDNum")
                        .arg(records::phyExamOthersTVN().qualifiedTable(),
                             requestOfExamination(QStringLiteral("Q.HospNum = ? AND ? <> ''")),
                             requestOfRow(QStringLiteral("R"), QStringLiteral("A"))),
                    {hospNum.trimmed(), hospNum.trimmed()});
}

Recordset generalResultsOfPatient(Database &db, const QString &hospNum)
{
    // Both general sheets' results. The live sheet's class stands for the
    // status: pending (6) and unfit (7); any other class is fit; no class, no
    // status. The earlier sheet keeps its recommendation code (F, U, P). The
    // live sheet's account and company are its request's.
    const QString ofRequest = QStringLiteral("WHERE C.IDNum = A.IDNum AND C.HospNum = A.HospNum "
                                             "AND (A.TransNum = '' OR C.RefNum = A.TransNum)");
    // A missing doctor gives ''; this name omits the middle name.
    const QString examiner = QStringLiteral("CASE WHEN B.DoctorID IS NULL THEN '' ELSE RTRIM(B.LastName) || ', ' || "
                                            "RTRIM(B.FirstName) END");
    // Column 13 is the result's charge slip: a walk-in's, which keys it, or
    // for an admission the slip of its request (an open one before a
    // cancelled one, the newest first), which the sheets show and the
    // look-up of an admission's result passes over.
    const QString identity = QStringLiteral(
        "A.HospNum AS \"HospNum\", A.LastName AS \"LastName\", "
        "A.FirstName AS \"FirstName\", A.MiddleName AS \"MiddleName\", "
        "A.ControlNum AS \"ControlNum\", "
        "CASE WHEN COALESCE(A.TransNum, '') <> '' OR UPPER(A.IDNum) = 'WALKIN' THEN COALESCE(A.TransNum, '') "
        "ELSE COALESCE((SELECT S.RefNum FROM Vestrel.tbVestrelRequest S WHERE S.IDNum = A.IDNum AND S.HospNum = A.HospNum "
        "ORDER BY CASE WHEN COALESCE(S.Status, '') = 'C' THEN 1 ELSE 0 END, S.TransDate DESC LIMIT 1), '') END "
        "AS \"TransNum\"");
    // The live sheet's rows come first in the UNION ALL and its aliases name the columns. Results
    // are sorted by date (column 2) and then ID (column 1). A live row with an empty TransNum
    // takes the highest account of any request of its ID and hospital number; a walk-in row takes
    // that of its own slip.
    return db.query(
        QStringLiteral("SELECT * FROM ("
                       "SELECT A.IDNum AS \"IDNum\", A.ExamDate AS \"Examination date\", "
                       "CASE WHEN A.Class = '6' THEN 'PENDING' WHEN A.Class = '7' THEN 'UNFIT' "
                       "WHEN A.Class IN ('0', '1', '2', '3', '4', '5') THEN 'FIT' ELSE '' END AS \"Status\", "
                       "%1 AS \"Medical Examiner\", A.MedicalExaminer AS \"Examiner\", "
                       "(SELECT MAX(C.AccountNum) FROM Vestrel.tbVestrelRequest C %2) AS \"AccountNum\", "
                       "(SELECT MAX(D.Company) FROM Vestrel.tbVestrelRequest C JOIN BUILD_FILE.tbCoCompany D "
                       "ON D.AccountNum = C.AccountNum %2) AS \"Company\", %3 "
                       "FROM %4 A LEFT JOIN BUILD_FILE.tbCoDoctor B ON B.DoctorID = A.MedicalExaminer "
                       "WHERE A.HospNum = ? "
                       "UNION ALL "
                       "SELECT A.IDNum, A.Transdate, "
                       "CASE A.Recommend WHEN 'F' THEN 'FIT' WHEN 'U' THEN 'UNFIT' WHEN 'P' THEN 'PENDING' ELSE '' END, "
                       "%1, A.Examiner, A.AccountNum, "
                       "(SELECT MAX(D.Company) FROM BUILD_FILE.tbCoCompany D WHERE D.AccountNum = A.AccountNum), %3 "
                       "FROM %5 A LEFT JOIN BUILD_FILE.tbCoDoctor B ON B.DoctorID = A.Examiner "
                       "WHERE A.HospNum = ?) R "
                       "ORDER BY 2, 1")
            .arg(examiner, ofRequest, identity, records::generalExamination().qualifiedTable(),
                 records::earlierExamination().qualifiedTable()),
        {hospNum.trimmed(), hospNum.trimmed()});
}

// Each non-empty filter narrows both general sheets alike. Rows are grouped by name and hospital
// number, with the highest control number and latest date, fetching one row more than
// platform::kListLimit.
Recordset generalExaminees(Database &db, const QString &lastName, const QString &firstName, const QString &hospNum)
{
    QVariantList params;
    QString where;
    const QString last = lastName.trimmed(), first = firstName.trimmed(), hosp = hospNum.trimmed();
    if (!last.isEmpty())
        where += server::nameCondition(db, QStringLiteral("A.LastName"), last, params);
    if (!first.isEmpty())
        where += server::nameCondition(db, QStringLiteral("A.FirstName"), first, params);
    if (!hosp.isEmpty()) {
        where += QStringLiteral(" AND A.HospNum = ?");
        params << hosp;
    }
    // The same text serves both sheets; only the date column and the table differ.
    const QString one = QStringLiteral("SELECT A.LastName, A.FirstName, A.MiddleName, A.ControlNum, A.HospNum, %1 AS TransDate "
                                       "FROM %2 A WHERE A.HospNum IS NOT NULL") + where;
    // The filter's parameters appear once in each branch of the UNION ALL, so they are bound
    // twice.
    const QVariantList both = params + params;
    return db.query(QStringLiteral("SELECT LastName AS \"Lastname\", FirstName AS \"Firstname\", "
                                   "MiddleName AS \"Middlename\", MAX(ControlNum) AS \"ControlNum\", HospNum AS \"HospNum\", "
                                   "MAX(TransDate) AS \"TransDate\" FROM (%1 UNION ALL %2) E "
                                   "GROUP BY LastName, FirstName, MiddleName, HospNum "
                                   "ORDER BY LastName, FirstName, HospNum LIMIT %3")
                        .arg(one.arg(QStringLiteral("A.ExamDate"), records::generalExamination().qualifiedTable()),
                             one.arg(QStringLiteral("A.Transdate"), records::earlierExamination().qualifiedTable()))
                        .arg(platform::kListLimit + 1),
                    both);
}

void registerResultProcedures()
{
    // Each save procedure captures a pointer into a function-local static list. The lists are
    // never changed after they are built, so the pointers stay valid.
    auto &procedures = platform::Procedures::instance();
    QList<const ResultStore *> stores;
    for (const QList<ResultStore> *list : {&resultStores(), &historyStores(), &recordStores()})
        for (const ResultStore &store : *list)
            stores << &store;
    for (const ResultStore *s : stores) {
        procedures.add(
            s->saveProcedure,
            [s](Database &db, const QVariantList &args) {
                // Every store's save runs saveResult and returns an empty recordset.
                saveResult(db, *s, args);
                return Recordset();
            },
            platform::Procedures::Access::Writes);
    }
    // (result form type, key[, the walk-in's charge slip])
    procedures.add(QStringLiteral("VESTREL..spVes_ViewResult"), [](Database &db, const QVariantList &args) {
        // The key is trimmed here; the slip is passed as given, since requestSlip trims it.
        return viewResultOfType(db, platform::argText(args, 0), platform::argText(args, 1).trimmed(),
                                platform::argText(args, 2));
    });
    // (form type, hospital number): the patient's history on that form; none for an empty number.
    procedures.add(QStringLiteral("VESTREL..spVes_SearchMedicalHistory"), [](Database &db, const QVariantList &args) {
        const QString type = platform::argText(args, 0);
        const ResultStore *store = storeIn(historyStores(), type);
        if (!store)
            throw DbError(QStringLiteral("spVes_SearchMedicalHistory: no medical history of form type \"%1\".").arg(type));
        const QString hospNum = platform::argText(args, 1).trimmed();
        // An empty hospital number returns an empty recordset without a query. The view uses the
        // store's default slip.
        return hospNum.isEmpty() ? Recordset() : viewResult(db, *store, hospNum);
    });
    // (hospital number): the examinee's names for a loaded examination.
    procedures.add(QStringLiteral("Vestrel..spVes_SearchPatientsInfo"), [](Database &db, const QVariantList &args) {
        return patientNames(db, platform::argText(args, 0));
    });
    // (ID number[, a walk-in's charge slip]): the patient's particulars of the hospital-edition record.
    procedures.add(QStringLiteral("Vestrel..spVes_LoadMasterPatientInformation"),
                   [](Database &db, const QVariantList &args) {
                       return masterPatientInformation(db, platform::argText(args, 0), platform::argText(args, 1));
                   });
    // The client stores, for the company result inquiry.
    for (const ResultStore &store : resultStores()) {
        // Stores without a company code, such as the general and Taiwan ones, are not listed by
        // the company inquiry.
        if (store.companyCode.isEmpty())
            continue;
        const ResultStore *s = &store;
        server::registerCompanyResultStore(
            store.companyCode,
            {[s](Database &db, const QVariantList &args) { return companyExaminees(db, *s, platform::argText(args, 2)); },
             [s](Database &db, const QVariantList &args) { return companyResults(db, *s, platform::argText(args, 3)); }});
    }
    // The result inquiry lists a patient's general results again after a re-open.
    server::registerSearchResultSelector(QStringLiteral("4"), [](Database &db, const QVariantList &args) {
        // The patient's hospital number is value 3 of the selector's call.
        return generalResultsOfPatient(db, platform::argText(args, 3));
    });
    // (last, first, hospital number): the examinees of both general sheets.
    procedures.add(QStringLiteral("VESTREL..spVes_SearchGeneralExaminees"), [](Database &db, const QVariantList &args) {
        return generalExaminees(db, platform::argText(args, 0), platform::argText(args, 1), platform::argText(args, 2));
    });
    // The Quaylo inquiry: '5' its examinees by last name, '6' a patient's results.
    server::registerSearchResultSelector(QStringLiteral("5"), [](Database &db, const QVariantList &args) {
        // Form type "3" is the Quaylo store in resultStores. Its examinee search takes the last
        // name as value 1, unlike the company inquiry.
        return companyExaminees(db, *storeOfType(QStringLiteral("3")), platform::argText(args, 1));
    });
    server::registerSearchResultSelector(QStringLiteral("6"), [](Database &db, const QVariantList &args) {
        return companyResults(db, *storeOfType(QStringLiteral("3")), platform::argText(args, 3));
    });
    server::registerSearchResultSelector(QStringLiteral("9"), [](Database &db, const QVariantList &args) {
        // Selector '9' lists a patient's hospital-edition records by the hospital number in value
        // 3.
        return hospitalRecordsOfPatient(db, platform::argText(args, 3));
    });
}

}  // namespace server::results
