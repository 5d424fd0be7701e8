#include "server/Schema.h"
#include "server/schema/Columns.h"
#include "server/records/PhysicalExamination.h"
#include "server/records/MedicalHistory.h"

namespace server::schemas {

using namespace server::col;

namespace {

platform::TableDef examinationTable()
{
    // Seafarer examinations: the columns and their write order live with the record.
    platform::TableDef examinations = server::records::physicalExamination().tableDef();
    // Version 3: the result inquiry reads an examinee's examinations by hospital
    // number, and lists every examinee from the names index without the wide rows.
    examinations.indexes << platform::IndexDef{QStringLiteral("ixPhysicalExamHospNum"), {QStringLiteral("HospNum")}}
                         << platform::IndexDef{QStringLiteral("ixPhysicalExamNames"),
                                               {QStringLiteral("Lastname"), QStringLiteral("Firstname"),
                                                QStringLiteral("Middlename"), QStringLiteral("HospNum"),
                                                QStringLiteral("TransDate"), QStringLiteral("idnum")},
                                               false,
                                               {QStringLiteral("Lastname"), QStringLiteral("Firstname")},
                                               // Version 11: the names as stored too, so a walk of the
                                               // examinations by name reads them from the index alone.
                                               {QStringLiteral("Lastname"), QStringLiteral("Firstname")}}
                         // Version 10: a company's examinees found through its registrations
                         // read each admission's examinations and names from the index alone.
                         << platform::IndexDef{QStringLiteral("ixPhysicalExamAdmission"),
                                               {QStringLiteral("HospNum"), QStringLiteral("idnum"), QStringLiteral("Lastname"),
                                                QStringLiteral("Firstname"), QStringLiteral("Middlename")}};
    return examinations;
}

}  // namespace

// The REGISTER database: seafarer examinations, their medical histories and vessels.
platform::DatabaseDef registerDb()
{
    // Version 4: the names index holds the names as prefix searches read them.
    // Version 5: the examinations keep the companion's hemoglobin (HGB).
    // Version 6: and page 1's request number (RequestNo).
    // Version 7: an examination is kept per request, a walk-in's by its slip.
    // Version 8: the medical histories count their saves (Revision).
    // Version 9: a medical history is kept per request, as the examination is.
    // Version 10: the examinations' admission index (ixPhysicalExamAdmission).
    // Version 11: the names index keeps the names as stored too.
    // Version 12: every column that holds a drawn number is indexed (server::schema).
    platform::DatabaseDef db{QStringLiteral("REGISTER"), 13, {}, {}};
    db.tables << examinationTable();
    // Seafarer medical histories, one per hospital number and examination.
    db.tables << server::records::medicalHistoryTable();
    // Version 2: the histories were keyed on the examination number alone.
    db.migrations << platform::Migration{2, [](platform::Database &d) {
        platform::rebuildTable(d, QStringLiteral("REGISTER"), server::records::medicalHistoryTable());
    }};
    // Rows stored before keep their registration number, with an empty slip.
    db.migrations << platform::Migration{7, [](platform::Database &d) {
        platform::rebuildTable(d, QStringLiteral("REGISTER"), examinationTable());
    }};
    db.migrations << platform::Migration{9, [](platform::Database &d) {
        platform::rebuildTable(d, QStringLiteral("REGISTER"), server::records::medicalHistoryTable());
    }};
    return db;
}

}  // namespace server::schemas
