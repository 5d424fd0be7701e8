#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace suite {

// The records of the code-search component: each list type fills one.
struct AddressFields {
    QString ResultCode, Town, Province;
    // "TOWN, PROVINCE" as the address boxes show it; an empty part is left
    // out with its comma.
    QString townAndProvince() const
    {
        QStringList parts{Town.trimmed(), Province.trimmed()};
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
};
struct DoctorFields { QString ResultCode, LastName, FirstName, MiddleName; };
struct CompanyFields { QString ResultCode, CompanyName, AccountNumber, Class; };  // Class "S": not to be used
// Whether a company of this class (a CompanyFields' Class, or the stored
// tbCoCompany.Class) may not be charged: class "S".
inline bool mayNotBeCharged(const QString &companyClass)
{
    return companyClass.trimmed() == QLatin1String("S");
}
struct NationalityFields { QString ResultCode, Nationality; };
struct ServiceFields { QString ResultCode, Service; };
struct AudioExamFields { QString ResultCode, AudioExam, RateF; };
struct CTExamFields { QString ResultCode, CTExam, RateF; };
struct HSExamFields { QString ResultCode, HSExam, RateF; };
struct LABExamFields { QString ResultCode, LabExam, RateF; };
struct NuclearExamFields { QString ResultCode, NuclearExam, RateF; };
struct PTExamFields { QString ResultCode, PTExam, RateF; };
struct RTSExamFields { QString ResultCode, RTSExam, RateF; };
struct UltraSoundFields { QString ResultCode, UltraExam, RateF; };
struct XRayExamFields { QString ResultCode, XrayExam, RateF; };
struct OtherRevenueFields { QString ResultCode, OtherRevenue, RateF; };

// The code-search component: pick lists over the hospital's code tables
// and look-up of a stored code. One object for the run (gCodeSearch).
class CodeSearch {
public:
    // List types.
    enum ListType {
        Address = 0, Doctor = 1, Company = 3, Nationality = 7, Service = 9,
        AudioExam = 12, CTExam = 14, HSExam = 17, LabExam = 18, NuclearExam = 20,
        OtherRevenue = 21, PTExam = 23, RTSExam = 25, UltraSound = 27, XRayExam = 29,
    };

    QString MTS_Server;          // kept for the callers; no remote component is used
    bool SearchMode = true;      // false: only exact codes are looked up, no pick list is shown
    platform::Database *Connection = nullptr;
    QString CompanyName;         // shown in the pick list's title
    QString OtherSectionID;      // the revenue centre of list 21

    AddressFields AddressRecord;
    DoctorFields DoctorRecord;
    CompanyFields CompanyRecord;
    NationalityFields NationalityRecord;
    ServiceFields ServiceRecord;
    AudioExamFields AudioExamRecord;
    CTExamFields CTExamRecord;
    HSExamFields HSExamRecord;
    LABExamFields LABExamRecord;
    NuclearExamFields NuclearExamRecord;
    PTExamFields PTExamRecord;
    RTSExamFields RTSExamRecord;
    UltraSoundFields UltraSoundRecord;
    XRayExamFields XRayExamRecord;
    OtherRevenueFields OtherRevenueRecord;

    // Empties every record.
    void Initialize_Classes();

    // A stored code (matched exactly, without regard to case) is found
    // without a window; any other text ("" for the whole list) opens the
    // pick list filtered by it. True when a row was found or chosen: the
    // record of the list type then holds it; on false no record changes.
    // An unknown list type gives false.
    bool SearchListing(const QString &text, int listType);

    static bool isListType(int listType);
    // The revenue centre whose exam items list type shows ("XR" for 29);
    // empty for the other lists.
    QString revenueOf(int listType) const;
    // The caption of the pick list of a list type.
    static QString listCaption(int listType);

private:
    platform::Database &db() const;
    void store(int listType, const QStringList &row);
};

// gCodeSearch: created at start and held for the run.
CodeSearch &codeSearch();

}  // namespace suite
