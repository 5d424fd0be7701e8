/*
 * Fills the seafarer examination's two windows from an earlier stored result and shows them.
 * LoadEarlierResult reads the row through spVes_ViewResult, refuses a row of the earlier general
 * examination sheet and resets both pages. fillFromEarlierResult then writes the physical page's
 * fields in their load order and the companion page's fields from earlierCompanionFields, each
 * write wrapped so that a control the window lacks skips only that field. The stored revision is
 * noted before the first page opens modal.
 */
#include "seafarer/LoadEarlierResult.h"

#include "app/CodePicks.h"
#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/db/Recordset.h"
#include "platform/fields/Groups.h"
#include "seafarer/LoadPhysicalExam.h"
#include "seafarer/PhysicalExamRecord.h"
#include "server/records/GeneralExamination.h"
#include "server/results/ResultStores.h"
#include "suite/CurrentUser.h"

namespace seafarer {

namespace controls = platform::controls;
using namespace platform::fields;

namespace {

// C names the companion page, the page every field built in this file writes.
constexpr int C = kCompanionPage;

// Runs one write; a control the window lacks makes it write nothing.
template <typename Write>
void skippingMissing(Write write)
{
    // Only a ControlError is swallowed; any other exception still reaches the caller.
    try {
        write();
    } catch (const platform::ControlError &) {
    }
}

// A findings group as the first companion read it: a listed code selects its
// element; anything else, the empty text included, selects the findings
// element and puts the column's text, untrimmed, into the box.
Field findingsOrText(const char *column, const char *group, const char *box, QList<Choice> codes, int findingsElement,
                     bool trimmedCompare)
{
    return custom(C, QString::fromLatin1(column), {},
                  [group = QString::fromLatin1(group), box = QString::fromLatin1(box), codes, findingsElement,
                   trimmedCompare](const Pages &pages, const QVariant &stored, const StoredRow &) {
                      QWidget *page = pages.value(C);
                      const QString asText = platform::toText(stored);
                      // A stored " N" matches the code "N" when trimmedCompare is set; without it
                      // (XrayFindings) it selects the findings element and " N" goes into the box.
                      const QString code = trimmedCompare ? asText.trimmed() : asText;
                      for (const Choice &c : codes)
                          if (c.code == code) {
                              // This write is not wrapped here; a ControlError from it reaches the
                              // caller's skippingMissing, which then skips the whole field.
                              selectElement(page, group, c.element);
                              return;
                          }
                      // The element and the text are wrapped separately, so a missing box still
                      // leaves the findings element selected.
                      skippingMissing([&] { selectElement(page, group, findingsElement); });
                      skippingMissing([&] { controls::setText(page, box, asText); });
                  });
}

// A group that a listed code chooses and anything else sends to one element.
Field choiceOr(const char *column, const char *group, QList<Choice> codes, int otherwise)
{
    // For HepaFindings, "R" selects element 0, "N" element 1, and any other text, the empty one
    // included, element 2.
    return options(C, QString::fromLatin1(column), QString::fromLatin1(group), codes).loadsOtherwiseAs(otherwise);
}

QList<Choice> exactNumbers(int count)
{
    QList<Choice> out;
    // exactNumbers(3) gives the codes "0", "1" and "2" for the elements 0 to 2.
    for (int i = 0; i < count; ++i)
        out << Choice{i, QString::number(i)};
    return out;
}

Field liveField(const char *column)
{
    const Field *f = physicalExamRecord().field(QString::fromLatin1(column));
    // A column the record lacks throws while the static list is being built, so
    // earlierCompanionFields fails outright rather than loading part of the page.
    if (!f)
        throw std::logic_error(std::string("The examination record has no column ") + column);
    return *f;
}

// The restriction's detail goes into the box of the stored code, read exactly.
void restrictionDetail(const Pages &pages, const QVariant &, const StoredRow &row)
{
    static const QList<QPair<QString, QString>> boxes = {
        {QStringLiteral("7"), QStringLiteral("txtSpecifyNotWeiht")}, {QStringLiteral("8"), QStringLiteral("txtSpecifyPG")},
        {QStringLiteral("10"), QStringLiteral("txtSpecifyNotWork")}, {QStringLiteral("12"), QStringLiteral("txtSpecifyMiles")},
        {QStringLiteral("14"), QStringLiteral("txtCoastalWater")},   {QStringLiteral("19"), QStringLiteral("txtSpecifyNeeds")}};
    // The code is read from the row, not from the value handed in; a code outside the list, such
    // as "3", writes no detail.
    const QString code = platform::toText(row.value(QStringLiteral("RestrictionCode")));
    for (const auto &[restriction, box] : boxes)
        if (code == restriction) {
            // Code 19 keeps its detail in RestrictionDesc; every other listed code keeps it in
            // RestrictionValue.
            const QString column = restriction == QLatin1String("19") ? QStringLiteral("RestrictionDesc")
                                                                       : QStringLiteral("RestrictionValue");
            // A row without that column leaves the box as the reset left it.
            if (row.has(column))
                controls::setText(pages.value(C), box, platform::toText(row.value(column)));
            return;
        }
}

// The examiner's name by the stored code; an empty code shows the doctors' list.
void examiner(const Pages &pages, const QVariant &stored, const StoredRow &)
{
    QWidget *page = pages.value(C);
    controls::setText(page, QStringLiteral("txtECode"), platform::toText(stored));
    // The box is read back after the write, so whether the pick list or the name lookup runs
    // follows what the box actually holds.
    if (controls::text(page, QStringLiteral("txtECode")).isEmpty())
        app::pickDoctor(page, QStringLiteral("txtECode"), QStringLiteral("txtExaminer"));
    else
        app::showDoctorOf(page, QStringLiteral("txtECode"), QStringLiteral("txtExaminer"));
}

// The release option first, then the stored date, which the option's own
// reaction would otherwise replace by today's.
void release(const Pages &pages, const QVariant &stored, const StoredRow &)
{
    QWidget *page = pages.value(C);
    const QString date = platform::toText(stored).trimmed();
    // Both spellings of 1/1/1900 stand for a date never set, so they count as not released.
    const bool released = !date.isEmpty() && date != QLatin1String("1/1/1900") && date != QLatin1String("01/01/1900");
    skippingMissing([&] {
        if (released)
            controls::setValue(page, QStringLiteral("optRelease"), true);
        else
            unselect(page, QStringLiteral("optRelease"));
    });
    // Only a valid date is written; otherwise the date control keeps whatever it holds after the
    // option's write.
    const QDate shown = released ? storedDate(date) : noDate();
    if (shown.isValid())
        controls::setValue(page, QStringLiteral("dtpReleaseDate"), shown);
}

}  // namespace

const QList<Field> &earlierCompanionFields()
{
    // Built once, on the first call, and shared by every load after it.
    static const QList<Field> fields = [] {
        const QString N = QStringLiteral("N");
        QList<Field> f;
        auto texts = [&f](std::initializer_list<std::pair<const char *, const char *>> boxes) {
            for (const auto &[column, box] : boxes)
                f << text(C, QString::fromLatin1(column), QString::fromLatin1(box));
        };
        // The order of this list is the order of the writes, which matters where two fields share
        // a column.
        f << date(C, QStringLiteral("ValidityDate2"), QStringLiteral("dtValidityDate"));
        texts({{"XrayNum", "txtXrayNum"}});
        f << findingsOrText("XrayFindings", "optXrayFind", "txtXrayFind", {{0, N}}, 1, false);
        f << options(C, QStringLiteral("Restriction"), QStringLiteral("optRestrictions"),
                     {{0, QStringLiteral("Y")}, {1, N}});
        f << findingsOrText("ECGFindings", "optECG", "txtECGFindings", {{0, N}, {3, QStringLiteral("O")}}, 1, true);
        f << findingsOrText("CBCFindings", "optCBC", "txtCBCFindings", {{0, N}}, 1, true);
        // UrineFindings is written twice: as text into txtUrine here and as the findings group
        // below.
        texts({{"HCT", "txtHCT"}, {"WBC", "txtWBC"}, {"RBC", "txtRBC"}, {"UrineFindings", "txtUrine"}});
        f << findingsOrText("UrineFindings", "optUrinalysis", "txtUrinalysisFindings", {{0, N}}, 1, true);
        texts({{"UrineRBC", "txtUrineRBC"}, {"UrineAlbumin", "txtUrineAlbumin"}, {"UrineSugar", "txtUrineSugar"}});
        f << findingsOrText("StoolFindings", "optStool", "txtStool", {{1, N}}, 0, true);
        f << choiceOr("VDRLFindings", "optVDRL", {{0, QStringLiteral("R")}}, 1);
        f << choiceOr("HepaFindings", "optHepa", {{0, QStringLiteral("R")}, {1, N}}, 2);
        f << choiceOr("AidsFindings", "optAids", {{0, QStringLiteral("R")}, {1, N}}, 2);
        texts({{"BloodType", "txtBT"}});
        f << choiceOr("PsychoFindings", "optPsycho", {{0, QStringLiteral("1")}, {1, QStringLiteral("2")}}, 2);
        f << choiceOr("DrugFindings", "optDrug", {{0, QStringLiteral("1")}, {1, QStringLiteral("2")}}, 2);
        f << choiceOr("FitForDuty", "optFitforDuty", {{0, QStringLiteral("Y")}, {1, N}}, 2);
        f << options(C, QStringLiteral("FitService"), QStringLiteral("optFitService"), exactNumbers(8));
        f << options(C, QStringLiteral("RestrictionCode"), QStringLiteral("optDRes"), exactNumbers(20));
        // RestrictionCode's option is set before its detail box is filled from the same row.
        f << custom(C, QStringLiteral("RestrictionCode"), {}, restrictionDetail);
        // The laboratory boxes, summary, recommendation and remarks as the live loader writes them.
        for (const char *column : {"LPT", "LFT", "KFT", "FBS", "ESR", "StressTest", "HBT", "KUBXray", "KUBUltra", "Lumbo",
                                   "StoolCulture", "BUA", "Summary1", "Summary2", "Summary3", "Recommendation", "Remarks"})
            f << liveField(column);
        f << custom(C, QStringLiteral("Examiner"), {}, examiner);
        f << custom(C, QStringLiteral("DateReleased"), {}, release);
        return f;
    }();
    return fields;
}

void fillFromEarlierResult(const Pages &pages, const StoredRow &row)
{
    // A field is written only when it belongs to that page and the page's window exists, so a
    // missing companion window skips every companion field.
    auto onPage = [&pages](const Field &f, int page) { return f.page == page && pages.value(page); };
    // Physical page fields are written in the loader's order; fields of other pages are passed
    // over here and come from earlierCompanionFields below.
    decodeInLoadOrder(pages, row, [&](const Field &f) {
        if (onPage(f, kPhysicalPage))
            skippingMissing([&] { decodeField(pages, f, row); });
        return false;  // written here or not at all
    });
    for (const Field &f : earlierCompanionFields())
        if (onPage(f, C))
            skippingMissing([&] { decodeField(pages, f, row); });
}

void LoadEarlierResult(const QString &key)
{
    platform::Form *page1 = gPhysicalExamForm();
    // Without the first page there is nothing to fill or show.
    if (!page1)
        return;
    const Pages pages{page1, gExamForm()};
    platform::Recordset rs;
    try {
        // The procedure is called with "0" and the key; a failure reports and returns before any
        // reset, so both windows keep what they showed.
        rs = suite::currentUser().SQLConnection().call(QStringLiteral("VESTREL..spVes_ViewResult"), {QStringLiteral("0"), key});
    } catch (const platform::DbError &e) {
        platform::msgBox(QStringLiteral("The result of ID No. %1 could not be opened.\n%2").arg(key, e.message()),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical, QStringLiteral("Message"));
        return;
    }
    // An empty result passes this check and opens as a blank examination.
    if (!rs.isEmpty() && !server::results::isRowOf(rs, server::records::generalExamination())) {
        // The earlier general sheet's columns share names with the ones read here and mean other things.
        platform::msgBox(QStringLiteral("ID No. %1 was examined on the earlier general examination sheet; it does not "
                                        "open here.")
                             .arg(key),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, QStringLiteral("Message"));
        return;
    }
    // Resetting first means every column the row lacks shows as it would for a new examination.
    resetPages(pages);
    if (!rs.isEmpty())
        fillFromEarlierResult(pages, StoredRow::fromRecordset(rs));
    // A save from here replaces the seafarer examination as it is stored now,
    // never one another workstation stores meanwhile.
    noteStoredRevision(page1);
    page1->showModal();
}

}  // namespace seafarer
