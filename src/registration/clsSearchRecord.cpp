/*
 * Runs the record's stored-procedure calls on the current database. Each member is wrapped in
 * guarded(), so a failure is handled under the member's source name. Each call's result replaces
 * m_rows. SearchRecord reads the found row into a copy of the record and assigns it back only when
 * every column read succeeds, so a null required column leaves every value as it was.
 */
#include "registration/clsSearchRecord.h"

#include <exception>

#include "app/modErrorHandling.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"

namespace {

// Runs a member's work; any failure leaves as the record's own error.
template <typename Work>
void guarded(const char *source, Work work, bool showReason = false)
{
    // showReason is true only for AddNew, whose failure is shown with its reason before it is
    // raised.
    modErrorHandling_RunRecordMember(QString::fromLatin1(source), work, showReason);
}

// A column that must hold a value: a null one fails the load.
QString required(const platform::Recordset &row, const char *column)
{
    // Thrown inside the guarded work, where it is handled like any other failure of the member.
    if (row.isNull(QString::fromLatin1(column)))
        throw VbError(94, QString(), QStringLiteral("Invalid use of Null"));
    return row.text(QString::fromLatin1(column));
}

}  // namespace

void clsSearchRecord::RequestList()
{
    // LastName is the only parameter; the record's values are not changed.
    guarded("clsSearchRecord:RequestList Method",
            [&] { m_rows = platform::currentDatabase().call(QStringLiteral("spVesRequest"), {LastName}); });
}

void clsSearchRecord::AddNew()
{
    guarded(
        "clsSearchRecord:AddNew Method",
        [&] {
            // The 32 values go in the order the procedure takes them; Amount is not among them.
            m_rows = platform::currentDatabase().call(
                QStringLiteral("spVesRequestSave"),
                {HospNum,     IDNum,       ControlNum, LastName,    FirstName, MiddleName,  Sex,        CivilStatus,
                 Birthdate,   Age,         Street,     Barangay,    Town,      Nationality, TelNumber,  Spouse,
                 Father,      Mother,      WorkStatus, SSS,         CompanyCode, RequestNum, OPDNum,   OPDDate,
                 TransNum,    Transdate,   RequestDoctor, ReqStatus, RecStatus, RefNum,     ItemCode,   ItemDesc});
        },
        true);
}

void clsSearchRecord::SearchRecord()
{
    guarded("clsSearchRecord:SearchRecord Method", [&] {
        m_rows = platform::currentDatabase().call(QStringLiteral("spVesSearchRecord"), {HospNum});
        // With no row found, only m_rows has changed.
        if (m_rows.eof())
            return;
        // Read every column into a copy first, so a failing column leaves
        // the record as it was.
        const platform::Recordset &r = m_rows;
        // The copy starts from the current values, so ControlNum, HospNum and Amount come through
        // unchanged.
        clsSearchRecord loaded = *this;
        loaded.IDNum = required(r, "IDNum");
        loaded.LastName = required(r, "LastName");
        loaded.FirstName = required(r, "FirstName");
        loaded.MiddleName = r.text(QStringLiteral("MiddleName"));
        loaded.Sex = r.text(QStringLiteral("Sex"));
        loaded.CivilStatus = r.text(QStringLiteral("CivilStatus"));
        loaded.Birthdate = required(r, "Birthdate");
        loaded.Age = r.text(QStringLiteral("Age"));
        loaded.Street = r.text(QStringLiteral("Street"));
        loaded.Barangay = r.text(QStringLiteral("Barangay"));
        loaded.Town = r.text(QStringLiteral("Town"));
        loaded.Nationality = r.text(QStringLiteral("Nationality"));
        loaded.TelNumber = r.text(QStringLiteral("TelNumber"));
        loaded.Spouse = r.text(QStringLiteral("Spouse"));
        loaded.Father = r.text(QStringLiteral("Father"));
        loaded.Mother = r.text(QStringLiteral("Mother"));
        // The column is named WorkStat, not WorkStatus.
        loaded.WorkStatus = r.text(QStringLiteral("WorkStat"));
        loaded.SSS = r.text(QStringLiteral("SSS"));
        loaded.CompanyCode = r.text(QStringLiteral("CompanyCode"));
        loaded.RequestNum = r.text(QStringLiteral("RequestNum"));
        loaded.OPDNum = r.text(QStringLiteral("OPDNum"));
        loaded.OPDDate = r.text(QStringLiteral("OPDDate"));
        loaded.TransNum = r.text(QStringLiteral("TransNum"));
        loaded.Transdate = r.text(QStringLiteral("Transdate"));
        loaded.RequestDoctor = r.text(QStringLiteral("RequestDoctor"));
        loaded.ReqStatus = r.text(QStringLiteral("ReqStatus"));
        loaded.RecStatus = r.text(QStringLiteral("RecStatus"));
        loaded.RefNum = r.text(QStringLiteral("RefNum"));
        loaded.ItemCode = r.text(QStringLiteral("ItemCode"));
        loaded.ItemDesc = r.text(QStringLiteral("ItemDesc"));
        *this = loaded;
    });
}

void clsSearchRecord::Update()
{
    // No work is done, but the call is still wrapped like the other members.
    guarded("clsSearchRecord:Update Method", [] {});
}
