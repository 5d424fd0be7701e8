#include "seafarer/PhysicalExamRecord.h"

#include "app/Globals.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Recordset.h"
#include "platform/fields/FormCodec.h"
#include "platform/fields/Groups.h"
#include "seafarer/frmPhysicalExamSeamens.h"
#include "server/records/PhysicalExamination.h"

namespace seafarer {

using namespace platform::fields;
namespace controls = platform::controls;

const QList<SystemRow> &systemRows()
{
    static const QList<SystemRow> rows = {
        {QStringLiteral("Head, Neck, Scalp"), QStringLiteral("optHead"), QStringLiteral("txtHeadFind"), QStringLiteral("Head"), QStringLiteral("HeadFind")},
        {QStringLiteral("Nose, Sinuses"), QStringLiteral("optNose"), QStringLiteral("txtNoseFind"), QStringLiteral("Nose"), QStringLiteral("NoseFind")},
        {QStringLiteral("Ears"), QStringLiteral("optEars"), QStringLiteral("txtEarsFind"), QStringLiteral("Ears"), QStringLiteral("EarsFind")},
        {QStringLiteral("Eyes, External"), QStringLiteral("optEyes"), QStringLiteral("txtEyesFind"), QStringLiteral("Eyes"), QStringLiteral("EyesFind")},
        {QStringLiteral("Opthalmoscopy"), QStringLiteral("optOpthalmoscopy"), QStringLiteral("txtOpthalmoscopyFind"), QStringLiteral("Opthalmoscopy"), QStringLiteral("OpthalmoscopyFind")},
        {QStringLiteral("Pupils, Ophthalmoscopic"), QStringLiteral("optPupils"), QStringLiteral("txtPupilsFind"), QStringLiteral("Pupils"), QStringLiteral("PupilsFind")},
        {QStringLiteral("Eye Movement"), QStringLiteral("optEyeMovement"), QStringLiteral("txtEyeMovementFind"), QStringLiteral("EyeMovement"), QStringLiteral("EyeMovementFind")},
        {QStringLiteral("Lungs"), QStringLiteral("optLungs"), QStringLiteral("txtLungsFind"), QStringLiteral("Lungs"), QStringLiteral("LungsFind")},
        {QStringLiteral("Chest-Breast-Axilla"), QStringLiteral("optChest"), QStringLiteral("txtChestFind"), QStringLiteral("Chest"), QStringLiteral("ChestFind")},
        {QStringLiteral("Heart"), QStringLiteral("optHeart"), QStringLiteral("txtHeartFind"), QStringLiteral("Heart"), QStringLiteral("HeartFind")},
        {QStringLiteral("Skin"), QStringLiteral("optSkin"), QStringLiteral("txtSkinFind"), QStringLiteral("Skin"), QStringLiteral("SkinFind")},
        {QStringLiteral("Vascular"), QStringLiteral("optVascular"), QStringLiteral("txtVascularFindings"), QStringLiteral("Vascular"), QStringLiteral("VascularFindings")},
        {QStringLiteral("Mouth, Throat"), QStringLiteral("optMouth"), QStringLiteral("txtMouthFind"), QStringLiteral("Mouth"), QStringLiteral("MouthFind")},
        {QStringLiteral("General Appearance"), QStringLiteral("optGeneral"), QStringLiteral("txtGeneralFindings"), QStringLiteral("Appearance"), QStringLiteral("GeneralFindings")},
        {QStringLiteral("Inguinals, Genitals"), QStringLiteral("optIng"), QStringLiteral("txtIngFind"), QStringLiteral("Inguinals"), QStringLiteral("InguinalsFind")},
        {QStringLiteral("Reflexes"), QStringLiteral("optReflex"), QStringLiteral("txtReflexFind"), QStringLiteral("Reflexes"), QStringLiteral("ReflexesFind")},
        {QStringLiteral("Dental ( Teeth )"), QStringLiteral("optDent"), QStringLiteral("txtDentFind"), QStringLiteral("Dental"), QStringLiteral("DentalFind")},
        {QStringLiteral("Neck, Lymph, Nodes, thyroid"), QStringLiteral("optNeck"), QStringLiteral("txtNeckFind"), QStringLiteral("Neck"), QStringLiteral("NeckFind")},
        {QStringLiteral("Abdomen"), QStringLiteral("optAbdo"), QStringLiteral("txtAbdoFind"), QStringLiteral("Abdomen"), QStringLiteral("AbdomenFind")},
        {QStringLiteral("Hernia"), QStringLiteral("optHernia"), QStringLiteral("txtHerniaFindings"), QStringLiteral("Hernia"), QStringLiteral("HerniaFindings")},
        {QStringLiteral("Anus-Rectum"), QStringLiteral("optAnus"), QStringLiteral("txtAnusFind"), QStringLiteral("Anus"), QStringLiteral("AnusFind")},
        {QStringLiteral("G-U system"), QStringLiteral("optGU"), QStringLiteral("txtGUFind"), QStringLiteral("GU"), QStringLiteral("GUFind")},
        {QStringLiteral("Extremities"), QStringLiteral("optExt"), QStringLiteral("txtExtremFind"), QStringLiteral("Extremities"), QStringLiteral("ExtremitiesFind")},
        {QStringLiteral("Back"), QStringLiteral("optSpine"), QStringLiteral("txtSpineFindings"), QStringLiteral("SPine"), QStringLiteral("SpineFindings")},
        {QStringLiteral("Neurological"), QStringLiteral("optNeuro"), QStringLiteral("txtNeurologicalFindings"), QStringLiteral("Neurological"), QStringLiteral("NeurologicalFindings")},
        {QStringLiteral("Psychiatric"), QStringLiteral("optPsychiatric"), QStringLiteral("txtPsychiatricFindings"), QStringLiteral("Psychiatric"), QStringLiteral("PsychiatricFIndings")},
    };
    return rows;
}

const QList<Restriction> &restrictions()
{
    static const QList<Restriction> list = {
        {0, QStringLiteral("No solo watchkeeping"), QStringLiteral("No solo watchkeeping"), {}, {}},
        {1, QStringLiteral("Not fit for emergency duties"), QStringLiteral("Not fit for emergency duties"), {}, {}},
        {2, QStringLiteral("Not fit for lookout duties"), QStringLiteral("Not fit for lookoutduties"), {}, {}},
        {3, QStringLiteral("Only fit for lookout during daylight hours"), QStringLiteral("Only fit for lookout during daylight hours"), {}, {}},
        {4, QStringLiteral("Not fit for work with colour coded cables equipments"), QStringLiteral("Not fit for work with colour coded cables equipments"), {}, {}},
        {5, QStringLiteral("Not to be away from (home) part overnight"), QStringLiteral("Not to be away from (home) port overnight"), {}, {}},
        {6, QStringLiteral("Not to be away from (home) part for periods over 24 hours/7days"), QStringLiteral("Not to be away from (home) port for periods over 24 hours/7days"), {}, {}},
        {7, QStringLiteral("Not to lift items weighing over 5/10/20/40kg"), QStringLiteral("Not to lift items weighing over 5/10/20/40kg or "), QStringLiteral("txtSpecifyNotWeiht"), {}},
        {8, QStringLiteral("Protective gloves to be worn for work with ........(specify)"), QStringLiteral("Protective gloves to be worn for work with "), QStringLiteral("txtSpecifyPG"), {}},
        {9, QStringLiteral("Eye protection to be worn for all work"), QStringLiteral("Eye protection to be worn"), {}, {}},
        {10, QStringLiteral("Not to work with .....(specify)"), QStringLiteral("Not to work with "), QStringLiteral("txtSpecifyNotWork"), {}},
        {11, QStringLiteral("Not fit for food handling"), QStringLiteral("Not fit for food handling"), {}, {}},
        {12, QStringLiteral("Within .....(specify) miles from a safe haven"), QStringLiteral("Within "), QStringLiteral("txtSpecifyMiles"), QStringLiteral(" miles from a safe haven")},
        {13, QStringLiteral("Near - coastal only"), QStringLiteral("Near - coastal only"), {}, {}},
        {14, QStringLiteral("Coastal waters only, up to ....(specify) miles from shore"), QStringLiteral("Coastal waters only, up to "), QStringLiteral("txtCoastalWater"), QStringLiteral(" miles from shore")},
        {15, QStringLiteral("Non-tropical waters only"), QStringLiteral("Not-tropical waters only"), {}, {}},
        {16, QStringLiteral("Not fit for service on stand-by vessels"), QStringLiteral("Not fit for service on stand-by vessels"), {}, {}},
        {17, QStringLiteral("Fit for service only on vessels with ship's doctor"), QStringLiteral("Fit for service only on vessels with ship's doctor"), {}, {}},
        {18, QStringLiteral("Toilet/washing facilities in private cabin required"), QStringLiteral("Toilet/washing facilities in private cabin required"), {}, {}},
        {19, QStringLiteral("Special needs.. in emergencies (specify)"), QStringLiteral("Special needs... in emergencies "), QStringLiteral("txtSpecifyNeeds"), {}},
    };
    return list;
}

const Restriction *restriction(int element)
{
    const QList<Restriction> &list = restrictions();
    return element >= 0 && element < list.size() ? &list.at(element) : nullptr;
}

QString restrictionDescription(int element, const QString &detail)
{
    const Restriction *r = restriction(element);
    if (!r)
        return {};
    if (r->box.isEmpty())
        return r->before.trimmed();
    return (r->before + detail.trimmed() + r->after).trimmed();
}

static QList<int> restrictionElements()
{
    QList<int> out;
    for (const Restriction &r : restrictions())
        out << r.element;
    return out;
}

static const QList<int> kRecommendElements = {0, 1, 2, 3, 6, 7};

QString recommendationCode(QWidget *companion)
{
    auto ticked = [companion](const char *name) {
        return controls::value(companion, QString::fromLatin1(name)).toBool();
    };
    switch (selectedElement(companion, QStringLiteral("optRecommend"), kRecommendElements)) {
    case -1:
        return {};  // nothing chosen stores nothing
    case 0:
        if (ticked("OPTSUB_0"))
            return QStringLiteral("FW");
        if (ticked("OPTSUB_1"))
            return QStringLiteral("FS");
        return {};
    case 1:
        // UNFIT alone is stored as the loader shows it back.
        return ticked("OPTSUB1_1") ? QStringLiteral("US") : QStringLiteral("UW");
    case 2:
        return QStringLiteral("P");
    default:
        return QStringLiteral("R");
    }
}

void showRecommendation(QWidget *companion, const QString &code)
{
    struct Step { const char *code; int main; const char *sub; };
    static const Step steps[] = {
        {"FW", 0, "OPTSUB_0"}, {"FS", 0, "OPTSUB_1"}, {"UW", 1, nullptr},
        {"US", 1, "OPTSUB1_1"}, {"P", 2, nullptr},    {"R", 3, nullptr},
    };
    for (const Step &s : steps)
        if (code == QLatin1String(s.code)) {
            selectElement(companion, QStringLiteral("optRecommend"), s.main);
            if (s.sub)
                controls::setValue(companion, QString::fromLatin1(s.sub), true);
            return;
        }
}

const Node &teethChart()
{
    static const Node chart = [] {
        Node n = describe::teeth(QStringLiteral("fraTeeth"),
                                 {QStringLiteral("txtUpperR"), QStringLiteral("txtUpperL"), QStringLiteral("txtLowerR"),
                                  QStringLiteral("txtLowerL")},
                                 {QStringLiteral("UpperR"), QStringLiteral("UpperL"), QStringLiteral("LowerR"),
                                  QStringLiteral("LowerL")});
        n.field.headings = {QStringLiteral("UPPER TEETH"), QStringLiteral("LOWER TEETH")};
        return n;
    }();
    return chart;
}

static QList<Choice> numbered(int count)
{
    QList<Choice> out;
    for (int i = 0; i < count; ++i)
        out << Choice{i, QString::number(i)};
    return out;
}

static QList<Field> specs()
{
    const int P = kPhysicalPage;
    const int C = kCompanionPage;
    QList<Field> f;
    auto same = [&](int page, std::initializer_list<const char *> columns) {
        for (const char *c : columns)
            f << text(page, QString::fromLatin1(c), QStringLiteral("txt") + QString::fromLatin1(c));
    };
    auto boxed = [&](int page, const char *column, const char *box) {
        f << text(page, QString::fromLatin1(column), QString::fromLatin1(box));
    };

    // Page 1 as its description stores it.
    f << storedFields(frmPhysicalExamSeamens::description(), P);

    // Page 2: X-ray, ECG and laboratory results.
    same(C, {"XrayNum"});
    f << options(C, QStringLiteral("XrayType"), QStringLiteral("optXray"), {{0, QStringLiteral("1")}, {1, QStringLiteral("2")}});
    const QString significant = QStringLiteral("Significant findings.");
    f << findings(C, QStringLiteral("XrayFindings"), QStringLiteral("optXrayFind"), QStringLiteral("txtXrayFind"),
                  {{0, QStringLiteral("N")}, {2, QStringLiteral("n/a")}}, 1, significant);
    f << findings(C, QStringLiteral("ECGFindings"), QStringLiteral("optECG"), QStringLiteral("txtECGFindings"),
                  {{0, QStringLiteral("N")}, {2, QStringLiteral("O")}}, 1, significant);
    f << findings(C, QStringLiteral("CBCFindings"), QStringLiteral("optCBC"), QStringLiteral("txtCBCFindings"),
                  {{0, QStringLiteral("N")}, {2, QStringLiteral("n/a")}}, 1, significant).comparedTrimmed();
    f << findings(C, QStringLiteral("UrineFindings"), QStringLiteral("optUrinalysis"), QStringLiteral("txtUrinalysisFindings"),
                  {{0, QStringLiteral("N")}, {2, QStringLiteral("n/a")}}, 1, significant).comparedTrimmed();
    f << findings(C, QStringLiteral("StoolFindings"), QStringLiteral("optStool"), QStringLiteral("txtStool"),
                  {{0, QStringLiteral("N")}, {2, QStringLiteral("n/a")}}, 1, significant).comparedTrimmed();
    const QList<Choice> serology = {{0, QStringLiteral("R")}, {1, QStringLiteral("N")}, {2, QStringLiteral("O")}};
    f << options(C, QStringLiteral("VDRLFindings"), QStringLiteral("optVDRL"),
                 {{0, QStringLiteral("R")}, {1, QStringLiteral("N")}, {2, QStringLiteral("n/a")}}).comparedTrimmed();
    f << options(C, QStringLiteral("HepaFindings"), QStringLiteral("optHepa"), serology).comparedTrimmed();
    f << options(C, QStringLiteral("AidsFindings"), QStringLiteral("optAids"), serology).comparedTrimmed();
    boxed(C, "BloodType", "txtBT");
    const QList<Choice> oneTwoThree = {{0, QStringLiteral("1")}, {1, QStringLiteral("2")}, {2, QStringLiteral("3")}};
    f << options(C, QStringLiteral("PsychoFindings"), QStringLiteral("optPsycho"), oneTwoThree).comparedTrimmed();
    f << custom(C, QStringLiteral("Recommendation"),
                [](const Pages &p) { return QVariant(recommendationCode(p.value(kCompanionPage))); },
                [](const Pages &p, const QVariant &v, const StoredRow &) {
                    showRecommendation(p.value(kCompanionPage), platform::toText(v));
                });
    f << stamp(QStringLiteral("TransDate"));
    boxed(C, "Examiner", "txtECode");
    same(C, {"Remarks"});
    f << options(C, QStringLiteral("DrugFindings"), QStringLiteral("optDrug"), oneTwoThree).comparedTrimmed();
    same(C, {"LPT", "LFT", "KFT", "FBS", "ESR"});
    boxed(C, "StressTest", "txtStress");
    same(C, {"HBT", "KUBXray", "KUBUltra", "Lumbo", "HCT", "WBC", "RBC", "UrineRBC", "UrineAlbumin", "UrineSugar"});
    for (const char *summary : {"Summary1", "Summary2", "Summary3"})
        f << ticks(C, QString::fromLatin1(summary), QStringLiteral("chk") + QString::fromLatin1(summary),
                   {{0, QStringLiteral("Y")}, {1, QStringLiteral("X")}});
    same(C, {"StoolCulture", "BUA"});
    f << date(C, QStringLiteral("ValidityDate"), QStringLiteral("dtValidityDate"));
    f << yesNo(C, QStringLiteral("MedCondition"), QStringLiteral("optMedCondition")).saveOnly();
    f << options(C, QStringLiteral("FitForDuty"), QStringLiteral("optFitforDuty"),
                 {{0, QStringLiteral("Y")}, {1, QStringLiteral("N")}, {2, QStringLiteral("E")}}).comparedTrimmed();
    f << options(C, QStringLiteral("FitService"), QStringLiteral("optFitService"), numbered(8)).comparedTrimmed();
    f << options(C, QStringLiteral("Restriction"), QStringLiteral("optRestrictions"),
                 {{0, QStringLiteral("Y")}, {1, QStringLiteral("N")}}).comparedTrimmed();
    f << options(C, QStringLiteral("RestrictionCode"), QStringLiteral("optDRes"), numbered(20)).comparedTrimmed();
    f << custom(C, QStringLiteral("RestrictionDesc"), [](const Pages &p) {
        QWidget *c = p.value(kCompanionPage);
        const int selected = selectedElement(c, QStringLiteral("optDRes"), restrictionElements());
        const Restriction *r = restriction(selected);
        if (!r)
            return QVariant(QString());
        return QVariant(restrictionDescription(selected, r->box.isEmpty() ? QString() : controls::text(c, r->box)));
    });
    f << custom(
        C, QStringLiteral("Restrictionvalue"),
        [](const Pages &p) {
            QWidget *c = p.value(kCompanionPage);
            const Restriction *r = restriction(selectedElement(c, QStringLiteral("optDRes"), restrictionElements()));
            return QVariant(r && !r->box.isEmpty() ? controls::text(c, r->box).trimmed() : QString());
        },
        [](const Pages &p, const QVariant &v, const StoredRow &row) {
            // The detail goes into the box of the stored restriction, after
            // RestrictionCode has selected it.
            bool ok = false;
            const int code = platform::toText(row.value(QStringLiteral("RestrictionCode"))).trimmed().toInt(&ok);
            const Restriction *r = ok ? restriction(code) : nullptr;
            if (r && !r->box.isEmpty())
                controls::setText(p.value(kCompanionPage), r->box, platform::toText(v));
        });
    f << text(C, QStringLiteral("Others"), QStringLiteral("txtAddtitionalTest")).saveOnly();
    f << check(C, QStringLiteral("isReleased"), QStringLiteral("chkReleased"));
    f << dateWhenTicked(C, QStringLiteral("ReleasedDate"), QStringLiteral("dtpReleaseDate"), QStringLiteral("chkReleased"));
    return f;
}

const FieldTable &physicalExamRecord()
{
    static const FieldTable table =
        FieldTable::inColumnOrder(server::records::physicalExamination().columnNames(), specs());
    return table;
}

const FieldTable &physicalExamOwnFields()
{
    static const FieldTable table = [] {
        QStringList own;
        for (const server::records::RecordColumn &c : server::records::physicalExamination().own)
            own << c.def.name;
        return FieldTable::inColumnOrder(own, {text(kCompanionPage, QStringLiteral("HGB"), QStringLiteral("txtCBC"))});
    }();
    return table;
}

Pages examPages()
{
    return {gPhysicalExamForm(), gExamForm()};
}

}  // namespace seafarer
