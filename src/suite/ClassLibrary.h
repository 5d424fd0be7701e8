#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace suite {

class CurrentUser;

// The patient chosen in the suite's patient search.
struct PatientMaster {
    QString LastName;
    QString FirstName;
    QString MiddleName;
    QString HospitalNumber;
};
struct Patient {
    QString IDNum;  // the visit (registration) number
    PatientMaster clsPatientMaster;
};

struct Billing {
    QString RevenueID;  // "OP" for this module
};

// The suite's class library, reached through the login component's
// zorvikclasses: the user's settings, the patient search with its
// PatientSelected event, and the owner of task windows.
class ClassLibrary : public QObject {
    Q_OBJECT
public:
    explicit ClassLibrary(CurrentUser &owner);

    bool UseClasses = false;
    Billing clsBilling;
    QPointer<QWidget> ParentForm;
    bool SeaFarer = true;  // the user's default of the "SeaFarer" switch
    Patient MyclsPatient;

    // Binds the library to the login's open connection; forgets the last patient.
    void InitWithDB();
    // Reads the logged-in user's settings (the "SeaFarer" default); throws the
    // DbError of a database it cannot read (the start says it in its words).
    void LoadUserSettings();
    // The patient search over the master patient file and its visits; a
    // choice sets MyclsPatient and raises PatientSelected.
    void SearchPatient();
    // Keeps the child window above the parent window and with it.
    void SetParentForm(QWidget *child, QWidget *parent);

    // Makes a patient the chosen one and raises PatientSelected.
    void choosePatient(const Patient &patient);

signals:
    void PatientSelected();

private:
    CurrentUser &m_owner;
};

}  // namespace suite
