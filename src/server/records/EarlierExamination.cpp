/*
 * Describes the earlier general examination's stored row and the property list its search result
 * is read through. buildEarlierExamination appends the 114 columns one call after another, so the
 * call order is the value order of the save. earlierExamination builds that definition once, on
 * first use, and hands back the same object after. earlierProperties builds its list once too, in
 * a different, largely reversed order. Each entry names the stored column it reads and the kind of
 * read, so renaming a stored column means changing it in both lists, since the properties refer to
 * columns by name only.
 */
#include "server/records/EarlierExamination.h"

#include <tuple>
#include <utility>

#include "server/schema/Columns.h"

namespace server::records {

namespace {

RecordDef buildEarlierExamination()
{
    RecordBuilder r(QStringLiteral("Vestrel"), QStringLiteral("tbVestrelPEResult"), {QStringLiteral("IDNum")});
    r.perRequest();
    r.add(col::text("HospNum", 15));
    r.add(col::text("IDNum", 15));
    // The names, account, vital signs, acuity and hearing are values 3 to 24, after HospNum and
    // IDNum.
    r.texts({"ControlNum", "LastName",    "FirstName", "MiddleName", "AccountNum", "Height", "Weight",  "BP",
             "Pulse",      "Respiration", "UFarOD",    "CFarOD",     "UFarOS",     "CFarOS", "UNearOD", "CNearOD",
             "UNearOS",    "CNearOS",     "Adequate",  "Defective",  "HearAD",     "HearAS"});
    // Nineteen regions, each its flag then its finding, take values 25 to 62; Remarks follows as
    // 63.
    r.texts({"Skin",   "SkinFinding",   "Face",      "FaceFinding",      "Eyes",        "EyesFinding",
             "Ears",   "EarsFinding",   "Nose",      "NoseFinding",      "Mouth",       "MouthFinding",
             "Neck",   "NeckFinding",   "Chest",     "ChestFinding",     "Lungs",       "LungsFinding",
             "Heart",  "HeartFinding",  "Abdomen",   "AbdomenFinding",   "Liver",       "LiverFinding",
             "Spleen", "SpleenFinding", "Back",      "Backfinding",      "Anus",        "AnusFinding",
             "GU",     "GuFinding",     "Inguinals", "InguinalsFinding", "Extremities", "ExtremitiesFinding",
             "Dental", "DentalFinding"});
    r.texts({"Remarks"});
    // Teeth go quadrant by quadrant, 1 to 8 within each: UpperR1 is value 64, UpperL1 72, LowerR1
    // 80 and LowerL8 the last of them, 95.
    for (const char *quadrant : {"UpperR", "UpperL", "LowerR", "LowerL"})
        for (int i = 1; i <= 8; ++i)
            r.add({QString::fromLatin1(quadrant) + QString::number(i), platform::ColType::Text});
    // Others is 96, the last of the sheet; the tests, findings, recommendations and the two
    // doctors are 97 to 113, and Transdate closes the row as 114.
    r.texts({"Others", "Xray", "ECG", "CBC", "Urinalysis", "Fecalysis", "OtherExam", "XrayFinding", "ECGFinding",
             "CBCFinding", "UrinalysisFinding", "FecalysisFinding", "OtherFinding", "Findings", "Recommend",
             "Recommendation", "Examiner", "DeptHead"});
    r.add(col::datetime("Transdate"));
    return r.take();
}

}  // namespace

const RecordDef &earlierExamination()
{
    // A function-local static: built on the first call, with initialisation that C++11 makes
    // thread-safe, and the same reference returned every time after.
    static const RecordDef record = buildEarlierExamination();
    return record;
}

const QList<EarlierProperty> &earlierProperties()
{
    // The order of out is the order of the search result's columns, so each append below places
    // one column; the finished list has 117 entries.
    static const QList<EarlierProperty> properties = [] {
        using K = EarlierProperty::Kind;
        // The first three kinds have no stored column of their own, and SW is read as an empty
        // text.
        QList<EarlierProperty> out{{"CompName", K::CompanyName, {}},
                                   {"HeadName", K::DeptHeadName, {}},
                                   {"DocName", K::ExaminerName, {}},
                                   {"PRemarks", K::Text, "Remarks"},
                                   {"SW", K::Blank, {}},
                                   {"DeptHead", K::Text, "DeptHead"},
                                   {"Examiner", K::Text, "Examiner"},
                                   {"Transdate", K::Date, "Transdate"},
                                   {"RecoMemo", K::Text, "Recommendation"},
                                   {"Recommend", K::Text, "Recommend"},
                                   {"Remarks", K::Text, "Findings"}};
        // The six tests, other tests first: findings, then within-normal-limits
        // notes.
        for (const char *suffix : {"Finding", ""})
            for (const auto &[property, column] : {std::pair{"Other", "OtherExam"},
                                                   {"Fecalysis", "Fecalysis"},
                                                   {"Urine", "Urinalysis"},
                                                   {"CBC", "CBC"},
                                                   {"ECG", "ECG"},
                                                   {"Xray", "Xray"}}) {
                // Worked through: suffix "Finding" with Urine gives the property FUrine read from
                // UrinalysisFinding, and suffix "" gives NUrine read from Urinalysis. The other
                // tests' finding is stored as OtherFinding, not OtherExamFinding, hence the
                // special case.
                const bool finding = *suffix != '\0';
                const QString stored = finding && QLatin1String(column) == QLatin1String("OtherExam")
                                           ? QStringLiteral("OtherFinding")
                                           : QString::fromLatin1(column) + QString::fromLatin1(suffix);
                out << EarlierProperty{QString::fromLatin1(finding ? "F" : "N") + QString::fromLatin1(property),
                                       K::Text, stored};
            }
        out << EarlierProperty{"Others", K::Text, "Others"};
        // Teeth run LowerL, LowerR, UpperL, UpperR, each from 8 down to 1, except that LowerR
        // lists 5 before 6; this is the result's order, and each property name equals its stored
        // column name.
        for (const char *quadrant : {"LowerL", "LowerR", "UpperL", "UpperR"})
            for (int n : QString::fromLatin1(quadrant) == QLatin1String("LowerR")
                             ? QList<int>{8, 7, 5, 6, 4, 3, 2, 1}
                             : QList<int>{8, 7, 6, 5, 4, 3, 2, 1}) {
                const QString name = QString::fromLatin1(quadrant) + QString::number(n);
                out << EarlierProperty{name, K::Text, name};
            }
        // The regions from the teeth back to the skin: the finding, then the flag.
        for (const auto &[property, column, findingColumn] : {std::tuple{"Dental", "Dental", "DentalFinding"},
                                                              {"Extreme", "Extremities", "ExtremitiesFinding"},
                                                              {"Inguinals", "Inguinals", "InguinalsFinding"},
                                                              {"GU", "GU", "GuFinding"},
                                                              {"Anus", "Anus", "AnusFinding"},
                                                              {"Back", "Back", "Backfinding"},
                                                              {"Spleen", "Spleen", "SpleenFinding"},
                                                              {"Liver", "Liver", "LiverFinding"},
                                                              {"Abdomen", "Abdomen", "AbdomenFinding"},
                                                              {"Heart", "Heart", "HeartFinding"},
                                                              {"Lungs", "Lungs", "LungsFinding"},
                                                              {"Chest", "Chest", "ChestFinding"},
                                                              {"Neck", "Neck", "NeckFinding"},
                                                              {"Mouth", "Mouth", "MouthFinding"},
                                                              {"Nose", "Nose", "NoseFinding"},
                                                              {"Ears", "Ears", "EarsFinding"},
                                                              {"Eyes", "Eyes", "EyesFinding"},
                                                              {"Face", "Face", "FaceFinding"},
                                                              {"Skin", "Skin", "SkinFinding"}}) {
            // Each region adds two entries, e.g. ExtremeFind read as text from ExtremitiesFinding,
            // then Extreme read as a flag from Extremities; Extreme is the only region whose
            // property and flag column names differ.
            out << EarlierProperty{QString::fromLatin1(property) + QStringLiteral("Find"), K::Text,
                                   QString::fromLatin1(findingColumn)};
            out << EarlierProperty{QString::fromLatin1(property), K::Flag, QString::fromLatin1(column)};
        }
        // The hearing values are read as stored text, while the two colour-vision columns are read
        // as flags, 1 for a stored "Y".
        out << EarlierProperty{"C_HearAS", K::Text, "HearAS"} << EarlierProperty{"U_HearAD", K::Text, "HearAD"}
            << EarlierProperty{"C_CDef", K::Flag, "Defective"} << EarlierProperty{"U_CAdeq", K::Flag, "Adequate"};
        // For each acuity C comes before U, and the property adds an underscore the column lacks,
        // e.g. C_NearOS read from CNearOS.
        for (const char *acuity : {"NearOS", "NearOD", "FarOS", "FarOD"})
            for (const char *corrected : {"C", "U"})
                out << EarlierProperty{QString::fromLatin1(corrected) + QLatin1Char('_') + QString::fromLatin1(acuity),
                                       K::Text, QString::fromLatin1(corrected) + QString::fromLatin1(acuity)};
        // The identity and vital signs close the list, from respiration back to HospNum; only
        // Respirate is named apart from its column, Respiration.
        for (const auto &[property, column] : {std::pair{"Respirate", "Respiration"},
                                               {"Pulse", "Pulse"},
                                               {"BP", "BP"},
                                               {"Weight", "Weight"},
                                               {"Height", "Height"},
                                               {"MiddleName", "MiddleName"},
                                               {"FirstName", "FirstName"},
                                               {"LastName", "LastName"},
                                               {"ControlNum", "ControlNum"},
                                               {"IDNum", "IDNum"},
                                               {"HospNum", "HospNum"}})
            out << EarlierProperty{QString::fromLatin1(property), K::Text, QString::fromLatin1(column)};
        return out;
    }();
    return properties;
}

}  // namespace server::records
