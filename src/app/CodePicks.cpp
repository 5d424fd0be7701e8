/*
 * Fills the code and name boxes of examination windows from the pick lists of the shared
 * code-search component. Each pick calls SearchListing on suite::codeSearch(). Only when that
 * returns true does it read the record the search left in DoctorRecord or CompanyRecord, so a read
 * must always follow a successful search. The company picks differ only in the search text and in
 * which record member goes into the code box. registerPickActions makes three of the picks
 * available by name to described windows.
 */
#include "app/CodePicks.h"

#include "platform/ui/Controls.h"
#include "platform/fields/FormBuilder.h"
#include "suite/CodeSearch.h"

namespace app {

namespace controls = platform::controls;

QString doctorDisplayName(const suite::DoctorFields &doctor)
{
    // Each part is trimmed before it is joined, so an empty middle name still leaves the blank
    // after the first name.
    return doctor.LastName.trimmed() + QStringLiteral(", ") + doctor.FirstName.trimmed() + QLatin1Char(' ')
           + doctor.MiddleName.trimmed();
}

static void writeDoctor(QWidget *window, const QString &codeBox, const QString &nameBox)
{
    // This reads whatever the last successful SearchListing left behind, so it is called only
    // right after a search returned true.
    const suite::DoctorFields &d = suite::codeSearch().DoctorRecord;
    controls::setText(window, codeBox, d.ResultCode.trimmed());
    controls::setText(window, nameBox, doctorDisplayName(d));
}

bool pickDoctor(QWidget *window, const QString &codeBox, const QString &nameBox)
{
    // An empty search text lists every doctor; false means the list closed without a pick and
    // neither box was touched.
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
    // The earlier SearchMode is put back both on a normal return and on an exception, so a
    // throwing look-up does not leave the shared component in look-up mode for later picks.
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

namespace {

// The company pick list searched with `search` ("" for every company); on
// a pick `codeBox` (when named) gets the code `code` reads off the record
// and `nameBox` the company's name.
bool pickCompanyInto(QWidget *window, const QString &search, const QString &codeBox, const QString &nameBox,
                     QString suite::CompanyFields::*code)
{
    suite::CodeSearch &codes = suite::codeSearch();
    if (!codes.SearchListing(search, suite::CodeSearch::Company))
        return false;
    // An empty codeBox skips the code write, which lets pickCompanyByName run without an account
    // box; the name box is written on every pick.
    if (!codeBox.isEmpty())
        controls::setText(window, codeBox, codes.CompanyRecord.*code);
    controls::setText(window, nameBox, codes.CompanyRecord.CompanyName);
    return true;
}

}  // namespace

bool pickCompany(QWidget *window, const QString &codeBox, const QString &nameBox)
{
    return pickCompanyInto(window, QString(), codeBox, nameBox, &suite::CompanyFields::ResultCode);
}

bool pickAccount(QWidget *window, const QString &codeBox, const QString &nameBox)
{
    return pickCompanyInto(window, QString(), codeBox, nameBox, &suite::CompanyFields::AccountNumber);
}

bool pickCompanyByName(QWidget *window, const QString &nameBox, const QString &accountBox)
{
    // The name box is both the search text and the box that gets the picked name.
    return pickCompanyInto(window, controls::text(window, nameBox), accountBox, nameBox,
                           &suite::CompanyFields::AccountNumber);
}

void registerPickActions()
{
    // The lambdas discard the pick's result; a missing argument becomes an empty string through
    // QStringList::value rather than an out-of-range read.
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
