/*
 * Describes the Dunmor company's examination page as data and hands it to the family's sheet.
 * description() builds the layout once: a tree of frames, grids, boxes and buttons that names each
 * box and its stored column. The constructor passes that layout, the Dunmor family and its codec
 * to app::ClientSheet, which builds and runs the window from them.
 */
#include "client_exams/frmPEDunmor.h"

#include "client_exams/Dunmor.h"

namespace client_exams {

using namespace platform::fields;
using namespace platform::fields::describe;

// Every call returns the same object. The function-local static below is built on the first call
// only, and C++ runs that first initialization once even when two threads race to it.
const FormDescription &frmPEDunmor::description()
{
    // Vision boxes are listed column by column, each top to bottom: txtUR and txtUL fill the
    // Unaided column, and txtCR and txtCL fill the Corrected one. Each box's stored column stands
    // at the same place in the list after it. The empty braces after the layout are where
    // frmPESelbrook lists its reactions; this page has none.
    static const FormDescription d{
        dunmor().sheet,
        dunmor().sheetCaption,
        {
            app::familyIdentity(dunmor(), 1, 2),
            frame("History",
                  {grid(4, {text("txtPosition", "Applying for the position as", "Position", 30),
                            text("txtHt", "Height :", "Height", 8), text("txtWt", "Weight :", "Weight", 5),
                            text("txtChildren", "No. of Children :", "Children", 2)}),
                   label("Have you been subject to : Tuberculosis, Nervous Breakdown, Syphilis, Kidney, Stomach or Heart "
                         "Trouble, Diabetes, Epilepsy, Rupture, Rheumatism, Pneumonia, Asthma, or any other serious "
                         "sickness or injury ?"),
                   grid(1, {text("txtSickDetails", "If so, what and when ?", "SickDetails", 50)}),
                   grid(4, {text("txtMental", "Any Mental Disease in Family ?", "MentalInFamily", 10),
                            text("txtMentalDetails", "Details", "MentalDetails", 30),
                            text("txtTB", "Any Tuberculosis in the Family ?", "TBInFamily", 10),
                            text("txtTBDetails", "Details", "TBDetails", 30),
                            text("txtOperations", "Operations if any, date and kind", "Operations", 30),
                            text("txtPrevWork", "Previous Occupation", "PreviousWork", 30)}),
                   grid(3, {text("txtSmallpox", "Date of last Vaccinations :   Smallpox", "Smallpox", 10),
                            text("txtSuccess", "Successful", "Successful", 10), text("txtCTD", "C.T.D.", "CTD", 10)})}),
            frame("General Findings",
                  {grid(4, {text("txtAppearance", "General Appearance", "Appearance", 50),
                            text("txtDevelop", "Development", "Development", 10), text("txtSkin", "Skin", "Skin", 10),
                            text("txtTemperature", "Temperature", "Temperature", 10),
                            text("txtPulse", "Pulse Rate", "Pulse", 10),
                            text("txtSis", "Blood Pressure :      S", "BP_Sistolic", 6),
                            text("txtDia", "D", "BP_Diastolic", 6)})}),
            row({
                frame("Dental Chart",
                      {app::describe::dentalChart(),
                       grid(4, {text("txtGood", "Missing X  False  No.  Good", "Good", 5), text("txtFair", "Fair", "Fair", 5),
                                text("txtBad", "Cavity V     Capped O   Bad", "Bad", 5), text("txtGums", "Gums", "Gums", 5)})}),
                frame("Visual Acuity",
                      {boxGrid("grdVision", {"R 20/", "L 20/"}, {"Unaided", "Corrected"},
                               {"txtUR", "txtUL", "txtCR", "txtCL"}, {"U_VisionR", "U_VisionL", "C_VisionR", "C_VisionL"})
                           .limit(3),
                       grid(1, {text("txtFields", "Visual Fields", "Fields", 10), text("txtBlind", "Color Blind", "Blind", 10)}),
                       stretch()}),
            }),
            row({button("cmdNext", "&Result Entry"), stretch(), button("cmdSave", "&Save"),
                 button("cmdPrint", "Save and &Print"), button("cmdCancel", "&Cancel")}),
        },
        {},
        1000,
        0,
    };
    return d;
}

// description() is called on every construction but built only once, so every Dunmor sheet is
// given the same description object.
frmPEDunmor::frmPEDunmor() : ClientSheet(dunmor(), description(), &dunmorCodec) {}

}  // namespace client_exams
