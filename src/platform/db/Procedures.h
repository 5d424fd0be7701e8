#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>

#include "platform/db/Recordset.h"

namespace platform {

class Database;

// The server's stored procedures, implemented in C++ (src/server/) and
// called by the names the windows write. Names match without regard to
// case; "DB..proc", "DB.dbo.proc" and "DB.proc" are one name; a bare
// "proc" is "Vestrel..proc", the department's database being the one the
// connection opens in.
class Procedures {
public:
    using Body = std::function<Recordset(Database &, const QVariantList &)>;
    enum class Access { Reads, Writes };  // Writes: runs in one transaction

    struct Entry {
        QString name;
        Body body;
        bool writes = false;
    };

    static Procedures &instance();

    void add(const QString &qualifiedName, Body body, Access access = Access::Reads);
    // Forgets a procedure (tests that stand in for one restore the real one after).
    void remove(const QString &qualifiedName) { m_entries.remove(normalise(qualifiedName)); }
    const Entry *find(const QString &qualifiedName) const;
    bool contains(const QString &qualifiedName) const { return find(qualifiedName) != nullptr; }

    // "VESTREL..spVes_X" -> "vestrel.spves_x", "spVesX" -> "vestrel.spvesx";
    // empty when not of the form [database[.owner].]procedure.
    static QString normalise(const QString &qualifiedName);

private:
    QHash<QString, Entry> m_entries;
};

// The longest list a search window shows. A search procedure returns at
// most one row more, which tells the window that more matched than it lists.
constexpr int kListLimit = 1000;

// Argument i as text: missing and null arguments read as empty text.
QString argText(const QVariantList &args, int i);

}  // namespace platform
