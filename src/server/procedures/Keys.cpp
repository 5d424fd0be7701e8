#include "server/procedures/Keys.h"

#include <QStringList>

#include "platform/Database.h"
#include "platform/Procedures.h"
#include "platform/Recordset.h"

namespace server::procedures {

QString trimmedArg(const QVariantList &args, int i)
{
    return platform::argText(args, i).trimmed();
}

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
    if (hospNum.compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0)
        throw platform::DbError(QStringLiteral("The new patient has no hospital number yet: nothing was stored."));
    return hospNum;
}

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
    return [counter, column](platform::Database &db, const QVariantList &) {
        return platform::Recordset({column}, {{QVariant(QString::number(db.nextNumber(counter)))}});
    };
}

}  // namespace server::procedures
