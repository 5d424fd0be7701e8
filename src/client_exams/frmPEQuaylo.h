#pragma once

#include "app/ClientFamily.h"

namespace client_exams {

// The Quaylo company's annual examination sheet: identity, body
// measurements, vision, hearing, nineteen examination items with their
// findings and the dental chart; its result companion is frmExamQuaylo.
// The sheet loads a stored result itself, when it loads, from the key the
// company result inquiry sets in AdmissionNumber before showing it.
class frmPEQuaylo : public app::ClientSheet {
    Q_OBJECT
    Q_PROPERTY(QString AdmissionNumber READ AdmissionNumber WRITE setAdmissionNumber)
public:
    frmPEQuaylo();

    static const platform::fields::FormDescription &description();

    QString AdmissionNumber() const { return m_admissionNumber; }
    void setAdmissionNumber(const QString &key) { m_admissionNumber = key; }

    // Fills both windows from the stored result of `key` (trimmed); nothing
    // changes when none is stored or the key is empty.
    void LoadExamination(const QString &key);

protected:
    void onLoad() override;
    void onUnload() override;

private:
    QString m_admissionNumber;
};

}  // namespace client_exams
