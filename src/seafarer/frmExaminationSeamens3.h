#pragma once

#include <QList>
#include <QPair>

#include "platform/Forms.h"
#include "platform/fields/Builder.h"

class QGroupBox;
class QPagedPaintDevice;
class QScrollArea;

namespace seafarer {

// One result group of the companion: an option group with, for the five
// findings groups, the box that its findings element unlocks.
struct ResultGroupShape {
    QString title;
    QString base;
    QList<platform::fields::Element> elements;  // in the order shown
    int preset = -1;                            // selected at start
    QList<int> hidden;                          // made but never shown
    QString box;                                // findings box; empty: none
    int boxMax = 0;
    bool multiLine = true;
    int findingsElement = 1;  // its choice unlocks the box; any other locks and empties it
};

// What tells the three companions apart: the live one and its two
// predecessors. One builder makes all three from this.
struct CompanionEdition {
    enum class Arrangement {
        Panel,    // one tall scrolling panel, resizable, printable
        Columns,  // every group on the window in three columns
        Tabs,     // "Result Entry", "Restrictions", "Summary"
    };
    enum class XrayDetails {
        OwnFrame,  // "X-Ray details" beside the X-ray group
        InGroup,   // number and view inside the X-ray group
        None,
    };
    QString name;
    Arrangement arrangement = Arrangement::Panel;
    XrayDetails xrayDetails = XrayDetails::OwnFrame;
    int xrayViewPreset = -1;
    ResultGroupShape xray, ecg, cbc, urinalysis, stool, vdrl, hepa, aids, psycho, drug;
    bool pusCells = false;  // txtUrine before the RBC box
    bool restrictionsInOneColumn = false;
    bool withRestrictionsPreset = false;  // "WITH RESTRICTIONS" and "No solo watchkeeping" at start
    int fitForDutyPreset = -1;
    QString releaseOption;  // caption of optRelease; empty: the check box chkReleased
    QString remarksTitle;
    bool examinerCodeLabel = true;
    int openingTab = -1;  // Tabs: the tab in front when the window opens
};

// Page 2 of the seafarer examination: X-ray, ECG and laboratory results,
// restrictions, summary, fitness, release, remarks and the examiner. The
// loader fills it, the save reads it, both by control name; OK only hides it.
class ResultCompanion : public platform::Form {
    Q_OBJECT
public:
    explicit ResultCompanion(const CompanionEdition &edition);

    const CompanionEdition &edition() const { return m_edition; }

    // The boxes that go with a restriction: element of optDRes and box.
    static const QList<QPair<int, QString>> &specifyBoxes();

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
    QWidget *resultGroup(const ResultGroupShape &shape, QWidget *extra = nullptr);
    QWidget *xrayGroup();
    QWidget *xrayDetails();
    QWidget *cbcGroup();
    QWidget *urinalysisGroup();
    QWidget *bloodTypeGroup();
    QWidget *othersGroup();
    QWidget *restrictionsBlock();
    QWidget *summaryGroup();
    QWidget *assessmentGroup();
    QWidget *releaseGroup();
    QWidget *remarksGroup();
    QWidget *examinerGroup();
    QWidget *hiddenFrame();
    void arrangePanel();
    void arrangeColumns();
    void arrangeTabs();
    void connectReactions();

    void findingsChosen(const ResultGroupShape &group, int element);
    void withOrWithoutRestrictions(int element);
    void restrictionChosen(int element);
    void recommendationChosen(int element);
    void releasedChanged(bool released);

    CompanionEdition m_edition;
    QScrollArea *m_panelArea = nullptr;
    QGroupBox *m_panel = nullptr;
    QWidget *m_release = nullptr;  // chkReleased or optRelease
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
