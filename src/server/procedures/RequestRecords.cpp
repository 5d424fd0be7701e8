#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"
#include "server/procedures/Keys.h"

// The out-patient request records (Vestrel.tbVesRequestRecord): listed by
// last name, saved one requested item a row, loaded by hospital number.
namespace server::procedures {

using platform::Database;
using platform::DbError;
using platform::Procedures;
using platform::Recordset;

namespace {

// The saved values in the order the record class sends them.
const QStringList &savedColumns()
{
    static const QStringList columns{
        QStringLiteral("HospNum"),     QStringLiteral("IDNum"),       QStringLiteral("ControlNum"),
        QStringLiteral("LastName"),    QStringLiteral("FirstName"),   QStringLiteral("MiddleName"),
        QStringLiteral("Sex"),         QStringLiteral("CivilStatus"), QStringLiteral("Birthdate"),
        QStringLiteral("Age"),         QStringLiteral("Street"),      QStringLiteral("Barangay"),
        QStringLiteral("Town"),        QStringLiteral("Nationality"), QStringLiteral("TelNumber"),
        QStringLiteral("Spouse"),      QStringLiteral("Father"),      QStringLiteral("Mother"),
        QStringLiteral("WorkStat"),    QStringLiteral("SSS"),         QStringLiteral("CompanyCode"),
        QStringLiteral("RequestNum"),  QStringLiteral("OPDNum"),      QStringLiteral("OPDDate"),
        QStringLiteral("TransNum"),    QStringLiteral("Transdate"),   QStringLiteral("RequestDoctor"),
        QStringLiteral("ReqStatus"),   QStringLiteral("RecStatus"),   QStringLiteral("RefNum"),
        QStringLiteral("ItemCode"),    QStringLiteral("ItemDesc")};
    return columns;
}

QString selectRecords()
{
    return QStringLiteral("SELECT RecordID, %1 FROM Vestrel.tbVesRequestRecord ").arg(savedColumns().join(QStringLiteral(", ")));
}

// (last name): the request records of the patients whose last name begins
// with it, case ignored, by name and then as saved; nothing for an empty name.
Recordset listRequests(Database &db, const QVariantList &args)
{
    const QString lastName = trimmedArg(args, 0);
    if (lastName.isEmpty())
        return db.query(selectRecords() + QStringLiteral("WHERE 1 = 0"));
    const platform::SqlDialect::Condition match = db.dialect().textMatch(QStringLiteral("LastName"), lastName);
    return db.query(selectRecords() + QStringLiteral("WHERE %1 ORDER BY LastName, FirstName, RecordID").arg(match.sql),
                    match.params);
}

// (the 32 values of a record): adds one request record, kept as sent; the
// user is the one logged in.
Recordset saveRequest(Database &db, const QVariantList &args)
{
    const QString user = db.requireSessionUser();
    requireHospNum(args, 0);
    QVariantList values;
    for (int i = 0; i < savedColumns().size(); ++i)
        values << platform::argText(args, i);
    values[0] = trimmedArg(args, 0);
    values << user;
    db.exec(QStringLiteral("INSERT INTO Vestrel.tbVesRequestRecord (%1, UserID) VALUES (?%2)")
                .arg(savedColumns().join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(int(savedColumns().size()))),
            values);
    return {};
}

// (hospital number): the patient's latest request record; nothing for an
// empty number.
Recordset searchRecord(Database &db, const QVariantList &args)
{
    return db.query(selectRecords() + QStringLiteral("WHERE HospNum = ? ORDER BY RecordID DESC LIMIT 1"),
                    {trimmedArg(args, 0)});
}

}  // namespace

void registerRequestRecords()
{
    auto &p = Procedures::instance();
    // Called without a database, so they run in the department's own.
    p.add(QStringLiteral("spVesRequest"), listRequests);
    p.add(QStringLiteral("spVesRequestSave"), saveRequest, Procedures::Access::Writes);
    p.add(QStringLiteral("spVesSearchRecord"), searchRecord);
}

}  // namespace server::procedures
