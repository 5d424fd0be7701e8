#include <QDate>

#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "platform/fields/FieldTable.h"
#include "server/Procedures.h"
#include "server/ResultSearches.h"
#include "server/results/ResultStores.h"

namespace server::procedures {

using platform::Database;
using platform::Recordset;

namespace {

const char *const kTaiwanType = "5";

// Whole years from the birth date to `today`, by the calendar.
QVariant yearsOld(const QDate &born, const QDate &today)
{
    if (!born.isValid() || born > today)
        return {};
    int years = today.year() - born.year();
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
        --years;
    return years;
}

// VESTREL..spVes_SearchTaiwanRequest(hospital number): the examinee's birth
// date ("MM/dd/yyyy"), nationality by name, age today, sex and civil status
// codes from the master file; no row for an unknown or empty number.
Recordset searchTaiwanRequest(Database &db, const QVariantList &args)
{
    const QString hospNum = platform::argText(args, 0).trimmed();
    const Recordset master =
        db.query(QStringLiteral("SELECT M.BirthDate, N.Nationality, M.Sex, M.CivilStatus FROM Patient_Data.tbMaster M "
                                "LEFT JOIN BUILD_FILE.tbCoNationality N ON N.NationalityID = M.NationalityID "
                                "WHERE ? <> '' AND M.HospNum = ?"),
                 {hospNum, hospNum});
    Recordset out({QStringLiteral("Birthdate"), QStringLiteral("Nationality"), QStringLiteral("Age"), QStringLiteral("Sex"),
                   QStringLiteral("CivilStatus")});
    const QDate today = QDate::currentDate();
    for (int r = 0; r < master.recordCount(); ++r) {
        const QDate born = platform::fields::storedDate(master.at(r, 0));
        out.addValue(born.isValid() ? QVariant(born.toString(QStringLiteral("MM/dd/yyyy"))) : QVariant());
        out.addValue(master.at(r, 1));
        out.addValue(yearsOld(born, today));
        out.addValue(master.at(r, 2));
        out.addValue(master.at(r, 3));
    }
    return out;
}

}  // namespace

// Vestrel: the Taiwan examination's look-up and its results of a patient.
void registerTaiwanExamination()
{
    platform::Procedures::instance().add(QStringLiteral("VESTREL..spVes_SearchTaiwanRequest"), searchTaiwanRequest);
    // Selector '8' (hospital number in the fourth place): the patient's
    // Taiwan results, oldest first, as the client stores list theirs.
    server::registerSearchResultSelector(QStringLiteral("8"), [](Database &db, const QVariantList &args) {
        return results::companyResults(db, *results::storeOfType(QString::fromLatin1(kTaiwanType)),
                                       platform::argText(args, 3));
    });
}

}  // namespace server::procedures
