/*
 * Describes the Dunmor companion window as a static FormDescription and passes it, with the Dunmor
 * family, to the ClientCompanion base; the class adds no behaviour of its own. Boxes are grouped
 * into the findings, the laboratory exams and a frame holding the rating and the two doctor rows.
 * Each box is bound to a column of the Dunmor record through its third argument.
 */
#include "client_exams/frmExamDunmor.h"

#include "client_exams/Dunmor.h"

namespace client_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// A finding box: ten characters unless the paper gives it more room.
Node findingBox(const char *name, const char *caption, const char *column, int limit = 10)
{
    // Limits in use: 3 for each hearing box, which carries a "/20" note, 1 for handedness, 80 for
    // the defects line and 10 for the rest.
    return text(QString::fromLatin1(name), QString::fromLatin1(caption), QString::fromLatin1(column), limit);
}

}  // namespace

const FormDescription &frmExamDunmor::description()
{
    // In the three-wide grids each stretch() takes a slot, padding pairs such as Nose and Lungs to
    // three; the second grid holds 21 slots, seven rows of three. The rating starts on A. The
    // doctor code boxes take inquiry cells 5 and 7 and the names take cells 4 and 6, without the
    // 24-character width the Brask companion gives its names.
    static const FormDescription d{
        dunmor().companion,
        dunmor().companionCaption,
        {
            heading("X-Ray and Laboratory Result Entry"),
            frame("Findings",
                  {grid(3, {findingBox("txtHR", "Hearing: Spoken Voices;  R", "HearR", 3).note("/20"),
                            findingBox("txtHL", "L", "HearL", 3).note("/20"),
                            findingBox("txtHanded", "Right or Left-handed", "Handed", 1)}),
                   grid(3, {findingBox("txtEars", "Ears", "Ears"), findingBox("txtEyes", "Eyes", "Eyes"),
                            findingBox("txtHeart", "Heart", "Heart"),
                            findingBox("txtNose", "Nose", "Nose"), findingBox("txtLungs", "Lungs", "Lungs"), stretch(),
                            findingBox("txtTonsils", "Tonsils", "Tonsils"),
                            findingBox("txtInspiration", "Inspiration", "Inspiration"), stretch(),
                            findingBox("txtNeck", "Neck", "Neck"), findingBox("txtExpiration", "Expiration", "Expiration"),
                            stretch(), findingBox("txtAbdomen", "Abdomen", "Abdomen"),
                            findingBox("txtGentalia", "Genitalia", "Genitalia"),
                            findingBox("txtVenereal", "Evidence of Active Venereal Disease", "Venereal"),
                            findingBox("txtHernia", "Hernia", "Hernia"),
                            findingBox("txtInguinal", "Enlarged Inguinal Rings", "Inguinal"), stretch(),
                            findingBox("txtVeins", "Varicose Veins", "Varicose"), findingBox("txtFlat", "Flat Feet", "FlatFeet"),
                            findingBox("txtHemo", "Hemorrhoids", "Hemorrhoids")}),
                   grid(1, {findingBox("txtDefects",
                                    "Defects of Arms, Forearms, Hands, Fingers, Body, Thighs, Legs, Feet or Joints",
                                    "Defects", 80)}),
                   grid(3, {findingBox("txtSpine", "Curvature of Spine", "Spine"),
                            findingBox("txtChest", "Chest X-Ray", "Chest"),
                            findingBox("txtNervous", "Nervous System", "Nervous"),
                            findingBox("txtPattellar", "Reflexes : Pattellar", "Patellar"),
                            findingBox("txtPupillary", "Pupillary", "Pupillary"),
                            findingBox("txtRomberg", "Romberg", "Romberg")})}),
            frame("Laboratory Exams",
                  {grid(3, {findingBox("txtSerology", "Blood : Serology", "Serology"), findingBox("txtType", "Type", "BloodType"),
                            findingBox("txtHemoglobin", "Hemoglobin", "Hemoglobin"),
                            findingBox("txtAlbumen", "Urine :  Albumen", "Albumen"), findingBox("txtSugar", "Sugar", "Sugar"),
                            findingBox("txtFeces", "Feces", "Feces")})}),
            frame("",
                  {options("optRating", "EXAMINATION RATING :", "Rating",
                           {{0, "A", "A"}, {1, "B", "B"}, {2, "C", "C"}, {3, "D", "D"}})
                       .preset(0)
                       .otherwise(""),
                   app::describe::doctorRow("Medical Examiner",
                                            text("txtECode", "", "MedicalExaminer").fromInquiry("grid:5"),
                                            text("txtExaminer", "").fromInquiry("grid:4"), "cmdExaminer"),
                   app::describe::doctorRow("Department Head",
                                            text("txtHCode", "", "DepartmentHead").fromInquiry("grid:7"),
                                            text("txtDeptHead", "").fromInquiry("grid:6"), "cmdDeptHead")}),
            row({stretch(), button("cmdOk", "&Ok"), button("cmdCancel", "&Cancel")}),
        },
        {},
        900,
        0,
    };
    return d;
}

// All layout and column binding come from description(); nothing is wired here beyond what the
// base does with the family and the description.
frmExamDunmor::frmExamDunmor() : ClientCompanion(dunmor(), description()) {}

}  // namespace client_exams
