#include "platform/db/Database.h"
#include "platform/db/Procedures.h"
#include "server/Procedures.h"

namespace server::procedures {

using platform::argText;
using platform::Database;
using platform::DbError;
using platform::Procedures;
using platform::Recordset;

namespace {

void requireMode(const QString &procedure, const QVariantList &args)
{
    if (argText(args, 0).trimmed() != QLatin1String("1"))
        throw DbError(QStringLiteral("%1: unknown search mode '%2'.").arg(procedure, argText(args, 0)));
}

// ('1', revenue centre, item code): the exam item with its rate (RateE).
Recordset searchExams(Database &db, const QVariantList &args)
{
    requireMode(QStringLiteral("Help_SearchExams"), args);
    return db.query(QStringLiteral("SELECT ItemID AS code, Description, Rate AS RateE FROM BUILD_FILE.tbCoExamItem "
                                   "WHERE RevenueID = ? AND ItemID = ?"),
                    {argText(args, 1), argText(args, 2)});
}

// ('1', section, revenue centre): a row when the revenue centre has that section.
Recordset searchSection(Database &db, const QVariantList &args)
{
    requireMode(QStringLiteral("Help_SearchSection"), args);
    return db.query(QStringLiteral("SELECT SectionID, RevenueID, Section FROM BUILD_FILE.tbCoSection "
                                   "WHERE SectionID = ? AND RevenueID = ?"),
                    {argText(args, 1), argText(args, 2)});
}

}  // namespace

// BUILD_FILE: help procedures for packages, revenue codes, exams and sections.
void registerBuildFile()
{
    auto &p = Procedures::instance();
    p.add(QStringLiteral("Build_file.dbo.Help_SearchExams"), searchExams);
    p.add(QStringLiteral("Build_file.dbo.Help_SearchSection"), searchSection);
}

}  // namespace server::procedures
