#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How a chosen search row fills and opens the task window of a task mode:
// one route per mode, naming the window and the writes in the order they
// happen. The first write loads the window (its load step runs before the
// values arrive); the window is shown modal last, so its activate step sees
// them all.
namespace search {

enum class Put {
    Text,       // the column's text, untrimmed
    Trimmed,    // the column's text, trimmed
    Option,     // the element of an option group whose code the column holds
    BirthDate,  // the column as a date "MM/dd/yyyy" (text that is no date as it is)
    Now,        // the workstation's date and time, into a date picker
    Global,     // the column's text into a module value
    Plan,       // optPlan: 0 when the company code (column) is the hospital number (otherColumn), else 1
};

struct Write {
    Put put = Put::Text;
    QString control;         // control or option group; empty for a module value
    int column = 0;          // grid column of the row
    int part = 0;            // which of the chosen rows (an inquiry hands the patient's, then the result's)
    QString window;          // empty: the route's own window (else a companion)
    QStringList codes;       // Option: the codes of elements 0, 1, ...
    QString *global = nullptr;
    int otherColumn = 0;     // Plan
    bool companyPlanOnly = false;  // only when the row's Plan chose the company (element 1)
};

struct Route {
    QString mode;
    QString window;  // empty: the window bound into gResultEntryForm
    QList<Write> writes;
};

// Civil status "1" single ... "4" widow/er, and sex "M"/"F", as option elements.
const QStringList &civilStatusCodes();
const QStringList &sexCodes();

// The package registration road of "SearchPatient": frmPERegister, or
// frmPERegisterEditing for an admission already charged.
const Route &packageRoute(bool editing);
// The patient search's route for a mode other than "SearchPatient"; nullptr
// for a mode without one ("POSTENTRY", "Brask", ...).
const Route *searcherRoute(const QString &mode);
// The company examination search's route: the client form of the mode and
// its companion; nullptr for "Taiwan" and modes not served.
const Route *companyRoute(const QString &mode);

// Fills the route's windows from the row (texts by grid column) and shows
// its window modal; returns when that window has closed. Returns false,
// touching nothing, when a window of the route is not registered. A missing
// control or a failing load raises (platform::ControlError, ...).
bool runRoute(const Route &route, const QStringList &row);
// The same over several chosen rows, each write reading rows[part].
bool runRoute(const Route &route, const QList<QStringList> &rows);

// The result inquiry's route for a mode that opens a record from the
// patient's row (part 0) and the result's row (part 1); nullptr for the
// modes its own loaders serve.
const Route *inquiryRoute(const QString &mode);

// Whether the server holds a charge for the admission: shows "Package ...
// was already charged to this patient." when it does. The hospital number
// tells one walk-in ("WALKIN") from another. Raises on a refused statement.
bool isAlreadyCharge(const QString &idNum, const QString &hospNum = QString());

}  // namespace search
