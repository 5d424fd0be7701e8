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

QGridLayout *grid()
{
    auto *g = new QGridLayout;
    g->setVerticalSpacing(3);
    return g;
}

// A results group: its options in the order shown, then a findings box
// (if any) and further label/box pairs.
QGroupBox *resultGroup(const QString &title, const QString &base, const QList<Element> &shown,
                       QWidget *findingsBox = nullptr, QWidget *extra = nullptr)
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(optionGroup(base, shown));
    if (findingsBox)
        layout->addWidget(findingsBox);
    if (extra)
        layout->addWidget(extra);
    return frame(title, layout);
}

const QList<Element> kFindings(const QString &normal)
{
    return {{2, QStringLiteral("N/A")}, {0, normal}, {1, QStringLiteral("Significant Findings")}};
}

const QList<Element> kSerology = {{2, QStringLiteral("N/A")}, {1, QStringLiteral("Non-Reactive")}, {0, QStringLiteral("Reactive")}};

MemoBox *findingsBox(const QString &name, int maxLength)
{
    MemoBox *box = memoBox(name, maxLength, true);
    box->setMaximumHeight(60);
    return box;
}

}  // namespace

const QList<QPair<int, QString>> &frmExaminationSeamens3::specifyBoxes()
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

frmExaminationSeamens3::frmExaminationSeamens3() : Form(QStringLiteral("frmExaminationSeamens3"))
{
    setWindowTitle(QStringLiteral("Examination Result Entry"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSizeF(8.25);
    setFont(font);
    setHideOnClose(true);

    // Left and right columns of results.
    auto *results = grid();
    results->addWidget(resultGroup(QStringLiteral("A. CHEST X-RAY"), QStringLiteral("optXrayFind"),
                                   kFindings(QStringLiteral("Essentially Normal Chest")), findingsBox(QStringLiteral("txtXrayFind"), 500)),
                       0, 0);
    auto *xray = new QVBoxLayout;
    xray->addWidget(textGrid({{QStringLiteral(" X-RAY No."), QStringLiteral("txtXrayNum"), 30}}));
    xray->addWidget(optionGroup(QStringLiteral("optXray"), {{0, QStringLiteral("PA")}, {1, QStringLiteral("LORDOTIC VIEW")}}));
    results->addWidget(frame(QStringLiteral("X-Ray details"), xray), 0, 1);

    results->addWidget(resultGroup(QStringLiteral("B. ECG REPORT"), QStringLiteral("optECG"),
                                   kFindings(QStringLiteral("Within Normal Limits")), findingsBox(QStringLiteral("txtECGFindings"), 500)),
                       1, 0);
    auto *serology = new QVBoxLayout;
    serology->setContentsMargins(0, 0, 0, 0);
    serology->addWidget(resultGroup(QStringLiteral("F. SY-SEROLOGICAL TEST (TPHA)"), QStringLiteral("optVDRL"), kSerology));
    serology->addWidget(resultGroup(QStringLiteral("G. HEPATITIS B SURFACE ANTIGEN TEST"), QStringLiteral("optHepa"), kSerology));
    results->addLayout(serology, 1, 1);

    results->addWidget(resultGroup(QStringLiteral("C. COMPLETE BLOOD COUNT"), QStringLiteral("optCBC"),
                                   kFindings(QStringLiteral("Within Normal Limits")), findingsBox(QStringLiteral("txtCBCFindings"), 500),
                                   textGrid({{QStringLiteral("HGB"), QStringLiteral("txtCBC"), 30},
                                             {QStringLiteral("HCT"), QStringLiteral("txtHCT"), 30},
                                             {QStringLiteral("WBC"), QStringLiteral("txtWBC"), 30},
                                             {QStringLiteral("RBC"), QStringLiteral("txtRBC"), 30}},
                                            4)),
                       2, 0);
    auto *aids = new QVBoxLayout;
    aids->setContentsMargins(0, 0, 0, 0);
    aids->addWidget(resultGroup(QStringLiteral("H. AIDS CLEARANCE TEST"), QStringLiteral("optAids"), kSerology));
    aids->addWidget(resultGroup(QStringLiteral("J. PSYCHOLOGICAL TEST"), QStringLiteral("optPsycho"),
                                {{2, QStringLiteral("N/A")}, {1, QStringLiteral("Normal")}, {0, QStringLiteral("For further evaluation")}}));
    results->addLayout(aids, 2, 1);

    results->addWidget(resultGroup(QStringLiteral("D. URINALYSIS"), QStringLiteral("optUrinalysis"),
                                   kFindings(QStringLiteral("Within Normal Limits")), findingsBox(QStringLiteral("txtUrinalysisFindings"), 500),
                                   textGrid({{QStringLiteral("RBC (/hpf)"), QStringLiteral("txtUrineRBC"), 30},
                                             {QStringLiteral("Urine Albumin"), QStringLiteral("txtUrineAlbumin"), 30},
                                             {QStringLiteral("Urine Sugar"), QStringLiteral("txtUrineSugar"), 30}},
                                            3)),
                       3, 0);
    auto *drug = new QVBoxLayout;
    drug->setContentsMargins(0, 0, 0, 0);
    drug->addWidget(resultGroup(QStringLiteral("K. DRUG TEST"), QStringLiteral("optDrug"),
                                {{2, QStringLiteral("N/A")}, {1, QStringLiteral("Negative")}, {0, QStringLiteral("Positive")}}));
    auto *bloodType = new QHBoxLayout;
    bloodType->addWidget(textBox(QStringLiteral("txtBT"), 3));
    bloodType->addStretch(1);
    drug->addWidget(frame(QStringLiteral("I. BLOOD TYPE :"), bloodType));
    results->addLayout(drug, 3, 1);

    results->addWidget(resultGroup(QStringLiteral("E. STOOL EXAMINATION"), QStringLiteral("optStool"),
                                   kFindings(QStringLiteral("Normal")), findingsBox(QStringLiteral("txtStool"), 30)),
                       4, 0);
    results->setColumnStretch(0, 3);
    results->setColumnStretch(1, 2);

    // L. OTHERS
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
                               4));

    // Restrictions: the twenty options in two columns, each specify box under its option.
    auto *restrictionGrid = grid();
    QList<QAbstractButton *> restrictionButtons;
    int leftRow = 0, rightRow = 0;
    for (const Restriction &r : restrictions()) {
        const bool left = r.element <= 10;
        int &row = left ? leftRow : rightRow;
        QRadioButton *option = optionButton(QStringLiteral("optDRes"), r.element, r.caption);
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
                                       {{0, QStringLiteral("WITHOUT RESTRICTIONS")}, {1, QStringLiteral("WITH RESTRICTIONS")}}, -1,
                                       Qt::Vertical));
    auto *restrictionBlock = new QGridLayout;
    restrictionBlock->addWidget(frame2, 0, 0, 2, 1);
    restrictionBlock->addWidget(frame(QString(), withWithout), 0, 1);
    restrictionBlock->setRowStretch(1, 1);
    restrictionBlock->setColumnStretch(0, 1);

    // SUMMARY
    auto *summary = grid();
    const char *rows[] = {"Basic Mandatory Medical Examination", "Additional Laboratory Test",
                          "Flag/Host State Medical and Laboratory State Requirements"};
    for (int i = 0; i < 3; ++i) {
        const QString base = QStringLiteral("chkSummary%1").arg(i + 1);
        summary->addWidget(new QLabel(QString::fromLatin1(rows[i])), i, 0);
        summary->addWidget(checkBox(controls::indexedName(base, 0), QStringLiteral("PASSED")), i, 1);
        summary->addWidget(checkBox(controls::indexedName(base, 1), QStringLiteral("WITH SIGNIFICANT FINDINGS")), i, 2);
    }
    summary->setColumnStretch(3, 1);

    // Assessment of fitness and fitness by service.
    auto *assessment = new QVBoxLayout;
    auto *declaration = new QLabel(QStringLiteral(
        "On the basis of the examinee's personal declaration, my clinical examination and the diagnostic test results "
        "recorded above, I declare the examinee medically."));
    declaration->setWordWrap(true);
    assessment->addWidget(declaration);
    assessment->addWidget(optionGroup(QStringLiteral("optFitforDuty"),
                                      {{0, QStringLiteral("FIT FOR LOOK-OUT DUTY")},
                                       {1, QStringLiteral("NOT FIT FOR LOOK-OUT DUTY")},
                                       {2, QStringLiteral("FIT TO WORK")}}));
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

    // Release, remarks and the examiner.
    auto *release = grid();
    release->addWidget(checkBox(QStringLiteral("chkReleased"), QStringLiteral("Released")), 0, 0, 1, 2);
    release->addWidget(new QLabel(QStringLiteral("Release Date:")), 1, 0);
    QDateEdit *releaseDate = datePicker(QStringLiteral("dtpReleaseDate"));
    releaseDate->setEnabled(false);
    release->addWidget(releaseDate, 1, 1);
    release->setColumnStretch(2, 1);

    auto *examiner = grid();
    examiner->addWidget(new QLabel(QStringLiteral("code:")), 0, 0);
    QLineEdit *code = textBox(QStringLiteral("txtECode"), 0, true);
    code->setMaximumWidth(90);
    examiner->addWidget(code, 0, 1);
    QPushButton *pick = platform::commandButton(QStringLiteral("cmdExaminer"), QStringLiteral("..."));
    pick->setMaximumWidth(32);
    examiner->addWidget(pick, 0, 2);
    examiner->addWidget(textBox(QStringLiteral("txtExaminer"), 0, true), 1, 0, 1, 4);
    examiner->setColumnStretch(3, 1);

    auto *leftBottom = new QVBoxLayout;
    leftBottom->addWidget(frame(QString(), release));
    leftBottom->addWidget(frame(QStringLiteral("Examining Physician"), examiner));
    leftBottom->addStretch(1);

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

    auto *bottom = new QHBoxLayout;
    bottom->addLayout(leftBottom, 2);
    bottom->addWidget(frame(QStringLiteral("REMARKS / SPECIAL NEEDS"), remarks), 3);

    // The panel.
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
    panel->addWidget(frame(QStringLiteral("L. OTHERS"), others));
    panel->addLayout(restrictionBlock);
    panel->addWidget(frame(QStringLiteral("SUMMARY"), summary));
    panel->addWidget(frame(QStringLiteral("ASSESSMENT OF FITNESS FOR SERVICE AT SEA:"), assessment));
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

    // Parts kept for the save that are never shown.
    auto *hidden = new QVBoxLayout;
    hidden->addWidget(new QLabel(QStringLiteral("Medical condition declared by the examinee")));
    hidden->addWidget(optionGroup(QStringLiteral("optMedCondition"), {{0, QStringLiteral("Yes")}, {1, QStringLiteral("No")}}));
    hidden->addWidget(new QLabel(QStringLiteral("K. ADDITIONAL TEST(S)")));
    hidden->addWidget(memoBox(QStringLiteral("txtAddtitionalTest")));
    hidden->addWidget(new QLabel(QStringLiteral("J. DRUG AND ALCOHOL TEST")));
    hidden->addWidget(optionGroup(QStringLiteral("optDrug"),
                                  {{4, QStringLiteral("Not required")}, {5, QStringLiteral("Positive")}, {6, QStringLiteral("Negative")}}, 6));
    QPushButton *cancel = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cancel->setVisible(false);
    hidden->addWidget(cancel);
    QGroupBox *frame14 = frame(QString(), hidden, QStringLiteral("Frame14"));
    frame14->setVisible(false);

    QPushButton *ok = platform::commandButton(QStringLiteral("cmdOk"), QStringLiteral("&Ok"));
    QPushButton *print = platform::commandButton(QStringLiteral("cmdPrint2"), QStringLiteral("PrintForm"));
    print->setVisible(false);
    auto *side = new QVBoxLayout;
    side->addWidget(ok);
    side->addWidget(print);
    side->addWidget(frame14);
    side->addStretch(1);

    auto *main = new QHBoxLayout(this);
    main->addWidget(m_panelArea, 1);
    main->addLayout(side);

    // Reactions, hung on the change signals so that the loader's writes run them too.
    const QList<QPair<QString, QString>> findingGroups = {
        {QStringLiteral("optXrayFind"), QStringLiteral("txtXrayFind")},
        {QStringLiteral("optECG"), QStringLiteral("txtECGFindings")},
        {QStringLiteral("optCBC"), QStringLiteral("txtCBCFindings")},
        {QStringLiteral("optUrinalysis"), QStringLiteral("txtUrinalysisFindings")},
        {QStringLiteral("optStool"), QStringLiteral("txtStool")}};
    auto onSelected = [this](const QString &name, std::function<void()> reaction) {
        auto *b = findChild<QAbstractButton *>(name);
        connect(b, &QAbstractButton::toggled, this, [reaction](bool on) {
            if (on)
                reaction();
        });
    };
    for (const auto &[group, box] : findingGroups)
        for (int e = 0; e < 3; ++e)
            onSelected(controls::indexedName(group, e), [this, box = box, e] { findingsChosen(box, e); });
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
    connect(findChild<QCheckBox *>(QStringLiteral("chkReleased")), &QCheckBox::toggled, this,
            &frmExaminationSeamens3::releasedChanged);
    connect(pick, &QPushButton::clicked, this, [] {
        gListingKind = QStringLiteral("Doctor");
        if (platform::Form *listing = gListingForm())
            listing->showModal();
    });
    connect(ok, &QPushButton::clicked, this, [this] { hideForm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { hideForm(); });
    connect(print, &QPushButton::clicked, this, &frmExaminationSeamens3::PrintForm);

    resize(1100, 700);
}

void frmExaminationSeamens3::findingsChosen(const QString &box, int element)
{
    QWidget *w = controls::require(this, box);
    if (element == 1) {
        setLocked(w, false);
        return;
    }
    setLocked(w, true);
    controls::setText(this, box, QString());
}

void frmExaminationSeamens3::withOrWithoutRestrictions(int element)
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

void frmExaminationSeamens3::restrictionChosen(int element)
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

void frmExaminationSeamens3::recommendationChosen(int element)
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

void frmExaminationSeamens3::releasedChanged(bool released)
{
    if (released) {
        controls::setValue(this, QStringLiteral("dtpReleaseDate"), QDate::currentDate());
        CheckRights();
        return;
    }
    controls::setValue(this, QStringLiteral("dtpReleaseDate"), noDate());
    controls::setEnabled(this, QStringLiteral("dtpReleaseDate"), false);
}

void frmExaminationSeamens3::CheckRights()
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

bool frmExaminationSeamens3::printPanel(QPagedPaintDevice *device)
{
    if (!device)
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

void frmExaminationSeamens3::PrintForm()
{
    QPrinter printer(QPrinter::HighResolution);
    printPanel(&printer);
}

void frmExaminationSeamens3::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        controls::click(this, QStringLiteral("cmdOk"));
        return;
    }
    Form::keyPressEvent(event);
}

bool frmExaminationSeamens3::eventFilter(QObject *watched, QEvent *event)
{
    // The panel can be dragged up and down with the left mouse button.
    if (watched == m_panel || watched == m_panelArea->viewport()) {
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
