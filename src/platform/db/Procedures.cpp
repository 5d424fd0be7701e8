/*
 * Keeps one process-wide table of procedure bodies keyed by normalise's form of a name, so that
 * add, find, remove and contains agree whatever case or database prefix the caller writes.
 */
#include "platform/db/Procedures.h"

#include <QStringList>

#include "platform/db/Database.h"

namespace platform {

Procedures &Procedures::instance()
{
    static Procedures procedures;
    return procedures;
}

QString Procedures::normalise(const QString &qualifiedName)
{
    // "Vestrel..spX" splits into three parts with an empty middle, and "Vestrel.dbo.spX" into
    // three with "dbo"; any other owner, or four or more parts, returns empty below.
    const QStringList parts = qualifiedName.trimmed().split(QLatin1Char('.'));
    QString database, procedure;
    if (parts.size() == 1) {
        // A bare name runs in the department's own database.
        database = QStringLiteral("Vestrel");
        procedure = parts.at(0);
    } else if (parts.size() == 2) {
        database = parts.at(0);
        procedure = parts.at(1);
    } else if (parts.size() == 3 && (parts.at(1).isEmpty() || parts.at(1).compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)) {
        database = parts.at(0);
        procedure = parts.at(2);
    } else {
        return {};
    }
    if (database.trimmed().isEmpty() || procedure.trimmed().isEmpty())
        return {};
    return (database.trimmed() + QLatin1Char('.') + procedure.trimmed()).toLower();
}

void Procedures::add(const QString &qualifiedName, Body body, Access access)
{
    const QString key = normalise(qualifiedName);
    Q_ASSERT_X(!key.isEmpty(), "Procedures::add", "procedure name must be Database..name");
    // A second add of the same normalised name replaces the first; the entry keeps the name as the
    // caller wrote it.
    m_entries.insert(key, Entry{qualifiedName, std::move(body), access == Access::Writes});
}

const Procedures::Entry *Procedures::find(const QString &qualifiedName) const
{
    const auto it = m_entries.constFind(normalise(qualifiedName));
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

QString argText(const QVariantList &args, int i)
{
    return i < args.size() ? toText(args.at(i)) : QString();
}

}  // namespace platform
