#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/db/Procedures.h"

// Listens to server procedures during a test: every call of a watched
// procedure is recorded (its name as called and its arguments as texts),
// and it is answered with given rows or by the real procedure. The real
// procedures are back when the spy goes.
class ProcedureSpy {
public:
    struct Call {
        QString procedure;
        QStringList args;
    };

    ProcedureSpy() = default;
    ProcedureSpy(const ProcedureSpy &) = delete;
    ProcedureSpy &operator=(const ProcedureSpy &) = delete;
    ~ProcedureSpy();

    using Answer = std::function<platform::Recordset(const QStringList &args)>;

    // Records the procedure's calls and answers each with `rows`.
    ProcedureSpy &answer(const QString &procedure, const platform::Recordset &rows);
    // Records the procedure's calls and answers each with what `answer` gives for its arguments.
    ProcedureSpy &answer(const QString &procedure, Answer answer);
    // Records the procedure's calls and lets the real one answer.
    ProcedureSpy &watch(const QString &procedure);

    const QList<Call> &calls() const { return m_calls; }
    void clear() { m_calls.clear(); }

private:
    void install(const QString &procedure, Answer answer);

    struct Saved {
        QString procedure;
        std::optional<platform::Procedures::Entry> entry;
    };
    QList<Saved> m_saved;
    QList<Call> m_calls;
};
