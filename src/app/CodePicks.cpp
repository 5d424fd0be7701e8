#include "app/CodePicks.h"

#include "platform/Controls.h"
#include "platform/fields/FormBuilder.h"
#include "suite/CodeSearch.h"

namespace app {

namespace controls = platform::controls;

QString doctorDisplayName(const suite::DoctorFields &doctor)
{
    return doctor.LastName.trimmed() + QStringLiteral(", ") + doctor.FirstName.trimmed() + QLatin1Char(' ')
           + doctor.MiddleName.trimmed();
}

static void writeDoctor(QWidget *window, const QString &codeBox, const QString &nameBox)
{
    const suite::DoctorFields &d = suite::codeSearch().DoctorRecord;
    controls::setText(window, codeBox, d.ResultCode.trimmed());
    controls::setText(window, nameBox, doctorDisplayName(d));
}

bool pickDoctor(QWidget *window, const QString &codeBox, const QString &nameBox)
{
    if (!suite::codeSearch().SearchListing(QString(), suite::CodeSearch::Doctor))
        return false;
    writeDoctor(window, codeBox, nameBox);
    return true;
}

bool showDoctorOf(QWidget *window, const QString &codeBox, const QString &nameBox)
{
    const QString code = controls::text(window, codeBox);
    if (code.isEmpty())
        return false;
    suite::CodeSearch &search = suite::codeSearch();
    // No pick list opens in the middle of a load.
    const bool searchMode = search.SearchMode;
    search.SearchMode = false;
    bool found = false;
    try {
        found = search.SearchListing(code, suite::CodeSearch::Doctor);
    } catch (...) {
        search.SearchMode = searchMode;
        throw;
    }
    search.SearchMode = searchMode;
    if (found)
        writeDoctor(window, codeBox, nameBox);
    return found;
}

bool pickCompany(QWidget *window, const QString &codeBox, const QString &nameBox)
{
    suite::CodeSearch &search = suite::codeSearch();
    if (!search.SearchListing(QString(), suite::CodeSearch::Company))
        return false;
    controls::setText(window, codeBox, search.CompanyRecord.ResultCode);
    controls::setText(window, nameBox, search.CompanyRecord.CompanyName);
    return true;
}

bool pickAccount(QWidget *window, const QString &codeBox, const QString &nameBox)
{
    suite::CodeSearch &search = suite::codeSearch();
    if (!search.SearchListing(QString(), suite::CodeSearch::Company))
        return false;
    controls::setText(window, codeBox, search.CompanyRecord.AccountNumber);
    controls::setText(window, nameBox, search.CompanyRecord.CompanyName);
    return true;
}

bool pickCompanyByName(QWidget *window, const QString &nameBox, const QString &accountBox)
{
    suite::CodeSearch &search = suite::codeSearch();
    if (!search.SearchListing(controls::text(window, nameBox), suite::CodeSearch::Company))
        return false;
    if (!accountBox.isEmpty())
        controls::setText(window, accountBox, search.CompanyRecord.AccountNumber);
    controls::setText(window, nameBox, search.CompanyRecord.CompanyName);
    return true;
}

void registerPickActions()
{
    platform::fields::registerAction(QStringLiteral("pickDoctor"), [](QWidget *window, const QStringList &args) {
        pickDoctor(window, args.value(0), args.value(1));
    });
    platform::fields::registerAction(QStringLiteral("pickCompany"), [](QWidget *window, const QStringList &args) {
        pickCompany(window, args.value(0), args.value(1));
    });
    platform::fields::registerAction(QStringLiteral("pickAccount"), [](QWidget *window, const QStringList &args) {
        pickAccount(window, args.value(0), args.value(1));
    });
}

}  // namespace app
