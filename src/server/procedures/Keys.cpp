/*
 * Helpers used by the server's procedures. They read and check arguments: trimmed text, hospital
 * and admission numbers, client dates and times, amounts and control numbers. They build SQL
 * fragments for names, towns, civil status and admission keys, and wrap counter draws as procedure
 * bodies. Every refusal is thrown as a DbError. lockRegistrations makes saves wait on the
 * ControlNumSave counter row, and controlNumberHolder takes that lock before checking whether a
 * control number belongs to another patient.
 */
#include "server/procedures/Keys.h"

#include <QStringList>

#include "platform/ControlNumber.h"
#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "platform/db/Recordset.h"

namespace server::procedures {

QString trimmedArg(const QVariantList &args, int i)
{
    return platform::argText(args, i).trimmed();
}

// An argument that is empty after trimming becomes a null QVariant, so it is stored as NULL rather
// than as ''.
QVariant optionalArg(const QVariantList &args, int i)
{
    const QString value = trimmedArg(args, i);
    return value.isEmpty() ? QVariant() : QVariant(value);
}

QString requireHospNum(const QVariantList &args, int i)
{
    const QString hospNum = trimmedArg(args, i);
    if (hospNum.isEmpty())
        throw platform::DbError(QStringLiteral("A hospital number is needed: nothing was stored."));
    // "NEW" stands for a patient without a number yet and is refused in any case.
    if (hospNum.compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0)
        throw platform::DbError(QStringLiteral("The new patient has no hospital number yet: nothing was stored."));
    return hospNum;
}

// The key is upper-cased. An empty value, "B" or kWalkIn (compared after upper-casing) gives an
// empty key, meaning no single visit.
QString visitKey(const QString &idNum)
{
    const QString key = idNum.trimmed().toUpper();
    if (key.isEmpty() || key == QLatin1String("B") || key == kWalkIn)
        return {};
    return key;
}

QString requireVisitNumber(const QVariantList &args, int i)
{
    const QString written = trimmedArg(args, i);
    // WALKIN is checked before visitKey so that it gets its own message. Empty or "B" get the
    // general one.
    if (written.compare(kWalkIn, Qt::CaseInsensitive) == 0)
        throw platform::DbError(QStringLiteral("\"WALKIN\" is the admission number of every walk-in, not of one visit: "
                                               "nothing was stored."));
    const QString key = visitKey(written);
    if (key.isEmpty())
        throw platform::DbError(QStringLiteral("An admission (OPD) number is needed: nothing was stored."));
    return key;
}

QDateTime parseClientDateTime(const QString &text)
{
    // simplified() joins runs of spaces and toUpper() makes AM/PM match AP. Each date form is
    // tried with each time form, the date alone first, and the first valid reading wins. An empty
    // text or one that fits no form gives an invalid QDateTime.
    const QString t = text.simplified().toUpper();
    if (t.isEmpty())
        return {};
    static const QStringList dates{QStringLiteral("MM/dd/yyyy"), QStringLiteral("M/d/yyyy"), QStringLiteral("yyyy-MM-dd")};
    static const QStringList times{QString(), QStringLiteral(" hh:mm AP"), QStringLiteral(" h:mm AP"),
                                   QStringLiteral(" hh:mm:ss AP"), QStringLiteral(" HH:mm"), QStringLiteral(" H:mm"),
                                   QStringLiteral(" HH:mm:ss")};
    for (const QString &d : dates)
        for (const QString &time : times) {
            const QDateTime parsed = QDateTime::fromString(t, d + time);
            if (parsed.isValid())
                return parsed;
        }
    return {};
}

platform::Procedures::Body drawNumber(const QString &counter, const QString &column)
{
    // The arguments are ignored. The result has one row and one column holding the drawn number as
    // text, and drawUnusedNumber's DbError passes through when no number fits.
    return [counter, column](platform::Database &db, const QVariantList &) {
        return platform::Recordset({column}, {{QVariant(QString::number(drawUnusedNumber(db, counter)))}});
    };
}

using platform::argText;
using platform::DbError;

bool isWalkIn(const QString &idNum)
{
    return idNum.trimmed().compare(kWalkIn, Qt::CaseInsensitive) == 0;
}

QString givenText(const QVariantList &args, int i)
{
    const QString value = argText(args, i).trimmed();
    // A lone "-" counts as not given, the same as empty.
    if (value.isEmpty() || value == QLatin1String("-"))
        return {};
    return value;
}

QString requireKey(const QVariantList &args, int i, const QString &procedure, const QString &what)
{
    const QString value = argText(args, i).trimmed();
    if (value.isEmpty())
        throw DbError(QStringLiteral("%1: the %2 is empty.").arg(procedure, what));
    return value;
}

// "A." for alias A, nothing for the table itself.
static QString prefix(const QString &alias)
{
    return alias.isEmpty() ? QString() : alias + QLatin1Char('.');
}

AdmissionKey admissionKey(const QString &alias, const QString &idNum, const QString &hospNum)
{
    const QString id = idNum.trimmed();
    const QString hosp = hospNum.trimmed();
    AdmissionKey key;
    // WALKIN without a hospital number would match every walk-in, so that case gets no key. The
    // params follow the order of the ?s. For alias "A", id "opd12" and hospital "H1" the key is
    // "A.IDNum = ? AND A.HospNum = ?" with the values OPD12 and H1.
    if (id.isEmpty() || (isWalkIn(id) && hosp.isEmpty()))
        return key;
    key.valid = true;
    // Admission numbers are stored upper-cased, so the index finds them.
    key.where = QStringLiteral("%1IDNum = ?").arg(prefix(alias));
    key.params << id.toUpper();
    if (!hosp.isEmpty()) {
        key.where += QStringLiteral(" AND %1HospNum = ?").arg(prefix(alias));
        key.params << hosp;
    }
    return key;
}

QString registeredCondition(const QString &alias, const QString &idNum)
{
    // For walk-ins only rows with an empty or null Status count. For other visits every Status but
    // 'C' counts.
    return isWalkIn(idNum) ? QStringLiteral("COALESCE(%1Status, '') = ''").arg(prefix(alias))
                           : QStringLiteral("COALESCE(%1Status, '') <> 'C'").arg(prefix(alias));
}

QString placeholders(int n)
{
    QStringList marks;
    // For n = 3 this gives "?, ?, ?". For n of 0 or less it gives an empty string.
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString doctorNameSql(const QString &a)
{
    // An unmatched join (a null DoctorID) gives NULL rather than a lone comma.
    return QStringLiteral("CASE WHEN %1.DoctorID IS NULL THEN NULL ELSE TRIM(COALESCE(RTRIM(%1.LastName), '') || ', ' || "
                          "COALESCE(RTRIM(%1.FirstName), '') || ' ' || COALESCE(RTRIM(%1.MiddleName), '')) END")
        .arg(a);
}

QString patientNameSql(const QString &a)
{
    // Without a null guard, a patient with no name parts gives "," after the TRIM.
    return QStringLiteral("TRIM(COALESCE(RTRIM(%1.LastName), '') || ', ' || COALESCE(RTRIM(%1.FirstName), '') || ' ' || "
                          "COALESCE(RTRIM(%1.MiddleName), ''))")
        .arg(a);
}

QString joinedSql(const QStringList &parts, const QString &separator)
{
    // Each part brings its separator before it; the first one's is cut off.
    QStringList each;
    for (const QString &part : parts)
        each << QStringLiteral("COALESCE('%1' || NULLIF(TRIM(%2), ''), '')").arg(separator, part);
    return QStringLiteral("SUBSTR(%1, %2)").arg(each.join(QStringLiteral(" || "))).arg(separator.size() + 1);
}

QString townSql(const QString &address, const QString &master)
{
    // The address's own Province comes first, and the master's is used only when it is NULL.
    return QStringLiteral("NULLIF(%1, '')")
        .arg(joinedSql({address + QStringLiteral(".Town"),
                        QStringLiteral("COALESCE(%1.Province, %2.Province)").arg(address, master)}));
}

QString departmentCivilStatusSql(const QString &column)
{
    // Codes outside 0 to 5, and NULL, map to ''.
    return QStringLiteral("CASE %1 WHEN '0' THEN '1' WHEN '1' THEN '1' WHEN '2' THEN '2' WHEN '3' THEN '4' "
                          "WHEN '4' THEN '3' WHEN '5' THEN '3' ELSE '' END")
        .arg(column);
}

platform::Money parseServerAmount(const QString &text, const QString &procedure)
{
    // Empty text counts as zero. Anything else that is not an amount is refused with the
    // procedure's name.
    const std::optional<platform::Money> amount = platform::Money::parse(text, platform::Money::Empty::Zero);
    if (!amount)
        throw DbError(QStringLiteral("%1: '%2' is not an amount.").arg(procedure, text.trimmed()));
    return *amount;
}

void lockRegistrations(platform::Database &db)
{
    // Drawing from a counter locks its row until the save commits: the one
    // place where saves of control numbers and registrations wait for each
    // other on every engine.
    db.nextNumber(QStringLiteral("ControlNumSave"));
}

QString controlNumberArg(const QVariantList &args, int index, const QString &procedure)
{
    // A refusal is prefixed with the procedure's name. Otherwise the text of the reading is
    // returned.
    const platform::ControlNumberReading reading = platform::readControlNumber(platform::argText(args, index));
    if (reading.refused())
        throw DbError(QStringLiteral("%1: %2").arg(procedure, reading.refusal));
    return reading.text;
}

platform::Recordset controlNumberHolder(platform::Database &db, const QString &control, const QString &hospNum)
{
    // The lock comes first, so a concurrent save cannot store the same number between this check
    // and the caller's save. Cancelled requests do not count as holders.
    lockRegistrations(db);
    return db.query(QStringLiteral("SELECT HospNum, LastName, FirstName FROM Vestrel.tbVestrelRequest "
                                   "WHERE ControlNum = ? AND HospNum <> ? AND COALESCE(Status, '') <> 'C' "
                                   "UNION ALL SELECT HospNum, LastName, FirstName FROM Vestrel.tbVestrelConsultation "
                                   "WHERE ControlNum = ? AND HospNum <> ?"),
                    {control, hospNum.trimmed(), control, hospNum.trimmed()});
}

void refuseControlNumberOfAnother(platform::Database &db, const QString &control, const QString &hospNum)
{
    // An empty control number skips both the check and the lock.
    if (control.isEmpty())
        return;
    const platform::Recordset holder = controlNumberHolder(db, control, hospNum);
    // The message names only the first row found.
    if (!holder.isEmpty())
        throw DbError(QStringLiteral("Control number %1 is already used by %2, %3 (hospital number %4).")
                          .arg(control, holder.text(QStringLiteral("LastName")), holder.text(QStringLiteral("FirstName")),
                               holder.text(QStringLiteral("HospNum"))));
}

platform::Recordset countRow(const QString &column, int count)
{
    // Builds one row with one column holding the count.
    return platform::Recordset({column}, {{QVariant(count)}});
}

}  // namespace server::procedures
