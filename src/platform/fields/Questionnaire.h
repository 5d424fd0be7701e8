#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include <optional>

#include "platform/fields/FormBuilder.h"
#include "platform/fields/FormCodec.h"
#include "platform/fields/UpdatableRow.h"

// Medical-history questionnaires. A history belongs to the patient (the
// hospital number), or, kept in a row of its own (HistoryRow), to one
// examination of the patient: the window loads the stored one when it is
// first shown and stores its answers with its own "&Save". Its
// questions are ordinary described nodes (yes/no rows with an optional
// description box, index-coded option groups, tick sets with a column per
// tick, free texts), placed on screen by column and row, apart from the order
// the save sends them in.
namespace platform::fields {

// A question (any described node) at its place on screen, counted from 1.
// Nodes sharing a place stand one under the other.
struct Question {
    Node node;
    int column = 1;
    int row = 1;
};

// A history kept per examination in one row of a table, written by column
// name (UpdatableRow: the row created with its keys when missing, a column
// added when missing and that save then storing nothing, texts trimmed and
// never null) instead of through a procedure or a store.
struct HistoryRow {
    RowTable table;             // its insertColumns are the two keys below
    QString hospitalColumn;     // the hospital number (txtHospNum)
    QString examinationColumn;  // the examination's number
    QString examinationBox;     // where the number stands (placed in the headings); it may be typed over
    // With the number, the request's slip tells one examination from another
    // (every walk-in has one number): its column and the hidden box that
    // holds it (placed by the description, written by the opener; "" for an
    // examination its number names alone). Empty: the number alone.
    QString slipColumn, slipBox;
    QString savedAt;            // takes the server's time of each save; orders "Load Last"
    // A button placed in the headings, shown while nothing is stored for the
    // examination: it loads the patient's latest history of another
    // examination into the window (nothing stored: the window stays as it is).
    QString loadLastButton;
    QString noExamination;      // said when the examination box is empty; nothing is saved
    QString saved, notSaved;    // said after a save that stored, and one that did not
    // Heads the reason of a save refused because another workstation stored
    // the history since the window read it, where saving again is refused
    // again (notSaved may say "try again"); empty: notSaved.
    QString notSavedChanged;
    std::function<void(const QString &)> log;  // why a save stored nothing, a column added
    // A table with a revision column refuses a save over a history another
    // workstation stored since the window read it (UpdatableRow::expectRevision).
};

struct Questionnaire {
    QString name;                           // the window's name
    QString title = QStringLiteral("Medical History");
    QList<Node> headings;                   // above the questions, top to bottom
    int columns = 1;                        // of questions on screen
    QStringList columnHeadings;             // over each column's caption, answer and description cells
    QList<Question> questions;              // in the order of the save's values
    QList<Node> footer;                     // below the questions, above the buttons
    bool scrolls = false;                   // the questions and footer scroll under the headings
    int width = 0, height = 0;              // opening size; 0: what the layout asks
    QList<Reaction> reactions;
    // The stored columns of the hidden boxes txtHospNum, txtSname, txtFname
    // and txtMname (locked, 30 characters); an empty one is not saved. The
    // first is the key of the history.
    QStringList identity = {QStringLiteral("HospNum"), QStringLiteral("LastName"), QStringLiteral("FirstName"),
                            QStringLiteral("MiddleName")};
    bool identityTrimmed = true;            // false: the four boxes are saved as the opener wrote them
    QString formType;                       // the type the search is asked with
    QString searchProcedure = QStringLiteral("VESTREL..spVes_SearchMedicalHistory");  // (type, hospital number)
    QString saveProcedure;                  // takes the values of saveColumns() as text
    QString savedMessage;                   // shown after a save that stored; empty: none
    // A history kept by a record of its family (registerHistoryStore)
    // instead of the search and save procedures; empty: the procedures.
    QString store;
    // A history kept per examination in a row of its own; then neither the
    // procedures nor a store, and the record's columns (less the row's keys
    // and savedAt) are the stored fields of the window in any order.
    std::optional<HistoryRow> row;
    // Read back before the other columns (a reaction to a later answer then
    // acts on the text just read, as a user's choice would).
    QStringList readFirst;
    // The window the history is always opened from: each time the history
    // window loads it copies that window's txtHospNo, txtSname, txtFname,
    // txtMname (and, with a row, its examination and slip boxes) and reads the
    // history. Empty: the opener writes them, read on the first activation.
    std::function<QWidget *()> openedFrom;
    QString messageTitle = QStringLiteral("Message");
    bool closesOnSave = true;               // false: a save that stored leaves the window open
};

// Where a questionnaire's history is kept when a record of its family keeps
// it. Both run only with a hospital number (trimmed).
struct HistoryStore {
    // The stored history, column -> value; empty when there is none.
    // Database errors reach the window, which says so.
    std::function<QVariantMap(const QString &hospNum)> load;
    // Stores the values of saveColumns() as the save `save` names (its
    // window's), learning first what became of an earlier one whose commit
    // the link cut (Database::learnBeforeSave: the window's own, stored
    // after all, is this save, and nothing is stored again); false after a
    // failure it has shown.
    std::function<bool(const QStringList &values, const SaveName &save)> save;
};
void registerHistoryStore(const QString &name, HistoryStore store);

namespace describe {
// A question answered "Yes" (element 0, stored "Y") or "No" (element 1,
// stored "N"); `preset` is chosen when the window opens. Only an exact "Y"
// reads back as "Yes": anything else, null included, chooses "No".
Node yesNo(const QString &caption, const QString &base, const QString &column, int preset);
}  // namespace describe

// The save's value layout: the identity columns, then the questions' own
// columns in question order, then their description boxes' columns.
QStringList saveColumns(const Questionnaire &q);
// The window laid out from the questionnaire: headings, the questions at
// their places, the hidden identity boxes and "&Save" / "&Cancel".
FormDescription questionnaireForm(const Questionnaire &q);

// A questionnaire with its window description and codec, made once. The
// stored record's columns must be the save's value layout.
class DescribedQuestionnaire {
public:
    // Throws std::logic_error when `recordColumns` differ from saveColumns(q)
    // (with a row: when a column has no field or a field no column).
    DescribedQuestionnaire(Questionnaire q, const QStringList &recordColumns);

    const Questionnaire &questionnaire() const { return m_questionnaire; }
    const FormDescription &form() const { return m_form; }
    const FormCodec &codec() const { return m_codec; }

private:
    Questionnaire m_questionnaire;
    FormDescription m_form;
    FormCodec m_codec;
};

// The questionnaire window. Its opener writes the four identity boxes and
// shows it modal.
class QuestionnaireForm : public DescribedForm {
    Q_OBJECT
public:
    explicit QuestionnaireForm(const DescribedQuestionnaire &questionnaire);

    // Puts the patient's stored history into the window; nothing when there
    // is no hospital number or no stored history. False (said) when it could
    // not be read.
    bool LoadHistory();
    // With a row: the patient's latest history of another examination.
    void LoadLast();
    // Stores the answers under the hospital number; false, with the reason
    // shown, when nothing was stored.
    bool SaveHistory();

protected:
    // The first activation only: the user's answers survive every later one.
    void onActivate() override;
    // Opened from one window: its identity copied and the history read.
    void onLoad() override;

private:
    bool readRow(bool latestOfAnother);
    QString slip() const;
    // The save as the database layer knows it: this window's, of the
    // patient's history (with a row: of the examination's).
    SaveName saveName() const;
    bool saveRow(const SaveName &name);
    // With a row: the window shows the examination's history as stored,
    // at `revision`.
    void noteRowStored(const QString &examination, const QString &revision);
    // With a row: this window's save whose commit the link cut was stored
    // after all: the window is as after it.
    void tookCutSave();
    void decode(const StoredRow &row);
    bool decodeFirstRow(Recordset &rs);  // false: none

    const DescribedQuestionnaire &m_questionnaire;
    bool m_historyRead = false;
    // With a row: the revision read of the examination's history ("" none
    // stored), and the examination (number and slip) it was read for.
    QString m_openedRevision;
    QString m_openedFor;
    SaveOwner m_saveOwner;
};

// Registers the window under its name and its record for the walk over
// every described form, and the button action "viewMedicalHistory"
// (argument: the questionnaire's name) of the examination windows: it
// writes their txtHospNo, txtSname, txtFname and txtMname, as they stand,
// into the questionnaire's four boxes and shows it modal.
void registerQuestionnaire(const DescribedQuestionnaire &(*questionnaire)());

}  // namespace platform::fields
