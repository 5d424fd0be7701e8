#pragma once

#include <functional>

#include "platform/fields/FormBuilder.h"

class QLineEdit;
class QTimer;

namespace seafarer {

// What the buttons that store and print the examination do; set by the
// save and print code, empty until then.
struct PhysicalExamActions {
    std::function<void(platform::Form &)> save;          // "&Save"
    std::function<void(platform::Form &)> saveAndPrint;  // "Save and &Print"
    std::function<void(platform::Form &)> print;         // "Pri&nt"
};
PhysicalExamActions &physicalExamActions();

// Page 1 of the seafarer examination: the examinee, vital signs, vision,
// hearing, the systemic examination, the tooth chart and the audiometry.
class frmPhysicalExamSeamens : public platform::fields::DescribedForm {
    Q_OBJECT
public:
    frmPhysicalExamSeamens();
    static const platform::fields::FormDescription &description();

    // Timer1: started by the loader; its first tick opens the result companion.
    QTimer *timer() const { return m_timer; }

    // A height below this is not read as centimetres: no BMI is shown.
    static constexpr double kLowestHeightCm = 50.0;

public slots:
    void ComputeBMI();
    void SaveExamination();
    void SaveAndPrint();
    void PrintOnly();
    void ShowMedicalHistory();
    void ShowResultEntry();

protected:
    void onUnload() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void heightOrWeightChanged();

    QLineEdit *m_height = nullptr;
    QLineEdit *m_weight = nullptr;
    QLineEdit *m_bmi = nullptr;
    QTimer *m_timer = nullptr;
};

}  // namespace seafarer
