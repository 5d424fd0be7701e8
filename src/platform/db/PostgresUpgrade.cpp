#include "platform/db/PostgresDialect.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

namespace platform {

namespace postgres {

QList<SqlDialect::DroppedObject> PostgresDialect::dropOthersOnOwnersTables(Database &db, const QStringList &databases) const
{
    // Only on the tables this connection owns (or acts as the owner
    // of); every name quoted by the server.
    const Recordset found = db.query(QStringLiteral(R"(
WITH owned AS (
    SELECT c.oid, c.relname, n.nspname, c.relrowsecurity, c.relforcerowsecurity
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE n.nspname = ANY (string_to_array(lower(?), ',')) AND pg_has_role(c.relowner, 'USAGE')
      AND c.relkind IN ('r', 'p') AND c.relname IN ('tbschemaversion', 'tbinstallation'))
SELECT o.nspname, o.relname, 'trigger', CAST(t.tgname AS text), pg_get_triggerdef(t.oid),
       format('DROP TRIGGER %I ON %I.%I', t.tgname, o.nspname, o.relname), 1
FROM owned o JOIN pg_trigger t ON t.tgrelid = o.oid AND NOT t.tgisinternal
UNION ALL
SELECT o.nspname, o.relname, 'rule', CAST(r.rulename AS text), pg_get_ruledef(r.oid),
       format('DROP RULE %I ON %I.%I', r.rulename, o.nspname, o.relname), 2
FROM owned o JOIN pg_rewrite r ON r.ev_class = o.oid AND r.rulename <> '_RETURN'
UNION ALL
SELECT o.nspname, o.relname, 'policy', CAST(p.policyname AS text),
       format('CREATE POLICY %I ON %I.%I AS %s FOR %s TO %s', p.policyname, o.nspname, o.relname, p.permissive, p.cmd,
              array_to_string(p.roles, ', ')) || COALESCE(' USING (' || p.qual || ')', '')
           || COALESCE(' WITH CHECK (' || p.with_check || ')', ''),
       format('DROP POLICY %I ON %I.%I', p.policyname, o.nspname, o.relname), 3
FROM owned o JOIN pg_policies p ON p.schemaname = o.nspname AND p.tablename = o.relname
UNION ALL
SELECT o.nspname, o.relname, 'row-level security', '',
       format('ALTER TABLE %I.%I ', o.nspname, o.relname)
           || concat_ws(', ', CASE WHEN o.relrowsecurity THEN 'ENABLE ROW LEVEL SECURITY' END,
                        CASE WHEN o.relforcerowsecurity THEN 'FORCE ROW LEVEL SECURITY' END),
       format('ALTER TABLE %I.%I DISABLE ROW LEVEL SECURITY, NO FORCE ROW LEVEL SECURITY', o.nspname, o.relname), 4
FROM owned o WHERE o.relrowsecurity OR o.relforcerowsecurity
ORDER BY 1, 2, 7, 4
)"),
                                     {databases.join(QLatin1Char(','))});
    QList<DroppedObject> dropped;
    if (found.recordCount() == 0)
        return dropped;
    // The tables are taken first, so no drop waits unseen.
    QStringList tables;
    for (int i = 0; i < found.recordCount(); ++i) {
        const QString table = found.at(i, 0).toString() + QLatin1Char('.') + found.at(i, 1).toString();
        if (!tables.contains(table))
            tables << table;
    }
    lockTablesToChange(db, tables);
    for (int i = 0; i < found.recordCount(); ++i) {
        db.exec(found.at(i, 5).toString());
        QString database = found.at(i, 0).toString();
        for (const QString &name : databases)
            if (name.compare(database, Qt::CaseInsensitive) == 0)
                database = name;
        dropped.append({database, found.at(i, 1).toString(), found.at(i, 2).toString(), found.at(i, 3).toString(),
                        found.at(i, 4).toString()});
    }
    db.forgetPreparedStatements();
    return dropped;
}

// From the catalogue, which shows a table to every role: the
// information schema shows only those the role has a privilege on, and
// a role given none would take a database for missing.
bool PostgresDialect::tableExists(Database &db, const QString &database, const QString &table) const
{
    return db.query(QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE n.nspname = lower(?) AND c.relname = lower(?) AND c.relkind IN ('r', 'p')"),
                    {database, table})
               .recordCount()
           > 0;
}

QStringList PostgresDialect::columnNames(Database &db, const QString &database, const QString &table) const
{
    QStringList names;
    Recordset rs = db.query(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                           "WHERE table_schema = lower(?) AND table_name = lower(?)"),
                            {database, table});
    for (int i = 0; i < rs.recordCount(); ++i)
        names << rs.at(i, 0).toString().toLower();
    return names;
}

QStringList PostgresDialect::indexNames(Database &db, const QString &database, const QString &table) const
{
    QStringList names;
    const Recordset rs = db.query(
        QStringLiteral("SELECT i.relname FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                       "JOIN pg_class t ON t.oid = x.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                       "WHERE n.nspname = lower(?) AND t.relname = lower(?) "
                       "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = x.indexrelid) ORDER BY 1"),
        {database, table});
    for (int i = 0; i < rs.recordCount(); ++i)
        names << rs.at(i, 0).toString();
    return names;
}

// The server writes an index's statement (pg_get_indexdef) with its
// name as quote_ident writes it and its table with the schema.
QStringList PostgresDialect::indexNamesOf(Database &db, const QString &database) const
{
    QStringList names;
    const Recordset rs = db.query(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = lower(?)"), {database});
    for (int i = 0; i < rs.recordCount(); ++i)
        names << rs.at(i, 0).toString();
    return names;
}

QList<SqlDialect::StoredIndex> PostgresDialect::storedIndexes(Database &db, const QString &database, const QString &table) const
{
    const QString from = QStringLiteral(
        "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
        "JOIN pg_namespace n ON n.oid = t.relnamespace ");
    const QString where = QStringLiteral(
        "WHERE n.nspname = lower(?) AND t.relname = lower(?) "
        "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = x.indexrelid) ");
    const Recordset rs = db.query(QStringLiteral("SELECT i.relname, x.indisunique, quote_ident(i.relname), "
                                                 "pg_get_indexdef(i.oid) ")
                                      + from + where + QStringLiteral("ORDER BY 1"),
                                  {database, table});
    const Recordset columns = db.query(
        QStringLiteral("SELECT i.relname, a.attname ") + from
            + QStringLiteral("JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ANY (x.indkey) AND a.attnum > 0 ")
            + where + QStringLiteral("ORDER BY 1, 2"),
        {database, table});
    QList<StoredIndex> out;
    for (int i = 0; i < rs.recordCount(); ++i) {
        StoredIndex index{rs.at(i, 0).toString(), {}, {}};
        for (int c = 0; c < columns.recordCount(); ++c)
            if (columns.at(c, 0).toString() == index.name)
                index.columns << columns.at(c, 1).toString();
        const QString kind = rs.at(i, 1).toBool() ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ");
        const QString head = kind + rs.at(i, 2).toString() + QStringLiteral(" ON ");
        const QString sql = rs.at(i, 3).toString();
        if (sql.startsWith(head))
            index.createSql = kind + quotedIdentifier(index.name) + QStringLiteral(" ON ") + sql.mid(head.size());
        out << index;
    }
    return out;
}

// The table's oid in a catalogue query, from its schema and name bound.
QString PostgresDialect::tableOid()
{
    return QStringLiteral("(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE n.nspname = lower(?) AND c.relname = lower(?) AND c.relkind IN ('r', 'p'))");
}

// Each column's type as the server writes it (with its length), its
// collation where it is not its type's, its computing expression,
// default or identity, NOT NULL.
QList<StoredColumn> PostgresDialect::storedColumns(Database &db, const QString &database, const QString &table) const
{
    const Recordset rs = db.query(
        QStringLiteral("SELECT a.attname, quote_ident(a.attname), format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                       "a.attgenerated = 's', pg_get_expr(d.adbin, d.adrelid), "
                       "CASE WHEN a.attcollation <> 0 AND a.attcollation <> t.typcollation "
                       "THEN quote_ident(cn.nspname) || '.' || quote_ident(co.collname) END, "
                       "a.attname <> lower(a.attname), "
                       "CASE WHEN a.attidentity = '' THEN pg_get_serial_sequence(CAST(CAST(a.attrelid AS regclass) AS text), "
                       "a.attname) END, "
                       "CASE a.attidentity WHEN 'a' THEN 'ALWAYS' WHEN 'd' THEN 'BY DEFAULT' END, "
                       "CASE WHEN t.typcategory <> 'S' THEN -1 WHEN a.atttypmod >= 4 THEN a.atttypmod - 4 ELSE 0 END, "
                       "(SELECT format('START WITH %s INCREMENT BY %s MINVALUE %s MAXVALUE %s CACHE %s %s', s.seqstart, "
                       "s.seqincrement, s.seqmin, s.seqmax, s.seqcache, CASE WHEN s.seqcycle THEN 'CYCLE' ELSE 'NO CYCLE' END) "
                       "FROM pg_depend ds JOIN pg_sequence s ON s.seqrelid = ds.objid "
                       "WHERE a.attidentity <> '' AND ds.classid = CAST('pg_class' AS regclass) AND ds.deptype = 'i' "
                       "AND ds.refobjid = a.attrelid AND ds.refobjsubid = a.attnum) "
                       "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                       "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                       "LEFT JOIN pg_collation co ON co.oid = a.attcollation "
                       "LEFT JOIN pg_namespace cn ON cn.oid = co.collnamespace "
                       "WHERE a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum")
            .arg(tableOid()),
        {database, table});
    QList<StoredColumn> out;
    for (int i = 0; i < rs.recordCount(); ++i) {
        StoredColumn column{rs.at(i, 0).toString(), rs.at(i, 1).toString() + QLatin1Char(' ') + rs.at(i, 2).toString(),
                            rs.at(i, 4).toBool(), rs.at(i, 7).toBool(), rs.at(i, 8).toString(), rs.at(i, 9).toString()};
        column.type = rs.at(i, 2).toString();
        column.textLimit = rs.at(i, 10).toInt();
        if (!column.generated)
            column.defaultSql = rs.at(i, 5).toString();
        column.notNull = rs.at(i, 3).toBool();
        column.collation = rs.at(i, 6).toString();
        if (!column.collation.isEmpty())
            column.definitionSql += QStringLiteral(" COLLATE ") + column.collation;
        if (!rs.at(i, 5).isNull())
            column.definitionSql += (column.generated ? QStringLiteral(" GENERATED ALWAYS AS (%1) STORED")
                                                      : QStringLiteral(" DEFAULT %1"))
                                        .arg(rs.at(i, 5).toString());
        if (!column.identity.isEmpty())
            column.definitionSql += QStringLiteral(" GENERATED %1 AS IDENTITY").arg(column.identity)
                                    + (rs.at(i, 11).isNull() ? QString() : QStringLiteral(" (%1)").arg(rs.at(i, 11).toString()));
        if (rs.at(i, 3).toBool())
            column.definitionSql += QStringLiteral(" NOT NULL");
        out << column;
    }
    return out;
}

// The site's triggers and its constraints as the server writes them:
// every one but the key, a NOT NULL (the column's definition holds it)
// and a constraint trigger's (the trigger is made again).
QList<StoredObject> PostgresDialect::storedTriggersAndConstraints(Database &db, const QString &database, const QString &table) const
{
    QList<StoredObject> out;
    // One the site disabled (or set to fire on a replica only, or
    // always) is set so again: a trigger is made enabled.
    const Recordset triggers = db.query(
        QStringLiteral("SELECT tgname, pg_get_triggerdef(oid), quote_ident(tgname), "
                       "CASE tgenabled WHEN 'D' THEN 'DISABLE' WHEN 'R' THEN 'ENABLE REPLICA' WHEN 'A' THEN 'ENABLE ALWAYS' END "
                       "FROM pg_trigger WHERE tgrelid = %1 AND NOT tgisinternal ORDER BY 1")
            .arg(tableOid()),
        {database, table});
    for (int i = 0; i < triggers.recordCount(); ++i) {
        StoredObject trigger{QStringLiteral("trigger"), triggers.at(i, 0).toString(), triggers.at(i, 1).toString(),
                             triggers.at(i, 1).toString()};
        const QString state = triggers.at(i, 3).toString();
        if (!state.isEmpty()) {
            trigger.stateSql << QStringLiteral("ALTER TABLE %1.%2 %3 TRIGGER %4").arg(database, table, state, triggers.at(i, 2).toString());
            trigger.definition += QStringLiteral("; ") + trigger.stateSql.last();
        }
        out << trigger;
    }
    const Recordset constraints = db.query(
        QStringLiteral("SELECT conname, quote_ident(conname), pg_get_constraintdef(oid) FROM pg_constraint "
                       "WHERE conrelid = %1 AND contype NOT IN ('p', 'n', 't') ORDER BY 1")
            .arg(tableOid()),
        {database, table});
    for (int i = 0; i < constraints.recordCount(); ++i)
        out << StoredObject{QStringLiteral("constraint"), constraints.at(i, 0).toString(),
                            QStringLiteral("ALTER TABLE %1.%2 ADD CONSTRAINT %3 %4")
                                .arg(database, table, constraints.at(i, 1).toString(), constraints.at(i, 2).toString()),
                            constraints.at(i, 2).toString()};
    return out;
}

// What DROP TABLE refuses to drop with the table: every object
// outside it that depends on it or on its row type (an ordinary
// dependency, of an object the table does not own). Each is named with
// its schema and its definition: a view (or materialized view), a rule
// of another table, another table's foreign key, a function or
// procedure that reads the table or takes or returns its rows; any
// other (another table's column of the row type) as the server
// describes it.
QStringList PostgresDialect::dependents(Database &db, const QString &database, const QString &table) const
{
    const Recordset rs = db.query(QStringLiteral(R"(
WITH t AS (
    SELECT c.oid, c.reltype, ty.typarray FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    JOIN pg_type ty ON ty.oid = c.reltype
    WHERE n.nspname = lower(?) AND c.relname = lower(?) AND c.relkind IN ('r', 'p')),
dep AS (
    SELECT DISTINCT d.classid, d.objid, d.objsubid FROM pg_depend d CROSS JOIN t
    WHERE d.deptype = 'n'
      AND ((d.refclassid = CAST('pg_class' AS regclass) AND d.refobjid = t.oid)
           OR (d.refclassid = CAST('pg_type' AS regclass) AND d.refobjid IN (t.reltype, t.typarray)))
      AND NOT (d.classid = CAST('pg_class' AS regclass) AND d.objid = t.oid)
      AND NOT (d.classid = CAST('pg_class' AS regclass)
               AND EXISTS (SELECT 1 FROM pg_inherits i WHERE i.inhrelid = d.objid AND i.inhparent = t.oid))
      AND NOT EXISTS (SELECT 1 FROM pg_depend o WHERE o.classid = d.classid AND o.objid = d.objid
                      AND o.refclassid = CAST('pg_class' AS regclass) AND o.refobjid = t.oid AND o.deptype IN ('a', 'i')))
SELECT CASE WHEN r.rulename = '_RETURN' THEN 0 WHEN r.oid IS NOT NULL OR po.oid IS NOT NULL THEN 1 WHEN k.oid IS NOT NULL THEN 2
            WHEN p.oid IS NOT NULL THEN 3 ELSE 4 END AS rank,
       CASE WHEN r.rulename = '_RETURN' THEN CASE v.relkind WHEN 'm' THEN 'the materialized view ' ELSE 'the view ' END
                || format('%I.%I', vn.nspname, v.relname)
            WHEN r.oid IS NOT NULL THEN format('the rule %I of the table %I.%I', r.rulename, vn.nspname, v.relname)
            WHEN po.oid IS NOT NULL THEN format('the policy %I of the table %I.%I', po.polname, pon.nspname, pt.relname)
            WHEN k.oid IS NOT NULL THEN format('the %s %I of the table %I.%I',
                                               CASE k.contype WHEN 'f' THEN 'foreign key' ELSE 'constraint' END,
                                               k.conname, kn.nspname, kt.relname)
            WHEN p.oid IS NOT NULL THEN format('the %s %I.%I(%s)',
                                               CASE p.prokind WHEN 'p' THEN 'procedure' WHEN 'a' THEN 'aggregate'
                                                              ELSE 'function' END,
                                               pn.nspname, p.proname, pg_get_function_identity_arguments(p.oid))
            ELSE 'the ' || pg_describe_object(dep.classid, dep.objid, dep.objsubid) END AS name,
       CASE WHEN r.rulename = '_RETURN' THEN pg_get_viewdef(v.oid)
            WHEN r.oid IS NOT NULL THEN pg_get_ruledef(r.oid)
            WHEN po.oid IS NOT NULL THEN
                format('CREATE POLICY %I ON %I.%I AS %s FOR %s TO %s', po.polname, pon.nspname, pt.relname,
                       CASE WHEN po.polpermissive THEN 'PERMISSIVE' ELSE 'RESTRICTIVE' END,
                       CASE po.polcmd WHEN 'r' THEN 'SELECT' WHEN 'a' THEN 'INSERT' WHEN 'w' THEN 'UPDATE'
                                      WHEN 'd' THEN 'DELETE' ELSE 'ALL' END,
                       (SELECT string_agg(CASE WHEN pr.role = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(pr.role)) END,
                                          ', ' ORDER BY pr.n) FROM unnest(po.polroles) WITH ORDINALITY AS pr(role, n)))
                || COALESCE(' USING (' || pg_get_expr(po.polqual, po.polrelid) || ')', '')
                || COALESCE(' WITH CHECK (' || pg_get_expr(po.polwithcheck, po.polrelid) || ')', '')
            WHEN k.oid IS NOT NULL THEN pg_get_constraintdef(k.oid)
            WHEN p.prokind IN ('f', 'p') THEN pg_get_functiondef(p.oid) END AS definition
FROM dep
LEFT JOIN pg_rewrite r ON dep.classid = CAST('pg_rewrite' AS regclass) AND r.oid = dep.objid
LEFT JOIN pg_class v ON v.oid = r.ev_class LEFT JOIN pg_namespace vn ON vn.oid = v.relnamespace
LEFT JOIN pg_policy po ON dep.classid = CAST('pg_policy' AS regclass) AND po.oid = dep.objid
LEFT JOIN pg_class pt ON pt.oid = po.polrelid LEFT JOIN pg_namespace pon ON pon.oid = pt.relnamespace
LEFT JOIN pg_constraint k ON dep.classid = CAST('pg_constraint' AS regclass) AND k.oid = dep.objid
LEFT JOIN pg_class kt ON kt.oid = k.conrelid LEFT JOIN pg_namespace kn ON kn.oid = kt.relnamespace
LEFT JOIN pg_proc p ON dep.classid = CAST('pg_proc' AS regclass) AND p.oid = dep.objid
LEFT JOIN pg_namespace pn ON pn.oid = p.pronamespace
ORDER BY 1, 2
)"),
                                  {database, table});
    QStringList out;
    for (int i = 0; i < rs.recordCount(); ++i) {
        // A view's and a policy's text in one line; a function's kept as
        // written, since a line of it may end in a comment.
        QString definition = rs.at(i, 2).toString().trimmed();
        if (rs.at(i, 0).toInt() == 0 || rs.at(i, 1).toString().startsWith(QLatin1String("the policy ")))
            definition = definition.simplified();
        out << rs.at(i, 1).toString() + (definition.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(definition));
    }
    return out;
}

// Each table inheriting from the table, its definition written from
// the catalogue: the columns and constraints of its own, and every
// table it inherits from in their order; a partition's, its constraints
// of its own and its bound.
QList<SqlDialect::Inheritor> PostgresDialect::inheritors(Database &db, const QString &database, const QString &table) const
{
    const Recordset rs = db.query(
        QStringLiteral(
            "SELECT format('%I.%I', n.nspname, c.relname), CASE WHEN c.relispartition THEN "
            "format('CREATE TABLE %I.%I PARTITION OF %s%s %s', n.nspname, c.relname, "
            "(SELECT format('%I.%I', pn.nspname, p.relname) FROM pg_class p JOIN pg_namespace pn ON pn.oid = p.relnamespace "
            "WHERE p.oid = i.inhparent), "
            "(SELECT ' (' || string_agg(format('CONSTRAINT %I %s', k.conname, pg_get_constraintdef(k.oid)), ', ' "
            "ORDER BY k.conname) || ')' FROM pg_constraint k WHERE k.conrelid = c.oid AND k.conislocal "
            "AND k.contype NOT IN ('n', 't')), pg_get_expr(c.relpartbound, c.oid)) "
            "ELSE format('CREATE TABLE %I.%I (%s) INHERITS (%s)', n.nspname, "
            "c.relname, concat_ws(', ', "
            "(SELECT string_agg(format('%I %s', a.attname, format_type(a.atttypid, a.atttypmod)) "
            "|| COALESCE(' DEFAULT ' || pg_get_expr(d.adbin, d.adrelid), '') "
            "|| CASE WHEN a.attnotnull THEN ' NOT NULL' ELSE '' END, ', ' ORDER BY a.attnum) "
            "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped AND a.attislocal), "
            "(SELECT string_agg(format('CONSTRAINT %I %s', k.conname, pg_get_constraintdef(k.oid)), ', ' ORDER BY k.conname) "
            "FROM pg_constraint k WHERE k.conrelid = c.oid AND k.conislocal AND k.contype NOT IN ('n', 't'))), "
            "(SELECT string_agg(format('%I.%I', pn.nspname, p.relname), ', ' ORDER BY h.inhseqno) FROM pg_inherits h "
            "JOIN pg_class p ON p.oid = h.inhparent JOIN pg_namespace pn ON pn.oid = p.relnamespace "
            "WHERE h.inhrelid = c.oid)) END, "
            "CASE WHEN c.relispartition THEN pg_get_expr(c.relpartbound, c.oid) END "
            "FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE i.inhparent = %1 ORDER BY 1")
            .arg(tableOid()),
        {database, table});
    QList<Inheritor> out;
    for (int i = 0; i < rs.recordCount(); ++i)
        out << Inheritor{rs.at(i, 0).toString(), rs.at(i, 1).toString(), rs.at(i, 2).toString()};
    return out;
}

QString PostgresDialect::partitioning(Database &db, const QString &database, const QString &table) const
{
    return db.scalar(QStringLiteral("SELECT 'PARTITION BY ' || pg_get_partkeydef(c.oid) FROM pg_class c "
                                    "WHERE c.oid = %1 AND c.relkind = 'p'")
                         .arg(tableOid()),
                     {database, table})
        .toString();
}

// The owner is held to the policies only where they are forced on it:
// freed of that on the old table (dropped once copied; the new one is
// forced again with the rest of its settings), it reads every row. A
// role that still would not (neither the owner nor one that bypasses
// row-level security) has its read refused by row_security off.
SqlDialect::EveryRowRead PostgresDialect::readEveryRow(Database &db, const QString &database, const QString &table) const
{
    const Recordset rs = db.query(
        QStringLiteral("SELECT relforcerowsecurity, current_setting('row_security') FROM pg_class WHERE oid = %1").arg(tableOid()),
        {database, table});
    EveryRowRead out;
    if (rs.recordCount() != 1)
        return out;
    db.exec(QStringLiteral("SET LOCAL row_security = off"));
    out.session << QStringLiteral("SET LOCAL row_security = %1")
                       .arg(rs.at(0, 1).toString() == QLatin1String("off") ? QStringLiteral("off") : QStringLiteral("on"));
    if (rs.at(0, 0).toBool()) {
        db.exec(QStringLiteral("ALTER TABLE %1.%2 NO FORCE ROW LEVEL SECURITY").arg(database, table));
        out.table << QStringLiteral("ALTER TABLE %1.%2 FORCE ROW LEVEL SECURITY").arg(database, table);
    }
    db.forgetPreparedStatements();
    return out;
}

SqlDialect::EveryRowRead PostgresDialect::readEveryRowOf(Database &db, const QStringList &tables) const
{
    EveryRowRead out;
    out.session << QStringLiteral("SET LOCAL row_security = %1")
                       .arg(db.scalar(QStringLiteral("SELECT current_setting('row_security')")).toString() == QLatin1String("off")
                                ? QStringLiteral("off")
                                : QStringLiteral("on"));
    db.exec(QStringLiteral("SET LOCAL row_security = off"));
    const Recordset forced = db.query(
        QStringLiteral("SELECT format('%I.%I', n.nspname, c.relname) FROM pg_class c JOIN pg_namespace n "
                       "ON n.oid = c.relnamespace WHERE n.nspname || '.' || c.relname = ANY (string_to_array(lower(?), ',')) "
                       "AND c.relkind IN ('r', 'p') AND c.relforcerowsecurity AND pg_has_role(c.relowner, 'USAGE') "
                       "ORDER BY 1"),
        {tables.join(QLatin1Char(','))});
    for (int i = 0; i < forced.recordCount(); ++i) {
        const QString table = forced.at(i, 0).toString();
        db.exec(QStringLiteral("ALTER TABLE %1 NO FORCE ROW LEVEL SECURITY").arg(table));
        out.table << QStringLiteral("ALTER TABLE IF EXISTS %1 FORCE ROW LEVEL SECURITY").arg(table);
    }
    db.forgetPreparedStatements();
    return out;
}

// The rest of what the site set on the table, read before it is
// dropped, each written as the statement that sets it on the table
// of the same name: names as identifiers, texts as literals, by the
// server. Row-level security, a policy, a rule and a publication's
// membership are required: without them the new table would let the
// clerks read or change what the site kept from them, or keep changes
// from where the site sends them.
QList<StoredObject> PostgresDialect::storedSettings(Database &db, const QString &database, const QString &table) const
{
    const QString on = QStringLiteral("%1.%2").arg(database, table);
    QList<StoredObject> out;
    auto add = [&](const QString &kind, const QString &name, const QString &sql, bool required) {
        out << StoredObject{kind, name, sql, sql, {}, required};
    };
    // Each row of a statement on the table's catalogue: a name, the
    // statement that makes it, and where it has one the statement that
    // sets its state again (null where it has none). %1 takes the fixed
    // look-up of the table's oid (tableOid()); its schema and name are
    // bound, last in `values`.
    auto addEach = [&](const QString &kind, const QString &catalogue, const QVariantList &values, bool required) {
        const Recordset rows = db.query(catalogue.arg(tableOid()), values);
        for (int i = 0; i < rows.recordCount(); ++i) {
            add(kind, rows.at(i, 0).toString(), rows.at(i, 1).toString(), required);
            if (rows.fieldCount() > 2 && !rows.at(i, 2).isNull()) {
                out.last().stateSql << rows.at(i, 2).toString();
                out.last().definition += QStringLiteral("; ") + out.last().stateSql.last();
            }
        }
    };
    const Recordset security = db.query(
        QStringLiteral("SELECT relrowsecurity, relforcerowsecurity FROM pg_class WHERE oid = %1").arg(tableOid()),
        {database, table});
    if (security.recordCount() == 1 && security.at(0, 0).toBool())
        add(QStringLiteral("row-level security"), table, QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(on), true);
    if (security.recordCount() == 1 && security.at(0, 1).toBool())
        add(QStringLiteral("row-level security"), table, QStringLiteral("ALTER TABLE %1 FORCE ROW LEVEL SECURITY").arg(on), true);

    // The replica identity other than the key's: a publication's row
    // filter or columns may need it for every update and delete of the
    // table to go through. An index it names is made again before.
    addEach(QStringLiteral("replica identity"),
        QStringLiteral("SELECT relname, format('ALTER TABLE %s REPLICA IDENTITY %s', CAST(? AS text), "
                       "CASE relreplident WHEN 'f' THEN 'FULL' WHEN 'n' THEN 'NOTHING' "
                       "ELSE (SELECT format('USING INDEX %I', i.relname) FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                       "WHERE x.indrelid = c.oid AND x.indisreplident) END) "
                       "FROM pg_class c WHERE c.oid = %1 AND relreplident <> 'd'"),
        {on, database, table}, true);

    addEach(QStringLiteral("policy"),
        QStringLiteral(
            "SELECT p.polname, format('CREATE POLICY %I ON %s AS %s FOR %s TO %s', p.polname, CAST(? AS text), "
            "CASE WHEN p.polpermissive THEN 'PERMISSIVE' ELSE 'RESTRICTIVE' END, "
            "CASE p.polcmd WHEN 'r' THEN 'SELECT' WHEN 'a' THEN 'INSERT' WHEN 'w' THEN 'UPDATE' WHEN 'd' THEN 'DELETE' "
            "ELSE 'ALL' END, "
            "(SELECT string_agg(CASE WHEN r.role = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(r.role)) END, ', ' "
            "ORDER BY r.n) FROM unnest(p.polroles) WITH ORDINALITY AS r(role, n))) "
            "|| COALESCE(' USING (' || pg_get_expr(p.polqual, p.polrelid) || ')', '') "
            "|| COALESCE(' WITH CHECK (' || pg_get_expr(p.polwithcheck, p.polrelid) || ')', '') "
            "FROM pg_policy p WHERE p.polrelid = %1 ORDER BY 1"),
        {on, database, table}, true);

    // A rule the site disabled (or set to apply on a replica only, or
    // always) is set so again.
    addEach(QStringLiteral("rule"),
        QStringLiteral("SELECT rulename, regexp_replace(btrim(pg_get_ruledef(oid)), ';$', ''), "
                       "CASE WHEN ev_enabled <> 'O' THEN format('ALTER TABLE %s %s RULE %I', CAST(? AS text), "
                       "CASE ev_enabled WHEN 'D' THEN 'DISABLE' WHEN 'R' THEN 'ENABLE REPLICA' ELSE 'ENABLE ALWAYS' END, "
                       "rulename) END FROM pg_rewrite WHERE ev_class = %1 AND rulename <> '_RETURN' ORDER BY 1"),
        {on, database, table}, true);

    // A publication naming the table itself, with the columns and the
    // condition it publishes (one of all tables, or of the schema,
    // takes the new table by itself).
    addEach(QStringLiteral("membership in the publication"),
        QStringLiteral(
            "SELECT p.pubname, format('ALTER PUBLICATION %I ADD TABLE %s', p.pubname, CAST(? AS text)) "
            "|| COALESCE(' (' || (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY k.n) "
            "FROM unnest(CAST(r.prattrs AS int2[])) WITH ORDINALITY AS k(attnum, n) "
            "JOIN pg_attribute a ON a.attrelid = r.prrelid AND a.attnum = k.attnum) || ')', '') "
            "|| COALESCE(' WHERE (' || pg_get_expr(r.prqual, r.prrelid) || ')', '') "
            "FROM pg_publication_rel r JOIN pg_publication p ON p.oid = r.prpubid WHERE r.prrelid = %1 ORDER BY 1"),
        {on, database, table}, true);
    // Only a publication's owner adds a table to it: one of another
    // role's is to be given to the table's owner first.
    for (StoredObject &object : out) {
        if (object.kind != QLatin1String("membership in the publication"))
            continue;
        const Recordset owner = db.query(
            QStringLiteral("SELECT quote_ident(p.pubname), quote_ident(pg_get_userbyid(p.pubowner)), "
                           "(SELECT quote_ident(pg_get_userbyid(relowner)) FROM pg_class WHERE oid = %1) "
                           "FROM pg_publication p WHERE p.pubname = ? AND NOT pg_has_role(p.pubowner, 'USAGE')")
                .arg(tableOid()),
            {database, table, object.name});
        if (owner.recordCount() == 1)
            object.remedy = QStringLiteral("The publication %1 belongs to %2, and only its owner may add a table to it. Give it "
                                           "to the role that owns the table before the upgrade (ALTER PUBLICATION %1 OWNER "
                                           "TO %3;) and start the program again.")
                                .arg(owner.at(0, 0).toString(), owner.at(0, 1).toString(), owner.at(0, 2).toString());
    }

    // Comments on the table and its columns.
    addEach(QStringLiteral("comment"),
        QStringLiteral("SELECT CASE WHEN d.objsubid = 0 THEN 'on the table' ELSE 'on the column ' || a.attname END, "
                       "CASE WHEN d.objsubid = 0 THEN format('COMMENT ON TABLE %s IS %L', CAST(? AS text), d.description) "
                       "ELSE format('COMMENT ON COLUMN %s.%I IS %L', CAST(? AS text), a.attname, d.description) END "
                       "FROM pg_description d "
                       "LEFT JOIN pg_attribute a ON a.attrelid = d.objoid AND a.attnum = d.objsubid AND d.objsubid > 0 "
                       "WHERE d.classoid = CAST('pg_class' AS regclass) AND d.objoid = %1 "
                       "AND (d.objsubid = 0 OR NOT a.attisdropped) ORDER BY d.objsubid"),
        {on, on, database, table}, false);

    // Comments on its constraints, rules, triggers and policies, once
    // those are made again.
    addEach(QStringLiteral("comment"),
        QStringLiteral("SELECT 'on the ' || o.kind || ' ' || o.name, format('COMMENT ON %s %I ON %s IS %L', upper(o.kind), "
                       "o.name, CAST(? AS text), d.description) FROM ("
                       "SELECT 'constraint' AS kind, conname AS name, CAST('pg_constraint' AS regclass) AS catalogue, oid "
                       "FROM pg_constraint WHERE conrelid = %1 "
                       "UNION ALL SELECT 'rule', rulename, CAST('pg_rewrite' AS regclass), oid FROM pg_rewrite "
                       "WHERE ev_class = %1 AND rulename <> '_RETURN' "
                       "UNION ALL SELECT 'trigger', tgname, CAST('pg_trigger' AS regclass), oid FROM pg_trigger "
                       "WHERE tgrelid = %1 AND NOT tgisinternal "
                       "UNION ALL SELECT 'policy', polname, CAST('pg_policy' AS regclass), oid FROM pg_policy WHERE polrelid = %1"
                       ") o JOIN pg_description d ON d.classoid = o.catalogue AND d.objoid = o.oid AND d.objsubid = 0 "
                       "ORDER BY 1"),
        {on, database, table, database, table, database, table, database, table}, false);

    // Storage options of the table and of its TOAST table.
    const QString storage =
        db.scalar(QStringLiteral("SELECT string_agg(o.name || '=' || quote_literal(o.value), ', ' ORDER BY o.n) FROM ("
                                 "SELECT x.option_name AS name, x.option_value AS value, 1 AS n FROM pg_class c "
                                 "CROSS JOIN LATERAL pg_options_to_table(c.reloptions) x WHERE c.oid = %1 "
                                 "UNION ALL SELECT 'toast.' || x.option_name, x.option_value, 2 FROM pg_class c "
                                 "JOIN pg_class s ON s.oid = c.reltoastrelid "
                                 "CROSS JOIN LATERAL pg_options_to_table(s.reloptions) x WHERE c.oid = %1) o")
                      .arg(tableOid()),
                  {database, table, database, table})
            .toString();
    if (!storage.isEmpty())
        add(QStringLiteral("storage options"), table, QStringLiteral("ALTER TABLE %1 SET (%2)").arg(on, storage), false);

    // The statistics a column gathers beyond the server's default.
    addEach(QStringLiteral("statistics target"),
        QStringLiteral("SELECT 'of the column ' || attname, format('ALTER TABLE %s ALTER COLUMN %I SET STATISTICS %s', "
                       "CAST(? AS text), attname, attstattarget) FROM pg_attribute WHERE attrelid = %1 AND attnum > 0 "
                       "AND NOT attisdropped AND COALESCE(attstattarget, -1) >= 0 ORDER BY attnum"),
        {on, database, table}, false);

    // A column's storage other than its type's, and its options
    // (n_distinct and the like).
    addEach(QStringLiteral("storage"),
        QStringLiteral("SELECT 'of the column ' || a.attname, format('ALTER TABLE %s ALTER COLUMN %I SET STORAGE %s', "
                       "CAST(? AS text), a.attname, CASE a.attstorage WHEN 'p' THEN 'PLAIN' WHEN 'e' THEN 'EXTERNAL' "
                       "WHEN 'm' THEN 'MAIN' ELSE 'EXTENDED' END) FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                       "WHERE a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped AND a.attstorage <> t.typstorage "
                       "ORDER BY a.attnum"),
        {on, database, table}, false);
    addEach(QStringLiteral("options"),
        QStringLiteral("SELECT 'of the column ' || a.attname, format('ALTER TABLE %s ALTER COLUMN %I SET (%s)', "
                       "CAST(? AS text), a.attname, (SELECT string_agg(o.option_name || '=' || quote_literal(o.option_value), "
                       "', ') FROM pg_options_to_table(a.attoptions) o)) FROM pg_attribute a "
                       "WHERE a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped AND a.attoptions IS NOT NULL "
                       "ORDER BY a.attnum"),
        {on, database, table}, false);

    // The index the table is clustered on, for the next CLUSTER.
    addEach(QStringLiteral("clustering"),
        QStringLiteral("SELECT 'on the index ' || i.relname, format('ALTER TABLE %s CLUSTER ON %I', CAST(? AS text), i.relname) "
                       "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid WHERE x.indrelid = %1 AND x.indisclustered"),
        {on, database, table}, false);

    // Extended statistics, with a target of their own where they have one.
    addEach(QStringLiteral("extended statistics"),
        QStringLiteral("SELECT s.stxname, pg_get_statisticsobjdef(s.oid), "
                       "CASE WHEN COALESCE(s.stxstattarget, -1) >= 0 THEN format('ALTER STATISTICS %I.%I SET STATISTICS %s', "
                       "n.nspname, s.stxname, s.stxstattarget) END "
                       "FROM pg_statistic_ext s JOIN pg_namespace n ON n.oid = s.stxnamespace WHERE s.stxrelid = %1 ORDER BY 1"),
        {database, table}, false);
    // Comments on extended statistics and on indexes (the site's are
    // made again before), and where the site put the indexes.
    addEach(QStringLiteral("comment"),
        QStringLiteral("SELECT 'on the extended statistics ' || s.stxname, format('COMMENT ON STATISTICS %I.%I IS %L', "
                       "n.nspname, s.stxname, d.description) FROM pg_statistic_ext s JOIN pg_namespace n "
                       "ON n.oid = s.stxnamespace JOIN pg_description d ON d.classoid = CAST('pg_statistic_ext' AS regclass) "
                       "AND d.objoid = s.oid WHERE s.stxrelid = %1 ORDER BY 1"),
        {database, table}, false);
    addEach(QStringLiteral("comment"),
        QStringLiteral("SELECT 'on the index ' || i.relname, format('COMMENT ON INDEX %I.%I IS %L', n.nspname, i.relname, "
                       "d.description) FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                       "JOIN pg_namespace n ON n.oid = i.relnamespace JOIN pg_description d "
                       "ON d.classoid = CAST('pg_class' AS regclass) AND d.objoid = i.oid AND d.objsubid = 0 "
                       "WHERE x.indrelid = %1 ORDER BY 1"),
        {database, table}, false);
    addEach(QStringLiteral("tablespace"),
        QStringLiteral("SELECT 'of the index ' || i.relname, format('ALTER INDEX %I.%I SET TABLESPACE %I', n.nspname, "
                       "i.relname, t.spcname) FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                       "JOIN pg_namespace n ON n.oid = i.relnamespace JOIN pg_tablespace t ON t.oid = i.reltablespace "
                       "WHERE x.indrelid = %1 ORDER BY 1"),
        {database, table}, false);
    // Its own tablespace, whether changes are logged, and the
    // compression of a column's values.
    addEach(QStringLiteral("tablespace"),
        QStringLiteral("SELECT 'of the table', format('ALTER TABLE %s SET TABLESPACE %I', CAST(? AS text), t.spcname) "
                       "FROM pg_class c JOIN pg_tablespace t ON t.oid = c.reltablespace WHERE c.oid = %1"),
        {on, database, table}, false);
    addEach(QStringLiteral("persistence"),
        QStringLiteral("SELECT 'of the table', format('ALTER TABLE %s SET UNLOGGED', CAST(? AS text)) FROM pg_class c "
                       "WHERE c.oid = %1 AND c.relpersistence = 'u'"),
        {on, database, table}, false);
    addEach(QStringLiteral("compression"),
        QStringLiteral("SELECT 'of the column ' || attname, format('ALTER TABLE %s ALTER COLUMN %I SET COMPRESSION %s', "
                       "CAST(? AS text), attname, CASE attcompression WHEN 'p' THEN 'pglz' ELSE 'lz4' END) "
                       "FROM pg_attribute WHERE attrelid = %1 AND attnum > 0 AND NOT attisdropped "
                       "AND attcompression IN ('p', 'l') ORDER BY attnum"),
        {on, database, table}, false);
    return out;
}

// The role a grant of aclexplode() (as `a`) is to, as an identifier, or PUBLIC.
QString PostgresDialect::granteeName(const QString &a)
{
    return QStringLiteral("CASE WHEN %1.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(%1.grantee)) END").arg(a);
}

// The grants of every role (PUBLIC too) on the table, its columns and
// its counters.
StoredPrivileges PostgresDialect::storedPrivileges(Database &db, const QString &database, const QString &table) const
{
    const QString grantee = granteeName(QStringLiteral("a")) + QStringLiteral(", a.privilege_type, a.is_grantable");
    auto grants = [](const Recordset &rs) {
        QList<StoredGrant> out;
        for (int i = 0; i < rs.recordCount(); ++i) {
            const QString columns = rs.at(i, 3).toString();
            out << StoredGrant{rs.at(i, 1).toString() + (columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columns)),
                               rs.at(i, 0).toString() + (rs.at(i, 2).toBool() ? QStringLiteral(" WITH GRANT OPTION") : QString())};
        }
        return out;
    };
    StoredPrivileges out;
    out.owner = db.scalar(QStringLiteral("SELECT quote_ident(pg_get_userbyid(relowner)) FROM pg_class WHERE oid = %1").arg(tableOid()),
                          {database, table})
                    .toString();
    out.ownerMayNotCreateIn =
        db.scalar(QStringLiteral("SELECT quote_ident(n.nspname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "WHERE c.oid = %1 AND pg_get_userbyid(c.relowner) <> current_user "
                                 "AND NOT has_schema_privilege(c.relowner, n.oid, 'CREATE')")
                      .arg(tableOid()),
                  {database, table})
            .toString();
    out.grants = grants(
        db.query(QStringLiteral("SELECT %1, '' FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a WHERE c.oid = %2 "
                                "UNION ALL SELECT %1, quote_ident(t.attname) FROM pg_attribute t "
                                "CROSS JOIN LATERAL aclexplode(t.attacl) a WHERE t.attrelid = %2 AND t.attnum > 0 "
                                "AND NOT t.attisdropped")
                     .arg(grantee, tableOid()),
                 {database, table, database, table}));
    for (const Counter &counter : counters(db, database, table))
        out.counters << qMakePair(counter.column,
                                  grants(db.query(QStringLiteral("SELECT %1, '' FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a "
                                                                 "WHERE c.oid = %2")
                                                      .arg(grantee, counterOid()),
                                                  {database, counter.sequence})));
    return out;
}

// A counter's oid in a catalogue query, from its schema and name bound.
QString PostgresDialect::counterOid()
{
    return QStringLiteral("(SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE n.nspname = lower(?) AND c.relname = ? AND c.relkind = 'S')");
}

// The table made anew belongs to the old one's owner (the upgrading role
// may be a member of it), holds what default privileges gave it no
// more, and gets the old grants again; so do its counters.
void PostgresDialect::restorePrivileges(Database &db, const QString &database, const QString &table,
                                        const StoredPrivileges &privileges) const
{
    if (privileges.owner.isEmpty())
        return;
    db.exec(QStringLiteral("ALTER TABLE %1.%2 OWNER TO %3").arg(database, table, privileges.owner));
    auto grantAgain = [&](const QString &on, const QString &oid, const QVariantList &params, const QList<StoredGrant> &grants) {
        const Recordset granted = db.query(
            QStringLiteral("SELECT DISTINCT %1 FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a "
                           "WHERE c.oid = %2 AND a.grantee <> c.relowner")
                .arg(granteeName(QStringLiteral("a")), oid),
            params);
        for (int i = 0; i < granted.recordCount(); ++i)
            db.exec(QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(on, granted.at(i, 0).toString()));
        for (const StoredGrant &grant : grants)
            db.exec(QStringLiteral("GRANT ") + grant.what + QStringLiteral(" ON ") + on + QStringLiteral(" TO ") + grant.to);
    };
    grantAgain(QStringLiteral("TABLE %1.%2").arg(database, table), tableOid(), {database, table}, privileges.grants);
    for (const Counter &counter : counters(db, database, table)) {
        QList<StoredGrant> grants;
        for (const auto &kept : privileges.counters)
            if (kept.first == counter.column)
                grants = kept.second;
        grantAgain(QStringLiteral("SEQUENCE %1.%2").arg(database, counter.sequence), counterOid(), {database, counter.sequence},
                   grants);
    }
    db.forgetPreparedStatements();
}

// The counters of the database's tables (of `table` alone when given),
// every name a plain identifier.
QList<PostgresDialect::Counter> PostgresDialect::counters(Database &db, const QString &database, const QString &table)
{
    const Recordset rs = db.query(
        QStringLiteral("SELECT t.relname, s.relname, a.attname, d.deptype = 'i' FROM pg_class s "
                       "JOIN pg_depend d ON d.objid = s.oid AND d.classid = CAST('pg_class' AS regclass) "
                       "AND d.deptype IN ('a', 'i') "
                       "JOIN pg_class t ON t.oid = d.refobjid JOIN pg_namespace n ON n.oid = t.relnamespace "
                       "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid "
                       "WHERE s.relkind = 'S' AND n.nspname = lower(?) AND (? = '*' OR t.relname = lower(?)) ORDER BY 1, 3"),
        {database, tableOrAll(table), table});
    QList<Counter> out;
    for (int i = 0; i < rs.recordCount(); ++i) {
        Counter c{rs.at(i, 0).toString(), rs.at(i, 1).toString(), rs.at(i, 2).toString(), rs.at(i, 3).toBool()};
        if (isIdentifier(c.table) && isIdentifier(c.sequence) && isIdentifier(c.column))
            out << c;
    }
    return out;
}

// A table's name bound to a catalogue query, or "*" for every table.
QString PostgresDialect::tableOrAll(const QString &table) { return table.isEmpty() ? QStringLiteral("*") : table; }

// Longer names the server cuts, each kind in its own way.
bool PostgresDialect::fitsName(const QString &name) { return name.size() <= 63; }

// The key and the counters of a table keep the names they were made
// with; a new installation's are "<table>_pkey" and "<table>_<column>_seq".
// A serial counter of a table made anew goes on after the largest value
// copied (an identity column's goes on where the old one was: the
// upgrade sets it).
void PostgresDialect::renameRebuiltTable(Database &db, const QString &database, const QString &from, const QString &to) const
{
    SqlDialect::renameRebuiltTable(db, database, from, to);
    const QString table = to.toLower();
    nameAsNew(db, database, table);
    for (const Counter &counter : counters(db, database, table))
        if (!counter.identity)
            db.scalar(QStringLiteral("SELECT setval('%1.%2', COALESCE((SELECT MAX(%3) FROM %1.%4), 0) + 1, false)")
                          .arg(database, counter.sequence, counter.column, table));
}

void PostgresDialect::nameAsNew(Database &db, const QString &database, const QString &table) const
{
    const Recordset keys = db.query(
        QStringLiteral("SELECT t.relname, c.conname FROM pg_constraint c JOIN pg_class t ON t.oid = c.conrelid "
                       "JOIN pg_namespace n ON n.oid = t.relnamespace "
                       "WHERE n.nspname = lower(?) AND (? = '*' OR t.relname = lower(?)) AND c.contype = 'p' "
                       "AND c.conname <> t.relname || '_pkey'"),
        {database, tableOrAll(table), table});
    for (int i = 0; i < keys.recordCount(); ++i) {
        const QString owner = keys.at(i, 0).toString(), key = keys.at(i, 1).toString();
        if (isIdentifier(owner) && isIdentifier(key) && fitsName(owner + QStringLiteral("_pkey")))
            db.exec(QStringLiteral("ALTER TABLE %1.%2 RENAME CONSTRAINT %3 TO %2_pkey").arg(database, owner, key));
    }
    for (const Counter &counter : counters(db, database, table)) {
        const QString wanted = QStringLiteral("%1_%2_seq").arg(counter.table, counter.column);
        if (counter.sequence != wanted && fitsName(wanted))
            db.exec(QStringLiteral("ALTER SEQUENCE %1.%2 RENAME TO %3").arg(database, counter.sequence, wanted));
    }
    db.forgetPreparedStatements();
}

bool PostgresDialect::keepOwnersWrites(Database &db, const QStringList &databases) const
{
    // Written by the server from its catalogue, each name quoted there;
    // only for the objects this connection owns (or acts as the owner of).
    const Recordset revokes = db.query(QStringLiteral(R"(
WITH owned AS (
    SELECT c.oid, c.relname, c.relkind, c.relowner, c.relacl, n.nspname
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
    WHERE n.nspname = ANY (string_to_array(lower(?), ',')) AND pg_has_role(c.relowner, 'USAGE')
      AND (c.relkind = 'S' OR (c.relkind IN ('r', 'p') AND c.relname IN ('tbschemaversion', 'tbinstallation')))),
granted AS (
    SELECT o.nspname, o.relname, o.relkind, a.grantee, a.privilege_type, CAST(NULL AS name) AS attname
    FROM owned o CROSS JOIN LATERAL aclexplode(o.relacl) a WHERE a.grantee <> o.relowner
    UNION ALL
    SELECT o.nspname, o.relname, o.relkind, a.grantee, a.privilege_type, t.attname
    FROM owned o JOIN pg_attribute t ON t.attrelid = o.oid AND t.attacl IS NOT NULL
    CROSS JOIN LATERAL aclexplode(t.attacl) a WHERE a.grantee <> o.relowner)
SELECT DISTINCT format('REVOKE %s%s ON %s %I.%I FROM %s CASCADE', g.privilege_type,
                       COALESCE(' (' || quote_ident(g.attname) || ')', ''),
                       CASE WHEN g.relkind = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, g.nspname, g.relname,
                       %1)
FROM granted g
WHERE (g.relkind = 'S' AND g.privilege_type = 'UPDATE')
   OR (g.relkind <> 'S' AND g.privilege_type IN ('INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'TRIGGER'))
ORDER BY 1
)").arg(granteeName(QStringLiteral("g"))),
                                       {databases.join(QLatin1Char(','))});
    for (int i = 0; i < revokes.recordCount(); ++i)
        db.exec(revokes.at(i, 0).toString());
    return revokes.recordCount() > 0;
}

SqlDialect::Ownership PostgresDialect::ownership(Database &db, const QString &database) const
{
    // The schema's owner first, then any other owner of its tables and counters.
    const Recordset owners = db.query(
        QStringLiteral("SELECT pg_get_userbyid(o.owner), CAST(current_user AS text) FROM ("
                       "SELECT nspowner AS owner, 0 AS rank FROM pg_namespace WHERE nspname = lower(?) "
                       "UNION SELECT c.relowner, 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = lower(?) AND c.relkind IN ('r', 'p', 'S')) o "
                       "WHERE NOT pg_has_role(o.owner, 'USAGE') ORDER BY o.rank LIMIT 1"),
        {database, database});
    if (owners.recordCount() == 0)
        return {};
    return {false, owners.at(0, 0).toString(), owners.at(0, 1).toString()};
}

bool PostgresDialect::dropIndexOfOtherForm(Database &db, const QString &database, const IndexDef &index) const
{
    if (index.caseless.isEmpty())
        return false;
    const QString made = db.scalar(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = lower(?) "
                                                  "AND indexname = lower(?)"),
                                   {database, index.name})
                             .toString();
    if (made.isEmpty())
        return false;
    const bool included = made.contains(QLatin1String(" INCLUDE ("), Qt::CaseInsensitive);
    if (made.contains(QLatin1String("upper("), Qt::CaseInsensitive) && included == !index.included.isEmpty())
        return false;
    db.exec(QStringLiteral("DROP INDEX %1.%2").arg(database, index.name));
    return true;
}

void PostgresDialect::analyzeTable(Database &db, const QString &database, const QString &table) const
{
    db.exec(QStringLiteral("ANALYZE %1.%2").arg(database, table));
}

}  // namespace postgres
}  // namespace platform
