#pragma once

#include <QString>

#include "platform/db/Database.h"
#include "server/Schema.h"
#include "support/TestDatabase.h"

// An ordinary role (neither a superuser nor one that bypasses row-level
// security) that owns the test's database, its schemas and everything in
// them, as README.md's setup makes the owning role: a site's policies hold
// its start as they hold a site's owner. Everything goes back to the test's
// role when it ends.
class OwningRole {
public:
    explicit OwningRole(TestDatabase &t) : m_t(t), m_name(QStringLiteral("site_owner_%1").arg(t.config().database.toLower()))
    {
        t.db().exec(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOBYPASSRLS PASSWORD '%2'").arg(m_name, kPassword));
    }
    // Hands it what the test's role made so far.
    void takeOver()
    {
        platform::Database &db = m_t.db();
        const TestDatabase &t = m_t;
        db.exec(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(t.config().database, m_name));
        const QString schemas = server::databaseNames().join(',');
        const platform::Recordset owned = db.query(QStringLiteral(R"(
SELECT format('ALTER SCHEMA %I OWNER TO %I', nspname, CAST(? AS text)), 0 FROM pg_namespace
WHERE nspname = ANY (string_to_array(lower(?), ','))
UNION ALL
SELECT format('ALTER %s %I.%I OWNER TO %I', CASE c.relkind WHEN 'S' THEN 'SEQUENCE' WHEN 'v' THEN 'VIEW' ELSE 'TABLE' END,
              n.nspname, c.relname, CAST(? AS text)), 1
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname = ANY (string_to_array(lower(?), ',')) AND c.relkind IN ('r', 'p', 'v', 'S')
  AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = CAST('pg_class' AS regclass) AND d.objid = c.oid
                  AND d.deptype IN ('a', 'i'))
UNION ALL
SELECT format('ALTER ROUTINE %s OWNER TO %I', CAST(p.oid AS regprocedure), CAST(? AS text)), 2
FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = ANY (string_to_array(lower(?), ','))
UNION ALL
SELECT format('ALTER PUBLICATION %I OWNER TO %I', pubname, CAST(? AS text)), 3 FROM pg_publication
ORDER BY 2, 1)"),
                                                   {m_name, schemas, m_name, schemas, m_name, schemas, m_name});
        for (int i = 0; i < owned.recordCount(); ++i)
            db.exec(owned.at(i, 0).toString());
    }
    ~OwningRole()
    {
        try {
            m_t.db().exec(QStringLiteral("REASSIGN OWNED BY %1 TO CURRENT_USER").arg(m_name));
            m_t.db().exec(QStringLiteral("DROP OWNED BY %1").arg(m_name));
            m_t.db().exec(QStringLiteral("DROP ROLE %1").arg(m_name));
        } catch (const platform::DbError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    const QString &name() const { return m_name; }
    platform::DbConfig config() const
    {
        platform::DbConfig config = m_t.config();
        config.user = m_name;
        config.password = kPassword;
        return config;
    }

private:
    static inline const QString kPassword = QStringLiteral("owner-pass-1");
    TestDatabase &m_t;
    QString m_name;
};

