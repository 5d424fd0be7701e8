#include "seafarer/frmExaminationSeamens3.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Messages.h"
#include "platform/fields/Builder.h"
#include "seafarer/PhysicalExamRecord.h"
#include "seafarer/ReleaseRight.h"
#include "suite/CurrentUser.h"

namespace seafarer {

using namespace platform::fields;
namespace controls = platform::controls;

namespace {

using Arrangement = CompanionEdition::Arrangement;
using XrayDetails = CompanionEdition::XrayDetails;

QGridLayout *grid()
{
    auto *g = new QGridLayout;
    g->setVerticalSpacing(3);
    return g;
}

QVBoxLayout *stack(std::initializer_list<QWidget *> widgets)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return layout;
}

QWidget *holder(QLayout *layout)
{
    auto *w = new QWidget;
    w->setLayout(layout);
    return w;
}

ResultGroupShape group(const char *title, const char *base, QList<Element> elements, int preset = -1)
{
    ResultGroupShape g;
    g.title = QString::fromLatin1(title);
    g.base = QString::fromLatin1(base);
    g.elements = std::move(elements);
    g.preset = preset;
    return g;
}

ResultGroupShape findingsGroup(const char *title, const char *base, const char *box, int boxMax,
                               QList<Element> elements, int preset = -1)
{
    ResultGroupShape g = group(title, base, std::move(elements), preset);
    g.box = QString::fromLatin1(box);
    g.boxMax = boxMax;
    return g;
}

const QString kNA = QStringLiteral("N/A");
const QString kNormalLimits = QStringLiteral("Within Normal Limits");
const QString kSignificant = QStringLiteral("Significant Findings");
const QString kNotRequired = QStringLiteral("Not required");

// The live companion shows "N/A" first, then the normal choice, then the findings.
QList<Element> liveFindings(const QString &normal)
{
    return {{2, kNA}, {0, normal}, {1, kSignificant}};
}
const QList<Element> kLiveSerology = {{2, kNA}, {1, QStringLiteral("Non-Reactive")}, {0, QStringLiteral("Reactive")}};
const QList<Element> kPsycho = {{0, QStringLiteral("For further evaluation")}, {1, QStringLiteral("Normal")}, {2, kNA}};

// The predecessors' groups, in element order.
QList<Element> earlierFindings(const QString &normal, bool withNA)
{
    QList<Element> e = {{0, normal}, {1, kSignificant}};
    if (withNA)
        e << Element{2, kNA};
    return e;
}
QList<Element> earlierSerology(bool withNA)
{
    QList<Element> e = {{0, QStringLiteral("Reactive")}, {1, QStringLiteral("Non-Reactive")}};
    if (withNA)
        e << Element{2, kNA};
    return e << Element{3, kNotRequired};
}

// What the two predecessors share; each then sets its own differences.
CompanionEdition earlierEdition(const char *name, bool second)
{
    CompanionEdition e;
    e.name = QString::fromLatin1(name);
    e.arrangement = second ? Arrangement::Tabs : Arrangement::Columns;
    e.xrayDetails = second ? XrayDetails::None : XrayDetails::InGroup;
    e.xrayViewPreset = 0;
    e.xray = findingsGroup("A. CHEST X-RAY No.", "optXrayFind", "txtXrayFind", 500,
                           earlierFindings(QStringLiteral("Essentially Normal Chest"), second), 0);
    e.ecg = findingsGroup("B. ECG REPORT", "optECG", "txtECGFindings", 500, earlierFindings(kNormalLimits, second), 0);
    if (!second) {
        // Its "NA" lies outside the frame, never seen; "N/A" is element 3.
        e.ecg.elements << Element{2, QStringLiteral("NA")} << Element{3, kNA};
        e.ecg.hidden = {2};
    }
    e.cbc = findingsGroup("C. COMPLETE BLOOD COUNT", "optCBC", "txtCBCFindings", 500,
                          earlierFindings(kNormalLimits, second), 0);
    e.urinalysis = findingsGroup("D. URINALYSIS", "optUrinalysis", "txtUrinalysisFindings", 500,
                                 earlierFindings(kNormalLimits, second), 0);
    QList<Element> stool = {{0, QStringLiteral("Positive")}, {1, QStringLiteral("Normal")}};
    if (second)
        stool << Element{2, kNA};
    e.stool = findingsGroup("E. STOOL EXAMINATION", "optStool", "txtStool", 30, stool, 1);
    e.stool.multiLine = false;
    e.stool.findingsElement = 0;  // "Positive" opens the box
    e.vdrl = group("F. SY-SEROLOGICAL TEST (TPHA)", "optVDRL", earlierSerology(false), 1);
    e.hepa = group("G. HEPATITIS B SURFACE ANTIGEN TEST", "optHepa", earlierSerology(true), 2);
    e.aids = group("H. AIDS CLEARANCE TEST", "optAids", earlierSerology(true), 2);
    if (!second)
        for (ResultGroupShape *g : {&e.vdrl, &e.hepa, &e.aids})
            g->hidden = {3};
    e.psycho = group("J. PSYCHOLOGICAL TEST", "optPsycho", kPsycho, 2);
    e.drug = group(second ? "K. DRUG TEST" : "K. Drug Test :", "optDrug",
                   {{0, QStringLiteral("Positive")}, {1, QStringLiteral("Negative")}, {2, kNotRequired}}, 2);
    e.pusCells = true;
    e.restrictionsInOneColumn = true;
    e.withRestrictionsPreset = true;
    e.fitForDutyPreset = 0;
    e.releaseOption = second ? QStringLiteral("Released") : QStringLiteral("Release");
    e.remarksTitle = second ? QStringLiteral("REMARKS / SPECIAL NEEDS") : QStringLiteral("REMARKS/SPECIAL NEEDS");
    e.examinerCodeLabel = second;
    e.openingTab = second ? 1 : -1;
    return e;
}

}  // namespace

const CompanionEdition &frmExaminationSeamens3::shape()
{
    static const CompanionEdition e = [] {
        CompanionEdition e;
        e.name = QStringLiteral("frmExaminationSeamens3");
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
        e.psycho = group("J. PSYCHOLOGICAL TEST", "optPsycho", {kPsycho.at(2), kPsycho.at(1), kPsycho.at(0)});
        e.drug = group("K. DRUG TEST", "optDrug", {{2, kNA}, {1, QStringLiteral("Negative")}, {0, QStringLiteral("Positive")}});
        e.remarksTitle = QStringLiteral("REMARKS / SPECIAL NEEDS");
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

const QList<QPair<int, QString>> &ResultCompanion::specifyBoxes()
{
    static const QList<QPair<int, QString>> boxes = [] {
        QList<QPair<int, QString>> out;
        for (const Restriction &r : restrictions())
            if (!r.box.isEmpty())
                out << qMakePair(r.element, r.box);
        return out;
    }();
    return boxes;
}

// --- The groups ---------------------------------------------------------------

QWidget *ResultCompanion::resultGroup(const ResultGroupShape &shape, QWidget *extra)
{
    auto *layout = new QVBoxLayout;
    QWidget *options = optionGroup(shape.base, shape.elements, shape.preset);
    for (int e : shape.hidden)
        options->findChild<QWidget *>(controls::indexedName(shape.base, e))->setVisible(false);
    layout->addWidget(options);
    if (!shape.box.isEmpty()) {
        QWidget *box = nullptr;
        if (shape.multiLine) {
            MemoBox *memo = memoBox(shape.box, shape.boxMax, true);
            memo->setMaximumHeight(60);
            box = memo;
        } else {
            box = textBox(shape.box, shape.boxMax, true);
        }
        layout->addWidget(box);
    }
    if (extra)
        layout->addWidget(extra);
    return frame(shape.title, layout);
}

QWidget *ResultCompanion::xrayDetails()
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textGrid({{QStringLiteral(" X-RAY No."), QStringLiteral("txtXrayNum"), 30}}));
    layout->addWidget(optionGroup(QStringLiteral("optXray"), {{0, QStringLiteral("PA")}, {1, QStringLiteral("LORDOTIC VIEW")}},
                                  m_edition.xrayViewPreset));
    return holder(layout);
}

QWidget *ResultCompanion::xrayGroup()
{
    return resultGroup(m_edition.xray, m_edition.xrayDetails == XrayDetails::InGroup ? xrayDetails() : nullptr);
}

QWidget *ResultCompanion::cbcGroup()
{
    return resultGroup(m_edition.cbc, textGrid({{QStringLiteral("HGB"), QStringLiteral("txtCBC"), 30},
                                                {QStringLiteral("HCT"), QStringLiteral("txtHCT"), 30},
                                                {QStringLiteral("WBC"), QStringLiteral("txtWBC"), 30},
                                                {QStringLiteral("RBC"), QStringLiteral("txtRBC"), 30}},
                                               4));
}

QWidget *ResultCompanion::urinalysisGroup()
{
    QList<TextSpec> boxes;
    if (m_edition.pusCells)
        boxes << TextSpec{QStringLiteral("PUS CELLS (/hpf)"), QStringLiteral("txtUrine"), 30};
    boxes << TextSpec{QStringLiteral("RBC (/hpf)"), QStringLiteral("txtUrineRBC"), 30}
          << TextSpec{QStringLiteral("Urine Albumin"), QStringLiteral("txtUrineAlbumin"), 30}
          << TextSpec{QStringLiteral("Urine Sugar"), QStringLiteral("txtUrineSugar"), 30};
    return resultGroup(m_edition.urinalysis, textGrid(boxes, m_edition.pusCells ? 2 : 3));
}

QWidget *ResultCompanion::bloodTypeGroup()
{
    auto *bloodType = new QHBoxLayout;
    bloodType->addWidget(textBox(QStringLiteral("txtBT"), 3));
    bloodType->addStretch(1);
    return frame(QStringLiteral("I. BLOOD TYPE :"), bloodType);
}

QWidget *ResultCompanion::othersGroup()
{
    auto *others = new QVBoxLayout;
    others->addWidget(textGrid({{QStringLiteral("LPT"), QStringLiteral("txtLPT"), 30},
                                {QStringLiteral("LFT"), QStringLiteral("txtLFT"), 30},
                                {QStringLiteral("KFT"), QStringLiteral("txtKFT"), 30},
                                {QStringLiteral("FBS"), QStringLiteral("txtFBS"), 30},
                                {QStringLiteral("ESR"), QStringLiteral("txtESR"), 30},
                                {QStringLiteral("Stress Test"), QStringLiteral("txtStress"), 30},
                                {QStringLiteral("HBT"), QStringLiteral("txtHBT"), 30},
                                {QStringLiteral("KUB (X-ray)"), QStringLiteral("txtKUBXray"), 30},
                                {QStringLiteral("KUB (Ultrasound)"), QStringLiteral("txtKUBUltra"), 30},
                                {QStringLiteral("Lumbo Sacral"), QStringLiteral("txtLumbo"), 30},
                                {QStringLiteral("Stool Culture"), QStringLiteral("txtStoolCulture"), 30},
                                {QStringLiteral("BUA"), QStringLiteral("txtBUA"), 30}},
                               m_edition.arrangement == Arrangement::Panel ? 4 : 3));
    return frame(QStringLiteral("L. OTHERS"), others);
}

QWidget *ResultCompanion::restrictionsBlock()
{
    // The twenty options, each specify box under its option: in two columns
    // (0 to 10, 11 to 19) or in one.
    const bool oneColumn = m_edition.restrictionsInOneColumn;
    auto *restrictionGrid = grid();
    QList<QAbstractButton *> restrictionButtons;
    int leftRow = 0, rightRow = 0;
    for (const Restriction &r : restrictions()) {
        const bool left = oneColumn || r.element <= 10;
        int &row = left ? leftRow : rightRow;
        QRadioButton *option = optionButton(QStringLiteral("optDRes"), r.element, r.caption);
        option->setChecked(m_edition.withRestrictionsPreset && r.element == 0);
        restrictionButtons << option;
        restrictionGrid->addWidget(option, row++, left ? 0 : 1);
        if (!r.box.isEmpty()) {
            QLineEdit *box = textBox(r.box, r.element == 7 ? 3 : 0, true);
            auto *indent = new QHBoxLayout;
            indent->setContentsMargins(24, 0, 0, 0);
            indent->addWidget(box);
            restrictionGrid->addLayout(indent, row++, left ? 0 : 1);
        }
    }
    restrictionGrid->setRowStretch(std::max(leftRow, rightRow), 1);
    exclusive(this, restrictionButtons);
    QGroupBox *frame2 = frame(QString(), restrictionGrid, QStringLiteral("Frame2"));
    auto *withWithout = new QVBoxLayout;
    withWithout->addWidget(optionGroup(QStringLiteral("optRestrictions"),
                                       {{0, QStringLiteral("WITHOUT RESTRICTIONS")}, {1, QStringLiteral("WITH RESTRICTIONS")}},
                                       m_edition.withRestrictionsPreset ? 1 : -1, Qt::Vertical));
    auto *block = new QGridLayout;
    block->setContentsMargins(0, 0, 0, 0);
    if (oneColumn) {
        block->addWidget(frame(QString(), withWithout), 0, 0);
        block->addWidget(frame2, 1, 0);
    } else {
        block->addWidget(frame2, 0, 0, 2, 1);
        block->addWidget(frame(QString(), withWithout), 0, 1);
        block->setRowStretch(1, 1);
        block->setColumnStretch(0, 1);
    }
    return holder(block);
}

QWidget *ResultCompanion::summaryGroup()
{
    auto *summary = grid();
    const char *rows[] = {"Basic Mandatory Medical Examination", "Additional Laboratory Test",
                          "Flag/Host State Medical and Laboratory State Requirements"};
    for (int i = 0; i < 3; ++i) {
        const QString base = QStringLiteral("chkSummary%1").arg(i + 1);
        auto *caption = new QLabel(QString::fromLatin1(rows[i]));
        caption->setWordWrap(m_edition.arrangement != Arrangement::Panel);
        summary->addWidget(caption, i, 0);
        summary->addWidget(checkBox(controls::indexedName(base, 0), QStringLiteral("PASSED")), i, 1);
        summary->addWidget(checkBox(controls::indexedName(base, 1), QStringLiteral("WITH SIGNIFICANT FINDINGS")), i, 2);
    }
    summary->setColumnStretch(m_edition.arrangement == Arrangement::Panel ? 3 : 0, 1);
    return frame(QStringLiteral("SUMMARY"), summary);
}

QWidget *ResultCompanion::assessmentGroup()
{
    auto *assessment = new QVBoxLayout;
    auto *declaration = new QLabel(QStringLiteral(
        "On the basis of the examinee's personal declaration, my clinical examination and the diagnostic test results "
        "recorded above, I declare the examinee medically."));
    declaration->setWordWrap(true);
    assessment->addWidget(declaration);
    assessment->addWidget(optionGroup(QStringLiteral("optFitforDuty"),
                                      {{0, QStringLiteral("FIT FOR LOOK-OUT DUTY")},
                                       {1, QStringLiteral("NOT FIT FOR LOOK-OUT DUTY")},
                                       {2, QStringLiteral("FIT TO WORK")}},
                                      m_edition.fitForDutyPreset));
    auto *services = grid();
    const char *headings[] = {"DECK SERVICE", "ENGINE SERVICE", "CATERING SERVICE", "OTHER SERVICES"};
    QList<QAbstractButton *> serviceButtons;
    for (int i = 0; i < 4; ++i) {
        auto *h = new QLabel(QString::fromLatin1(headings[i]));
        QFont bold = h->font();
        bold.setBold(true);
        h->setFont(bold);
        services->addWidget(h, 0, i);
        QRadioButton *fit = optionButton(QStringLiteral("optFitService"), i, QStringLiteral("FIT"));
        QRadioButton *unfit = optionButton(QStringLiteral("optFitService"), i + 4, QStringLiteral("UNFIT"));
        services->addWidget(fit, 1, i);
        services->addWidget(unfit, 2, i);
        serviceButtons << fit << unfit;
    }
    exclusive(this, serviceButtons);
    serviceButtons.first()->setChecked(true);  // FIT for deck service
    assessment->addLayout(services);
    return frame(QStringLiteral("ASSESSMENT OF FITNESS FOR SERVICE AT SEA:"), assessment);
}

QWidget *ResultCompanion::releaseGroup()
{
    auto *release = grid();
    if (m_edition.releaseOption.isEmpty()) {
        m_release = checkBox(QStringLiteral("chkReleased"), QStringLiteral("Released"));
    } else {
        // One option in a group of its own: a click can only select it.
        auto *option = new QRadioButton(m_edition.releaseOption);
        option->setObjectName(QStringLiteral("optRelease"));
        exclusive(this, {option});
        option->installEventFilter(this);
        m_release = option;
    }
    release->addWidget(m_release, 0, 0, 1, 2);
    release->addWidget(new QLabel(QStringLiteral("Release Date:")), 1, 0);
    QDateEdit *releaseDate = datePicker(QStringLiteral("dtpReleaseDate"));
    releaseDate->setEnabled(false);
    release->addWidget(releaseDate, 1, 1);
    release->setColumnStretch(2, 1);
    return frame(QString(), release);
}

QWidget *ResultCompanion::remarksGroup()
{
    // The recommendation is kept but not shown.
    auto *recommendation = new QVBoxLayout;
    QList<QAbstractButton *> mainChoice, subChoice;
    for (const auto &[element, caption] : std::initializer_list<std::pair<int, const char *>>{
             {0, "FIT"}, {1, "UNFIT"}, {2, "TEMPORARY"}, {3, "FIT WITH RESTRICTION"}, {6, "FIT TO WORK"}, {7, "UNFIT TO WORK"}}) {
        QRadioButton *b = optionButton(QStringLiteral("optRecommend"), element, QString::fromLatin1(caption));
        recommendation->addWidget(b);
        mainChoice << b;
    }
    for (const auto &[base, element, caption] : std::initializer_list<std::tuple<const char *, int, const char *>>{
             {"OPTSUB", 0, "to Work"}, {"OPTSUB", 1, "for Sea Duty"}, {"OPTSUB1", 1, "for Sea Duty"}}) {
        QRadioButton *b = optionButton(QString::fromLatin1(base), element, QString::fromLatin1(caption));
        recommendation->addWidget(b);
        subChoice << b;
    }
    exclusive(this, mainChoice);
    exclusive(this, subChoice);
    QGroupBox *recommendationFrame = frame(QString(), recommendation, QStringLiteral("fraRecommend"));
    recommendationFrame->setVisible(false);

    auto *remarks = grid();
    remarks->addWidget(memoBox(QStringLiteral("txtRemarks")), 0, 0, 1, 3);
    remarks->addWidget(new QLabel(QStringLiteral("Valid Until:")), 1, 0);
    remarks->addWidget(datePicker(QStringLiteral("dtValidityDate")), 1, 1);
    remarks->setColumnStretch(2, 1);
    remarks->addWidget(recommendationFrame, 2, 0, 1, 3);
    return frame(m_edition.remarksTitle, remarks);
}

QWidget *ResultCompanion::examinerGroup()
{
    auto *examiner = grid();
    if (m_edition.examinerCodeLabel)
        examiner->addWidget(new QLabel(QStringLiteral("code:")), 0, 0);
    QLineEdit *code = textBox(QStringLiteral("txtECode"), 0, true);
    code->setMaximumWidth(90);
    examiner->addWidget(code, 0, 1);
    QPushButton *pick = platform::commandButton(QStringLiteral("cmdExaminer"), QStringLiteral("..."));
    pick->setMaximumWidth(32);
    examiner->addWidget(pick, 0, 2);
    examiner->addWidget(textBox(QStringLiteral("txtExaminer"), 0, true), 1, 0, 1, 4);
    examiner->setColumnStretch(3, 1);
    connect(pick, &QPushButton::clicked, this, [] {
        gListingKind = QStringLiteral("Doctor");
        if (platform::Form *listing = gListingForm())
            listing->showModal();
    });
    return frame(QStringLiteral("Examining Physician"), examiner);
}

QWidget *ResultCompanion::hiddenFrame()
{
    // Parts kept for the save that are never shown.
    auto *hidden = new QVBoxLayout;
    hidden->addWidget(new QLabel(QStringLiteral("Medical condition declared by the examinee")));
    hidden->addWidget(optionGroup(QStringLiteral("optMedCondition"), {{0, QStringLiteral("Yes")}, {1, QStringLiteral("No")}}));
    hidden->addWidget(new QLabel(QStringLiteral("K. ADDITIONAL TEST(S)")));
    hidden->addWidget(memoBox(QStringLiteral("txtAddtitionalTest")));
    hidden->addWidget(new QLabel(QStringLiteral("J. DRUG AND ALCOHOL TEST")));
    hidden->addWidget(optionGroup(QStringLiteral("optDrug"),
                                  {{4, kNotRequired}, {5, QStringLiteral("Positive")}, {6, QStringLiteral("Negative")}}, 6));
    QPushButton *cancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cancel->setVisible(false);
    hidden->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { hideForm(); });
    QGroupBox *frame14 = frame(QString(), hidden, QStringLiteral("Frame14"));
    frame14->setVisible(false);
    return frame14;
}

// --- The three arrangements ------------------------------------------------------

ResultCompanion::ResultCompanion(const CompanionEdition &edition) : Form(edition.name), m_edition(edition)
{
    setWindowTitle(QStringLiteral("Examination Result Entry"));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(8.25);
    setFont(font);
    setHideOnClose(true);
    switch (m_edition.arrangement) {
    case Arrangement::Panel:
        arrangePanel();
        break;
    case Arrangement::Columns:
        arrangeColumns();
        break;
    case Arrangement::Tabs:
        arrangeTabs();
        break;
    }
    connectReactions();
}

void ResultCompanion::arrangePanel()
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto *results = grid();
    results->addWidget(xrayGroup(), 0, 0);
    results->addWidget(frame(QStringLiteral("X-Ray details"), stack({xrayDetails()})), 0, 1);
    results->addWidget(resultGroup(m_edition.ecg), 1, 0);
    results->addLayout(stack({resultGroup(m_edition.vdrl), resultGroup(m_edition.hepa)}), 1, 1);
    results->addWidget(cbcGroup(), 2, 0);
    results->addLayout(stack({resultGroup(m_edition.aids), resultGroup(m_edition.psycho)}), 2, 1);
    results->addWidget(urinalysisGroup(), 3, 0);
    results->addLayout(stack({resultGroup(m_edition.drug), bloodTypeGroup()}), 3, 1);
    results->addWidget(resultGroup(m_edition.stool), 4, 0);
    results->setColumnStretch(0, 3);
    results->setColumnStretch(1, 2);

    auto *leftBottom = new QVBoxLayout;
    leftBottom->addWidget(releaseGroup());
    leftBottom->addWidget(examinerGroup());
    leftBottom->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(leftBottom, 2);
    bottom->addWidget(remarksGroup(), 3);

    m_panel = new QGroupBox(QStringLiteral("X-Ray, ECG and Laboratory Result Entry"));
    m_panel->setObjectName(QStringLiteral("fraMain"));
    auto *panel = new QVBoxLayout(m_panel);
    auto *heading = new QLabel(QStringLiteral("X-Ray, ECG and Laboratory Result Entry"));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() + 2);
    heading->setFont(big);
    panel->addWidget(heading);
    panel->addLayout(results);
    panel->addWidget(othersGroup());
    panel->addWidget(restrictionsBlock());
    panel->addWidget(summaryGroup());
    panel->addWidget(assessmentGroup());
    panel->addLayout(bottom);

    m_panelArea = new QScrollArea;
    m_panelArea->setObjectName(QStringLiteral("Picture1"));
    m_panelArea->setWidget(m_panel);
    m_panelArea->setWidgetResizable(true);
    m_panelArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_panelArea->verticalScrollBar()->setObjectName(QStringLiteral("VScroll1"));
    m_panelArea->verticalScrollBar()->setSingleStep(40);
    m_panel->installEventFilter(this);
    m_panelArea->viewport()->installEventFilter(this);

    QPushButton *ok = platform::commandButton(QStringLiteral("cmdOk"), QStringLiteral("&Ok"));
    QPushButton *print = platform::commandButton(QStringLiteral("cmdPrint2"), QStringLiteral("PrintForm"));
    print->setVisible(false);
    connect(ok, &QPushButton::clicked, this, [this] { hideForm(); });
    connect(print, &QPushButton::clicked, this, &ResultCompanion::PrintForm);
    auto *side = new QVBoxLayout;
    side->addWidget(ok);
    side->addWidget(print);
    side->addWidget(hiddenFrame());
    side->addStretch(1);

    auto *main = new QHBoxLayout(this);
    main->addWidget(m_panelArea, 1);
    main->addLayout(side);
    resize(1100, 700);
}

void ResultCompanion::arrangeColumns()
{
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowMinMaxButtonsHint);
    auto *left = stack({xrayGroup(), resultGroup(m_edition.ecg), cbcGroup(), urinalysisGroup(), resultGroup(m_edition.stool)});
    auto *middle = stack({resultGroup(m_edition.vdrl), resultGroup(m_edition.hepa), resultGroup(m_edition.aids),
                          bloodTypeGroup(), resultGroup(m_edition.psycho), resultGroup(m_edition.drug), remarksGroup()});
    auto *right = stack({restrictionsBlock(), releaseGroup()});
    left->addStretch(1);
    middle->addStretch(1);
    right->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(middle, 2);
    columns->addLayout(right, 3);

    QPushButton *ok = platform::commandButton(QStringLiteral("cmdOk"), QStringLiteral("&Ok"));
    connect(ok, &QPushButton::clicked, this, [this] { hideForm(); });
    auto *content = new QWidget;
    auto *page = new QVBoxLayout(content);
    page->addLayout(columns);
    page->addWidget(othersGroup());
    page->addWidget(summaryGroup());
    page->addWidget(assessmentGroup());
    auto *foot = new QHBoxLayout;
    foot->addWidget(examinerGroup(), 1);
    foot->addWidget(ok, 0, Qt::AlignBottom);
    page->addLayout(foot);
    page->addWidget(hiddenFrame());

    // Taller than a small screen: it scrolls there.
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(scrolling(content));
    resize(1250, 740);
}

void ResultCompanion::arrangeTabs()
{
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowMinMaxButtonsHint);
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("SSTab1"));

    auto *testsLeft = stack({xrayGroup(), resultGroup(m_edition.ecg), cbcGroup(), urinalysisGroup(), resultGroup(m_edition.stool)});
    auto *testsRight = stack({resultGroup(m_edition.vdrl), resultGroup(m_edition.hepa), resultGroup(m_edition.aids),
                              resultGroup(m_edition.psycho), resultGroup(m_edition.drug), bloodTypeGroup()});
    testsLeft->addStretch(1);
    testsRight->addStretch(1);
    auto *tests = new QHBoxLayout;
    tests->addLayout(testsLeft, 3);
    tests->addLayout(testsRight, 2);
    auto *resultEntry = new QVBoxLayout;
    resultEntry->addLayout(tests);
    resultEntry->addWidget(othersGroup());
    tabs->addTab(scrolling(holder(resultEntry)), QStringLiteral("Result Entry"));

    tabs->addTab(scrolling(restrictionsBlock()), QStringLiteral("Restrictions"));

    auto *summaryLeft = stack({summaryGroup(), assessmentGroup(), releaseGroup()});
    auto *summaryRight = stack({remarksGroup(), examinerGroup(), hiddenFrame()});
    summaryLeft->addStretch(1);
    summaryRight->addStretch(1);
    auto *summary = new QHBoxLayout;
    summary->addLayout(summaryLeft, 3);
    summary->addLayout(summaryRight, 2);
    tabs->addTab(scrolling(holder(summary)), QStringLiteral("Summary"));

    QPushButton *ok = platform::commandButton(QStringLiteral("cmdOk"), QStringLiteral("&Ok"));
    connect(ok, &QPushButton::clicked, this, [this] { hideForm(); });
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(ok);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(tabs, 1);
    tabs->setCurrentIndex(m_edition.openingTab);
    resize(1100, 700);
}

// --- Reactions ------------------------------------------------------------------

void ResultCompanion::connectReactions()
{
    // Hung on the change signals, so that the loaders' writes run them too.
    auto onSelected = [this](const QString &name, std::function<void()> reaction) {
        auto *b = findChild<QAbstractButton *>(name);
        connect(b, &QAbstractButton::toggled, this, [reaction](bool on) {
            if (on)
                reaction();
        });
    };
    for (const ResultGroupShape *g : {&m_edition.xray, &m_edition.ecg, &m_edition.cbc, &m_edition.urinalysis, &m_edition.stool})
        for (const Element &e : g->elements)
            onSelected(controls::indexedName(g->base, e.index), [this, g, e = e.index] { findingsChosen(*g, e); });
    for (int e = 0; e < 2; ++e)
        onSelected(controls::indexedName(QStringLiteral("optRestrictions"), e), [this, e] { withOrWithoutRestrictions(e); });
    for (const Restriction &r : restrictions())
        onSelected(controls::indexedName(QStringLiteral("optDRes"), r.element), [this, e = r.element] { restrictionChosen(e); });
    for (int e : {0, 1, 2, 3, 6, 7})
        onSelected(controls::indexedName(QStringLiteral("optRecommend"), e), [this, e] { recommendationChosen(e); });
    for (int row = 1; row <= 3; ++row)
        for (int e = 0; e < 2; ++e) {
            auto *box = findChild<QCheckBox *>(controls::indexedName(QStringLiteral("chkSummary%1").arg(row), e));
            auto *other = findChild<QCheckBox *>(controls::indexedName(QStringLiteral("chkSummary%1").arg(row), 1 - e));
            connect(box, &QCheckBox::stateChanged, this, [other](int state) {
                if (state == Qt::Checked)
                    other->setChecked(false);
            });
        }
    connect(static_cast<QAbstractButton *>(m_release), &QAbstractButton::toggled, this, &ResultCompanion::releasedChanged);
}

void ResultCompanion::findingsChosen(const ResultGroupShape &group, int element)
{
    QWidget *w = controls::require(this, group.box);
    if (element == group.findingsElement) {
        setLocked(w, false);
        return;
    }
    setLocked(w, true);
    controls::setText(this, group.box, QString());
}

void ResultCompanion::withOrWithoutRestrictions(int element)
{
    QWidget *frame2 = controls::require(this, QStringLiteral("Frame2"));
    if (element == 0) {
        frame2->setEnabled(false);
        QList<int> all;
        for (const Restriction &r : restrictions())
            all << r.element;
        unselectElements(this, QStringLiteral("optDRes"), all);
        return;
    }
    const bool already = controls::value(this, QStringLiteral("optDRes_0")).toBool();
    selectElement(this, QStringLiteral("optDRes"), 0);
    if (already)
        restrictionChosen(0);  // selecting it again still locks the specify boxes
    frame2->setEnabled(true);
}

void ResultCompanion::restrictionChosen(int element)
{
    for (const auto &[owner, box] : specifyBoxes()) {
        QWidget *w = controls::require(this, box);
        if (owner == element) {
            setLocked(w, false);
        } else {
            setLocked(w, true);
            controls::setText(this, box, QString());
        }
    }
}

void ResultCompanion::recommendationChosen(int element)
{
    if (element == 0) {
        unselect(this, QStringLiteral("OPTSUB1_1"));
    } else if (element == 1) {
        unselect(this, QStringLiteral("OPTSUB_1"));
        unselect(this, QStringLiteral("OPTSUB_0"));
    } else {
        unselect(this, QStringLiteral("OPTSUB_1"));
        unselect(this, QStringLiteral("OPTSUB_0"));
        unselect(this, QStringLiteral("OPTSUB1_1"));
    }
}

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
    if (!platform::hasCurrentDatabase())
        return;
    try {
        if (hasReleaseRight(suite::currentUser().SQLConnection(), suite::currentUser().employeeCode()))
            controls::setEnabled(this, QStringLiteral("dtpReleaseDate"), true);
    } catch (const platform::DbError &e) {
        platform::msgBox(QStringLiteral("ERROR : ") + e.message(), platform::MsgButtons::OK, platform::MsgIcon::Critical);
    }
}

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
    const int sliceHeight = std::max(1, int(page.height() / scale));
    for (int top = 0; top < shot.height(); top += sliceHeight) {
        if (top > 0 && !device->newPage())
            return false;
        const QRect slice(0, top, shot.width(), std::min(sliceHeight, shot.height() - top));
        painter.drawPixmap(QRect(0, 0, page.width(), int(slice.height() * scale)), shot, slice);
    }
    return painter.end();
}

void ResultCompanion::PrintForm()
{
    QPrinter printer(QPrinter::HighResolution);
    printPanel(&printer);
}

void ResultCompanion::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        controls::click(this, QStringLiteral("cmdOk"));
        return;
    }
    Form::keyPressEvent(event);
}

bool ResultCompanion::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click is the only way to clear the release option.
    if (watched == m_release && event->type() == QEvent::MouseButtonDblClick
        && qobject_cast<QRadioButton *>(m_release)) {
        unselect(this, m_release->objectName());
        return true;
    }
    // The panel can be dragged up and down with the left mouse button.
    if (m_panelArea && (watched == m_panel || watched == m_panelArea->viewport())) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragAnchor = int(static_cast<QMouseEvent *>(event)->globalPosition().y());
        } else if (event->type() == QEvent::MouseMove) {
            auto *move = static_cast<QMouseEvent *>(event);
            if (move->buttons() == Qt::LeftButton) {
                const int y = int(move->globalPosition().y());
                QScrollBar *bar = m_panelArea->verticalScrollBar();
                bar->setValue(bar->value() + (m_dragAnchor - y));
                m_dragAnchor = y;
            }
        }
    }
    return Form::eventFilter(watched, event);
}

}  // namespace seafarer
