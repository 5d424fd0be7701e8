#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// A save as the window making it names it to the database layer, so that
// a save whose commit the link cut is known by what it was: to the window
// that made it, to the next save of the same entry, and after a restart.
struct SaveName {
    // The window instance making it (SaveOwner::id); 0 for none.
    quint64 owner = 0;
    // What it stores, as a key that two saves storing the same thing share
    // and that does not change when it is saved again: the window's kind
    // and the patient, visit or row it writes ("registration new|DELA
    // CRUZ|JUAN|MARIA|01/02/1990", "charges 500033B|LB01,LB02"). Empty: a
    // save the layer cannot tell from any other.
    QString entry;
    // How the clerk is told of it: the window, the patient and the numbers
    // it drew ("Registration of DELA CRUZ, JUAN (Hosp. # 100022, Case #
    // 500033B)").
    QString description;
    bool named() const { return !entry.isEmpty(); }
};

// The token of a window instance that saves: a number no other window of
// the running client holds. A window keeps one as a member.
class SaveOwner {
public:
    SaveOwner();
    quint64 id() const { return m_id; }
    SaveName name(const QString &entry, const QString &description = {}) const { return {m_id, entry, description}; }

private:
    quint64 m_id;
};

}  // namespace platform
