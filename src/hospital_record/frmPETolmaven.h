#pragma once

#include "app/TextRecord.h"
#include "platform/fields/FormBuilder.h"
#include "platform/fields/FormCodec.h"

namespace hospital_record {

// The hospital edition's examination record: one window of three tabs (the
// medical-history questionnaire, the physical examination, the X-ray, ECG
// and laboratory findings) whose lists are the item lists of the database.
// Its openers write the examinee's names and numbers; the stored record is
// read at the first activation, and "&Save" stores the three records with
// the telephone, occupation and employer in one transaction.
class frmPETolmaven : public platform::fields::DescribedForm {
    Q_OBJECT
public:
    frmPETolmaven();

    static const platform::fields::FormDescription &description();
    // One field table over the three records; column "history.X" is member X
    // of clsMedHistTVN, "exam.X" of clsPhyExamTVN, "others.X" of clsPhyExamTVNOthers.
    static const platform::fields::FormCodec &codec();

    // Stores the three records and the two updates, or nothing; true when stored.
    bool SaveExamination();

protected:
    void onLoad() override;
    void onActivate() override;

private:
    void loadRecord(const QString &idNum);
    void Load_MasterPatientInformation(const QString &idNum);
    void Save();
    void SavePrint();

    app::TextRecord m_history;
    app::TextRecord m_exam;
    app::TextRecord m_others;
    bool m_loadFlag = false;
};

}  // namespace hospital_record
