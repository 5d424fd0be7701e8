#pragma once

#include "app/ClientFamily.h"

namespace overseas_exams {

// The other-country examination sheet: identity, vital signs, vision,
// colour vision and hearing, 23 body regions and the dental chart. Both
// windows travel through gOtherCountry: the opening loads the examination
// of AdmissionNumber into the record and shows it; a save copies the
// controls into the record and sends it. Gate, print and unload are the
// family's (app::ClientSheet).
class frmPEOtherCountry : public app::ClientSheet {
    Q_OBJECT
    // The stored examination the opening shows; only the inquiry road sets
    // it, and it goes with the window when the window unloads.
    Q_PROPERTY(QString AdmissionNumber MEMBER AdmissionNumber)
public:
    frmPEOtherCountry();

    static const platform::fields::FormDescription &description();

    QString AdmissionNumber;

    // Copies every control that has a member into gOtherCountry.
    void LoadNewRecordValue();
    bool SaveExamination() override;
    // The stored result of the key (a walk-in's by its request's charge slip).
    void LoadExamination(const QString &key, const QString &slip = {});

protected:
    void onLoad() override;
    void onUnload() override;
};

}  // namespace overseas_exams
