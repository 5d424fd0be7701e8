#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include <optional>

#include "platform/db/Recordset.h"
#include "platform/fields/FormBuilder.h"
#include "platform/fields/FormCodec.h"

// The client-company (and country) examination families: one examination
// sheet per client paper form, usually with a result companion and a
// medical-history questionnaire. What the families share is here, once: the
// family table (data) and the shell every family's windows derive from.
namespace app {

struct FamilyReport {
    QString file;     // "DunmorForm.rpt", in the program folder
    QString caption;  // the viewer's caption
};

// One row of the family table (ClientFamily.cpp).
struct ClientFamily {
    QString name;              // "Dunmor"
    QString sheet;             // the examination window, owner of save and print
    QString sheetCaption;
    QString companion;         // the result companion; empty: none (examiner boxes on the sheet)
    QString companionCaption;
    QString questionnaire;     // opened by "&View Medical History"; empty: no such button
    QString resultFormType;    // spVes_ViewResult's type, first report parameter
    QString entryMode;         // gTaskMode of the entry road
    QString inquiryMode;       // gTaskMode of the re-open road
    QString companyCode;       // the save's value 7: the family's own account code
    QString saveProcedure;
    QList<FamilyReport> reports;  // printed one after another by "Save and &Print"
    bool gated = true;         // save and print wait for "&Result Entry" (gResultEntryOpened)
    bool escapeCancels = false;  // Esc on the sheet acts as its "&Cancel"
    QString dateColumn = QStringLiteral("Transdate");  // the examination date's stored column
    bool companyColumn = true;   // value 7 is CompanyCode; false: the record keeps no company
    bool textsAsTyped = false;   // the identity's texts travel untrimmed
    bool startsToday = false;    // a new examination's date is today (else the forms' 16 September 2003)
    bool inquiryModeCaseless = false;  // the re-open compares gTaskMode with inquiryMode upper-cased
    // The re-open hands the key to the sheet's AdmissionNumber and the sheet
    // loads the result itself; otherwise the family's read-back fills it.
    bool loadsItself = false;
};

const QList<ClientFamily> &clientFamilies();
// The row of a family, by its name or its sheet's; throws std::logic_error
// for a name no row has (a family's windows name their own row).
const ClientFamily &clientFamily(const QString &name);

// The examinee's identity at the head of a family's sheet: the names, the
// hospital information with the examination date (16 September 2003, or
// today for a family that starts there, until an opener sets it; a stored
// row without a date reads back as today), and
// value 7, the family's own account code whatever the menu left in
// gCompanyCode. `nameColumns` and `hospitalColumns`: boxes to a row.
platform::fields::Node familyIdentity(const ClientFamily &family, int nameColumns, int hospitalColumns);

// An examination sheet of a family: "&Result Entry" (cmdNext), "&Save"
// (cmdSave), "Save and &Print" (cmdPrint) and "&Cancel" (cmdCancel), as far
// as the description has them ("&View Medical History" is the described
// button action "viewMedicalHistory" with the family's questionnaire). A
// subclass describes the window and, where a codec cannot say it, saves its
// own way (SaveExamination).
class ClientSheet : public platform::fields::DescribedForm {
    Q_OBJECT
public:
    // `codec` gives the save's values from the sheet (page 0) and the
    // companion (page 1); empty for a family that overrides SaveExamination.
    ClientSheet(const ClientFamily &family, const platform::fields::FormDescription &description,
                std::function<const platform::fields::FormCodec &()> codec = {});

    const ClientFamily &family() const { return m_family; }
    // The companion's default instance, loaded when it is not (nullptr for
    // a family without one).
    platform::Form *companion() const;
    // The sheet, then its companion.
    platform::fields::Pages pages();

public slots:
    // Opens the save gate and shows the companion modal.
    void ShowResultEntry();
    // Stores the examination; false, with the reason shown and every entry
    // kept, when nothing was stored (an empty ID No. included).
    virtual bool SaveExamination();
    void Save();
    void SaveAndPrint();

protected:
    void onUnload() override;
    void keyPressEvent(QKeyEvent *event) override;
    // False, after saying so, while "ID No." is empty: such a row could never be found again.
    bool hasIdNumber();

private:
    bool gateOpen();

    const ClientFamily &m_family;
    std::function<const platform::fields::FormCodec &()> m_codec;
};

// A family's result companion: "&Ok" (cmdOk), "&Cancel" (cmdCancel) and the
// close box only hide it, so the sheet's save reads what it holds.
class ClientCompanion : public platform::fields::DescribedForm {
    Q_OBJECT
public:
    ClientCompanion(const ClientFamily &family, const platform::fields::FormDescription &description);
};

// Parts of the families' descriptions that every paper form has alike.
namespace describe {
// The 32-tooth chart under "UPPER" and "LOWER": boxes txtUpperR1 ...
// txtLowerL8 in the columns UpperR1 ... LowerL8.
platform::fields::Node dentalChart(const QString &legend = QString());
// "Medical Examiner" or "Department Head": the locked code and name boxes
// and the "..." that picks a doctor into them.
platform::fields::Node doctorRow(const QString &caption, platform::fields::Node code, platform::fields::Node name,
                                 const QString &button);
}  // namespace describe

// The stored result of `key` (trimmed) in the family's store
// (VESTREL..spVes_ViewResult); nothing, after saying why, when the look-up
// fails. An empty recordset when none is stored.
// A walk-in's result is the one of its request's charge slip (`slip`).
std::optional<platform::Recordset> storedResult(const ClientFamily &family, const QString &key,
                                                const QString &slip = {});
// The charge slip of a company results row (its TransNum cell): what keys a
// walk-in's result beside its ID No.
QString slipOfResultRow(const QStringList &resultRow);
// The entry road's opening of a family's stored result: the result of the
// sheet's ID No. and Transaction No. written into the sheet and its
// companion, with its revision; false (the windows as they are) when none
// is stored or the look-up failed (said).
bool openStoredClientResult(const ClientFamily &family, const platform::fields::FormCodec &codec,
                            platform::Form *sheet);
// The dynamic property beside AdmissionNumber that carries the re-opened
// result's charge slip to a sheet that loads its result itself.
inline constexpr const char *kAdmissionSlipProperty = "AdmissionSlip";
// Every column of the current row, for values a read-back hands on by name.
QVariantMap rowValues(const platform::Recordset &rs);

// The read-back of a family whose windows are described: the stored result
// of the key (cell 1 of the inquiry's results row, trimmed) is written into
// fresh windows, the row's cells handed to the fields read from the inquiry
// as "grid:N", then the sheet is shown modal; returns when it has closed.
// A key without a stored result opens the windows as created. A failing
// look-up is shown and opens nothing.
void reopenClientResult(const ClientFamily &family, const platform::fields::FormCodec &codec,
                        const QStringList &resultRow);

// The re-open road of each family, registered by the subsystem that owns
// its windows (the company result inquiry's double-click on a results row
// calls it with the row's texts); nullptr for a family without one yet.
// A family that loadsItself needs none.
using ReopenResult = void (*)(const QStringList &resultRow);
void registerReopen(const QString &family, ReopenResult reopen);
ReopenResult reopenOf(const QString &family);
// The company result inquiry's re-open (gReopenClientResultHook): the
// family whose inquiry mode gTaskMode holds, the first in table order,
// re-opens the row's result and returns when its sheet has closed; a mode
// of no family, or a family whose windows this build lacks, opens nothing.
void reopenStoredResult(const QStringList &resultRow);
// A sheet that loads its result itself: a fresh sheet gets the trimmed key
// in its AdmissionNumber before it loads, and is shown modal.
void reopenByAdmissionNumber(const ClientFamily &family, const QStringList &resultRow);

}  // namespace app
