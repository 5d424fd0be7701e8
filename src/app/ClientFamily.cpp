/*
 * Describes the company and country examination families and runs their windows. clientFamilies
 * holds one fixed table of families, found by name or sheet form name. familyIdentity builds the
 * shared patient and hospital fields. ClientSheet saves a sheet together with its optional
 * companion through the family's procedure and prints the family's reports. The reopen functions
 * pick a family for a result-list row by gTaskMode, then either load the stored result into fresh
 * windows or hand the row to a registered callback. gResultEntryOpened is shared: a gated family's
 * companion sets it when shown, and the sheet clears it on unload.
 */
#include "app/ClientFamily.h"

#include "app/ExamKey.h"
#include "server/results/ResultStores.h"

#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <stdexcept>

#include "app/Globals.h"
#include "app/ReportService.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "suite/CurrentUser.h"

namespace app {

namespace controls = platform::controls;
using platform::Form;
using platform::Forms;

// The table is built once, on the first call, and kept for the program's life, so references
// returned by clientFamily stay valid.
const QList<ClientFamily> &clientFamilies()
{
    // Pairs a report file with the caption "Report Generation". Quaylo's back-part report is given
    // its own caption instead.
    auto report = [](const char *file) { return FamilyReport{QString::fromLatin1(file), QStringLiteral("Report Generation")}; };
    static const QList<ClientFamily> families = [&] {
        QList<ClientFamily> f;
        ClientFamily dunmor{"Dunmor", "frmPEDunmor", "Annual Medical Examination ( Dunmor Company )", "frmExamDunmor",
                            "Result Entry ( Dunmor Company )", "", "1", "Dunmor", "Dunmor", "D2",
                            "VESTREL..spVes_SavePEDunmor", {report("DunmorForm.rpt")}};
        dunmor.escapeCancels = true;
        f << dunmor;
        ClientFamily selbrook{"Selbrook", "frmPESelbrook", "Annual Medical Examination ( Selbrook )", "", "", "", "2",
                              "SBH", "SBH", "S9", "VESTREL..spVes_SavePESelbrook", {report("SBHForm.rpt")}};
        selbrook.gated = false;
        f << selbrook;
        ClientFamily quaylo{"Quaylo", "frmPEQuaylo", "Annual Medical Examination ( Quaylo Company )", "frmExamQuaylo",
                            "Result Entry  ( Quaylo Company )", "frmMedHistQuaylo", "3", "Quaylo", "QuayloResult", "QUAY",
                            "VESTREL..spVes_SavePEQuaylo",
                            {report("QuayloForm.rpt"), {"QuayloFormBackPart.rpt", "Report Generation Back Part"}}};
        quaylo.inquiryModeCaseless = true;
        quaylo.loadsItself = true;
        quaylo.startsToday = true;  // the company entry list sets no date
        f << quaylo;
        f << ClientFamily{"Brask", "frmPEBrask", "Annual Medical Examination ( Brask Group of Companies )", "frmExamBrask",
                          "Medical and Laboratory Examinations ( Brask Group of Companies )", "frmMedHistBrask", "4",
                          "Brask", "Brask", "B19", "VESTREL..spVes_SavePEBrask", {report("BraskForm.rpt")}};
        f << ClientFamily{"OtherCountry", "frmPEOtherCountry", "Annual Medical Examination ( Other Country )",
                          "frmExamOtherCountry", "Result Entry  ( Other Countries )", "frmMedHistOtherCountry", "6",
                          "OtherCountry", "OtherCountry", "OTHE", "VesTrel..spVes_SavePEOtherCountry",
                          {report("OtherCountries.rpt")}};
        // f.last() adjusts the entry just appended, here OtherCountry.
        f.last().dateColumn = "ResultDate";
        f.last().companyColumn = false;  // "OTHE" only lists the store in the company inquiry
        f.last().textsAsTyped = true;
        f.last().loadsItself = true;
        // A country's form: no company code among its values.
        f << ClientFamily{"Taiwan", "frmPETaiwan", "Pre-Employment ( Taiwan Form )", "frmExamTaiwan",
                          "Result Entry ( Taiwan Form )", "frmMedHistTaiwan", "5", "Taiwan", "TaiwanResult", "",
                          "VESTREL..spVes_SavePETaiwan", {report("TaiwanForm_New.rpt")}};
        f.last().dateColumn = "ExamDate";
        f.last().companyColumn = false;
        f.last().startsToday = true;
        return f;
    }();
    return families;
}

// Matches either the family name or its sheet form name, ignoring case, and the first match in
// table order wins: "frmpequaylo" finds Quaylo. An unknown name throws std::logic_error.
const ClientFamily &clientFamily(const QString &name)
{
    for (const ClientFamily &f : clientFamilies())
        if (f.name.compare(name, Qt::CaseInsensitive) == 0 || f.sheet.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    throw std::logic_error("No examination family named " + name.toStdString());
}

// nameColumns and hospitalColumns set how many columns each grid spans. The exam date reads back
// as the current time when the stored value is null.
platform::fields::Node familyIdentity(const ClientFamily &family, int nameColumns, int hospitalColumns)
{
    using namespace platform::fields;
    using namespace platform::fields::describe;
    auto box = [&](const char *name, const char *caption, const char *column, int limit = 0) {
        Node n = text(QString::fromLatin1(name), QString::fromLatin1(caption), QString::fromLatin1(column), limit).locked();
        // Boxes are marked asTyped only for families with textsAsTyped set; in this table only
        // OtherCountry sets it.
        return family.textsAsTyped ? n.asTyped() : n;
    };
    Node examDate = date("dtExamDate", "Examination Date:", family.dateColumn).readBack(ReadBack::NowWhenNull);
    QList<Node> nodes{
        row({
            frame("Patient's Name", {grid(nameColumns, {box("txtSname", "Last Name", "LastName", 30).shows(20),
                                                        box("txtFname", "First Name", "FirstName", 30),
                                                        box("txtMname", "Middle Name", "MiddleName", 30)})}),
            frame("Hospital Information",
                  {grid(hospitalColumns, {box("txtHospNo", "Hospital No.", "HospNum", 15), box("txtTransNo", "Transaction No.", ""),
                                          box("txtIDNum", "ID No.", "IDNum", 15), box("txtContNo", "Control No.", "ControlNum"),
                                          family.startsToday ? examDate.startsToday() : examDate.startsOn(QDate(2003, 9, 16))})}),
        }),
    };
    // OtherCountry and Taiwan clear companyColumn here, so their stored values carry no
    // CompanyCode.
    if (family.companyColumn)
        nodes << constant("CompanyCode", family.companyCode);
    return column(nodes);
}

namespace {

// A window without the named button gets no handler and raises no error. Because the window is the
// connection's context, the connection ends when the window is destroyed.
void onClick(QWidget *window, const char *button, std::function<void()> work)
{
    if (auto *b = window->findChild<QPushButton *>(QString::fromLatin1(button)))
        QObject::connect(b, &QPushButton::clicked, window, std::move(work));
}

// Fresh windows: one left loaded would carry another examinee's entries.
void unloadFamilyWindows(const ClientFamily &family)
{
    // Covers the sheet and its companion, skipping whichever name is empty.
    for (const QString &name : {family.sheet, family.companion})
        if (!name.isEmpty())
            if (Form *stale = Forms::instance().existing(name))
                stale->unload();
}

void say(const QString &text, platform::MsgIcon icon)
{
    platform::msgBox(text, platform::MsgButtons::OK, icon, QStringLiteral("Message"));
}

}  // namespace

// Buttons are found by object name, so a description that lacks one of them simply leaves that
// action out.
ClientSheet::ClientSheet(const ClientFamily &family, const platform::fields::FormDescription &description,
                         std::function<const platform::fields::FormCodec &()> codec)
    : DescribedForm(description), m_family(family), m_codec(std::move(codec))
{
    onClick(this, "cmdNext", [this] { ShowResultEntry(); });
    onClick(this, "cmdSave", [this] { Save(); });
    onClick(this, "cmdPrint", [this] { SaveAndPrint(); });
    onClick(this, "cmdCancel", [this] { unload(); });
}

// Returns null when the family has no companion. Otherwise it loads the companion before returning
// it, so its fields can be read or shown.
Form *ClientSheet::companion() const
{
    if (m_family.companion.isEmpty())
        return nullptr;
    Form *w = Forms::instance().form(m_family.companion);
    if (w)
        w->ensureLoaded();
    return w;
}

// The sheet comes first and the companion, if any, second; the codec encodes and decodes across
// both in that order.
platform::fields::Pages ClientSheet::pages()
{
    platform::fields::Pages p{this};
    if (Form *c = companion())
        p << c;
    return p;
}

// For gated families, opening the companion is what lets gateOpen allow a save.
void ClientSheet::ShowResultEntry()
{
    Form *c = companion();
    if (!c)
        return;
    if (m_family.gated)
        gResultEntryOpened = 1;
    c->showModal();
}

// Non-gated families, Selbrook in this table, always pass. Gated ones pass only once the companion
// has been shown since the sheet last unloaded.
bool ClientSheet::gateOpen()
{
    if (!m_family.gated || gResultEntryOpened != 0)
        return true;
    say(QStringLiteral("You must enter or view first result entry option to save complete data."),
        platform::MsgIcon::Information);
    return false;
}

bool ClientSheet::hasIdNumber()
{
    if (!controls::text(this, QStringLiteral("txtIDNum")).trimmed().isEmpty())
        return true;
    say(QStringLiteral("There is no ID No.: open the examinee's request first. Nothing was saved."),
        platform::MsgIcon::Exclamation);
    return false;
}

// Only platform::DbError is caught and shown. Any other exception from encoding or saving passes
// to the caller.
bool ClientSheet::SaveExamination()
{
    // The ID No. keys the stored result.
    if (!hasIdNumber())
        return false;
    try {
        const QStringList values = m_codec().encodeTexts(pages());
        saveResult(suite::currentUser().SQLConnection(), this, m_family.saveProcedure, values);
    } catch (const platform::DbError &e) {
        say(platform::saveRefusal(QStringLiteral("Data NOT saved: "), e), platform::MsgIcon::Critical);
        return false;
    }
    return true;
}

void ClientSheet::Save()
{
    if (!gateOpen() || !SaveExamination())
        return;  // both windows stay, with every entry
    say(QStringLiteral("Data successfully saved."), platform::MsgIcon::Information);
    unload();
}

// Every report of the family is prepared with the same three parameters: result type, trimmed ID
// No. and stored slip. A report is shown only when its preparation succeeds, so Quaylo can print
// its front and back parts in turn.
void ClientSheet::SaveAndPrint()
{
    if (!gateOpen())
        return;
    setCursor(Qt::WaitCursor);
    if (!SaveExamination()) {
        unsetCursor();
        return;  // nothing stored, so nothing to print
    }
    const QVariantList parameters{m_family.resultFormType, controls::text(this, QStringLiteral("txtIDNum")).trimmed(),
                                  storedSlipOf(this)};
    for (const FamilyReport &report : m_family.reports) {
        QString database = QStringLiteral("VesTrel");
        if (ModFunc_PrepareReport(database, programFolder() + QLatin1Char('\\') + report.file, parameters))
            ModFunc_ShowReport(false, report.caption, false);  // the next page once this viewer is closed
    }
    unsetCursor();
    unload();
}

// Clearing the flag makes the next examinee's save wait until result entry is opened again.
void ClientSheet::onUnload()
{
    if (m_family.gated)
        gResultEntryOpened = 0;
    // Kept loaded, the companion's entries would go out with the next examinee's save.
    if (!m_family.companion.isEmpty())
        if (Form *c = Forms::instance().existing(m_family.companion))
            c->unload();
}

// Escape closes the sheet only for families with escapeCancels, Dunmor in this table; other keys,
// and Escape for other families, get the base handling.
void ClientSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_family.escapeCancels) {
        unload();
        return;
    }
    DescribedForm::keyPressEvent(event);
}

// The companion hides rather than unloads on close, OK and Cancel, so its entries stay for the
// sheet's save.
ClientCompanion::ClientCompanion(const ClientFamily &family, const platform::fields::FormDescription &description)
    : DescribedForm(description)
{
    setHideOnClose(true);
    onClick(this, "cmdOk", [this] { hideForm(); });
    onClick(this, "cmdCancel", [this] { hideForm(); });
}

namespace describe {

using namespace platform::fields::describe;
using platform::fields::Node;

// The four boxes map in order to the four columns, upper right through lower left.
Node dentalChart(const QString &legend)
{
    Node chart = teeth("picTeeth", {"txtUpperR", "txtUpperL", "txtLowerR", "txtLowerL"},
                       {"UpperR", "UpperL", "LowerR", "LowerL"}, legend);
    chart.field.headings = QStringList{"UPPER", "LOWER"};
    return chart;
}

// The picker button is given both box names, so pickDoctor can fill the code and the name.
Node doctorRow(const QString &caption, Node code, Node name, const QString &button)
{
    const QStringList boxes{code.name, name.name};
    return row({label(caption), code.locked(), name.locked(),
                platform::fields::describe::button(button, "...", "pickDoctor", boxes)});
}

}  // namespace describe

// Asks spVes_ViewResult for the row of this type, key and slip, with key and slip trimmed. On a
// database error it shows the message and returns nullopt; an empty recordset instead means
// nothing is stored.
std::optional<platform::Recordset> storedResult(const ClientFamily &family, const QString &key, const QString &slip)
{
    try {
        return suite::currentUser().SQLConnection().call(QStringLiteral("VESTREL..spVes_ViewResult"),
                                                         {family.resultFormType, key.trimmed(), slip.trimmed()});
    } catch (const platform::DbError &e) {
        say(QStringLiteral("The result of ID No. %1 could not be opened.\n%2").arg(key.trimmed(), e.message()),
            platform::MsgIcon::Critical);
        return std::nullopt;
    }
}

// Copies the current row into a map keyed by column name.
QVariantMap rowValues(const platform::Recordset &rs)
{
    QVariantMap out;
    for (const QString &column : rs.columns())
        out.insert(column, rs.value(column));
    return out;
}

// Takes the key from cell 1 and returns quietly when the lookup fails. An empty result still shows
// the freshly unloaded sheet with the stored key. Each cell from 1 on is handed as grid:k, so a
// nine-cell row gives grid:1 to grid:8.
void reopenClientResult(const ClientFamily &family, const platform::fields::FormCodec &codec, const QStringList &resultRow)
{
    const QString key = resultRow.value(1).trimmed();
    const std::optional<platform::Recordset> found = storedResult(family, key, slipOfResultRow(resultRow));
    if (!found)
        return;
    const platform::Recordset &rs = *found;
    unloadFamilyWindows(family);
    Form *sheet = Forms::instance().form(family.sheet);
    if (!sheet)
        return;
    if (!rs.isEmpty()) {
        platform::fields::Pages pages{sheet};
        if (!family.companion.isEmpty())
            pages << Forms::instance().form(family.companion);
        QVariantMap handed;
        for (int k = 1; k < resultRow.size(); ++k)
            handed.insert(QStringLiteral("grid:%1").arg(k), resultRow.at(k));
        codec.decode(pages, platform::fields::StoredRow::fromRecordset(rs), handed);
    }
    showStoredKey(sheet, rs);
    sheet->showModal();
}

// A row of eight cells or fewer yields an empty slip, because QStringList::value returns an empty
// string past the end.
QString slipOfResultRow(const QStringList &resultRow)
{
    // The company lists' TransNum is their eighth column.
    return resultRow.value(8).trimmed();
}

// Returns false when the ID No. is empty, the lookup fails or no row is stored, and true once the
// row has been decoded. Unlike reopenClientResult, it neither unloads nor shows the sheet.
bool openStoredClientResult(const ClientFamily &family, const platform::fields::FormCodec &codec, Form *sheet)
{
    const QString key = controls::text(sheet, QStringLiteral("txtIDNum")).trimmed();
    if (key.isEmpty())
        return false;
    const std::optional<platform::Recordset> found = storedResult(family, key, requestSlipOf(sheet));
    if (!found || found->isEmpty())
        return false;
    platform::fields::Pages pages{sheet};
    if (!family.companion.isEmpty())
        pages << Forms::instance().form(family.companion);
    // The doctors come with the row, handed to the boxes that show them as
    // the company results row would hand them (cells 4 to 7).
    QVariantMap handed = rowValues(*found);
    // When the type has no store, or the store names no viewed examiner, no grid cells are handed
    // and only the row's columns are.
    const server::results::ResultStore *store = server::results::storeOfType(family.resultFormType);
    if (store && !store->viewedExaminer.isEmpty()) {
        handed.insert(QStringLiteral("grid:4"), found->value(QStringLiteral("ExaminerName")));
        handed.insert(QStringLiteral("grid:5"), found->value(store->viewedExaminer));
        handed.insert(QStringLiteral("grid:6"), found->value(QStringLiteral("DeptHeadName")));
        handed.insert(QStringLiteral("grid:7"), found->value(store->viewedDeptHead));
    }
    codec.decode(pages, platform::fields::StoredRow::fromRecordset(*found), handed);
    showStoredKey(sheet, *found);
    return true;
}

namespace {
// Kept in a function-local static, so the registry exists before the first registration whatever
// the order of startup.
QHash<QString, ReopenResult> &reopens()
{
    static QHash<QString, ReopenResult> registry;
    return registry;
}
}  // namespace

void registerReopen(const QString &family, ReopenResult reopen)
{
    // The name is resolved through clientFamily, so "Brask" and "frmPEBrask" register the same
    // entry. An unknown name throws, and a second registration replaces the first.
    reopens().insert(clientFamily(family).name, reopen);
}

ReopenResult reopenOf(const QString &family)
{
    // Returns a default-constructed ReopenResult when none is registered, which reopenStoredResult
    // tests before calling.
    return reopens().value(clientFamily(family).name);
}

void reopenStoredResult(const QStringList &resultRow)
{
    if (resultRow.value(1).trimmed().isEmpty())
        return;  // a row without a key names no stored result
    for (const ClientFamily &family : clientFamilies()) {
        // Quaylo compares modes ignoring case; every other family needs an exact match.
        const bool mine = family.inquiryModeCaseless ? gTaskMode.toUpper() == family.inquiryMode.toUpper()
                                                     : gTaskMode == family.inquiryMode;
        if (!mine)
            continue;
        if (family.loadsItself)
            reopenByAdmissionNumber(family, resultRow);
        else if (ReopenResult reopen = reopenOf(family.name))
            reopen(resultRow);
        // Only the first matching family is tried, even when it has no callback registered. When
        // no family matches, nothing happens.
        return;
    }
}

void reopenByAdmissionNumber(const ClientFamily &family, const QStringList &resultRow)
{
    // A sheet that was never registered is not opened at all.
    if (!Forms::instance().isRegistered(family.sheet))
        return;
    unloadFamilyWindows(family);
    Form *sheet = Forms::instance().form(family.sheet);
    // The sheet gets the row's key and slip as properties and loads the stored result itself.
    sheet->setProperty("AdmissionNumber", resultRow.value(1).trimmed());
    sheet->setProperty(kAdmissionSlipProperty, slipOfResultRow(resultRow));
    sheet->showModal();
}

}  // namespace app
