/*
 * Defines the seafarer medical history questionnaire and hooks it into the shared questionnaire
 * mechanism. historyQuestions holds one row per question: caption, Yes/No option group, stored
 * column, placement, and an optional detail control. historyQuestionnaire turns those rows into a
 * three-column layout with a footer, adds the header row, the allergy reaction and the read-back
 * order, and binds the form to the medical history record row. medicalHistoryQuestionnaire builds
 * that description once together with the record's column names, and registerMedicalHistory hands
 * that accessor to the registry.
 */
#include "seafarer/frmMedicalHistory.h"

#include "app/Globals.h"
#include "server/records/MedicalHistory.h"
#include "suite/CurrentUser.h"

namespace seafarer {

namespace fields = platform::fields;

using Q = HistoryQuestion;

// The table is built on the first call and shared afterwards. Row order sets the order within each
// column, because historyQuestionnaire gives each question the next free row of its column as it
// walks the list.
const QList<HistoryQuestion> &historyQuestions()
{
    // Each entry is caption, option group, stored column, placement, detail control. An empty
    // group (question 22) gives no Yes/No answer, only the detail; an empty detail gives none.
    static const QList<HistoryQuestion> rows = {
        {QStringLiteral("1. Head or neck injury"), QStringLiteral("optHead"), QStringLiteral("Head"), Q::Left, {}},
        {QStringLiteral("2. Frequent Headaches"), QStringLiteral("optHeadaches"), QStringLiteral("Headaches"), Q::Left, {}},
        {QStringLiteral("3. Frequent Dizziness"), QStringLiteral("optDizziness"), QStringLiteral("Dizziness"), Q::Left, {}},
        {QStringLiteral("4. Fainting Spells, Fits, Seizures"), QStringLiteral("optFits"), QStringLiteral("Fainting"), Q::Left, {}},
        {QStringLiteral("5. Insomia or Sleep disorders"), QStringLiteral("optSleep"), QStringLiteral("Sleep"), Q::Left, {}},
        {QStringLiteral("6. Depression, other Mental Disorders"), QStringLiteral("optDepression"), QStringLiteral("Depression"), Q::Left, {}},
        {QStringLiteral("7. Eye Problems/ Error of Refraction"), QStringLiteral("optEyeProblem"), QStringLiteral("Eye"), Q::Left, {}},
        {QStringLiteral("8. Deafness, Other Ear Disorders"), QStringLiteral("optEar"), QStringLiteral("Ear"), Q::Left, {}},
        {QStringLiteral("9. Nose or Throat Disorders"), QStringLiteral("optNose"), QStringLiteral("Nose"), Q::Left, {}},
        {QStringLiteral("10. Tuberculosis"), QStringLiteral("optTB"), QStringLiteral("Tuberculosis"), Q::Left, {}},
        {QStringLiteral("11. Other Lung Disorders"), QStringLiteral("optLung"), QStringLiteral("Lung"), Q::Left, {}},
        {QStringLiteral("12.  High blood pressure"), QStringLiteral("optHighBlood"), QStringLiteral("HighBlood"), Q::Left, {}},
        {QStringLiteral("13.  Heart Desease/ Vascular/ Chess Pain"), QStringLiteral("optHeart"), QStringLiteral("Heart"), Q::Left, {}},
        {QStringLiteral("14. Rheumatic fever"), QStringLiteral("optRheumatic"), QStringLiteral("Rheumatic"), Q::Left, {}},
        {QStringLiteral("15.  Diabetes Mellitus"), QStringLiteral("optDiabetes"), QStringLiteral("Diabetes"), Q::Left, {}},
        {QStringLiteral("16. Other Endocrine Disorders"), QStringLiteral("optEndo"), QStringLiteral("Endocrine"), Q::Middle, {}},
        {QStringLiteral("17. Cancer or Tumor"), QStringLiteral("optCancer"), QStringLiteral("Cancer"), Q::Middle, {}},
        {QStringLiteral("18. Blood Disorder"), QStringLiteral("optBlood"), QStringLiteral("Blood"), Q::Middle, {}},
        {QStringLiteral("19. Stomach pain, Gastritis or Ulcer"), QStringLiteral("optStomach"), QStringLiteral("Stomach"), Q::Middle, {}},
        {QStringLiteral("20. Other Abdominal Disorders"), QStringLiteral("optAbdo"), QStringLiteral("Abdominal"), Q::Middle, {}},
        {QStringLiteral("21. Gynaecological Disorders"), QStringLiteral("optGynaecological"), QStringLiteral("Gynaecological"), Q::Middle, {}},
        {QStringLiteral("22. Last menstual Period, specify date"), {}, QStringLiteral("LastMenstrualPeriod"), Q::Middle,
         QStringLiteral("dtpLastMenstrualPeriod")},
        {QStringLiteral("23. Kidney or Bladder Disorder"), QStringLiteral("optKidney"), QStringLiteral("Kidney"), Q::Middle, {}},
        {QStringLiteral("24. BackInjury/Joint Pain/Arthritis"), QStringLiteral("optJoint"), QStringLiteral("Rheumatism"), Q::Middle, {}},
        {QStringLiteral("26. Genetic, Hereditary or Familial Disorder"), QStringLiteral("optGenital"), QStringLiteral("Genital"), Q::Middle, {}},
        {QStringLiteral("27. Sexually transmitted disease"), QStringLiteral("optSTD"), QStringLiteral("STD"), Q::Middle, {}},
        {QStringLiteral("28. Tropical Diseases (e.g. Malaria, specify date"), QStringLiteral("optMalaria"), QStringLiteral("Malaria"),
         Q::Middle, QStringLiteral("dtpLastTropicalDisease")},
        {QStringLiteral("29. Schistosomiasis (Specify date:)"), QStringLiteral("optSchistosomiasis"), QStringLiteral("Schistosomiasis"),
         Q::Middle, QStringLiteral("dtpLastSchistosomiasis")},
        {QStringLiteral("30. Allergies"), QStringLiteral("optAllergy"), QStringLiteral("Allergies"), Q::Below, QStringLiteral("txtLastAllergy")},
        {QStringLiteral("31. Have you ever been signed off as sick or repatriated from a ship?"), QStringLiteral("optRepatriated"),
         QStringLiteral("Repatriated"), Q::Below, {}},
        {QStringLiteral("32. Have you ever been hospitalized?"), QStringLiteral("optHospitalized"), QStringLiteral("Hospitalized"), Q::Below, {}},
        {QStringLiteral("33. Have you ever been declared unfit for sea duty?"), QStringLiteral("optDeclared"), QStringLiteral("Declared"),
         Q::Below, {}},
        {QStringLiteral("34. Has your medical certificate even been restricted or revoked?"), QStringLiteral("optRevoked"),
         QStringLiteral("Revoked"), Q::Below, {}},
        {QStringLiteral("35. Are you aware that you have any medical problems, diseases or illnesses?"), QStringLiteral("optAware"),
         QStringLiteral("Aware"), Q::Below, {}},
        {QStringLiteral("36. Do you feel healthy and fit to perform the duties of your designated position/occupation?"),
         QStringLiteral("optHealthy"), QStringLiteral("Healthy"), Q::Below, {}},
        {QStringLiteral("37. Are you allergic to any medication?"), QStringLiteral("optAllergic"), QStringLiteral("Allergic"), Q::Below,
         QStringLiteral("txtAllegicMedication")},
        {QStringLiteral("38. Are you taking any non-prescription or prescription medications?"), QStringLiteral("optPrescription"),
         QStringLiteral("Prescription"), Q::Below, {}},
        {QStringLiteral("Asthma"), QStringLiteral("optAsthma"), QStringLiteral("Asthma"), Q::Right, {}},
        {QStringLiteral("Infectious Disease "), QStringLiteral("optInfectious"), QStringLiteral("Infectious"), Q::Right, {}},
        {QStringLiteral("Thyroid Problem"), QStringLiteral("optThyroid"), QStringLiteral("Thyroid"), Q::Right, {}},
        {QStringLiteral("Skin problem "), QStringLiteral("optSkin"), QStringLiteral("Skin"), Q::Right, {}},
        {QStringLiteral("Varicose veins"), QStringLiteral("optVaricose"), QStringLiteral("Veins"), Q::Right, {}},
        {QStringLiteral("Loss of Memory"), QStringLiteral("optMemory"), QStringLiteral("Memory"), Q::Right, {}},
        {QStringLiteral("Balance Problem"), QStringLiteral("optBalance"), QStringLiteral("Balance"), Q::Right, {}},
        {QStringLiteral("Hernia"), QStringLiteral("optHernia"), QStringLiteral("Hernia"), Q::Right, {}},
        {QStringLiteral("Restricted mobility"), QStringLiteral("optmobility"), QStringLiteral("mobility"), Q::Right, {}},
        {QStringLiteral("Psychotic/ Mental disorders"), QStringLiteral("optMental"), QStringLiteral("Mental"), Q::Right, {}},
        {QStringLiteral("Genetic or familial disorders"), QStringLiteral("optGenetic"), QStringLiteral("Genetic"), Q::Right, {}},
        {QStringLiteral("Amputation/Fractures"), QStringLiteral("optFractures"), QStringLiteral("Amputation"), Q::Right, {}},
        {QStringLiteral("Pregnancy"), QStringLiteral("optPregnancy"), QStringLiteral("Pregnancy"), Q::Right, {}},
        {QStringLiteral("Operation/ Surgery"), QStringLiteral("optOperations"), QStringLiteral("Operations"), Q::Right,
         QStringLiteral("txtGeneralAnswer")},
    };
    return rows;
}

// The history as the questionnaire mechanism lays it out: the questions in
// three columns, the general questions and the medications below them; kept
// per examination in a row of its own, written by column name.
static fields::Questionnaire historyQuestionnaire()
{
    using namespace fields::describe;
    using fields::Item;
    using fields::Node;
    fields::Questionnaire q;
    q.name = QStringLiteral("frmMedicalHistory");
    q.columns = 3;
    q.identity = {QString(), QStringLiteral("Lastname"), QStringLiteral("Firstname"), QStringLiteral("Middlename")};
    Node title = heading(QStringLiteral("Medical History"));
    title.large = true;
    // The heading row holds the title, then a stretch that pushes the registration box to the
    // right, then the Load Last button and the slip box. Both of these start hidden, and the slip
    // box is also locked.
    q.headings = {row({title, stretch(), text(QStringLiteral("txtIDNum"), QStringLiteral("Registration#")),
                       button(QStringLiteral("cmdLoadLast"), QStringLiteral("Load Last")).hide(),
                       // A walk-in's request slip, as page 1 holds it.
                       text(QStringLiteral("txtTransNo"), QString()).locked().hide()})};
    // The "optional:" label takes column 3, row 1, which is why the column-3 counter in rows
    // starts at 2.
    q.questions << fields::Question{label(QStringLiteral("optional:")), 3, 1};
    // rows[i] is the next free row of column i + 1, indexed by placement. For example, the first
    // Left question lands in column 1, row 1 and moves that counter to 2; Asthma, the first Right
    // one, lands in column 3, row 2. The fourth counter is never read, because Below questions go
    // to the footer instead.
    int rows[4] = {1, 1, 2, 1};
    QList<Node> below;
    for (const HistoryQuestion &h : historyQuestions()) {
        // A question without an option group keeps an empty stretch in its answer cell, so its
        // detail still sits in the third cell.
        Node answer = stretch();
        if (!h.group.isEmpty()) {
            // Only an exact "Y" is a yes; question 36 starts at "Yes" and keeps
            // its answer for anything but "Y" or "N".
            const bool healthy = h.column == QLatin1String("Healthy");
            // Element 0 is "Yes" stored as "Y", and element 1 is "No" stored as "N". Every
            // question except question 36 starts at "No".
            answer = options(h.group, QString(), h.column,
                             {Item{0, QStringLiteral("Yes"), QStringLiteral("Y")},
                              Item{1, QStringLiteral("No"), QStringLiteral("N")}})
                         .preset(healthy ? 0 : 1)
                         .otherwise(QStringLiteral("N"));
            if (!healthy)
                answer.otherwiseElement(1);
        }
        // Each detail is stored in the column its control is named after.
        const QString detailColumn = h.detail.mid(3);
        // Most questions have no detail and keep an empty stretch here. The branches below pick
        // the control by name: any "dtp" name gets a date picker, the allergy box gets a
        // "(Specify)" label, the general answer gets a 30-wide text box, and the medication answer
        // gets a three-line memo.
        Node detail = stretch();
        if (h.detail.startsWith(QLatin1String("dtp")))
            // No date is stored as 01/01/1900, as the picker shows it; a null one shows so.
            detail = date(h.detail, QString(), detailColumn).readBack(fields::ReadBack::NoDateWhenNull);
        else if (h.detail == QLatin1String("txtLastAllergy"))
            detail = row({label(QStringLiteral("(Specify)")), text(h.detail, QString(), detailColumn)});
        else if (h.detail == QLatin1String("txtGeneralAnswer"))
            detail = text(h.detail, QString(), detailColumn, 30);
        else if (h.detail == QLatin1String("txtAllegicMedication"))
            detail = memo(h.detail, QString(), detailColumn).lines(3);
        // Caption, answer and detail form one line of three cells, so every question lines up
        // whatever its column.
        const Node line = cells(h.caption, answer, detail);
        // Questions placed Below skip the column grid. They are gathered in table order into a
        // one-column grid at the top of the footer.
        if (h.place == Q::Below)
            below << line;
        else
            q.questions << fields::Question{line, int(h.place) + 1, rows[h.place]++};
    }
    // The footer is the Below questions, then the medication prompt, then a four-line memo stored
    // in Comments.
    QList<Node> footer = {grid(1, below),
                          label(QStringLiteral("If yes, please list the medication(s) taken/being taken, and "
                                               "the purpose(s) and dosage(s):")),
                          memo(QStringLiteral("txtComments"), QString(), QStringLiteral("Comments")).lines(4)};
    // Asked by no question, and written empty by every save.
    for (const char *unasked : {"Typhoid", "Trachoma", "Tropical", "Chronic"})
        footer << constant(QString::fromLatin1(unasked), QStringLiteral(""));
    // The whole footer, including the unasked constants, sits in one frame with no title under the
    // columns.
    q.footer = {frame(QString(), footer)};
    // "No" to the allergies empties and locks their box.
    q.reactions = {fields::Reaction{fields::Reaction::UnlockWhile, QStringLiteral("optAllergy"), {0},
                                    {QStringLiteral("txtLastAllergy")}}};
    q.scrolls = true;
    q.width = 1350;  // the three columns side by side on a small screen, the rest scrolling
    q.height = 690;
    // Dates and texts are read back before the answers: question 30's
    // reaction then acts on the allergy text just read, as a user's choice would.
    q.readFirst = {QStringLiteral("LastMenstrualPeriod"), QStringLiteral("LastTropicalDisease"),
                   QStringLiteral("LastSchistosomiasis"), QStringLiteral("LastAllergy"),
                   QStringLiteral("AllegicMedication")};
    // The lambda postpones the call to gPhysicalExamForm until the mechanism asks for the opener,
    // so building the description needs no form to exist yet.
    q.openedFrom = [] { return static_cast<QWidget *>(gPhysicalExamForm()); };

    // This binds the form to its own row of the medical history record. The row is found by
    // hospital number and examination id; the id is taken from txtIDNum, the request slip is taken
    // from txtTransNo, and the save time goes into TransDate.
    fields::HistoryRow kept;
    kept.table = server::records::medicalHistory().rowTable();
    kept.hospitalColumn = QStringLiteral("HospNum");
    kept.examinationColumn = QStringLiteral("idnum");
    kept.examinationBox = QStringLiteral("txtIDNum");
    kept.slipColumn = QString::fromLatin1(server::records::kRequestSlipColumn);
    kept.slipBox = QStringLiteral("txtTransNo");
    kept.savedAt = QStringLiteral("TransDate");
    kept.loadLastButton = QStringLiteral("cmdLoadLast");
    // Shown when a save is tried without an examination to attach the row to, as the text itself
    // asks for the registration number.
    kept.noExamination = QStringLiteral("Please enter the registration number of the examination before saving.");
    kept.notSaved = QStringLiteral("Data NOT saved, try again.");
    kept.notSavedChanged = QStringLiteral("Data NOT saved.");
    // Save messages go into the logged-in user's log through AddLog.
    kept.log = [](const QString &message) { suite::currentUser().AddLog(message); };
    q.row = kept;
    q.savedMessage = QStringLiteral("Data successfully saved.");
    q.messageTitle = QStringLiteral("Messsage");
    // After a successful save the window stays open and shows savedMessage under messageTitle.
    q.closesOnSave = false;
    return q;
}

// The function-local static builds the description once, on the first call, and C++ makes that
// first initialisation happen only once even if two threads call at the same moment. It pairs the
// layout with the record's column names, which the mechanism uses to check the stored columns.
const fields::DescribedQuestionnaire &medicalHistoryQuestionnaire()
{
    static const fields::DescribedQuestionnaire q(historyQuestionnaire(),
                                                  server::records::medicalHistory().columnNames());
    return q;
}

// Only the accessor is registered, not a built object. The description is therefore built when the
// accessor is first called, and it is the same instance every time after that.
void registerMedicalHistory()
{
    fields::registerQuestionnaire(&medicalHistoryQuestionnaire);
}

}  // namespace seafarer
