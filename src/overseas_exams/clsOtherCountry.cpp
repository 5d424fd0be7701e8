/*
 * Defines the other-country examination record once, together with the single TextRecord built on
 * it. The saved members are the examination record's columns. The five listed as unsent are held
 * but left out of the save. ExaminerName and DeptHeadName come through the view procedure, and the
 * three names come from the patient search keyed by HospNum.
 */
#include "overseas_exams/clsOtherCountry.h"

#include "server/records/OtherCountryExamination.h"

namespace overseas_exams {

const app::TextRecordDef &clsOtherCountry()
{
    // The lambda fills a local definition and returns it, so the static is complete before any
    // caller can see it.
    static const app::TextRecordDef def = [] {
        app::TextRecordDef d;
        d.name = QStringLiteral("clsOtherCountry");
        d.saved = server::records::otherCountryExamination().columnNames();
        // Every unsent member appears here by the same name as in loaded or names, so each is held
        // in the record but not sent to the save.
        d.unsent = {QStringLiteral("DeptHeadName"), QStringLiteral("ExaminerName"), QStringLiteral("MiddleName"),
                    QStringLiteral("FirstName"), QStringLiteral("LastName")};
        d.saveProcedure = QStringLiteral("VesTrel..spVes_SavePEOtherCountry");
        d.viewProcedure = QStringLiteral("Vestrel..spVes_ViewResult");
        d.viewArgs = {QStringLiteral("6")};
        d.perRequest = true;
        d.loaded = {QStringLiteral("ExaminerName"), QStringLiteral("DeptHeadName")};
        d.namesProcedure = QStringLiteral("Vestrel..spVes_SearchPatientsInfo");
        d.hospitalNumber = QStringLiteral("HospNum");
        d.names = {QStringLiteral("LastName"), QStringLiteral("MiddleName"), QStringLiteral("FirstName")};
        return d;
    }();
    return def;
}

app::TextRecord &gOtherCountry()
{
    // Built from the shared definition on first use, so every caller of gOtherCountry works on
    // this one record.
    static app::TextRecord record(clsOtherCountry());
    return record;
}

}  // namespace overseas_exams
