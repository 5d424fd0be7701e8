/*
 * Builds the seafarer examination companion (the results page) in three editions:
 * frmExaminationSeamens3 and two predecessors. Each edition is a CompanionEdition holding its
 * result-group shapes and a layout of parts. companionDescription turns an edition into nodes,
 * gives each group its stored codes from kGroupStorage and adds the reactions that lock and unlock
 * boxes. ResultCompanion builds the window from that description and wires OK, Cancel, the
 * examiner lookup and the release control; the release date is unlocked only for a user holding
 * the release right. The panel edition can also be dragged with the mouse and printed in page-high
 * slices.
 */
#include "seafarer/frmExaminationSeamens3.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/fields/Groups.h"
#include "seafarer/PhysicalExamRecord.h"
#include "seafarer/ReleaseRight.h"
#include "suite/CurrentUser.h"

namespace seafarer {

using namespace platform::fields;
using namespace platform::fields::describe;
namespace controls = platform::controls;

namespace {

using Part = CompanionPart;

// Shape of a plain result group with no findings box. A preset of -1 is what callers pass when no
// element is to be preset.
ResultGroupShape group(const char *title, const char *base, QList<Item> elements, int preset = -1)
{
    ResultGroupShape g;
    g.title = QString::fromLatin1(title);
    g.base = QString::fromLatin1(base);
    g.elements = std::move(elements);
    g.preset = preset;
    return g;
}

// Adds the findings box and its length limit; resultGroup later passes boxMax to the box's memo or
// text node.
ResultGroupShape findingsGroup(const char *title, const char *base, const char *box, int boxMax, QList<Item> elements,
                               int preset = -1)
{
    ResultGroupShape g = group(title, base, std::move(elements), preset);
    g.box = QString::fromLatin1(box);
    g.boxMax = boxMax;
    return g;
}

// Captions shared by the groups of all editions.
const QString kNA = QStringLiteral("N/A");
const QString kNormalLimits = QStringLiteral("Within Normal Limits");
const QString kSignificant = QStringLiteral("Significant Findings");
const QString kNotRequired = QStringLiteral("Not required");

// The live companion shows "N/A" first, then the normal choice, then the findings.
QList<Item> liveFindings(const QString &normal)
{
    // The element numbers keep their meaning (0 normal, 1 findings, 2 N/A) and only the shown
    // order changes. The codes in kGroupStorage therefore apply unchanged: for optXrayFind, N/A
    // shown first still stores "n/a".
    return {{2, kNA}, {0, normal}, {1, kSignificant}};
}
// Elements are shown in the order 2, 1, 0 and stored as kGroupStorage maps them: for optVDRL,
// Reactive (0) stores "R", Non-Reactive (1) "N" and N/A (2) "n/a".
const QList<Item> kLiveSerology = {{2, kNA}, {1, QStringLiteral("Non-Reactive")}, {0, QStringLiteral("Reactive")}};
// In element order, as both predecessors show it; the live edition reverses it.
const QList<Item> kPsycho = {{0, QStringLiteral("For further evaluation")}, {1, QStringLiteral("Normal")}, {2, kNA}};

// The predecessors' groups, in element order.
QList<Item> earlierFindings(const QString &normal, bool withNA)
{
    // withNA appends N/A as element 2 after the two others. The second predecessor passes true and
    // the first passes false.
    QList<Item> e = {{0, normal}, {1, kSignificant}};
    if (withNA)
        e << Item{2, kNA};
    return e;
}
QList<Item> earlierSerology(bool withNA, bool shown)
{
    QList<Item> e = {{0, QStringLiteral("Reactive")}, {1, QStringLiteral("Non-Reactive")}};
    if (withNA)
        e << Item{2, kNA};
    Item notRequired{3, kNotRequired};
    // Element 3 "Not required" is always listed, but it is visible only when `shown` is true.
    return e << (shown ? notRequired : notRequired.hide());
}

// What the two predecessors share; each then sets its own differences.
CompanionEdition earlierEdition(const char *name, bool second)
{
    CompanionEdition e;
    e.name = QString::fromLatin1(name);
    // Second predecessor: 1100 by 700; first: 1250 by 740.
    e.width = second ? 1100 : 1250;
    e.height = second ? 700 : 740;
    // Only the first predecessor puts the X-ray number and view inside the X-ray frame. The second
    // has neither, because its layout lists no XrayDetails part.
    e.xrayNumberInGroup = !second;
    e.xrayViewPreset = 0;
    e.xray = findingsGroup(second ? "A. CHEST X-RAY" : "A. CHEST X-RAY No.", "optXrayFind", "txtXrayFind", 500,
                           earlierFindings(QStringLiteral("Essentially Normal Chest"), second), 0);
    e.ecg = findingsGroup("B. ECG REPORT", "optECG", "txtECGFindings", 500, earlierFindings(kNormalLimits, second), 0);
    if (!second)  // its "NA" lies outside the frame, never seen; "N/A" is element 3
        e.ecg.elements << Item{2, QStringLiteral("NA")}.hide() << Item{3, kNA};
    e.cbc = findingsGroup("C. COMPLETE BLOOD COUNT", "optCBC", "txtCBCFindings", 500,
                          earlierFindings(kNormalLimits, second), 0);
    e.urinalysis = findingsGroup("D. URINALYSIS", "optUrinalysis", "txtUrinalysisFindings", 500,
                                 earlierFindings(kNormalLimits, second), 0);
    // Positive is element 0 and opens the box, through findingsElement. Normal is element 1 and is
    // the preset; N/A exists only in the second predecessor.
    QList<Item> stool = {{0, QStringLiteral("Positive")}, {1, QStringLiteral("Normal")}};
    if (second)
        stool << Item{2, kNA};
    e.stool = findingsGroup("E. STOOL EXAMINATION", "optStool", "txtStool", 30, stool, 1);
    e.stool.multiLine = false;
    e.stool.findingsElement = 0;  // "Positive" opens the box
    // VDRL presets Non-Reactive (element 1). Hepatitis and AIDS preset element 2, which is N/A in
    // both predecessors.
    e.vdrl = group("F. SY-SEROLOGICAL TEST (TPHA)", "optVDRL", earlierSerology(false, second), 1);
    e.hepa = group("G. HEPATITIS B SURFACE ANTIGEN TEST", "optHepa", earlierSerology(true, second), 2);
    e.aids = group("H. AIDS CLEARANCE TEST", "optAids", earlierSerology(true, second), 2);
    // Psychological test presets N/A (2); drug test presets Not required (2), which kGroupStorage
    // stores as "3".
    e.psycho = group("J. PSYCHOLOGICAL TEST", "optPsycho", kPsycho, 2);
    e.drug = group(second ? "K. DRUG TEST" : "K. Drug Test :", "optDrug",
                   {{0, QStringLiteral("Positive")}, {1, QStringLiteral("Negative")}, {2, kNotRequired}}, 2);
    e.pusCells = true;
    e.restrictionsInOneColumn = true;
    e.withRestrictionsPreset = true;
    e.fitForDutyPreset = 0;
    // A non-empty releaseOption makes Part::Release an "optRelease" option button instead of the
    // "chkReleased" tick stored in isReleased.
    e.releaseOption = second ? QStringLiteral("Released") : QStringLiteral("Release");
    e.remarksTitle = second ? QStringLiteral("REMARKS / SPECIAL NEEDS") : QStringLiteral("REMARKS/SPECIAL NEEDS");
    e.examinerCodeLabel = second;
    const PartColumn tests = {Part::Xray, Part::Ecg, Part::Cbc, Part::Urinalysis, Part::Stool};
    if (second) {
        // Three tabs under the OK button, opening on "Restrictions".
        e.top = {Part::Stretch, Part::Ok};
        // Three tabs: results in two columns with Others below; restrictions; summary with
        // remarks.
        e.sheets = {
            {QStringLiteral("Result Entry"),
             {{tests, {Part::Vdrl, Part::Hepa, Part::Aids, Part::Psycho, Part::Drug, Part::BloodType}}, {{Part::Others}}}},
            {QStringLiteral("Restrictions"), {{{Part::Restrictions}}}},
            {QStringLiteral("Summary"),
             {{{Part::Summary, Part::Assessment, Part::Release}, {Part::Remarks, Part::Examiner, Part::Hidden}}}},
        };
        // Applied in the constructor once SSTab1 exists: index 1 is "Restrictions".
        e.openingTab = 1;
    } else {
        // Every group on the window in three columns.
        e.sheets = {{QString(),
                     {{tests,
                       {Part::Vdrl, Part::Hepa, Part::Aids, Part::BloodType, Part::Psycho, Part::Drug, Part::Remarks},
                       {Part::Restrictions, Part::Release}},
                      {{Part::Others}},
                      {{Part::Summary}},
                      {{Part::Assessment}},
                      {{Part::Examiner}, {Part::Ok}},
                      {{Part::Hidden}}}}};
    }
    return e;
}

// How each result group is stored: its column, the code of each element
// (a findings group's element 1 stores its box's text, "Significant
// findings." when empty) and whether a stored code is read back trimmed.
struct GroupStorage {
    // Matched against ResultGroupShape::base; the first entry that matches is used.
    const char *base;
    const char *column;
    // Elements without an entry keep whatever code the shape gave them, such as element 3 "Not
    // required".
    QList<QPair<int, const char *>> codes;
    bool findings;
    bool trimmed;
};
// A group whose base is absent here is built by storedGroup's fallback with an empty column.
// Example: optECG stores "N" for element 0, "O" for element 2, and element 1 stores its box text.
const GroupStorage kGroupStorage[] = {
    {"optXrayFind", "XrayFindings", {{0, "N"}, {2, "n/a"}}, true, false},
    {"optECG", "ECGFindings", {{0, "N"}, {2, "O"}}, true, false},
    {"optCBC", "CBCFindings", {{0, "N"}, {2, "n/a"}}, true, true},
    {"optUrinalysis", "UrineFindings", {{0, "N"}, {2, "n/a"}}, true, true},
    {"optStool", "StoolFindings", {{0, "N"}, {2, "n/a"}}, true, true},
    {"optVDRL", "VDRLFindings", {{0, "R"}, {1, "N"}, {2, "n/a"}}, false, true},
    {"optHepa", "HepaFindings", {{0, "R"}, {1, "N"}, {2, "O"}}, false, true},
    {"optAids", "AidsFindings", {{0, "R"}, {1, "N"}, {2, "O"}}, false, true},
    {"optPsycho", "PsychoFindings", {{0, "1"}, {1, "2"}, {2, "3"}}, false, true},
    {"optDrug", "DrugFindings", {{0, "1"}, {1, "2"}, {2, "3"}}, false, true},
};

// Looks up the group's storage by base and stamps each element with its code before building the
// options node.
Node storedGroup(const ResultGroupShape &g)
{
    for (const GroupStorage &st : kGroupStorage) {
        if (g.base != QLatin1String(st.base))
            continue;
        QList<Item> items;
        for (Item item : g.elements) {
            for (const auto &[element, code] : st.codes)
                if (element == item.element)
                    item.code = QString::fromLatin1(code);
            items << item;
        }
        // A single options node carries the whole column, preset as the shape says.
        Node n = options(g.base, QString(), QString::fromLatin1(st.column), items).preset(g.preset);
        // Element 1 stores the findings box's text, or "Significant findings." when the box is
        // empty.
        if (st.findings)
            n.freeText(1, g.box, QStringLiteral("Significant findings."));
        if (st.trimmed)
            n.codesTrimmed();
        return n;
    }
    // A group with no storage entry keeps its shape's codes and gets an empty column.
    return options(g.base, QString(), QString(), g.elements).preset(g.preset);
}

// A frame holding the stored options, then the findings box if there is one, then any extra nodes,
// such as the CBC value grid.
Node resultGroup(const ResultGroupShape &g, const QList<Node> &extra = {})
{
    QList<Node> children = {storedGroup(g)};
    if (!g.box.isEmpty()) {
        // Locked until its findings element is chosen.
        Node box = g.multiLine ? memo(g.box, QString(), QString(), g.boxMax).lines(3).locked()
                               : text(g.box, QString(), QString(), g.boxMax).locked();
        children << box;
    }
    return frame(g.title, children + extra);
}

Node xrayDetails(const CompanionEdition &e)
{
    // The X-ray number is stored in XrayNum (up to 30 characters). The view is stored in XrayType:
    // PA as "1", lordotic as "2".
    return column({grid(1, {text("txtXrayNum", " X-RAY No.", "XrayNum", 30)}),
                   options("optXray", "", "XrayType", {Item{0, "PA", "1"}, Item{1, "LORDOTIC VIEW", "2"}})
                       .preset(e.xrayViewPreset)});
}

// A summary row: "PASSED" stores "Y", "WITH SIGNIFICANT FINDINGS" "X".
Node tick2(const QString &caption, const QString &base, const QString &column)
{
    // Two ticks per row. ExclusiveTicks in reactionsOf keeps at most one of them ticked.
    Node n = ticks(base, {Item{0, "PASSED", "Y"}, Item{1, "WITH SIGNIFICANT FINDINGS", "X"}});
    n.caption = caption;
    n.field.column = column;
    return n;
}

// Each element's code becomes its own number as text; element 7, for example, stores "7".
QList<Item> numbered(const QList<Item> &items)
{
    QList<Item> out;
    for (Item item : items) {
        item.code = QString::number(item.element);
        out << item;
    }
    return out;
}

// Lists every restriction from restrictions(). Those with a detail box get a locked text child,
// which passes 3 as its limit for element 7 and 0 for all others.
Node restrictionsBlock(const CompanionEdition &e)
{
    QList<Item> items;
    for (const Restriction &r : restrictions()) {
        Item item{r.element, r.caption};
        if (!r.box.isEmpty())
            item.with({text(r.box, "", "", r.element == 7 ? 3 : 0).locked()});
        items << item;
    }
    // Restriction codes are element numbers, read back trimmed. Editions with
    // withRestrictionsPreset preset element 0; all others preset nothing.
    Node choices = options("optDRes", "", "RestrictionCode", numbered(items)).preset(e.withRestrictionsPreset ? 0 : -1).codesTrimmed();
    choices.field.lines = e.restrictionsInOneColumn ? 0 : 11;
    // Named Frame2 so that the EnableWhile reaction can enable it under "WITH RESTRICTIONS".
    const Node frame2 = frame("", {choices}, "Frame2");
    // WITHOUT stores "Y" and WITH stores "N". Editions with withRestrictionsPreset preset WITH,
    // which matches restriction 0 being preset.
    const Node withWithout = frame("", {options("optRestrictions", "", "Restriction",
                                                 {Item{0, "WITHOUT RESTRICTIONS", "Y"}, Item{1, "WITH RESTRICTIONS", "N"}})
                                            .preset(e.withRestrictionsPreset ? 1 : -1)
                                            .codesTrimmed()
                                            .vertical()});
    // The description of the chosen restriction and its detail, stored beside its code.
    return column({withWithout, frame2, custom("RestrictionDesc", QStringLiteral("seafarerRestriction")),
                   custom("Restrictionvalue", QStringLiteral("seafarerRestrictionDetail"))});
}

// Builds the single node for one layout part; the whole window is assembled from these.
Node partNode(const CompanionEdition &e, Part part)
{
    switch (part) {
    case Part::Xray:
        // The first predecessor nests the number and view inside the X-ray frame. The live edition
        // lists them instead as the separate XrayDetails part.
        return resultGroup(e.xray, e.xrayNumberInGroup ? QList<Node>{xrayDetails(e)} : QList<Node>{});
    case Part::XrayDetails:
        return frame("X-Ray details", {xrayDetails(e)});
    case Part::Ecg:
        return resultGroup(e.ecg);
    case Part::Cbc:
        return resultGroup(e.cbc, {grid(4, {text("txtCBC", "HGB", "HGB", 30).printed({"Hemoglobin"}),
                                            text("txtHCT", "HCT", "HCT", 30).printed({"Hematocrit"}),
                                            text("txtWBC", "WBC", "WBC", 30), text("txtRBC", "RBC", "RBC", 30)})});
    case Part::Urinalysis: {
        QList<Node> boxes;
        // The pus-cell box stores no column. With it there are four boxes in two grid columns;
        // without it, three boxes in three columns.
        if (e.pusCells)
            boxes << text("txtUrine", "PUS CELLS (/hpf)", "", 30);
        boxes << text("txtUrineRBC", "RBC (/hpf)", "UrineRBC", 30)
              << text("txtUrineAlbumin", "Urine Albumin", "UrineAlbumin", 30)
              << text("txtUrineSugar", "Urine Sugar", "UrineSugar", 30);
        return resultGroup(e.urinalysis, {grid(e.pusCells ? 2 : 3, boxes)});
    }
    case Part::Stool:
        return resultGroup(e.stool);
    case Part::Vdrl:
        return resultGroup(e.vdrl);
    case Part::Hepa:
        return resultGroup(e.hepa);
    case Part::Aids:
        return resultGroup(e.aids);
    case Part::Psycho:
        return resultGroup(e.psycho);
    case Part::Drug:
        return resultGroup(e.drug);
    case Part::BloodType:
        // Blood type is limited to 3 characters.
        return frame("I. BLOOD TYPE :", {row({text("txtBT", "", "BloodType", 3), stretch()})});
    case Part::Others:
        // Twelve other tests, laid out in othersColumns grid columns (4 in the live edition).
        return frame("L. OTHERS",
                     {grid(e.othersColumns,
                           {text("txtLPT", "LPT", "LPT", 30), text("txtLFT", "LFT", "LFT", 30),
                            text("txtKFT", "KFT", "KFT", 30), text("txtFBS", "FBS", "FBS", 30),
                            text("txtESR", "ESR", "ESR", 30), text("txtStress", "Stress Test", "StressTest", 30),
                            text("txtHBT", "HBT", "HBT", 30), text("txtKUBXray", "KUB (X-ray)", "KUBXray", 30),
                            text("txtKUBUltra", "KUB (Ultrasound)", "KUBUltra", 30),
                            text("txtLumbo", "Lumbo Sacral", "Lumbo", 30),
                            text("txtStoolCulture", "Stool Culture", "StoolCulture", 30), text("txtBUA", "BUA", "BUA", 30)})});
    case Part::Restrictions:
        return restrictionsBlock(e);
    case Part::Summary:
        return frame("SUMMARY",
                     {grid(1, {tick2("Basic Mandatory Medical Examination", "chkSummary1", "Summary1"),
                               tick2("Additional Laboratory Test", "chkSummary2", "Summary2"),
                               tick2("Flag/Host State Medical and Laboratory State Requirements", "chkSummary3",
                                     "Summary3")})});
    case Part::Assessment:
        // FitForDuty stores "Y", "N" or "E", trimmed, preset to the edition's fitForDutyPreset.
        return frame("ASSESSMENT OF FITNESS FOR SERVICE AT SEA:",
                     {label("On the basis of the examinee's personal declaration, my clinical examination and the "
                            "diagnostic test results recorded above, I declare the examinee medically."),
                      options("optFitforDuty", "", "FitForDuty",
                              {Item{0, "FIT FOR LOOK-OUT DUTY", "Y"}, Item{1, "NOT FIT FOR LOOK-OUT DUTY", "N"},
                               Item{2, "FIT TO WORK", "E"}})
                          .preset(e.fitForDutyPreset)
                          .codesTrimmed(),
                      // "FIT" over "UNFIT" under each service's heading.
                      options("optFitService", "", "FitService",
                              numbered({Item{0, "FIT"}, Item{1, "FIT"}, Item{2, "FIT"}, Item{3, "FIT"}, Item{4, "UNFIT"},
                                        Item{5, "UNFIT"}, Item{6, "UNFIT"}, Item{7, "UNFIT"}}))
                          .preset(0)
                          .codesTrimmed()
                          .headed({"DECK SERVICE", "ENGINE SERVICE", "CATERING SERVICE", "OTHER SERVICES"})});
    case Part::Release: {
        // Predecessors: a single option button named optRelease, cleared by a double click, which
        // stores no column of its own.
        if (!e.releaseOption.isEmpty())
            return frame("", {options("optRelease", "", "", {Item{0, e.releaseOption}.as("optRelease")})
                                  .clearedByDoubleClick(),
                              grid(1, {date("dtpReleaseDate", "Release Date:")})});
        // The date is stored while "Released" is ticked.
        return frame("", {check("chkReleased", "Released", "isReleased"), grid(1, {date("dtpReleaseDate", "Release Date:")}),
                          custom("ReleasedDate", QStringLiteral("seafarerReleaseDate"))});
    }
    case Part::Remarks:
        return frame(e.remarksTitle,
                     {memo("txtRemarks", "", "Remarks"), grid(1, {date("dtValidityDate", "Valid Until:", "ValidityDate")}),
                      // The recommendation is kept but not shown.
                      frame("",
                            {options("optRecommend", "", "",
                                     {Item{0, "FIT"}, Item{1, "UNFIT"}, Item{2, "TEMPORARY"}, Item{3, "FIT WITH RESTRICTION"},
                                      Item{6, "FIT TO WORK"}, Item{7, "UNFIT TO WORK"}})
                                 .vertical(),
                             options("OPTSUB", "", "",
                                     {Item{0, "to Work"}, Item{1, "for Sea Duty"}, Item{2, "for Sea Duty"}.as("OPTSUB1_1")})
                                 .vertical()},
                            "fraRecommend")
                          .hide(),
                      custom("Recommendation", QStringLiteral("seafarerRecommendation"))});
    case Part::Examiner: {
        QList<Node> code;
        if (e.examinerCodeLabel)
            code << label("code:");
        // The locked code box shows 7 characters; "..." opens the doctor listing. TransDate is
        // stamped with the save time.
        code << text("txtECode", "", "Examiner").locked().shows(7) << button("cmdExaminer", "...") << stretch();
        return frame("Examining Physician", {row(code), text("txtExaminer", "").locked(), saveTime("TransDate")});
    }
    case Part::Hidden:
        // Hidden fields. MedCondition stores "N" when nothing is chosen, and it and Others are
        // never read back. The hidden optDrug uses elements 4 to 6, which do not overlap the
        // visible drug group's 0 to 2; it presets Negative (6).
        return frame("",
                     {label("Medical condition declared by the examinee"),
                      options("optMedCondition", "", "MedCondition", yesNoItems()).otherwise("N").readBack(ReadBack::Never),
                      label("K. ADDITIONAL TEST(S)"), memo("txtAddtitionalTest", "", "Others").readBack(ReadBack::Never),
                      label("J. DRUG AND ALCOHOL TEST"),
                      options("optDrug", "", "", {Item{4, kNotRequired}, Item{5, "Positive"}, Item{6, "Negative"}}).preset(6),
                      button("cmdCancel", "&Cancel").hide()},
                     "Frame14")
            .hide();
    case Part::Ok:
        return button("cmdOk", "&Ok");
    case Part::PrintPanel:
        return button("cmdPrint2", "PrintForm").hide();
    case Part::Stretch:
        return stretch();
    }
    // Reached only for a value outside the listed parts.
    return stretch();
}

// Builds each part's node in the order given.
QList<Node> partNodes(const CompanionEdition &e, const QList<Part> &parts)
{
    QList<Node> out;
    for (Part p : parts)
        out << partNode(e, p);
    return out;
}

// A row with one column adds its parts directly, one under another. A row with several columns
// puts them side by side, each with a stretch at the bottom so that they align at the top.
QList<Node> rowsOf(const CompanionEdition &e, const QList<PartRow> &rows)
{
    QList<Node> out;
    for (const PartRow &r : rows) {
        if (r.size() == 1) {
            out << partNodes(e, r.first());
            continue;
        }
        QList<Node> columns;
        for (const PartColumn &c : r)
            columns << column(partNodes(e, c) << stretch());
        out << row(columns);
    }
    return out;
}

// The companion's reactions: each findings box opens under its findings
// element, the restrictions follow "WITH" and "WITHOUT", each specify box
// opens under its restriction, the recommendation's sub-choices follow
// their main choice, and each summary row takes one tick at most. They run
// on a choice only: a group emptied by code leaves its boxes as they are.
QList<Reaction> reactionsOf(const CompanionEdition &e)
{
    // A box unlocks while its group's findingsElement is chosen: for stool, Positive (0).
    QList<Reaction> out;
    for (const ResultGroupShape *g : {&e.xray, &e.ecg, &e.cbc, &e.urinalysis, &e.stool})
        out << Reaction{Reaction::UnlockWhile, g->base, {g->findingsElement}, {g->box}}.onChoiceOnly();
    QStringList every;
    for (const Restriction &r : restrictions()) {
        // Collects the indexed name of every restriction element, so that choosing WITHOUT clears
        // them all.
        every << controls::indexedName(QStringLiteral("optDRes"), r.element);
        if (!r.box.isEmpty())
            out << Reaction{Reaction::UnlockWhile, QStringLiteral("optDRes"), {r.element}, {r.box}}.onChoiceOnly();
    }
    const QString withWithout = QStringLiteral("optRestrictions");
    // WITHOUT (0) clears every restriction. WITH (1) presets restriction element 0 and enables
    // Frame2.
    out << Reaction{Reaction::ClearChoice, withWithout, {0}, every}.onChoiceOnly()
        << Reaction{Reaction::Preset, withWithout, {1}, {QStringLiteral("optDRes")}, 0}.onChoiceOnly()
        << Reaction{Reaction::EnableWhile, withWithout, {1}, {QStringLiteral("Frame2")}}.onChoiceOnly();
    const QString recommend = QStringLiteral("optRecommend");
    // FIT (0) clears UNFIT's sub-choice, UNFIT (1) clears both of FIT's, and any other
    // recommendation clears all three.
    out << Reaction{Reaction::ClearChoice, recommend, {0}, {QStringLiteral("OPTSUB1_1")}}.onChoiceOnly()
        << Reaction{Reaction::ClearChoice, recommend, {1}, {QStringLiteral("OPTSUB_1"), QStringLiteral("OPTSUB_0")}}
               .onChoiceOnly()
        << Reaction{Reaction::ClearChoice, recommend, {2, 3, 6, 7},
                    {QStringLiteral("OPTSUB_1"), QStringLiteral("OPTSUB_0"), QStringLiteral("OPTSUB1_1")}}
               .onChoiceOnly();
    // Set without onChoiceOnly, unlike every reaction above.
    for (int row = 1; row <= 3; ++row)
        out << Reaction{Reaction::ExclusiveTicks, QStringLiteral("chkSummary%1").arg(row), {0, 1}};
    return out;
}

}  // namespace

// Turns an edition into the window's description: its name, size and reactions, an optional top
// row, then the sheets, with optional side parts to their right.
FormDescription companionDescription(const CompanionEdition &e)
{
    FormDescription d;
    d.name = e.name;
    d.title = QStringLiteral("Examination Result Entry");
    d.width = e.width;
    d.height = e.height;
    d.reactions = reactionsOf(e);
    if (!e.top.isEmpty())
        d.nodes << row(partNodes(e, e.top));
    Node sheets;
    // A single untitled sheet has no tabs. The panel edition wraps it in the titled frame fraMain,
    // which scrolls inside Picture1 with VScroll1; other editions use a plain scrolling column.
    if (e.sheets.size() == 1 && e.sheets.first().caption.isEmpty()) {
        const QList<Node> content = rowsOf(e, e.sheets.first().rows);
        sheets = e.panel ? frame("X-Ray, ECG and Laboratory Result Entry",
                                 QList<Node>{heading("X-Ray, ECG and Laboratory Result Entry")} + content, "fraMain")
                               .scrolls("Picture1", "VScroll1")
                         : column(content).scrolls();
    } else {
        // Otherwise there is one tab per sheet in SSTab1.
        QList<Node> pages;
        for (const CompanionSheet &sheet : e.sheets)
            pages << tab(sheet.caption, rowsOf(e, sheet.rows));
        sheets = tabs("SSTab1", pages);
    }
    if (e.side.isEmpty())
        d.nodes << sheets;
    else
        d.nodes << row({sheets, column(partNodes(e, e.side))});
    return d;
}

const CompanionEdition &frmExaminationSeamens3::shape()
{
    // Built once, on the first call, and kept for the rest of the program, so every window of the
    // class shares it.
    static const CompanionEdition e = [] {
        CompanionEdition e;
        e.name = QStringLiteral("frmExaminationSeamens3");
        e.resizable = true;
        e.panel = true;
        // The live edition's Others grid is four columns wide.
        e.othersColumns = 4;
        e.xray = findingsGroup("A. CHEST X-RAY", "optXrayFind", "txtXrayFind", 500,
                               liveFindings(QStringLiteral("Essentially Normal Chest")));
        e.ecg = findingsGroup("B. ECG REPORT", "optECG", "txtECGFindings", 500, liveFindings(kNormalLimits));
        e.cbc = findingsGroup("C. COMPLETE BLOOD COUNT", "optCBC", "txtCBCFindings", 500, liveFindings(kNormalLimits));
        e.urinalysis = findingsGroup("D. URINALYSIS", "optUrinalysis", "txtUrinalysisFindings", 500,
                                     liveFindings(kNormalLimits));
        e.stool = findingsGroup("E. STOOL EXAMINATION", "optStool", "txtStool", 30, liveFindings(QStringLiteral("Normal")));
        e.vdrl = group("F. SY-SEROLOGICAL TEST (TPHA)", "optVDRL", kLiveSerology);
        e.hepa = group("G. HEPATITIS B SURFACE ANTIGEN TEST", "optHepa", kLiveSerology);
        e.aids = group("H. AIDS CLEARANCE TEST", "optAids", kLiveSerology);
        // Shown in the order N/A, Normal, For further evaluation, keeping elements 2, 1 and 0, so
        // the stored codes are still "3", "2" and "1".
        e.psycho = group("J. PSYCHOLOGICAL TEST", "optPsycho", {kPsycho.at(2), kPsycho.at(1), kPsycho.at(0)});
        // Shown in the order N/A, Negative, Positive. kGroupStorage stores these as "3", "2" and
        // "1".
        e.drug = group("K. DRUG TEST", "optDrug", {{2, kNA}, {1, QStringLiteral("Negative")}, {0, QStringLiteral("Positive")}});
        e.remarksTitle = QStringLiteral("REMARKS / SPECIAL NEEDS");
        // One tall scrolling panel, with OK (and the hidden parts) beside it.
        e.sheets = {{QString(),
                     {{{Part::Xray, Part::Ecg, Part::Cbc, Part::Urinalysis, Part::Stool},
                       {Part::XrayDetails, Part::Vdrl, Part::Hepa, Part::Aids, Part::Psycho, Part::Drug, Part::BloodType}},
                      {{Part::Others}},
                      {{Part::Restrictions}},
                      {{Part::Summary}},
                      {{Part::Assessment}},
                      {{Part::Release, Part::Examiner}, {Part::Remarks}}}}};
        // The right-hand column: OK, the hidden print button and the hidden fields, pushed to the
        // top by a stretch.
        e.side = {Part::Ok, Part::PrintPanel, Part::Hidden, Part::Stretch};
        return e;
    }();
    return e;
}

const CompanionEdition &frmExaminationSeamens::shape()
{
    static const CompanionEdition e = earlierEdition("frmExaminationSeamens", false);
    return e;
}

const CompanionEdition &frmExaminationSeamens2::shape()
{
    static const CompanionEdition e = earlierEdition("frmExaminationSeamens2", true);
    return e;
}

frmExaminationSeamens3::frmExaminationSeamens3() : ResultCompanion(shape()) {}
frmExaminationSeamens::frmExaminationSeamens() : ResultCompanion(shape()) {}
frmExaminationSeamens2::frmExaminationSeamens2() : ResultCompanion(shape()) {}

ResultCompanion::ResultCompanion(const CompanionEdition &edition)
    : DescribedForm(companionDescription(edition)), m_edition(edition)
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(8.25);
    setFont(font);
    setHideOnClose(true);
    // Only the live edition gets minimise and maximise buttons; the predecessors are fixed-size
    // dialogs.
    if (m_edition.resizable)
        setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    else
        setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowMinMaxButtonsHint);
    // Applied only when the edition has tabs and names an opening tab.
    if (auto *tabs = findChild<QTabWidget *>(QStringLiteral("SSTab1")); tabs && m_edition.openingTab >= 0)
        tabs->setCurrentIndex(m_edition.openingTab);

    // OK and Cancel both hide the window; Escape also goes through OK (keyPressEvent).
    onClicked("cmdOk", [this] { hideForm(); });
    onClicked("cmdCancel", [this] { hideForm(); });
    // The cmdPrint2 button is built only through Part::PrintPanel, which only the live edition
    // lists.
    if (m_edition.panel)
        onClicked("cmdPrint2", &ResultCompanion::PrintForm);
    // Sets the shared listing kind to "Doctor" before showing the shared listing form modally.
    // Nothing happens when there is no listing form.
    onClicked("cmdExaminer", [] {
        gListingKind = QStringLiteral("Doctor");
        if (platform::Form *listing = gListingForm())
            listing->showModal();
    });
    // The release control depends on the edition: the option button in the predecessors, the tick
    // in the live edition.
    auto *release = findChild<QAbstractButton *>(m_edition.releaseOption.isEmpty() ? QStringLiteral("chkReleased")
                                                                                     : QStringLiteral("optRelease"));
    connect(release, &QAbstractButton::toggled, this, &ResultCompanion::releasedChanged);
    // The release date starts locked. Only releasedChanged, for a user holding the release right,
    // unlocks it.
    controls::setEnabled(this, QStringLiteral("dtpReleaseDate"), false);

    // The panel can be dragged up and down with the left mouse button.
    m_panelArea = findChild<QScrollArea *>(QStringLiteral("Picture1"));
    m_panel = findChild<QWidget *>(QStringLiteral("fraMain"));
    if (m_panelArea && m_panel) {
        m_panelArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Each arrow click scrolls 40 pixels.
        m_panelArea->verticalScrollBar()->setSingleStep(40);
        // Filtering both the panel and the viewport lets a drag scroll the panel whether it starts
        // on the panel or on the viewport.
        m_panel->installEventFilter(this);
        m_panelArea->viewport()->installEventFilter(this);
    }
}

// Ticking fills in today's date and unlocks it only when the right check passes. Unticking resets
// the date to noDate() and locks it again.
void ResultCompanion::releasedChanged(bool released)
{
    if (released) {
        controls::setValue(this, QStringLiteral("dtpReleaseDate"), QDate::currentDate());
        CheckRights();
        return;
    }
    controls::setValue(this, QStringLiteral("dtpReleaseDate"), noDate());
    controls::setEnabled(this, QStringLiteral("dtpReleaseDate"), false);
}

void ResultCompanion::CheckRights()
{
    // With no current database the date simply stays locked.
    if (!platform::hasCurrentDatabase())
        return;
    try {
        // Only a DbError is caught and shown. In that case the date stays locked.
        if (hasReleaseRight(suite::currentUser().SQLConnection(), suite::currentUser().employeeCode()))
            controls::setEnabled(this, QStringLiteral("dtpReleaseDate"), true);
    } catch (const platform::DbError &e) {
        platform::msgBox(QStringLiteral("ERROR : ") + e.message(), platform::MsgButtons::OK, platform::MsgIcon::Critical);
    }
}

// Grabs the whole panel as one pixmap, scales it to the page width and prints it in page-high
// slices. Example: page 4800×6800 and shot 1200 wide give scale 4 and slices 1700 high. A
// 4000-high shot then prints slices at 0, 1700 and 3400, the last 600 high, on three pages.
bool ResultCompanion::printPanel(QPagedPaintDevice *device)
{
    if (!device || !m_panel)
        return false;
    const QPixmap shot = m_panel->grab();
    QPainter painter;
    if (shot.isNull() || !painter.begin(device))
        return false;
    const QRect page = painter.viewport();
    const double scale = double(page.width()) / shot.width();
    // The floor of 1 keeps the loop moving when the scaled page height rounds down to zero.
    const int sliceHeight = std::max(1, int(page.height() / scale));
    for (int top = 0; top < shot.height(); top += sliceHeight) {
        // A new page is started before every slice except the first; if that fails, printing stops
        // with false.
        if (top > 0 && !device->newPage())
            return false;
        const QRect slice(0, top, shot.width(), std::min(sliceHeight, shot.height() - top));
        painter.drawPixmap(QRect(0, 0, page.width(), int(slice.height() * scale)), shot, slice);
    }
    return painter.end();
}

void ResultCompanion::PrintForm()
{
    // Prints straight to the default high-resolution printer, with no print dialog. The result of
    // printPanel is not used.
    QPrinter printer(QPrinter::HighResolution);
    printPanel(&printer);
}

void ResultCompanion::keyPressEvent(QKeyEvent *event)
{
    // Escape clicks OK, so it hides the window the same way OK does.
    if (event->key() == Qt::Key_Escape) {
        controls::click(this, QStringLiteral("cmdOk"));
        return;
    }
    Form::keyPressEvent(event);
}

bool ResultCompanion::eventFilter(QObject *watched, QEvent *event)
{
    // The panel can be dragged up and down with the left mouse button.
    if (m_panelArea && (watched == m_panel || watched == m_panelArea->viewport())) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press records the global y position as the drag anchor.
            m_dragAnchor = int(static_cast<QMouseEvent *>(event)->globalPosition().y());
        } else if (event->type() == QEvent::MouseMove) {
            auto *move = static_cast<QMouseEvent *>(event);
            // Only the left button held alone drags. Moving the mouse up scrolls down: with the
            // anchor at 500 and the mouse at 470, the bar moves forward by 30.
            if (move->buttons() == Qt::LeftButton) {
                const int y = int(move->globalPosition().y());
                QScrollBar *bar = m_panelArea->verticalScrollBar();
                bar->setValue(bar->value() + (m_dragAnchor - y));
                m_dragAnchor = y;
            }
        }
    }
    // Events are passed on and never consumed, so clicks still reach the panel's controls.
    return Form::eventFilter(watched, event);
}

}  // namespace seafarer
