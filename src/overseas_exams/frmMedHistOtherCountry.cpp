/*
 * Describes the other-country medical history as a questionnaire and wires it to gMedHistOther.
 * medHistOtherCountryQuestionnaire() builds the layout once and names kStore as its store.
 * registerMedHistOtherCountry() registers under that name a loader and a saver. The loader reads
 * the record by hospital number into a member map. The saver writes values back by position and
 * saves. It then registers the questionnaire. Both the questionnaire's columns and the record's
 * saved members come from otherCountryMedicalHistory().columnNames(), so the saver's positional
 * mapping lines up.
 */
#include "overseas_exams/frmMedHistOtherCountry.h"

#include "overseas_exams/clsMedHistOther.h"
#include "server/records/MedicalHistories.h"

namespace overseas_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// One string links the questionnaire's store to the loader and saver registered below; both uses
// must match.
const QString kStore = QStringLiteral("gMedHistOther");

// Six kinds, stored as the chosen one's digit; a stored value that names none shows "none".
Node kinds(const char *base, const char *column, const QStringList &captions, const QList<int> &rows)
{
    // Builds one item per caption, with the caption's position as its index.
    QList<Item> items;
    // Item i stores digit i, so "vivax", the fourth caption, stores "3".
    for (int i = 0; i < captions.size(); ++i)
        items << Item{i, captions.at(i)};
    // The first kind starts chosen and is also the element shown for a stored value that matches
    // no item.
    return indexOptions(base, QString(), column, items).preset(0).otherwiseElement(0).inRows(rows);
}

}  // namespace

// Built on the first call and returned as the same static object afterwards.
const DescribedQuestionnaire &medHistOtherCountryQuestionnaire()
{
    // Every yes/no question passes 1 as its starting answer.
    auto no = [](const char *caption, const char *group, const char *column) { return yesNo(caption, group, column, 1); };
    // Counts across the next calls. They run in list order because a braced initializer list is
    // evaluated left to right.
    int n = 0;
    // Down the first column, then the second, then the third; the blocks stand below, side by side.
    auto next = [&n, &no](const char *caption, const char *group, const char *column) {
        // Each call takes the next index, so moving a question in the list moves it on the form.
        const int i = n++;
        // Question i goes to column i / 10 + 1 and row i % 10 + 1. The 11th question (i = 10)
        // lands in column 2, row 1. The 29th (i = 28) lands in column 3, row 9.
        return Question{no(caption, group, column), i / 10 + 1, i % 10 + 1};
    };
    // The lambdas capture n by reference but run only while this static is first initialised.
    // Later calls leave n unused.
    static const DescribedQuestionnaire q(
        Questionnaire{
            .name = "frmMedHistOtherCountry",
            .headings = {title("Medical History"), heading("Other Countries").centre()},
            .columns = 3,
            .questions =
                {next("Nose or Throat Trouble", "optNose", "Nose"),
                 next("Ear Trouble or Deafness", "optEar", "Ear"),
                 next("Asthma", "optAsthma", "Asthma"),
                 next("Tuberculosis", "optTuber", "Tuberculosis"),
                 next("Other Lung Disease", "optLung", "Lung"),
                 next("High Blood Pressure", "optHighBlood", "HighBlood"),
                 next("Heart Disease", "optHeart", "Heart"),
                 next("Rheumatic Fever", "optRheumatic", "Rheumatic"),
                 next("Diabetes Mellitus", "optDiabetes", "Diabetes"),
                 next("Endocrine Disorders", "optEndo", "Endoctrine"),
                 next("Cancer or Tumor", "optCancer", "Cancer"),
                 next("Mental Disorder", "optMental", "Mental"),
                 next("Head or Neck Injury", "optHead", "Hear"),
                 next("Hernia ( Rupture )", "optHernia", "Hernia"),
                 next("Rheumatism, Joint, Back Touble", "optBack", "Rheumatism"),
                 next("Typhoid pr Paratyphoid Fever", "optFever", "Typhoid"),
                 next("Trachoma/Other Eye Trouble", "optEye", "Trachoma"),
                 next("Stomach Pain or Ulcer", "optUlcer", "Stomach"),
                 next("Liver Disease", "optLiver", "Liver"),
                 next("Kidney or Bladder Trouble", "optKidney", "Kidney"),
                 next("Sexually Transmitted Disease", "optSTD", "STD"),
                 next("Genetic or Familial Disorder", "optGenetic", "Generic"),
                 next("Operations", "optOperations", "Operations"),
                 next("Tropical Disease", "optTropical", "Tropical"),
                 next("Chronic Cough", "optChronic", "Chronic"),
                 next("Fainting Spells", "optFainting", "Fainting"),
                 next("Frequent Headache", "optFrequent", "Frequent"),
                 next("Dizziness", "optDizziness", "Dizziness"),
                 next("Dengue Hemorrhagic Fever", "optDengue", "Dengue"),
                 // The tenth place of the third column stays empty.
                 {frame(QString(), {no("Malaria", "optMalaria", "Malaria"),
                                    kinds("optMalType", "MalariaType",
                                          {"none", "falciparum", "malaria", "vivax", "ovale", "plasmodium"}, {3, 3})}),
                  1, 11},
                 {frame(QString(), {no("Dengue Fever", "optDengueFever", "DengueFever"),
                                    text("txtVirusType", "Virus Type :", "VirusName").asTyped(),
                                    kinds("optDengueType", "VirusType", {"none", "unknown", "1", "2", "3", "4"}, {1, 5})}),
                  2, 11},
                 {frame("For Women", {no("Pregnant", "optPregnant", "Pregnant"),
                                      no("Previous Pregnancy", "optPrevPregnant", "PrevPregnancy")}),
                  3, 11}},
            .identityTrimmed = false,
            .store = kStore,
        },
        server::records::otherCountryMedicalHistory().columnNames());
    // The same object is returned every time.
    return q;
}

// Registers the history store before the questionnaire that names it.
void registerMedHistOtherCountry()
{
    // The first function loads a history by hospital number; the second saves a list of values
    // under a given save name.
    registerHistoryStore(
        kStore,
        {[](const QString &hospNum) {
             // Stays empty when no record is found, so the questionnaire gets no stored values for
             // that hospital number.
             QVariantMap stored;
             // Both functions use the one shared record, so a load replaces whatever it held
             // before.
             app::TextRecord &record = gMedHistOther();
             // On a hit, every saved member is copied by name from the record.
             if (record.Search_Data(hospNum))
                 for (const QString &member : record.definition().saved)
                     stored.insert(member, record.get(member));
             return stored;
         },
         [](const QStringList &values, const platform::SaveName &save) {
             // The save works on the same shared record the loader filled.
             app::TextRecord &record = gMedHistOther();
             const QStringList &members = record.definition().saved;
             // QStringList::value gives an empty string past the list's end, so a short list
             // blanks the remaining members instead of keeping their old values.
             for (int i = 0; i < members.size(); ++i)
                 record.set(members.at(i), values.value(i));
             // Whatever Save_Data returns is handed back as the saver's result.
             return record.Save_Data(nullptr, save);
         }});
    // Passes the function itself, so the questionnaire is built on its first call, not during
    // registration.
    registerQuestionnaire(&medHistOtherCountryQuestionnaire);
}

}  // namespace overseas_exams
