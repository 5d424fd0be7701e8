/*
 * Describes how the seafarer examination record maps onto the controls of its two pages, and
 * builds the tables the loader, the save and the codec use. Fixed lists give the body-system rows,
 * the twenty restrictions and the recommendation buttons; the recommendation, the restriction, its
 * detail and the release date are stored through named codecs. Every table is built lazily in a
 * function-local static on its first call. describedFields registers the named codecs before it
 * gathers the fields of both page descriptions, which is why physicalExamCodec calls it first. It
 * also splits the fields into the record's own columns and the rest, and physicalExamRecord orders
 * the rest by the record's column names.
 */
#include "seafarer/PhysicalExamRecord.h"

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/db/Recordset.h"
#include "platform/fields/FormCodec.h"
#include "platform/fields/Groups.h"
#include "seafarer/frmExaminationSeamens3.h"
#include "seafarer/frmPhysicalExamSeamens.h"
#include "server/records/PhysicalExamination.h"

namespace seafarer {

using namespace platform::fields;
namespace controls = platform::controls;

// One entry per body system, 26 in all: a label, the option control and findings box on the page,
// and the stored column of each; the list is built once and kept.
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

// Each entry's element number equals its position in the list, which restriction() relies on when
// it indexes by element; entries that name a box take typed detail between their text before and
// after it.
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
    // Out-of-range elements, including the -1 of no selection, give null rather than failing.
    return element >= 0 && element < list.size() ? &list.at(element) : nullptr;
}

// An element with no box gives its text before, trimmed; one with a box wraps the trimmed detail.
// Example: element 12 with detail " 50 " gives "Within 50 miles from a safe haven", and element 7
// with no detail ends in "40kg or" after the final trim.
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
    // The element numbers 0 to 19 in list order: the set of optDRes buttons the restriction codecs
    // look at.
    QList<int> out;
    for (const Restriction &r : restrictions())
        out << r.element;
    return out;
}

// The optRecommend elements that take part in the recommendation; selectedElement considers only
// these.
static const QList<int> kRecommendElements = {0, 1, 2, 3, 6, 7};

// The buttons the recommendation is read from and shown on.
static QStringList recommendationControls()
{
    QStringList out;
    // One name per element plus the three sub-options, so the codec lists every control it reads
    // and writes.
    for (int element : kRecommendElements)
        out << controls::indexedName(QStringLiteral("optRecommend"), element);
    return out << QStringLiteral("OPTSUB_0") << QStringLiteral("OPTSUB_1") << QStringLiteral("OPTSUB1_1");
}

QString recommendationCode(QWidget *companion)
{
    auto ticked = [companion](const char *name) {
        return controls::value(companion, QString::fromLatin1(name)).toBool();
    };
    // Case 0 checks OPTSUB_0 before OPTSUB_1, so with both ticked FW wins, and with neither ticked
    // the choice stores nothing; any result other than -1, 0, 1 and 2 stores R.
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
    // Each code maps to the main element it selects and the sub-option it ticks, if any, as the
    // reverse of recommendationCode: FS selects element 0 and ticks OPTSUB_1, which reads back as
    // FS as long as OPTSUB_0 stays unticked.
    struct Step { const char *code; int main; const char *sub; };
    static const Step steps[] = {
        {"FW", 0, "OPTSUB_0"}, {"FS", 0, "OPTSUB_1"}, {"UW", 1, nullptr},
        {"US", 1, "OPTSUB1_1"}, {"P", 2, nullptr},    {"R", 3, nullptr},
    };
    // An empty or unknown code matches no step and leaves the buttons as they are.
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
        // The four box names and the four column prefixes are matched by position; the prefixes
        // are the ones physicalExamLoadOrder() expands into eight tooth columns each.
        Node n = describe::teeth(QStringLiteral("fraTeeth"),
                                 {QStringLiteral("txtUpperR"), QStringLiteral("txtUpperL"), QStringLiteral("txtLowerR"),
                                  QStringLiteral("txtLowerL")},
                                 {QStringLiteral("UpperR"), QStringLiteral("UpperL"), QStringLiteral("LowerR"),
                                  QStringLiteral("LowerL")});
        // Two headings, one for the upper jaws and one for the lower.
        n.field.headings = {QStringLiteral("UPPER TEETH"), QStringLiteral("LOWER TEETH")};
        return n;
    }();
    return chart;
}

// The companion's values no shape covers, as named codecs of its description.
static void registerCompanionCodecs()
{
    // Each codec gives an encoder, a decoder that receives the value and the whole stored row, and
    // the controls it covers; the recommendation is stored as its short code.
    registerCodec(QStringLiteral("seafarerRecommendation"),
                  {[](QWidget *c) { return QVariant(recommendationCode(c)); },
                   [](QWidget *c, const QVariant &v, const StoredRow &) { showRecommendation(c, platform::toText(v)); },
                   recommendationControls()});
    // Registered with an encoder only: the description text is stored. For example, element 14
    // with "12" typed in txtCoastalWater stores "Coastal waters only, up to 12 miles from shore",
    // and no selection stores an empty string.
    registerCodec(QStringLiteral("seafarerRestriction"), {[](QWidget *c) {
                      const int selected = selectedElement(c, QStringLiteral("optDRes"), restrictionElements());
                      const Restriction *r = restriction(selected);
                      if (!r)
                          return QVariant(QString());
                      return QVariant(restrictionDescription(selected, r->box.isEmpty() ? QString()
                                                                                        : controls::text(c, r->box)));
                  }});
    registerCodec(QStringLiteral("seafarerRestrictionDetail"),
                  {[](QWidget *c) {
                       // Only restrictions that have a box store detail; the others, and no
                       // selection, store an empty string.
                       const Restriction *r = restriction(selectedElement(c, QStringLiteral("optDRes"), restrictionElements()));
                       return QVariant(r && !r->box.isEmpty() ? controls::text(c, r->box).trimmed() : QString());
                   },
                   [](QWidget *c, const QVariant &v, const StoredRow &row) {
                       // The detail goes into the box of the stored restriction, after
                       // RestrictionCode has selected it.
                       bool ok = false;
                       // The code comes from the row, not from the buttons, so a code that is not
                       // a number or falls outside 0 to 19 writes no detail.
                       const int code = platform::toText(row.value(QStringLiteral("RestrictionCode"))).trimmed().toInt(&ok);
                       const Restriction *r = ok ? restriction(code) : nullptr;
                       if (r && !r->box.isEmpty())
                           controls::setText(c, r->box, platform::toText(v));
                   }});
    // The release date while "Released" is ticked, else null; a stored null
    // or no date shows 01/01/1900.
    static const Field releaseDate =
        dateWhenTicked(0, QStringLiteral("ReleasedDate"), QStringLiteral("dtpReleaseDate"), QStringLiteral("chkReleased"));
    // The value handed to the decoder is not used: the field is decoded from the row itself.
    registerCodec(QStringLiteral("seafarerReleaseDate"),
                  {[](QWidget *c) { return encodeField({c}, releaseDate); },
                   [](QWidget *c, const QVariant &, const StoredRow &row) { decodeField({c}, releaseDate, row); },
                   {QStringLiteral("dtpReleaseDate")}});
}

// The fields of both pages as their descriptions store them: `own` picks
// the record's own columns, else the columns of its write order.
static QList<Field> describedFields(bool own)
{
    // Built once: the codecs are registered first because the companion's description names them,
    // and page 1's fields come before the companion's.
    static const QList<Field> all = [] {
        registerCompanionCodecs();
        return storedFields(frmPhysicalExamSeamens::description(), kPhysicalPage)
               + storedFields(companionDescription(frmExaminationSeamens3::shape()), kCompanionPage);
    }();
    QList<Field> out;
    for (const Field &f : all) {
        bool isOwn = false;
        // A field counts as own when its column matches any own column of the record, ignoring
        // case; the two values of `own` therefore split the fields with no overlap.
        for (const server::records::RecordColumn &c : server::records::physicalExamination().own)
            isOwn = isOwn || c.def.name.compare(f.column, Qt::CaseInsensitive) == 0;
        if (isOwn == own)
            out << f;
    }
    return out;
}

const FieldTable &physicalExamRecord()
{
    // Holds the fields that are not own, ordered by the record's column names.
    static const FieldTable table =
        FieldTable::inColumnOrder(server::records::physicalExamination().columnNames(), describedFields(false));
    return table;
}

const FieldTable &physicalExamOwnFields()
{
    static const FieldTable table = [] {
        QStringList own;
        for (const server::records::RecordColumn &c : server::records::physicalExamination().own)
            own << c.def.name;
        // The record's own columns in their declared order, each with its described field.
        return FieldTable::inColumnOrder(own, describedFields(true));
    }();
    return table;
}

const FormDescription &companionPage()
{
    // Built once and shared by the described record and the codec.
    static const FormDescription description = companionDescription(frmExaminationSeamens3::shape());
    return description;
}

const FormCodec &physicalExamCodec()
{
    static const FormCodec codec = [] {
        // Called for its side effect: the companion's named codecs must be registered before the
        // codec is built.
        describedFields(false);  // the companion's named codecs
        const server::records::RecordDef &record = server::records::physicalExamination();
        // The codec covers the record's columns followed by its own columns.
        QStringList columns = record.columnNames();
        for (const server::records::RecordColumn &c : record.own)
            columns << c.def.name;
        return FormCodec(columns, {&frmPhysicalExamSeamens::description(), &companionPage()});
    }();
    return codec;
}

Pages examPages()
{
    // Page 1 first, then the companion, the order the loader and the reset use.
    return {gPhysicalExamForm(), gExamForm()};
}

}  // namespace seafarer
