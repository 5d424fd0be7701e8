#pragma once

#include <QString>

#include "platform/db/Recordset.h"

// One out-patient request record: the patient's personal data, the visit,
// the request and one requested item, listed by last name, saved and loaded
// by hospital number through the department database's procedures
// (spVesRequest, spVesRequestSave, spVesSearchRecord). Every failure is
// raised as VbError: the object-error base plus 9999, the member as source
// ("clsSearchRecord:AddNew Method") and "An unknown error has occurred!".
class clsSearchRecord {
public:
    // The values, named after the record's columns. Amount is neither saved
    // nor loaded; SearchRecord leaves ControlNum, HospNum and Amount alone.
    QString ControlNum;
    QString Transdate;
    QString OPDDate;
    QString Birthdate;
    double Amount = 0;
    QString ItemDesc;
    QString ItemCode;
    QString RefNum;
    QString RecStatus;
    QString ReqStatus;
    QString RequestDoctor;
    QString TransNum;
    QString OPDNum;
    QString RequestNum;
    QString CompanyCode;
    QString SSS;
    QString WorkStatus;
    QString Mother;
    QString Father;
    QString Spouse;
    QString TelNumber;
    QString Nationality;
    QString Town;
    QString Barangay;
    QString Street;
    QString Age;
    QString CivilStatus;
    QString Sex;
    QString MiddleName;
    QString FirstName;
    QString LastName;
    QString IDNum;
    QString HospNum;

    // Lists the request records of the patients whose last name begins with
    // LastName into the record's own rows (Rows()); no value changes.
    void RequestList();
    // Saves the values as one new request record; a failure is first shown
    // in a message box with its reason, then raised.
    void AddNew();
    // Loads the latest request record of HospNum. With no record nothing
    // changes; a record whose IDNum, LastName, FirstName or Birthdate is
    // missing fails and changes nothing either.
    void SearchRecord();
    // Nothing to do: a saved record is not changed in place.
    void Update();

    // The rows the last RequestList, AddNew or SearchRecord gave.
    const platform::Recordset &Rows() const { return m_rows; }

private:
    platform::Recordset m_rows;
};
