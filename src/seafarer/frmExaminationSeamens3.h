#pragma once

#include <QList>
#include <QPair>

#include "platform/fields/Description.h"
#include "platform/fields/FormBuilder.h"

class QPagedPaintDevice;
class QScrollArea;

namespace seafarer {

// One result group of the companion: an option group with, for the five
// findings groups, the box that its findings element unlocks.
struct ResultGroupShape {
    QString title;
    QString base;
    QList<platform::fields::Item> elements;  // in the order shown; a hidden one is made but never shown
    int preset = -1;                         // chosen at start
    QString box;                             // findings box; empty: none
    int boxMax = 0;
    bool multiLine = true;
    int findingsElement = 1;  // its choice unlocks the box; any other locks and empties it
};

// The parts of a companion, placed by each edition where it shows them.
enum class CompanionPart {
    Xray, XrayDetails, Ecg, Cbc, Urinalysis, Stool, Vdrl, Hepa, Aids, Psycho, Drug, BloodType,
    Others, Restrictions, Summary, Assessment, Release, Remarks, Examiner,
    Hidden,  // kept for the save, never shown
    Ok, PrintPanel, Stretch,
};
using PartColumn = QList<CompanionPart>;  // one under the other
using PartRow = QList<PartColumn>;        // columns side by side
// A page of the window: a tab, or (without a caption) the window's one page.
struct CompanionSheet {
    QString caption;
    QList<PartRow> rows;  // top to bottom
};

// What tells the three companions apart: the live one and its two
// predecessors. One description (companionDescription) is made from it.
struct CompanionEdition {
    QString name;
    bool resizable = false;       // minimise and maximise buttons; else a fixed dialog
    int width = 1100, height = 700;
    QList<CompanionPart> top;     // a row above the sheets
    QList<CompanionSheet> sheets; // one without a caption: no tab panel, it scrolls
    QList<CompanionPart> side;    // a column right of the sheets
    bool panel = false;           // the sheet is the titled panel "fraMain", scrolling in "Picture1"
    int openingTab = -1;          // with tabs: the tab in front when the window opens
    bool xrayNumberInGroup = false;  // the X-ray number and view inside the X-ray group
    int xrayViewPreset = -1;
    ResultGroupShape xray, ecg, cbc, urinalysis, stool, vdrl, hepa, aids, psycho, drug;
    bool pusCells = false;  // txtUrine before the RBC box
    int othersColumns = 3;
    bool restrictionsInOneColumn = false;
    bool withRestrictionsPreset = false;  // "WITH RESTRICTIONS" and "No solo watchkeeping" at start
    int fitForDutyPreset = -1;
    QString releaseOption;  // caption of optRelease; empty: the check box chkReleased
    QString remarksTitle;
    bool examinerCodeLabel = true;
};

// The window of an edition, described once.
platform::fields::FormDescription companionDescription(const CompanionEdition &edition);

// Page 2 of the seafarer examination: X-ray, ECG and laboratory results,
// restrictions, summary, fitness, release, remarks and the examiner. The
// loader fills it, the save reads it, both by control name; OK only hides it.
class ResultCompanion : public platform::fields::DescribedForm {
    Q_OBJECT
public:
    explicit ResultCompanion(const CompanionEdition &edition);

    const CompanionEdition &edition() const { return m_edition; }

public slots:
    // Unlocks the release date when the logged-in user holds the release right.
    void CheckRights();
    // Paints the whole result panel onto a printer or PDF, page after page
    // (the panel edition only; false for the others).
    bool printPanel(QPagedPaintDevice *device);
    void PrintForm();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void releasedChanged(bool released);

    CompanionEdition m_edition;
    QScrollArea *m_panelArea = nullptr;
    QWidget *m_panel = nullptr;
    int m_dragAnchor = 0;
};

// The live companion, bound into gExamForm on the seafarer road.
class frmExaminationSeamens3 : public ResultCompanion {
    Q_OBJECT
public:
    frmExaminationSeamens3();
    static const CompanionEdition &shape();
};

// The first companion: every group on the window, the release an option.
class frmExaminationSeamens : public ResultCompanion {
    Q_OBJECT
public:
    frmExaminationSeamens();
    static const CompanionEdition &shape();
};

// The second companion: three tabs, opening on "Restrictions".
class frmExaminationSeamens2 : public ResultCompanion {
    Q_OBJECT
public:
    frmExaminationSeamens2();
    static const CompanionEdition &shape();
};

}  // namespace seafarer
