#pragma once

#include <QString>

class QWidget;

namespace suite {
struct DoctorFields;
}

// The "..." pick lists of the examination windows, through the code-search
// component (gCodeSearch). Every examiner and department-head "..." uses
// pickDoctor; described windows name it as the button action "pickDoctor"
// with the code box and the name box as arguments.
namespace app {

// "Last, First Middle", each part trimmed (a trailing blank without a middle name).
QString doctorDisplayName(const suite::DoctorFields &doctor);

// Shows the doctor pick list (every doctor). On a pick the code box gets the
// trimmed code and the name box the display name; closed without a pick,
// both stay as they were. True on a pick.
bool pickDoctor(QWidget *window, const QString &codeBox, const QString &nameBox);

// Looks the code in the code box up without a pick list (a window being
// loaded) and writes the stored code and the display name; a code the
// doctor list lacks leaves both boxes as they are. True when found.
bool showDoctorOf(QWidget *window, const QString &codeBox, const QString &nameBox);

// Shows the company pick list; on a pick the code box gets the company's
// code (CompanyID) and the name box its name, both as the list gives them.
bool pickCompany(QWidget *window, const QString &codeBox, const QString &nameBox);

// The same pick for a box that stores the account code (an examination's
// AccountNum, which its printed form names the company by): on a pick the
// code box gets the company's account code.
bool pickAccount(QWidget *window, const QString &codeBox, const QString &nameBox);

// Enter in a company's name box: the pick list searched with the box's
// text; on a pick the name box gets the company's name and `accountBox`,
// when named, its account code (else the code box stays as it was). True
// on a pick.
bool pickCompanyByName(QWidget *window, const QString &nameBox, const QString &accountBox = QString());

// Registers the button actions "pickDoctor", "pickCompany" and
// "pickAccount" (arguments: code box, name box) for described windows.
void registerPickActions();

}  // namespace app
