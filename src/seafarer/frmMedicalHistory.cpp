#include "seafarer/frmMedicalHistory.h"

#include <QPushButton>

#include "app/Globals.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Messages.h"
#include "platform/fields/Questionnaire.h"
#include "platform/fields/Groups.h"
#include "seafarer/Globals.h"
#include "server/records/MedicalHistory.h"
#include "suite/CurrentUser.h"

namespace seafarer {

namespace fields = platform::fields;

namespace {

const QString kTitle = QStringLiteral("Messsage");

using Q = HistoryQuestion;

// The three dates and the free texts with the columns they are stored in.
struct DateField {
    QString picker;
    QString column;
};
const QList<DateField> &dateFields()
{
    static const QList<DateField> dates = {
        {QStringLiteral("dtpLastMenstrualPeriod"), QStringLiteral("LastMenstrualPeriod")},
        {QStringLiteral("dtpLastTropicalDisease"), QStringLiteral("LastTropicalDisease")},
        {QStringLiteral("dtpLastSchistosomiasis"), QStringLiteral("LastSchistosomiasis")},
    };
    return dates;
}

// A picker at 01/01/1900 means no date and is stored as that date; a stored
// null or unreadable date shows 01/01/1900.
fields::Field dateField(const DateField &d)
{
    return fields::custom(
        0, d.column,
        [picker = d.picker](const fields::Pages &pages) -> QVariant {
            const QDate date = platform::controls::value(pages.at(0), picker).toDate();
            return QVariant(date.isValid() ? date : fields::noDate());
        },
        [picker = d.picker](const fields::Pages &pages, const QVariant &stored, const fields::StoredRow &) {
            const QDate date = fields::storedDate(stored);
            platform::controls::setValue(pages.at(0), picker, date.isValid() ? date : fields::noDate());
        });
}

fields::Field answerField(const HistoryQuestion &q)
{
    fields::Field f = fields::yesNo(0, q.column, q.group);
    // Only an exact "Y" is a yes; question 36 keeps its answer for anything
    // but "Y" or "N".
    if (q.column != QLatin1String("Healthy"))
        f.loadsOtherwiseAs(1);
    return f;
}

// Columns the window shows and the save writes, in the record's order.
QStringList savedColumns()
{
    static const QStringList notWritten = {QStringLiteral("HospNum"), QStringLiteral("idnum"),
                                           QStringLiteral("TransDate")};
    QStringList out;
    for (const QString &c : server::records::medicalHistory().columnNames())
        if (!notWritten.contains(c, Qt::CaseInsensitive))
            out << c;
    return out;
}

}  // namespace

const QList<HistoryQuestion> &historyQuestions()
{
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

const fields::FieldTable &medicalHistorySaveTable()
{
    static const fields::FieldTable table = [] {
        QList<fields::Field> list = {fields::text(0, QStringLiteral("Lastname"), QStringLiteral("txtSname")).saveOnly(),
                                     fields::text(0, QStringLiteral("Firstname"), QStringLiteral("txtFname")).saveOnly(),
                                     fields::text(0, QStringLiteral("Middlename"), QStringLiteral("txtMname")).saveOnly()};
        for (const HistoryQuestion &q : historyQuestions())
            if (!q.group.isEmpty())
                list << answerField(q);
        for (const DateField &d : dateFields())
            list << dateField(d);
        list << fields::text(0, QStringLiteral("LastAllergy"), QStringLiteral("txtLastAllergy"))
             << fields::text(0, QStringLiteral("AllegicMedication"), QStringLiteral("txtAllegicMedication"))
             << fields::text(0, QStringLiteral("GeneralAnswer"), QStringLiteral("txtGeneralAnswer"))
             << fields::text(0, QStringLiteral("Comments"), QStringLiteral("txtComments"));
        // Asked by no question, and written empty by every save.
        for (const char *unasked : {"Typhoid", "Trachoma", "Tropical", "Chronic"})
            list << fields::fixed(QString::fromLatin1(unasked), QStringLiteral(""));
        return fields::FieldTable::inColumnOrder(savedColumns(), list);
    }();
    return table;
}

const fields::FieldTable &medicalHistoryLoadTable()
{
    static const fields::FieldTable table = [] {
        QList<fields::Field> list;
        for (const DateField &d : dateFields())
            list << dateField(d);
        list << fields::text(0, QStringLiteral("LastAllergy"), QStringLiteral("txtLastAllergy"))
             << fields::text(0, QStringLiteral("AllegicMedication"), QStringLiteral("txtAllegicMedication"));
        // Answers after the texts: question 30's reaction then acts on the
        // allergy text just loaded, as a user's choice would.
        for (const HistoryQuestion &q : historyQuestions())
            if (!q.group.isEmpty())
                list << answerField(q);
        list << fields::text(0, QStringLiteral("Comments"), QStringLiteral("txtComments"))
             << fields::text(0, QStringLiteral("GeneralAnswer"), QStringLiteral("txtGeneralAnswer"));
        return fields::FieldTable(list);
    }();
    return table;
}

// The window as the questionnaire mechanism lays it out: the questions in
// three columns, the general questions and the medications below them.
static fields::FormDescription historyDescription()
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
    q.headings = {row({title, stretch(), text(QStringLiteral("txtIDNum"), QStringLiteral("Registration#")),
                       button(QStringLiteral("cmdLoadLast"), QStringLiteral("Load Last")).hide()})};
    q.questions << fields::Question{label(QStringLiteral("optional:")), 3, 1};
    int rows[4] = {1, 1, 2, 1};
    QList<Node> below;
    for (const HistoryQuestion &h : historyQuestions()) {
        const int preset = h.column == QLatin1String("Healthy") ? 0 : 1;
        Node answer = h.group.isEmpty() ? stretch()
                                        : options(h.group, QString(), QString(), {Item{0, QStringLiteral("Yes")},
                                                                                  Item{1, QStringLiteral("No")}})
                                              .preset(preset);
        Node detail = stretch();
        if (h.detail.startsWith(QLatin1String("dtp")))
            detail = date(h.detail, QString());
        else if (h.detail == QLatin1String("txtLastAllergy"))
            detail = row({label(QStringLiteral("(Specify)")), text(h.detail, QString())});
        else if (h.detail == QLatin1String("txtGeneralAnswer"))
            detail = text(h.detail, QString(), QString(), 30);
        else if (h.detail == QLatin1String("txtAllegicMedication"))
            detail = memo(h.detail, QString()).lines(3);
        const Node line = cells(h.caption, answer, detail);
        if (h.place == Q::Below)
            below << line;
        else
            q.questions << fields::Question{line, int(h.place) + 1, rows[h.place]++};
    }
    q.footer = {frame(QString(), {grid(1, below),
                                  label(QStringLiteral("If yes, please list the medication(s) taken/being taken, and "
                                                       "the purpose(s) and dosage(s):")),
                                  memo(QStringLiteral("txtComments"), QString()).lines(4)})};
    // "No" to the allergies empties and locks their box.
    q.reactions = {fields::Reaction{fields::Reaction::UnlockWhile, QStringLiteral("optAllergy"), {0},
                                    {QStringLiteral("txtLastAllergy")}}};
    q.scrolls = true;
    fields::FormDescription d = fields::questionnaireForm(q);
    d.width = 1350;  // the three columns side by side on a small screen, the rest scrolling
    d.height = 690;
    return d;
}

frmMedicalHistory::frmMedicalHistory() : DescribedForm(historyDescription())
{
    m_loadLast = findChild<QPushButton *>(QStringLiteral("cmdLoadLast"));
    connect(m_loadLast, &QPushButton::clicked, this, &frmMedicalHistory::LoadLast);
    onClicked("cmdSave", [this] { SaveHistory(); });
    onClicked("cmdCancel", [this] { unload(); });
}

void frmMedicalHistory::onLoad()
{
    // Each opening starts from the examination window as it stands.
    if (platform::Form *page1 = gPhysicalExamForm()) {
        const QList<QPair<const char *, const char *>> copies = {{"txtHospNo", "txtHospNum"},
                                                                 {"txtSname", "txtSname"},
                                                                 {"txtFname", "txtFname"},
                                                                 {"txtMname", "txtMname"},
                                                                 {"txtIDNum", "txtIDNum"}};
        for (const auto &[from, to] : copies)
            if (platform::controls::exists(page1, QString::fromLatin1(from)))
                platform::controls::setText(this, QString::fromLatin1(to),
                                            platform::controls::text(page1, QString::fromLatin1(from)));
    }
    LoadHistory(platform::controls::text(this, QStringLiteral("txtHospNum")),
                platform::controls::text(this, QStringLiteral("txtIDNum")));
}

void frmMedicalHistory::LoadHistory(const QString &hospNum, const QString &idNum)
{
    platform::Recordset rs;
    try {
        platform::Database &db = suite::currentUser().SQLConnection();
        if (!idNum.isEmpty()) {
            rs = db.query(QStringLiteral("SELECT * FROM REGISTER.tbMedicalHistory WHERE HospNum = ? AND idnum = ?"),
                          {hospNum.trimmed(), idNum.trimmed()});
        } else {
            // The patient's latest history of another examination, by the time it was saved.
            rs = db.query(QStringLiteral("SELECT * FROM REGISTER.tbMedicalHistory WHERE HospNum = ? AND idnum <> ? "
                                         "ORDER BY CASE WHEN TransDate IS NULL THEN 1 ELSE 0 END, TransDate DESC, "
                                         "idnum DESC LIMIT 1"),
                          {hospNum.trimmed(), platform::controls::text(this, QStringLiteral("txtIDNum")).trimmed()});
        }
    } catch (const platform::DbError &e) {
        platform::msgBox(QStringLiteral("The medical history could not be read:\n%1").arg(e.message()),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical);
        return;
    }
    if (rs.isEmpty()) {
        m_loadLast->setVisible(true);
        return;
    }
    rs.moveFirst();
    medicalHistoryLoadTable().decode({this}, fields::StoredRow::fromRecordset(rs));
}

void frmMedicalHistory::LoadLast()
{
    LoadHistory(platform::controls::text(this, QStringLiteral("txtHospNum")), QString());
}

bool frmMedicalHistory::SaveHistory()
{
    const QString hospNum = platform::controls::text(this, QStringLiteral("txtHospNum")).trimmed();
    const QString idNum = platform::controls::text(this, QStringLiteral("txtIDNum")).trimmed();
    if (idNum.isEmpty()) {
        platform::msgBox(QStringLiteral("Please enter the registration number of the examination before saving."),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, kTitle);
        return false;
    }

    const QList<fields::StoredValue> values = medicalHistorySaveTable().encode({this});
    bool stored = false;
    QString error;
    platform::Database &db = suite::currentUser().SQLConnection();
    if (gPhysicalExamRecordset.open(db, server::records::medicalHistory(),
                                    {{QStringLiteral("HospNum"), hospNum}, {QStringLiteral("idnum"), idNum}}, &error)) {
        if (gPhysicalExamRecordset.eof()) {
            gPhysicalExamRecordset.addNew();
            Globals_SetField(QStringLiteral("HospNum"), hospNum);
            Globals_SetField(QStringLiteral("idnum"), idNum);
        }
        gColumnAdded = false;
        for (const fields::StoredValue &v : values)
            Globals_SetField(v.column, v.value);
        QDateTime now = QDateTime::currentDateTime();
        try {
            now = db.serverNow();
        } catch (const platform::DbError &) {
            // The workstation's clock orders this history well enough.
        }
        Globals_SetField(QStringLiteral("TransDate"), now);
        if (gColumnAdded)
            gPhysicalExamRecordset.cancelUpdate();
        else
            stored = gPhysicalExamRecordset.update(&error);
    }
    gPhysicalExamRecordset.close();
    m_loadLast->setVisible(false);

    if (stored) {
        platform::msgBox(QStringLiteral("Data successfully saved."), platform::MsgButtons::OK,
                         platform::MsgIcon::Information, kTitle);
        return true;
    }
    if (!error.isEmpty())
        suite::currentUser().AddLog(QStringLiteral("Medical history of %1 not saved: %2").arg(idNum, error));
    platform::msgBox(QStringLiteral("Data NOT saved, try again."), platform::MsgButtons::OK, platform::MsgIcon::Critical,
                     kTitle);
    return false;
}

}  // namespace seafarer
