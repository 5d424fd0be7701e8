/*
 * Holds a window family's named texts, as listed by a TextRecordDef, in one hash. get and set read
 * and write them by name; Search_Data loads them from a view procedure or a table row, and
 * Save_Data sends the saved members through the save procedure inside a transaction. For
 * perRequest definitions it also keeps the revision last read and the examination it belongs to
 * (the ID number, plus the slip for walk-ins). The revision is sent only when the save is for that
 * same examination, and noteStored moves it forward after each stored save.
 */
#include "app/TextRecord.h"

#include <stdexcept>

#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/db/Recordset.h"
#include "app/ExamKey.h"
#include "server/procedures/Keys.h"
#include "server/records/Record.h"
#include "suite/CurrentUser.h"

namespace app {

TextRecord::TextRecord(const TextRecordDef &definition) : m_def(definition)
{
    // Saved and unsent members start as empty texts; a name listed twice keeps one entry.
    for (const QStringList *list : {&m_def.saved, &m_def.unsent})
        for (const QString &member : *list)
            m_values.insert(member, QString());
}

QString &TextRecord::slot(const QString &member)
{
    // Names must match exactly; an unknown one throws, naming the record and the member.
    const auto it = m_values.find(member);
    if (it == m_values.end())
        throw std::logic_error(QStringLiteral("%1 has no member %2").arg(m_def.name, member).toStdString());
    return *it;
}

QString TextRecord::get(const QString &member) const
{
    // The const_cast only reuses the throwing lookup; nothing is written.
    return const_cast<TextRecord *>(this)->slot(member);
}

void TextRecord::set(const QString &member, const QString &value)
{
    slot(member) = value;
}

QStringList TextRecord::savedValues() const
{
    QStringList out;
    for (const QString &member : m_def.saved)
        out << m_values.value(member);
    return out;
}

bool TextRecord::Save_Data(QString *failure, const platform::SaveName &save)
{
    QVariantList args;
    for (const QString &value : savedValues())
        args << value;
    // perRequest adds, after the saved members, the slip (empty when none) and the revision opened
    // for this examination.
    if (m_def.perRequest)
        args << (m_slip.isEmpty() ? QStringLiteral("") : m_slip) << openedRevision();
    platform::Database &db = suite::currentUser().SQLConnection();
    try {
        // This window's own save, cut at its commit and stored after all, is the save.
        if (save.named() && db.learnBeforeSave(save) == platform::Database::EarlierSave::Stored) {
            noteStored();
            return true;
        }
        platform::Transaction tx(db);
        db.call(m_def.saveProcedure, args);
        // The name is written inside the same transaction, so it commits together with the data.
        if (save.named())
            db.nameSave(save);
        tx.commit();
        noteStored();
    } catch (const platform::DbError &e) {
        // A save that may have been stored is said in its own words alone.
        const QString refusal = platform::saveRefusal(m_def.errorPrefix, e);
        // With a failure pointer the caller gets the text to show later; otherwise a box shows it
        // now.
        if (failure)
            *failure = refusal;
        else
            platform::msgBox(refusal, platform::MsgButtons::OK, platform::MsgIcon::Critical, QStringLiteral("Message"));
        return false;
    }
    return true;
}

QString TextRecord::openedRevision() const
{
    // The revision read belongs to one examination: another one is saved as new.
    return examination() == m_revisionOf ? m_revision : QString();
}

void TextRecord::noteStored()
{
    if (!m_def.perRequest)
        return;
    // Moves to the revision this save stored, derived from the one it sent, and binds it to the
    // examination now held.
    m_revision = revisionAfterSave(openedRevision());
    m_revisionOf = examination();
}

QString TextRecord::examination() const
{
    // If the record has no IDNum member, the ID part is empty.
    return examinationOf(m_values.value(QStringLiteral("IDNum")), m_slip);
}

QString TextRecord::examinationOf(const QString &key, const QString &slip)
{
    const QString id = key.trimmed();
    // A walk-in's key " OC-1 " with slip "S9" gives "OC-1\nS9"; a key that is not a walk-in
    // ignores the slip, so any slip names the same examination.
    return id + QLatin1Char('\n') + (server::procedures::isWalkIn(id) ? slip.trimmed() : QString());
}

void TextRecord::emptyLoaded()
{
    // Name members are not cleared here, which is why a failed search keeps the names.
    for (const QStringList *list : {&m_def.saved, &m_def.loaded})
        for (const QString &member : *list)
            slot(member).clear();
}

bool TextRecord::Search_Data(const QString &key, const QString &slip)
{
    // The slip and revision are reset before any early return, so a failed search leaves no
    // revision.
    m_slip = slip.trimmed();
    m_revision.clear();
    // An empty key names no examination: nothing of an earlier one may stay.
    if (key.isEmpty()) {
        emptyLoaded();
        return false;
    }
    platform::Database &db = suite::currentUser().SQLConnection();
    platform::Recordset rs;
    if (m_def.viewProcedure.isEmpty()) {
        QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_def.viewTable, m_def.viewKey);
        QVariantList params{key};
        if (m_def.perRequest) {
            sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(server::records::kRequestSlipColumn));
            // A key that is not a walk-in, or a walk-in with no slip, matches only rows whose slip
            // column is empty.
            params << (server::procedures::isWalkIn(key) && !m_slip.isEmpty() ? m_slip : QStringLiteral(""));
        }
        rs = db.query(sql, params);
    } else {
        QVariantList args = m_def.viewArgs;
        args << key;
        // The procedure always receives the trimmed slip, even when it is empty.
        if (m_def.perRequest)
            args << m_slip;
        rs = db.call(m_def.viewProcedure, args);
    }
    // With no row, saved and loaded members are emptied and the result is false.
    if (rs.recordCount() <= 0) {
        emptyLoaded();
        return false;
    }
    if (m_def.perRequest) {
        // The examination searched for, as the key names it (" OC-1 " is OC-1).
        m_revision = rs.text(QLatin1String(server::records::kRevisionColumn));
        // The revision is bound to the examination as the key names it, so a later change of IDNum
        // leaves it unsent.
        m_revisionOf = examinationOf(key, m_slip);
    }
    // Each member takes the column of the same name from the row the recordset is on.
    for (const QStringList *list : {&m_def.saved, &m_def.loaded})
        for (const QString &member : *list)
            slot(member) = rs.text(member);
    if (!m_def.namesProcedure.isEmpty())
        SearchPatientInfo(rs.text(m_def.hospitalNumber));
    return true;
}

void TextRecord::SearchPatientInfo(const QString &hospNum)
{
    const platform::Recordset rs = suite::currentUser().SQLConnection().call(m_def.namesProcedure, {hospNum});
    // With no row, every name member is emptied.
    for (const QString &member : m_def.names)
        slot(member) = rs.recordCount() > 0 ? rs.text(member) : QString();
}

}  // namespace app
