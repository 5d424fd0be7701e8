#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/db/SaveName.h"

// A record of texts kept for one window family between its load and its
// save: the members are named in a definition (data), read and written by
// name, sent as one stored-procedure call in the definition's order and
// loaded from the columns of the same names. One class serves every such
// record; each family only writes its definition.
namespace app {

struct TextRecordDef {
    QString name;                // "clsOtherCountry", for messages
    QStringList saved;           // the members the save sends, in argument order
    QStringList unsent;          // further members, never sent
    QString saveProcedure;       // called with the saved members as texts
    QString viewProcedure;       // called with viewArgs, then the key
    QVariantList viewArgs;       // leading arguments of the view ("6")
    QString viewTable;           // without a view procedure: the key's row of this table ("Vestrel.tbX") ...
    QString viewKey;             // ... by this column
    QStringList loaded;          // members a load sets from its row besides `saved` (a missing row empties them too)
    QString namesProcedure;      // called with the loaded hospital number; empty: no name lookup
    QString hospitalNumber;      // the member passed to it
    QStringList names;           // the members it fills, from the columns of the same names
    QString errorPrefix = QStringLiteral("ERROR : ");  // a failed save shows this and the error, titled "Message"
    // An examination store (app/ExamKey.h): the view finds a walk-in's row by
    // its request's slip, and the save sends the slip and the revision loaded.
    bool perRequest = false;
};

class TextRecord {
public:
    explicit TextRecord(const TextRecordDef &definition);

    const TextRecordDef &definition() const { return m_def; }
    // A member's text, stored and returned unchanged. A name the definition
    // does not list is a programming error: std::logic_error.
    QString get(const QString &member) const;
    void set(const QString &member, const QString &value);
    // The saved members in order.
    QStringList savedValues() const;

    // Sends the saved members in one call of the save procedure, bound as
    // they stand. False after a failure, which has been shown (or, with
    // `failure`, put there for the caller to show once its transaction is
    // over); no member changes either way. A save named `save` (its
    // window's) first learns what became of an earlier one whose commit the
    // link cut: the window's own, learned stored, is taken as this save
    // (noteStored) and nothing is sent again. Unnamed: a part of its
    // caller's save, which learns and names it.
    bool Save_Data(QString *failure = nullptr, const platform::SaveName &save = {});
    // The members held were stored by the save just made (one whose commit
    // the link cut included, once learned stored): the record holds the
    // revision that save stored.
    void noteStored();
    // Replaces the saved and loaded members with the first stored row of the
    // key and looks the names up; without a row (an empty key asks nothing)
    // they are emptied, the names kept, and the result is false. Database
    // errors reach the caller.
    bool Search_Data(const QString &key, const QString &slip = {});
    // The request's charge slip the save sends (perRequest), and the
    // revision of the row the last search loaded ("" for none).
    void setRequestSlip(const QString &slip) { m_slip = slip.trimmed(); }
    QString revision() const { return m_revision; }
    void setRevision(const QString &revision) { m_revision = revision; }
    // Replaces the names with those the server holds for the hospital
    // number, or empties them.
    void SearchPatientInfo(const QString &hospNum);

private:
    QString &slot(const QString &member);
    void emptyLoaded();

    TextRecordDef m_def;
    QHash<QString, QString> m_values;
    QString m_slip;
    QString m_revision;
    QString m_revisionOf;  // the examination (ID number and slip) m_revision belongs to
    QString examination() const;
    // The revision of the examination held as the last search read it ("" for another examination).
    QString openedRevision() const;
    static QString examinationOf(const QString &key, const QString &slip);
};

}  // namespace app
