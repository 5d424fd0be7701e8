#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "platform/ui/Forms.h"

class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;

// How a report's date parameters are written.
inline const QString kReportDateFormat = QStringLiteral("MM/dd/yyyy");

// What the dialogs share: the report type set by the menu before showing,
// date pickers set to the server's date at load, and the buttons
// cmdOptions(0) "&OK" / cmdOptions(1) "&Cancel" served by one handler.
class ReportDateDialog : public platform::Form {
    Q_OBJECT
    Q_PROPERTY(QString ReportType READ ReportType WRITE setReportType)
public:
    QString ReportType() const { return m_reportType; }
    void setReportType(const QString &type) { m_reportType = type; }

    // What OK prints for a report type; no value for a type the dialog
    // does not list.
    struct Choice {
        QString dialogCaption;
        QString templateFile;  // "\X.rpt", after the program folder
        QString database;
        QVariantList parameters;
        QString viewerCaption;
        bool groupTree = false;
    };
    virtual std::optional<Choice> choiceFor(const QString &type) const = 0;

    // The handler of both buttons: 0 is OK, 1 is Cancel.
    void cmdOptions_Click(int index);

protected:
    explicit ReportDateDialog(const QString &name);

    QLabel *addLabel(const QString &caption, const char *name);
    QDateEdit *addDatePicker(const char *name);
    void addButtons(QGridLayout *grid, int row);
    void onLoad() override;
    void keyPressEvent(QKeyEvent *event) override;

    // Runs first on every click (the range dialog notes its in/out choice).
    virtual void noteChoices() {}
    // The dialog's own check of the request; false stops OK.
    virtual bool requestIsSound() { return true; }
    // Shows or hides what the type needs (after the caption is set).
    virtual void applyType(bool listed) { Q_UNUSED(listed); }

    QList<QDateEdit *> m_pickers;

private:
    QString m_reportType;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QFrame *m_line = nullptr;
};

// "Report Date Entry": one date for the daily census and the daily
// transaction report.
class frmReportDate : public ReportDateDialog {
    Q_OBJECT
public:
    frmReportDate();
    std::optional<Choice> choiceFor(const QString &type) const override;

private:
    QDateEdit *dtpReportDate = nullptr;
};
