/*
 * Builds the three stores of the hospital edition's examination, each a definition made once on
 * first use. keyed starts every one the same way, with IDNum first. numbered appends prefix1 to
 * prefixN as text columns, so every value after the key is text.
 */
#include "server/records/HospitalEditionRecords.h"

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordBuilder keyed(const char *table)
{
    RecordBuilder r(QStringLiteral("Vestrel"), QString::fromLatin1(table), {QStringLiteral("IDNum")});
    r.perRequest();
    r.add(col::text("IDNum", 15));
    return r;
}

void numbered(RecordBuilder &r, const QString &prefix, int count)
{
    for (int i = 1; i <= count; ++i)
        r.add({prefix + QString::number(i), platform::ColType::Text});
}

}  // namespace

const RecordDef &medicalHistoryTVN()
{
    static const RecordDef record = [] {
        RecordBuilder r = keyed("tbVestrelMedicalTVN");
        // Result1 to Result30 are values 2 to 31, and Others is 32.
        numbered(r, QStringLiteral("Result"), 30);
        r.texts({"Others"});
        return r.take();
    }();
    return record;
}

const RecordDef &physicalExamTVN()
{
    static const RecordDef record = [] {
        RecordBuilder r = keyed("tbVestrelPhyExamTVN");
        r.texts({"Height", "Weight", "BP", "Pulse", "Respiration", "BodyBuilt"});
        numbered(r, QStringLiteral("FarVision"), 4);
        numbered(r, QStringLiteral("NearVision"), 4);
        r.texts({"ColorVision", "HearingAS", "HearingAD", "SpeechClarity"});
        // Vital signs, acuity, colour vision, hearing and speech take values 2 to 19, so Result1
        // is 20 and Result18 37; after Findings at 38, the teeth DentalUpL1 to DentalLowR8 are 39
        // to 70.
        numbered(r, QStringLiteral("Result"), 18);
        r.texts({"Findings"});
        for (const char *half : {"DentalUpL", "DentalUpR", "DentalLowL", "DentalLowR"})
            numbered(r, QString::fromLatin1(half), 8);
        r.texts({"DentalFindings"});
        return r.take();
    }();
    return record;
}

const RecordDef &phyExamOthersTVN()
{
    static const RecordDef record = [] {
        RecordBuilder r = keyed("tbVestrelPhyExamOthers");
        // ExamDate is a text column here, not a date, so it keeps the form in which it was sent.
        r.texts({"ResultA", "ResultA1", "ResultA2", "ResultB", "ResultC", "ResultD", "ResultE", "ResultF", "ResultG",
                 "ResultH", "ResultI", "ResultJ", "Others", "Remarks", "Recommendation", "MedicalExamineer",
                 "ExamDate"});
        return r.take();
    }();
    return record;
}

}  // namespace server::records
