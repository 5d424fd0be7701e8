/*
 * Wraps named procedures in the shared Procedures registry with recording wrappers and keeps
 * whatever each one replaced in m_saved. The destructor puts those entries back, so the registry
 * ends as it was before the spy.
 */
#include "support/ProcedureSpy.h"

#include "platform/db/Database.h"

ProcedureSpy::~ProcedureSpy()
{
    auto &procedures = platform::Procedures::instance();
    // Undoes the installs newest first. If a procedure was installed twice, the second Saved holds
    // the first wrapper, so restoring in reverse leaves the real entry in place last.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        // A procedure that had no real entry is removed rather than left as a wrapper.
        if (it->entry)
            procedures.add(it->entry->name, it->entry->body,
                           it->entry->writes ? platform::Procedures::Access::Writes : platform::Procedures::Access::Reads);
        else
            procedures.remove(it->procedure);
    }
}

ProcedureSpy &ProcedureSpy::answer(const QString &procedure, const platform::Recordset &rows)
{
    // The rows are captured by value, so every call gets the same rows whatever its arguments.
    install(procedure, [rows](const QStringList &) { return rows; });
    return *this;
}

ProcedureSpy &ProcedureSpy::answer(const QString &procedure, Answer answer)
{
    install(procedure, std::move(answer));
    return *this;
}

ProcedureSpy &ProcedureSpy::watch(const QString &procedure)
{
    // A null answer makes the wrapper fall through to the saved real body.
    install(procedure, nullptr);
    return *this;
}

void ProcedureSpy::install(const QString &procedure, Answer answer)
{
    auto &procedures = platform::Procedures::instance();
    // Looked up before add() replaces the entry; the copy is what the wrapper calls and what the
    // destructor restores.
    const platform::Procedures::Entry *real = procedures.find(procedure);
    std::optional<platform::Procedures::Entry> saved;
    if (real)
        saved = *real;
    m_saved.append({procedure, saved});
    procedures.add(
        procedure,
        [this, procedure, answer, saved](platform::Database &db, const QVariantList &args) {
            QStringList texts;
            // Arguments are turned into texts with argText, so the answer and the tests compare
            // strings.
            for (int i = 0; i < args.size(); ++i)
                texts << platform::argText(args, i);
            m_calls.append({procedure, texts});
            if (answer)
                return answer(texts);
            // A watched procedure with no real body fails as an unknown procedure would.
            if (!saved)
                throw platform::DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(procedure));
            return saved->body(db, args);
        },
        saved && saved->writes ? platform::Procedures::Access::Writes : platform::Procedures::Access::Reads);
}
