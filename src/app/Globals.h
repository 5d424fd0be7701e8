#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace platform {
class Form;
}

// Module-level state of the client, set at start-up and by the task menu,
// read by every window. One instance for the process.

extern int gShowModal;          // 0: windows opened from the menu are modeless
extern QString gCompanyName;    // the hospital's name (tbHospitalInfo.Company)
extern QString gCompanyAddress; // its address (Address1)
extern QDateTime gServerDate;   // the server's clock at start; refreshed by ModFunc_RefreshServerDate
extern QString gMtsServerName;  // read at start, used by nothing

extern QString gTaskMode;     // "SearchPatient", "POSTENTRY", ... set by the task menu
extern QString gCompanyCode;  // client company of the company searches ("D2", "B19", ...)
extern QString gListingKind;  // what frmListingSeamens lists ("Doctor", ...)
extern QString gExaminerCode; // copied from a request row by the patient search
extern QString gExaminerName;

// The final-result buffer of the earlier general examination: filled by its
// final-result page (frmExaminationA) or its loader, sent by the earlier
// sheet (frmPhyExam) as values 97 to 113 with gExaminerCode and
// gDeptHeadCode, emptied when that sheet unloads; the two display names
// (gExaminerName, gDeptHeadName) are only ever replaced.
extern QString gResultNXray, gResultNECG, gResultNCBC, gResultNUrin, gResultNFeca, gResultNOther;
extern QString gResultFXray, gResultFECG, gResultFCBC, gResultFUrin, gResultFFeca, gResultFOther;
extern QString gResultRemarks;
extern QString gResultRecommendation;  // "F", "U", "P" or ""
extern QString gResultRecoMemo;
extern QString gDeptHeadCode;
extern QString gDeptHeadName;
// The 17 texts the earlier sheet sends, in value order (97 gResultNXray ...
// 113 gDeptHeadCode).
const QList<QString *> &finalResultSent();
// Empties those 17; the display names stay.
void clearFinalResultBuffer();
extern int gResultEntryOpened;  // set when a client/country result companion was opened

// The form slots: names of the windows of the active examination road,
// bound once at start. The accessors give the bound window's default
// instance (nullptr while no window of that name is registered).
struct FormSlots {
    QString examForm;         // gExamForm
    QString listingForm;      // gListingForm
    QString physicalExamForm; // gPhysicalExamForm
    QString searchResultForm; // gSearchResultForm
    QString resultEntryForm;  // gResultEntryForm
};
extern FormSlots gFormSlots;

// Binds the slots for the seafarer road (true) or the general road (false).
void bindFormSlots(bool seafarer);

platform::Form *gExamForm();
platform::Form *gListingForm();
platform::Form *gPhysicalExamForm();
platform::Form *gSearchResultForm();
platform::Form *gResultEntryForm();

// gCurrentUser and gCodeSearch are the suite's one objects:
// suite::currentUser() and suite::codeSearch().

// Loads a stored seafarer examination into the examination windows
// (Globals_LoadPhysicalExam): the registration number and, for a walk-in,
// his request's charge slip; set by the seafarer subsystem, nullptr until then.
extern void (*gLoadPhysicalExamHook)(const QString &idNum, const QString &slip);

// Re-opens a stored client-company result in its client form, modal (the
// company result search's double-click on a previous result). Gets the
// chosen row of the results grid, texts by grid column (column 1 the key),
// and reads gTaskMode itself. Set by the client-company subsystem, nullptr
// until then.
extern void (*gReopenClientResultHook)(const QStringList &resultRow);

// Re-opens a stored general examination result (LoadPEResult) for the
// result inquiry: `resultRow` is the current row of its results grid, cell k
// the text of grid column k (1 the key, 4 the examiner's name, 6 the
// company's account code, 7 its name). Shows the general sheet modal and
// returns when it closes; the inquiry then lists the patient's results
// again with selector '4'. Set by the general examination, nullptr until then.
extern void (*gLoadPEResultHook)(const QStringList &resultRow);

// Re-opens a stored Taiwan result (LoadTaiwanResult) for the result inquiry:
// `resultRow` as for gLoadPEResultHook (1 the key, 4 the examiner's name, 5
// his code, 6 the department head's name, 7 his code). Shows the Taiwan form
// modal and returns when it closes; the inquiry then lists the patient's
// results again with selector '8'. Set by the overseas examinations, nullptr
// until then.
extern void (*gLoadTaiwanResultHook)(const QStringList &resultRow);

// The tick of the main window's "SeaFarer" item at this moment (false while
// the main window is not loaded).
bool gSeafarerTicked();
