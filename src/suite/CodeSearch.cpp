/*
 * Looks up code records for the suite's windows; each list type maps to a ListDef naming its
 * table, columns and filters in BUILD_FILE. SearchListing first tries an exact, case-insensitive
 * match on the typed code, and stores a single hit at once. Otherwise, when SearchMode is set, a
 * modal pick list runs filter queries built from the same definition. The chosen row goes through
 * store into that type's record field, which Initialize_Classes clears. The exam lists share one
 * item table and are told apart by the revenue centre from revenueOf.
 */
#include "suite/CodeSearch.h"

#include <QVector>

#include "platform/db/Database.h"
#include "suite/frmCodeSearch.h"

namespace suite {

namespace {

// One list: its table in BUILD_FILE, the code column, the columns that follow
// it into the record, the column the search box narrows, and which rows a
// pick list offers (a stored code is found whatever its status).
struct ListDef {
    // The CodeSearch list constant this definition serves; listDef finds the definition by this
    // value.
    int type;
    const char *table;
    const char *code;
    QStringList columns;
    QStringList headers;  // the code's header first
    const char *nameColumn;
    const char *activeRows;  // fixed SQL condition, or nullptr
    // When set, the row's last column is the rate that withRates formats, and both lookups add a
    // RevenueID condition.
    bool exam;               // exam items of a revenue centre, with a rate
    // A second code the row is known by (a company's account number, which
    // the windows keep in their account boxes), or nullptr.
    const char *otherCode = nullptr;
};

const QList<ListDef> &lists()
{
    // Built once, on first use, and kept for the program's life, so listDef can return pointers
    // into it.
    static const QList<ListDef> defs = [] {
        QList<ListDef> d;
        d.append({CodeSearch::Address, "tbCoAddress", "ZipCode", {"Town", "Province"}, {"Zip Code", "Town", "Province"}, "Town", nullptr, false});
        d.append({CodeSearch::Doctor, "tbCoDoctor", "DoctorID", {"LastName", "FirstName", "MiddleName"},
                  {"Code", "Last Name", "First Name", "Middle Name"}, "LastName", "(Status = 'A' OR Status IS NULL)", false});
        d.append({CodeSearch::Company, "tbCoCompany", "CompanyID", {"Company", "AccountNum", "Class"},
                  {"Code", "Company", "Account No.", "Class"}, "Company", "Status = 'A'", false, "AccountNum"});
        d.append({CodeSearch::Nationality, "tbCoNationality", "NationalityID", {"Nationality"}, {"Code", "Nationality"},
                  "Nationality", nullptr, false});
        d.append({CodeSearch::Service, "tbCoService", "ServiceID", {"Service"}, {"Code", "Service"}, "Service", nullptr, false});
        // The ten exam lists read the same item table with the same columns; only the RevenueID
        // condition that SearchListing adds from revenueOf separates them.
        for (int type : {CodeSearch::AudioExam, CodeSearch::CTExam, CodeSearch::HSExam, CodeSearch::LabExam, CodeSearch::NuclearExam,
                         CodeSearch::OtherRevenue, CodeSearch::PTExam, CodeSearch::RTSExam, CodeSearch::UltraSound,
                         CodeSearch::XRayExam})
            d.append({type, "tbCoExamItem", "ItemID", {"Description", "Rate"}, {"Code", "Exam", "Rate"}, "Description",
                      "(Status = 'A' OR Status IS NULL)", true});
        return d;
    }();
    return defs;
}

const ListDef *listDef(int type)
{
    // A linear scan; a type not in the table yields nullptr, which isListType and SearchListing
    // treat as an unknown list.
    for (const ListDef &d : lists())
        if (d.type == type)
            return &d;
    return nullptr;
}

QString selectSql(const ListDef &def)
{
    // The code comes first and the columns follow in their declared order, the same order the
    // headers list and store reads by position; for a doctor that is DoctorID, LastName,
    // FirstName, MiddleName.
    return QStringLiteral("SELECT %1, %2 FROM BUILD_FILE.%3")
        .arg(QString::fromLatin1(def.code), def.columns.join(QStringLiteral(", ")), QString::fromLatin1(def.table));
}

// Rates shown and handed out with two decimals.
platform::Recordset withRates(const platform::Recordset &rs, bool exam)
{
    if (!exam)
        return rs;
    QVector<QVector<QVariant>> rows;
    for (int r = 0; r < rs.recordCount(); ++r) {
        QVector<QVariant> row = rs.row(r);
        const QVariant rate = row.last();
        // Relies on Rate being the last column of an exam list. A rate of 150 becomes "150.00" and
        // 12.5 becomes "12.50"; a null rate becomes an empty string, not "0.00".
        row.last() = rate.isNull() ? QString() : QString::number(rate.toDouble(), 'f', 2);
        rows.append(row);
    }
    return platform::Recordset(rs.columns(), rows);
}

}  // namespace

bool CodeSearch::isListType(int listType)
{
    return listDef(listType) != nullptr;
}

// The two-letter revenue centre of each exam list; OtherRevenue takes its centre from
// OtherSectionID, and every non-exam type gets an empty string.
QString CodeSearch::revenueOf(int listType) const
{
    switch (listType) {
    case AudioExam: return QStringLiteral("AU");
    case CTExam: return QStringLiteral("CT");
    case HSExam: return QStringLiteral("HS");
    case LabExam: return QStringLiteral("LB");
    case NuclearExam: return QStringLiteral("NU");
    case PTExam: return QStringLiteral("PT");
    case RTSExam: return QStringLiteral("PA");
    case UltraSound: return QStringLiteral("US");
    case XRayExam: return QStringLiteral("XR");
    case OtherRevenue: return OtherSectionID.trimmed();
    default: return {};
    }
}

QString CodeSearch::listCaption(int listType)
{
    switch (listType) {
    case Address: return QStringLiteral("Addresses");
    case Doctor: return QStringLiteral("Doctors");
    case Company: return QStringLiteral("Companies");
    case Nationality: return QStringLiteral("Nationalities");
    case Service: return QStringLiteral("Services");
    case AudioExam: return QStringLiteral("Audiometry Exams");
    case CTExam: return QStringLiteral("CT Scan Exams");
    case HSExam: return QStringLiteral("Heart Station Exams");
    case LabExam: return QStringLiteral("Laboratory Exams");
    case NuclearExam: return QStringLiteral("Nuclear Medicine Exams");
    case PTExam: return QStringLiteral("Physical Therapy Exams");
    case RTSExam: return QStringLiteral("Pathology Exams");
    case UltraSound: return QStringLiteral("Ultrasound Exams");
    case XRayExam: return QStringLiteral("X-Ray Exams");
    case OtherRevenue: return QStringLiteral("Other Exams");
    default: return {};
    }
}

platform::Database &CodeSearch::db() const
{
    // Connection, when set, replaces the current database for both the exact lookup and the pick
    // list.
    return Connection ? *Connection : platform::currentDatabase();
}

void CodeSearch::Initialize_Classes()
{
    AddressRecord = {};
    DoctorRecord = {};
    CompanyRecord = {};
    NationalityRecord = {};
    ServiceRecord = {};
    AudioExamRecord = {};
    CTExamRecord = {};
    HSExamRecord = {};
    LABExamRecord = {};
    NuclearExamRecord = {};
    PTExamRecord = {};
    RTSExamRecord = {};
    UltraSoundRecord = {};
    XRayExamRecord = {};
    OtherRevenueRecord = {};
}

bool CodeSearch::SearchListing(const QString &text, int listType)
{
    const ListDef *def = listDef(listType);
    if (!def)
        return false;
    platform::Database &database = db();
    const QString revenue = revenueOf(listType);
    if (def->exam && revenue.isEmpty())
        return false;  // list 21 without its revenue centre lists nothing

    // Conditions every row of the list meets: the revenue centre of an exam list.
    QString base = selectSql(*def) + QStringLiteral(" WHERE 1 = 1");
    QVariantList baseArgs;
    if (def->exam) {
        base += QStringLiteral(" AND RevenueID = ?");
        baseArgs << revenue;
    }

    const QString code = text.trimmed();
    if (!code.isEmpty()) {
        // Case-insensitive equality on the code and, for a company, on the account number too, so
        // typing "ab01" finds "AB01".
        QString exactSql = base + QStringLiteral(" AND (UPPER(%1) = UPPER(?)").arg(QString::fromLatin1(def->code));
        QVariantList exactArgs = baseArgs + QVariantList{code};
        if (def->otherCode) {
            exactSql += QStringLiteral(" OR UPPER(%1) = UPPER(?)").arg(QString::fromLatin1(def->otherCode));
            exactArgs << code;
        }
        const platform::Recordset exact = database.query(exactSql + QLatin1Char(')'), exactArgs);
        // Only a single hit is taken. No hit, or two rows (one company's code equal to another's
        // account number), falls through to the pick list when SearchMode is on.
        if (exact.recordCount() == 1) {
            const platform::Recordset rs = withRates(exact, def->exam);
            QStringList row;
            for (int c = 0; c < rs.fieldCount(); ++c)
                row << platform::toText(rs.at(0, c)).trimmed();
            store(listType, row);
            return true;
        }
    }
    // Without SearchMode, an empty or unmatched code only reports failure, and no window opens.
    if (!SearchMode)
        return false;

    QString listSql = base;
    if (def->activeRows)
        listSql += QStringLiteral(" AND ") + QString::fromLatin1(def->activeRows);
    const QString codeColumn = QString::fromLatin1(def->code);
    const QString nameColumn = QString::fromLatin1(def->nameColumn);
    const QString otherColumn = def->otherCode ? QString::fromLatin1(def->otherCode) : QString();
    // Builds one pick-list query per filter text. Each call starts from its own copies of the
    // captured list SQL and base arguments, so filters never pile up.
    auto query = [&database, listSql, baseArgs, codeColumn, nameColumn, otherColumn, exam = def->exam](const QString &filter) {
        QString sql = listSql;
        QVariantList args = baseArgs;
        if (!filter.isEmpty()) {
            using Match = platform::SqlDialect::TextMatch;
            // The code, and for a company the account number, match as a prefix, and the name
            // matches anywhere: filter "XR" finds code "XR10" and description "CHEST XRAY".
            const auto code = database.dialect().textMatch(codeColumn, filter, Match::Prefix);
            const auto name = database.dialect().textMatch(nameColumn, filter, Match::Contains);
            sql += QStringLiteral(" AND (%1 OR %2").arg(code.sql, name.sql);
            args << code.params << name.params;
            if (!otherColumn.isEmpty()) {
                const auto other = database.dialect().textMatch(otherColumn, filter, Match::Prefix);
                sql += QStringLiteral(" OR ") + other.sql;
                args << other.params;
            }
            sql += QLatin1Char(')');
        }
        // Rows are sorted by name, then code, whether or not a filter is set.
        sql += QStringLiteral(" ORDER BY %1, %2").arg(nameColumn, codeColumn);
        return withRates(database.query(sql, args), exam);
    };
    QString caption = listCaption(listType);
    // A set CompanyName prefixes the caption, as in "<company> - Doctors".
    if (!CompanyName.isEmpty())
        caption = CompanyName + QStringLiteral(" - ") + caption;
    frmCodeSearch pickList(caption, def->headers, query, code);
    // A cancelled list, or one closed without a choice, leaves every record unchanged.
    if (pickList.showModal() != QDialog::Accepted || !pickList.hasChoice())
        return false;
    store(listType, pickList.choice());
    return true;
}

void CodeSearch::store(int listType, const QStringList &v)
{
    // QStringList::value returns an empty string past the end, so a short row leaves the later
    // fields blank instead of failing.
    const auto at = [&v](int i) { return v.value(i); };
    switch (listType) {
    // Positions follow selectSql, with the code at 0 and then the list's columns; an exam record
    // holds the code, the description and the formatted rate.
    case Address: AddressRecord = {at(0), at(1), at(2)}; break;
    case Doctor: DoctorRecord = {at(0), at(1), at(2), at(3)}; break;
    case Company: CompanyRecord = {at(0), at(1), at(2), at(3)}; break;
    case Nationality: NationalityRecord = {at(0), at(1)}; break;
    case Service: ServiceRecord = {at(0), at(1)}; break;
    case AudioExam: AudioExamRecord = {at(0), at(1), at(2)}; break;
    case CTExam: CTExamRecord = {at(0), at(1), at(2)}; break;
    case HSExam: HSExamRecord = {at(0), at(1), at(2)}; break;
    case LabExam: LABExamRecord = {at(0), at(1), at(2)}; break;
    case NuclearExam: NuclearExamRecord = {at(0), at(1), at(2)}; break;
    case OtherRevenue: OtherRevenueRecord = {at(0), at(1), at(2)}; break;
    case PTExam: PTExamRecord = {at(0), at(1), at(2)}; break;
    case RTSExam: RTSExamRecord = {at(0), at(1), at(2)}; break;
    case UltraSound: UltraSoundRecord = {at(0), at(1), at(2)}; break;
    case XRayExam: XRayExamRecord = {at(0), at(1), at(2)}; break;
    default: break;
    }
}

CodeSearch &codeSearch()
{
    // One instance, shared by every caller and built on the first call.
    static CodeSearch search;
    return search;
}

}  // namespace suite
