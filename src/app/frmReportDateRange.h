#pragma once

#include "app/frmReportDate.h"

class QRadioButton;

// "Report Date Entry" with a begin and an end date, and for the daily
// transaction report a choice between in-patients and out-patients.
class frmReportDateRange : public ReportDateDialog {
    Q_OBJECT
public:
    frmReportDateRange();
    std::optional<Choice> choiceFor(const QString &type) const override;

protected:
    void noteChoices() override;
    bool requestIsSound() override;
    void applyType(bool listed) override;

private:
    QDateEdit *dtpReportDate = nullptr;
    QDateEdit *dtpEndDate = nullptr;
    QRadioButton *optIn = nullptr;
    QRadioButton *optOut = nullptr;
    QString m_inOut = QStringLiteral("O");
};
