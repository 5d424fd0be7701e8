/*
 * Builds the shared date-entry dialog and its one-date form. Subclasses lay out their labels and
 * pickers through addLabel and addDatePicker, call addButtons, and supply choiceFor. At load,
 * every registered picker takes the server's date and the caption comes from the type's choice. OK
 * asks choiceFor again, so the parameters carry whatever dates are picked at that moment; it then
 * prepares the report and opens the viewer. The hooks noteChoices, requestIsSound and applyType
 * let a subclass add its own state and checks along that path.
 */
#include "app/frmReportDate.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/Globals.h"
#include "app/ModFunc.h"
#include "app/ReportService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Widgets.h"

ReportDateDialog::ReportDateDialog(const QString &name) : Form(name)
{
    setWindowTitle(QStringLiteral("Report Date Entry"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Arial"), 9));
}

QLabel *ReportDateDialog::addLabel(const QString &caption, const char *name)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Arial"), 12);
    font.setBold(true);
    label->setFont(font);
    return label;
}

QDateEdit *ReportDateDialog::addDatePicker(const char *name)
{
    // Only pickers made here join m_pickers, so only they are reset to the server's date in
    // onLoad.
    auto *picker = new platform::DatePicker(this);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setMinimumWidth(105);  // 1575 twips
    m_pickers << picker;
    return picker;
}

void ReportDateDialog::addButtons(QGridLayout *grid, int row)
{
    // m_line is kept because onLoad widens it to the caption's width. It spans both grid columns.
    auto *line = m_line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(2);
    grid->addWidget(line, row, 0, 1, 2);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(platform::controls::indexedName(QStringLiteral("cmdOptions"), 0));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(platform::controls::indexedName(QStringLiteral("cmdOptions"), 1));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, row + 1, 0, 1, 2);
    // Both buttons go through one handler, and the index, not the sender, tells OK (0) from Cancel
    // (1).
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOptions_Click(0); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cmdOptions_Click(1); });
    // With a fixed size constraint the dialog takes the grid's size hint and cannot be resized, so
    // widening m_line in onLoad widens the whole dialog.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void ReportDateDialog::onLoad()
{
    ModFunc_RefreshServerDate();
    // The round trip through kReportDateFormat keeps only the month, day and year of the server's
    // value, giving a plain QDate for the pickers.
    const QDate today = QDate::fromString(gServerDate.toString(kReportDateFormat), kReportDateFormat);
    for (QDateEdit *picker : m_pickers)
        picker->setDate(today);
    // At load the choice is read only for its caption and for whether the type is listed. An
    // unlisted type keeps "Report Date Entry" as the title.
    const std::optional<Choice> choice = choiceFor(m_reportType);
    if (choice)
        setWindowTitle(choice->dialogCaption);
    // The line spans the dialog: at the caption's width it keeps the title whole.
    m_line->setMinimumWidth(captionWidth());
    applyType(choice.has_value());
}

void ReportDateDialog::cmdOptions_Click(int index)
{
    // noteChoices runs before the Cancel test, so it runs on either button.
    noteChoices();
    if (index == 1) {
        unload();
        return;
    }
    // choiceFor is asked again after noteChoices, so the parameters hold the dates and choices as
    // they stand at the click. An unlisted type or a refused check leaves the dialog open with
    // nothing done.
    const std::optional<Choice> choice = choiceFor(m_reportType);
    if (!choice || !requestIsSound())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString database = choice->database;
    const bool prepared = ModFunc_PrepareReport(database, programFolder() + choice->templateFile, choice->parameters);
    if (!prepared) {
        // The service has told the user why; the dialog stays for another try.
        QApplication::restoreOverrideCursor();
        return;
    }
    // On success the dialog is unloaded and the wait cursor lifted before ModFunc_ShowReport runs.
    // The flag passed third is always false here.
    unload();
    QApplication::restoreOverrideCursor();
    ModFunc_ShowReport(choice->groupTree, choice->viewerCaption, false);
}

void ReportDateDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_cancel->click();
        return;
    }
    // Return or Enter acts as OK anywhere except on Cancel; when Cancel has focus, the key goes to
    // the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != m_cancel) {
        m_ok->click();
        return;
    }
    Form::keyPressEvent(event);
}

frmReportDate::frmReportDate() : ReportDateDialog(QStringLiteral("frmReportDate"))
{
    // Row 0 holds the label and the picker; addButtons takes rows 1 and 2.
    auto *grid = new QGridLayout(this);
    grid->addWidget(addLabel(QStringLiteral("Report Date"), "Label1"), 0, 0);
    dtpReportDate = addDatePicker("dtpReportDate");
    grid->addWidget(dtpReportDate, 0, 1);
    addButtons(grid, 1);
}

std::optional<ReportDateDialog::Choice> frmReportDate::choiceFor(const QString &type) const
{
    // The date is read on each call, so the value at OK is what goes into the parameters. Type "A"
    // passes the same date twice as its two parameters, "B" passes the date with the company's
    // name and address, and any other type gives no value.
    const QString date = dtpReportDate->date().toString(kReportDateFormat);
    if (type == QLatin1String("A"))
        return Choice{QStringLiteral("Daily Census Report"), QStringLiteral("\\DailyOstrevanicRegistration.rpt"),
                      QStringLiteral("Patient_Data"), {date, date}, QStringLiteral("Daily Census Report"), false};
    if (type == QLatin1String("B"))
        return Choice{QStringLiteral("Report Date Entry"), QStringLiteral("\\DailyTransactionReport.rpt"),
                      QStringLiteral("Patient_Data"), {date, gCompanyName, gCompanyAddress},
                      QStringLiteral("Daily Transaction Report"), false};
    return std::nullopt;
}
