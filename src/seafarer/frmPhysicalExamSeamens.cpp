#include "seafarer/frmPhysicalExamSeamens.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "platform/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/fields/FormBuilder.h"
#include "seafarer/PhysicalExamRecord.h"
#include "seafarer/Picture.h"

namespace seafarer {

using namespace platform::fields;

PhysicalExamActions &physicalExamActions()
{
    static PhysicalExamActions actions;
    return actions;
}

namespace {

QLabel *bold(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QGroupBox *yesNoFrame(const QString &title, const QString &group, const QString &first, const QString &second, int preset)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(optionGroup(group, {{0, first}, {1, second}}, preset));
    return frame(title, layout);
}

// A number typed in the user's locale; a trailing decimal point counts as
// a number still being typed.
bool readNumber(const QString &text, double *out)
{
    const QString t = text.trimmed();
    bool ok = false;
    *out = QLocale().toDouble(t, &ok);
    if (!ok && t.endsWith(QLocale().decimalPoint()))
        *out = QLocale().toDouble(t + QLatin1Char('0'), &ok);
    return ok;
}

}  // namespace

frmPhysicalExamSeamens::frmPhysicalExamSeamens() : Form(QStringLiteral("frmPhysicalExamSeamens"))
{
    setWindowTitle(QStringLiteral("Physical Examination - Result Entry"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    // Examinee and registration.
    auto *names = new QHBoxLayout;
    names->addWidget(textGrid({{QStringLiteral("Last Name "), QStringLiteral("txtSname"), 30, true},
                               {QStringLiteral("First Name  "), QStringLiteral("txtFname"), 30, true},
                               {QStringLiteral("Middle Name "), QStringLiteral("txtMname"), 30, true}},
                              3));
    auto *hospital = new QHBoxLayout;
    hospital->addWidget(textGrid({{QStringLiteral("Patient ID"), QStringLiteral("txtHospNo"), 15, true},
                                  {QStringLiteral("Registration#"), QStringLiteral("txtIDNum"), 15, true},
                                  {QStringLiteral("Transaction No."), QStringLiteral("txtTransNo"), 0, true},
                                  {QStringLiteral("Request No."), QStringLiteral("txtRequestNo"), 8, false}},
                                 2));
    auto *top = new QHBoxLayout;
    top->addWidget(frame(QStringLiteral("Patient Name"), names), 3);
    top->addWidget(frame(QStringLiteral("Hospital Information"), hospital), 2);

    // Vital signs.
    auto *vitals = new QGridLayout;
    vitals->addWidget(textGrid({{QStringLiteral("Height (cm)"), QStringLiteral("txtHt"), 8},
                                {QStringLiteral("Weight (kg)"), QStringLiteral("txtWt"), 5},
                                {QStringLiteral("PULSE"), QStringLiteral("txtPulse"), 6},
                                {QStringLiteral("Respiration"), QStringLiteral("txtResp"), 6}},
                               2),
                      0, 0, 1, 2);
    vitals->addWidget(new QLabel(QStringLiteral("Rhythm")), 1, 0);
    vitals->addWidget(optionGroup(QStringLiteral("optRhythm"), {{1, QStringLiteral("Normal")}, {0, QStringLiteral("Abnormal")}}, 1), 1, 1);
    vitals->addWidget(new QLabel(QStringLiteral("Blood Pressure")), 2, 0, 1, 2);
    vitals->addWidget(textGrid({{QStringLiteral("Systolic :"), QStringLiteral("txtBP"), 6},
                                {QStringLiteral("Diastolic :"), QStringLiteral("txtBPDiastolic"), 6},
                                {QStringLiteral("BMI"), QStringLiteral("txtBMI"), 0, true},
                                {QStringLiteral("Body Built :"), QStringLiteral("txtBuilt"), 6}},
                               2),
                      3, 0, 1, 2);

    auto *history = new QVBoxLayout;
    history->addWidget(memoBox(QStringLiteral("txtPrevHospExam")));

    auto *column1 = new QVBoxLayout;
    column1->addWidget(frame(QStringLiteral("Vital Signs"), vitals));
    column1->addWidget(yesNoFrame(QStringLiteral("ID Checked"), QStringLiteral("optIDChecked"), QStringLiteral("Yes"), QStringLiteral("No"), 0));
    column1->addWidget(frame(QStringLiteral("Previous Hospitalization && Operations"), history), 1);

    // Vision and hearing.
    auto *acuity = new QGridLayout;
    acuity->addWidget(bold(QStringLiteral("Uncorrected")), 0, 1);
    acuity->addWidget(bold(QStringLiteral("Corrected")), 0, 2);
    struct AcuityRow { const char *caption; const char *uncorrected; const char *corrected; int uMax; };
    const AcuityRow acuityRows[] = {{"Far Vision", nullptr, nullptr, 0},
                                    {"OD 20/", "txtUFarOD", "txtCFarOD", 6},
                                    {"OS 20/", "txtUFarOS", "txtCFarOS", 6},
                                    {"Near Vision", nullptr, nullptr, 0},
                                    {"OD J/", "txtUNearOD", "txtCNearOD", 6},
                                    {"OS J/", "txtUNearOS", "txtCNearOS", 3}};
    int r = 1;
    for (const AcuityRow &row : acuityRows) {
        if (!row.uncorrected) {
            acuity->addWidget(bold(QString::fromLatin1(row.caption)), r++, 0, 1, 3);
            continue;
        }
        acuity->addWidget(new QLabel(QString::fromLatin1(row.caption)), r, 0);
        acuity->addWidget(textBox(QString::fromLatin1(row.uncorrected), row.uMax), r, 1);
        acuity->addWidget(textBox(QString::fromLatin1(row.corrected), 6), r, 2);
        ++r;
    }

    auto *hearing = new QGridLayout;
    hearing->addWidget(new QLabel(QStringLiteral("Right Ear")), 0, 0);
    hearing->addWidget(optionGroup(QStringLiteral("optHearingRight"), {{0, QStringLiteral("Adequate")}, {1, QStringLiteral("Inadequate")}}, 0), 0, 1);
    hearing->addWidget(textBox(QStringLiteral("txtRTest"), 3), 0, 2);
    hearing->addWidget(new QLabel(QStringLiteral("Left Ear")), 1, 0);
    hearing->addWidget(optionGroup(QStringLiteral("optHearingLeft"), {{0, QStringLiteral("Adequate")}, {1, QStringLiteral("Inadequate")}}, 0), 1, 1);
    hearing->addWidget(textBox(QStringLiteral("txtLTest"), 3), 1, 2);

    auto *pairs1 = new QHBoxLayout;
    pairs1->addWidget(yesNoFrame(QStringLiteral("ISHIHARA"), QStringLiteral("optColor"), QStringLiteral("Adequate"), QStringLiteral("Defective"), 0));
    pairs1->addWidget(yesNoFrame(QStringLiteral("Use of glasses"), QStringLiteral("optGlasses"), QStringLiteral("Yes"), QStringLiteral("No"), 1));
    auto *pairs2 = new QHBoxLayout;
    pairs2->addWidget(yesNoFrame(QStringLiteral("w/ Hearing Aid"), QStringLiteral("optHearingAid"), QStringLiteral("Yes"), QStringLiteral("No"), 1));
    pairs2->addWidget(yesNoFrame(QStringLiteral("Clarity of Speech"), QStringLiteral("optSpeech"), QStringLiteral("Adequate"), QStringLiteral("Defective"), 0));

    auto *column2 = new QVBoxLayout;
    column2->addWidget(frame(QStringLiteral("Visual Acuity"), acuity));
    column2->addLayout(pairs1);
    column2->addWidget(frame(QStringLiteral("Hearing by Audiometry"), hearing));
    column2->addLayout(pairs2);
    column2->addStretch(1);

    // The systemic examination.
    QList<FindingRow> rows;
    for (const SystemRow &row : systemRows())
        rows << FindingRow{row.caption, row.group, row.box};
    auto *systemic = new QVBoxLayout;
    systemic->addWidget(scrolling(findingRows(rows, {QStringLiteral("Yes"), QStringLiteral("No")}, 0,
                                              {QString(), QStringLiteral("Normal"), QStringLiteral("Findings")})));

    auto *examination = new QWidget;
    auto *exam = new QHBoxLayout(examination);
    auto *c1 = new QWidget;
    c1->setLayout(column1);
    auto *c2 = new QWidget;
    c2->setLayout(column2);
    exam->addWidget(c1, 3);
    exam->addWidget(c2, 3);
    exam->addWidget(frame(QStringLiteral("Systemic Examination"), systemic), 5);

    // Teeth, vision of both eyes and audiometry.
    auto *both = new QGridLayout;
    both->addWidget(bold(QStringLiteral("Uncorrected")), 0, 1);
    both->addWidget(bold(QStringLiteral("Corrected")), 0, 2);
    both->addWidget(new QLabel(QStringLiteral("Far OU 20/")), 1, 0);
    both->addWidget(textBox(QStringLiteral("txtUFarOU"), 3), 1, 1);
    both->addWidget(textBox(QStringLiteral("txtCFarOU"), 3), 1, 2);
    both->addWidget(new QLabel(QStringLiteral("Near OU 20/")), 2, 0);
    both->addWidget(textBox(QStringLiteral("txtUNearOU"), 3), 2, 1);
    both->addWidget(textBox(QStringLiteral("txtCNearOU"), 3), 2, 2);

    auto *audio = new QGridLayout;
    const char *hz[] = {"500", "1000", "2000", "3000"};
    for (int i = 0; i < 4; ++i) {
        audio->addWidget(bold(QString::fromLatin1(hz[i]) + QStringLiteral(" HZ")), 0, i + 1);
        audio->addWidget(textBox(QStringLiteral("txtR") + QString::fromLatin1(hz[i]), 3), 1, i + 1);
        audio->addWidget(textBox(QStringLiteral("txtL") + QString::fromLatin1(hz[i]), 3), 2, i + 1);
    }
    audio->addWidget(new QLabel(QStringLiteral("Right")), 1, 0);
    audio->addWidget(new QLabel(QStringLiteral("Left")), 2, 0);

    auto *ears = new QHBoxLayout;
    ears->addWidget(textGrid({{QStringLiteral("AD 15/"), QStringLiteral("txtUHearAD"), 3},
                              {QStringLiteral("AS 15/"), QStringLiteral("txtCHearAS"), 3}},
                             2));

    auto *dental = new QWidget;
    auto *dentalLayout = new QGridLayout(dental);
    auto *teeth = new QVBoxLayout;
    teeth->addWidget(buildNode(teethChart()));
    dentalLayout->addWidget(frame(QStringLiteral("Dental"), teeth), 0, 0, 1, 2);
    dentalLayout->addWidget(frame(QStringLiteral("OU"), both), 1, 0);
    dentalLayout->addWidget(frame(QStringLiteral("Hearing"), ears), 1, 1);
    dentalLayout->addWidget(frame(QStringLiteral("Pure tone and audiometry"), audio), 2, 0, 1, 2);
    dentalLayout->setRowStretch(3, 1);
    dentalLayout->setColumnStretch(2, 1);

    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("SSTab1"));
    tabs->addTab(scrolling(examination), QStringLiteral("Physical Examination"));
    tabs->addTab(scrolling(dental), QStringLiteral("Dental, Vision && Audiometry"));

    // Buttons.
    auto *buttons = new QHBoxLayout;
    QPushButton *save = platform::commandButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    QPushButton *savePrint = platform::commandButton(QStringLiteral("cmdPrint"), QStringLiteral("Save and &Print"));
    QPushButton *printOnly = platform::commandButton(QStringLiteral("cmdPrintOnly"), QStringLiteral("P&rint"));
    QPushButton *history2 = platform::commandButton(QStringLiteral("cmdView"), QStringLiteral("&Medical History Entry"));
    QPushButton *next = platform::commandButton(QStringLiteral("cmdNext"), QStringLiteral("&Result Entry"));
    QPushButton *close = platform::commandButton(QStringLiteral("cmdCancel"), QStringLiteral("&Close"));
    for (QPushButton *b : {history2, next})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton *b : {save, savePrint, printOnly, close})
        buttons->addWidget(b);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(tabs, 1);
    main->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, &frmPhysicalExamSeamens::SaveExamination);
    connect(savePrint, &QPushButton::clicked, this, &frmPhysicalExamSeamens::SaveAndPrint);
    connect(printOnly, &QPushButton::clicked, this, &frmPhysicalExamSeamens::PrintOnly);
    connect(history2, &QPushButton::clicked, this, &frmPhysicalExamSeamens::ShowMedicalHistory);
    connect(next, &QPushButton::clicked, this, &frmPhysicalExamSeamens::ShowResultEntry);
    connect(close, &QPushButton::clicked, this, [this] { unload(); });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timer->stop();
        ShowResultEntry();
    });

    m_height = findChild<QLineEdit *>(QStringLiteral("txtHt"));
    m_weight = findChild<QLineEdit *>(QStringLiteral("txtWt"));
    m_bmi = findChild<QLineEdit *>(QStringLiteral("txtBMI"));
    // Wide enough for the whole index (15 significant digits), shown from its start.
    m_bmi->setMinimumWidth(m_bmi->fontMetrics().horizontalAdvance(QStringLiteral("888.888888888888")) + 16);
    // The body built shows all it holds.
    auto *built = findChild<QLineEdit *>(QStringLiteral("txtBuilt"));
    built->setMinimumWidth(built->fontMetrics().horizontalAdvance(QString(built->maxLength(), QLatin1Char('W'))) + 12);
    for (QLineEdit *box : {m_height, m_weight}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &frmPhysicalExamSeamens::heightOrWeightChanged);
    }
    resize(1340, 700);
}

void frmPhysicalExamSeamens::heightOrWeightChanged()
{
    if (m_height->text().isEmpty() || m_weight->text().isEmpty()) {
        m_bmi->clear();  // an emptied height or weight leaves no old BMI behind
        return;
    }
    ComputeBMI();
}

void frmPhysicalExamSeamens::ComputeBMI()
{
    double height = 0, weight = 0;
    if (!readNumber(m_height->text(), &height) || !readNumber(m_weight->text(), &weight)) {
        m_height->clear();
        m_weight->clear();
        m_bmi->clear();
        return;
    }
    // A height in metres, zero or a typing slip gives no index rather than
    // an absurd one.
    if (height < kLowestHeightCm || weight <= 0) {
        m_bmi->clear();
        return;
    }
    const double metres = height / 100.0;
    QString shown = QString::number(weight / (metres * metres), 'g', 15);
    shown.replace(QLatin1Char('.'), QLocale().decimalPoint());
    m_bmi->setText(shown);
    m_bmi->setCursorPosition(0);
}

bool frmPhysicalExamSeamens::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_height || watched == m_weight)) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed.size() == 1 && typed.at(0).unicode() >= 32) {
            static const QString allowed = QStringLiteral("0123456789%&'(.");
            if (!allowed.contains(typed.at(0))) {
                QApplication::beep();
                return true;
            }
        }
    }
    return Form::eventFilter(watched, event);
}

void frmPhysicalExamSeamens::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        platform::controls::click(this, QStringLiteral("cmdCancel"));
        return;
    }
    Form::keyPressEvent(event);
}

void frmPhysicalExamSeamens::SaveExamination()
{
    if (physicalExamActions().save)
        physicalExamActions().save(*this);
}

void frmPhysicalExamSeamens::SaveAndPrint()
{
    if (physicalExamActions().saveAndPrint)
        physicalExamActions().saveAndPrint(*this);
}

void frmPhysicalExamSeamens::PrintOnly()
{
    if (physicalExamActions().print)
        physicalExamActions().print(*this);
}

void frmPhysicalExamSeamens::ShowMedicalHistory()
{
    if (platform::Form *history = platform::Forms::instance().formOrSayNotAvailable(QStringLiteral("frmMedicalHistory")))
        history->showModal();
}

void frmPhysicalExamSeamens::ShowResultEntry()
{
    if (platform::Form *companion = gExamForm())
        companion->showModeless();
}

void frmPhysicalExamSeamens::onUnload()
{
    m_timer->stop();
    RemovePatientPicture();
    if (platform::Form *companion = platform::Forms::instance().existing(gFormSlots.examForm))
        companion->unload();
}

}  // namespace seafarer
