/*
 * Builds questionnaire windows from a Questionnaire. questionnaireForm lays the questions into a
 * grid and adds hidden identity boxes plus Save and Cancel buttons. DescribedQuestionnaire pairs
 * that form with a FormCodec checked against the record's columns. QuestionnaireForm reads the
 * history once, either on load or on first activation. It reads from a registered HistoryStore,
 * from a search procedure, or, when the questionnaire has a HistoryRow, from a table row keyed by
 * hospital number and examination. Saving follows the same three paths. On the row path,
 * m_openedFor and m_openedRevision record which examination and revision were read, so
 * UpdatableRow can be told the revision a save may replace.
 */
#include "platform/fields/Questionnaire.h"

#include <QHash>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>

#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"

namespace platform::fields {

namespace {

// Entry i pairs with entry i of kOpenerBoxes; every copy loop below walks four entries of each.
const char *const kIdentityBoxes[] = {"txtHospNum", "txtSname", "txtFname", "txtMname"};
// The examination window's boxes the identity is copied from, in the same order.
const char *const kOpenerBoxes[] = {"txtHospNo", "txtSname", "txtFname", "txtMname"};

// A function-local static like the codec registry; registering a name again replaces its store.
QHash<QString, HistoryStore> &historyStores()
{
    static QHash<QString, HistoryStore> registry;
    return registry;
}

// A questionnaire naming an unregistered store is a setup error and throws.
const HistoryStore &storeOf(const Questionnaire &q)
{
    const auto it = historyStores().constFind(q.store);
    if (it == historyStores().constEnd())
        throw std::logic_error(QStringLiteral("%1: no history store named %2").arg(q.name, q.store).toStdString());
    return *it;
}

// The columns of the description boxes beside a question's answers.
QStringList boxColumns(const Node &node)
{
    QStringList out;
    const QList<Node> tree{node};  // allNodes points into the list it walks: it must outlive the loop
    for (const Node *n : allNodes(tree))
        if (n->type == NodeType::Field && !n->field.boxColumn.isEmpty())
            out << n->field.boxColumn;
    return out;
}

// Used for every read failure; the window stays open with the answers it already shows.
void sayUnreadable(const DbError &e, const Questionnaire &q)
{
    msgBox(QStringLiteral("The medical history could not be read:\n%1\n"
                          "A save now replaces the stored history with the answers shown.")
               .arg(e.message()),
           MsgButtons::OK, MsgIcon::Critical, q.messageTitle);
}

}  // namespace

namespace describe {

// Element 0 stores Y and element 1 stores N, and both the otherwise code and the otherwise element
// point at No.
Node yesNo(const QString &caption, const QString &base, const QString &column, int preset)
{
    return question(caption, base, column, {Item{0, QStringLiteral("Yes"), QStringLiteral("Y")},
                                            Item{1, QStringLiteral("No"), QStringLiteral("N")}})
        .preset(preset)
        .otherwise(QStringLiteral("N"))
        .otherwiseElement(1);
}

}  // namespace describe

// Sets the column order of a procedure save: the non-empty identity columns, then every question's
// answer columns, then all box columns, each group in question order. For example, answers A1 and
// A2 with box B1 give identity + A1, A2, B1.
QStringList saveColumns(const Questionnaire &q)
{
    QStringList identity, answers, texts;
    for (const QString &column : q.identity)
        if (!column.isEmpty())
            identity << column;
    for (const Question &question : q.questions) {
        const QStringList boxes = boxColumns(question.node);
        // Box columns are left out here because storedFields also returns them; they go into texts
        // instead.
        for (const Field &f : storedFields(question.node, 0))
            if (!boxes.contains(f.column))
                answers << f.column;
        texts << boxes;
    }
    return identity + answers + texts;
}

FormDescription questionnaireForm(const Questionnaire &q)
{
    using namespace describe;
    FormDescription d;
    d.name = q.name;
    d.title = q.title;
    d.reactions = q.reactions;
    d.width = q.width;
    d.height = q.height;
    d.nodes = q.headings;

    // Rows run from 1 to the highest question row, and columns from 1 to q.columns.
    int rows = 0;
    for (const Question &question : q.questions)
        rows = std::max(rows, question.row);
    QList<Node> cells;  // row by row, as the grid fills them
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= q.columns; ++c) {
            QList<Node> here;
            for (const Question &question : q.questions)
                if (question.row == r && question.column == c)
                    here << question.node;
            // An empty cell gets a stretch so the grid keeps its shape, and several questions in
            // one cell are stacked in a column.
            cells << (here.isEmpty() ? stretch() : here.size() == 1 ? here.first() : column(here));
        }
    const QList<Node> questions = QList<Node>{grid(q.columns, cells).headed(q.columnHeadings)} + q.footer;
    if (q.scrolls)
        d.nodes << column(questions).scrolls();
    else
        d.nodes << questions;

    QList<Node> bottom;
    for (int i = 0; i < 4; ++i) {
        // q.identity.value(i) is empty when fewer identity columns are given, leaving that box
        // without a column.
        Node box = text(QString::fromLatin1(kIdentityBoxes[i]), QString(), q.identity.value(i), 30);
        box.field.trimmed = q.identityTrimmed;
        bottom << box.locked()
                      .hide()
                      .readBack(ReadBack::Never);  // the opener's names stay, whatever is stored
    }
    bottom << stretch() << button(QStringLiteral("cmdSave"), QStringLiteral("&Save"))
           << button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    d.nodes << row(bottom);
    return d;
}

DescribedQuestionnaire::DescribedQuestionnaire(Questionnaire q, const QStringList &recordColumns)
    : m_questionnaire(std::move(q)), m_form(questionnaireForm(m_questionnaire))
{
    // Column names are compared without regard to case, and the codec gets every other record
    // column in the record's own order.
    if (const std::optional<HistoryRow> &row = m_questionnaire.row) {
        // Written by name: every column but the keys and the time of the save is a field, in any order.
        QStringList columns;
        for (const QString &column : recordColumns)
            if (!row->table.insertColumns.contains(column, Qt::CaseInsensitive)
                && column.compare(row->savedAt, Qt::CaseInsensitive) != 0)
                columns << column;
        m_codec = FormCodec(columns, {&m_form});
        return;
    }
    // A procedure save binds values by position, so the described order must equal the record's
    // columns apart from case; any difference throws with both lists.
    const QStringList layout = saveColumns(m_questionnaire);
    if (layout.join(QLatin1Char(',')).compare(recordColumns.join(QLatin1Char(',')), Qt::CaseInsensitive) != 0)
        throw std::logic_error(QStringLiteral("%1 saves %2 but its record holds %3")
                                   .arg(m_questionnaire.name, layout.join(QLatin1Char(' ')),
                                        recordColumns.join(QLatin1Char(' ')))
                                   .toStdString());
    m_codec = FormCodec(recordColumns, {&m_form});
}

QuestionnaireForm::QuestionnaireForm(const DescribedQuestionnaire &questionnaire)
    : DescribedForm(questionnaire.form()), m_questionnaire(questionnaire)
{
    const Questionnaire &q = m_questionnaire.questionnaire();
    // SaveHistory shows its own message on failure, so a false result here only keeps the window
    // open.
    connect(findChild<QPushButton *>(QStringLiteral("cmdSave")), &QPushButton::clicked, this, [this] {
        if (!SaveHistory())
            return;  // the window stays, with every answer
        const Questionnaire &q = m_questionnaire.questionnaire();
        if (!q.savedMessage.isEmpty())
            msgBox(q.savedMessage, MsgButtons::OK, MsgIcon::Information, q.messageTitle);
        if (q.closesOnSave)
            unload();
    });
    connect(findChild<QPushButton *>(QStringLiteral("cmdCancel")), &QPushButton::clicked, this, [this] { unload(); });
    // Only row-based questionnaires with a load-last button get this connection.
    if (q.row && !q.row->loadLastButton.isEmpty())
        connect(findChild<QPushButton *>(q.row->loadLastButton), &QPushButton::clicked, this, &QuestionnaireForm::LoadLast);
}

void QuestionnaireForm::onActivate()
{
    // The history is read at most once. onLoad sets the flag itself when it has an opener, so a
    // later activation does not read again.
    if (m_historyRead)
        return;
    m_historyRead = true;
    LoadHistory();
}

void QuestionnaireForm::onLoad()
{
    const Questionnaire &q = m_questionnaire.questionnaire();
    // Without an opener the history is read on first activation instead.
    if (!q.openedFrom)
        return;
    m_historyRead = true;
    if (QWidget *from = q.openedFrom()) {
        QList<QPair<QString, QString>> copies;
        for (int i = 0; i < 4; ++i)
            copies << qMakePair(QString::fromLatin1(kOpenerBoxes[i]), QString::fromLatin1(kIdentityBoxes[i]));
        // Row-based histories also copy the examination and slip boxes, which have the same names
        // in both windows.
        if (q.row)
            copies << qMakePair(q.row->examinationBox, q.row->examinationBox);
        if (q.row && !q.row->slipBox.isEmpty())
            copies << qMakePair(q.row->slipBox, q.row->slipBox);
        // Source boxes missing from the opener are skipped, and their target boxes keep their
        // text.
        for (const auto &[source, target] : copies)
            if (controls::exists(from, source))
                controls::setText(this, target, controls::text(from, source));
    }
    LoadHistory();
}

void QuestionnaireForm::decode(const StoredRow &row)
{
    // Without readFirst the whole row decodes in one pass.
    const QStringList &first = m_questionnaire.questionnaire().readFirst;
    if (first.isEmpty()) {
        m_questionnaire.codec().decode({this}, row);
        return;
    }
    // The same row is decoded in two passes, each showing the codec only the columns of its part:
    // first the readFirst columns, then all the others.
    const auto part = [&](bool firstPart) {
        return StoredRow{[&row, &first, firstPart](const QString &column) {
                             return row.has(column) && first.contains(column, Qt::CaseInsensitive) == firstPart;
                         },
                         row.value};
    };
    m_questionnaire.codec().decode({this}, part(true));
    m_questionnaire.codec().decode({this}, part(false));
}

// An empty result leaves the window unchanged and returns false.
bool QuestionnaireForm::decodeFirstRow(Recordset &rs)
{
    if (rs.isEmpty())
        return false;
    rs.moveFirst();
    decode(StoredRow::fromRecordset(rs));
    return true;
}

void QuestionnaireForm::LoadLast()
{
    // Needs a hospital number; readRow(true) then shows the latest history from any other
    // examination.
    if (!controls::text(this, QStringLiteral("txtHospNum")).trimmed().isEmpty())
        readRow(true);
}

QString QuestionnaireForm::slip() const
{
    const HistoryRow &r = *m_questionnaire.questionnaire().row;
    // Never null: a null text would be bound as NULL and match nothing.
    const QString slip =
        r.slipBox.isEmpty() ? QString() : controls::text(const_cast<QuestionnaireForm *>(this), r.slipBox).trimmed();
    return slip.isEmpty() ? QStringLiteral("") : slip;
}

bool QuestionnaireForm::readRow(bool latestOfAnother)
{
    const Questionnaire &q = m_questionnaire.questionnaire();
    const HistoryRow &r = *q.row;
    const QString hospNum = controls::text(this, QStringLiteral("txtHospNum")).trimmed();
    const QString examination = controls::text(this, r.examinationBox).trimmed();
    // Without the examination's number the patient's latest history is what there is to show.
    const bool latest = latestOfAnother || examination.isEmpty();
    Recordset rs;
    try {
        // This examination: its number (and slip); another one: any other.
        QString thisOne = QStringLiteral("%1 = ?").arg(r.examinationColumn);
        QVariantList params{hospNum, examination};
        if (!r.slipColumn.isEmpty()) {
            thisOne += QStringLiteral(" AND %1 = ?").arg(r.slipColumn);
            params << slip();
        }
        // For the latest case the examination test is negated, as NOT (exam = ? AND slip = ?).
        // Parameters bind in order: the hospital number, the examination, then the slip.
        const QString select = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3(%4)")
                                   .arg(r.table.qualifiedTable(), r.hospitalColumn,
                                        latest ? QStringLiteral("NOT ") : QString(), thisOne);
        // Rows with a null saved time sort last, then the newest saved time, then the highest
        // examination, and only the first row is fetched.
        const QString order = QStringLiteral(" ORDER BY CASE WHEN %1 IS NULL THEN 1 ELSE 0 END, %1 DESC, %2 DESC LIMIT 1")
                                  .arg(r.savedAt, r.examinationColumn);
        // The ordering is added only for the latest case; for this examination the keys pick its
        // row.
        rs = currentDatabase().query(latest ? select + order : select, params);
    } catch (const DbError &e) {
        sayUnreadable(e, q);
        return false;
    }
    // Only a read of this very examination sets what a save may replace; reading another
    // examination's latest leaves m_openedFor unchanged.
    if (!latest) {
        // What a save of this examination's history may replace.
        m_openedFor = examination + QLatin1Char('\n') + slip();
        // An empty result, or a table without a revision column, gives an empty expected revision.
        m_openedRevision = rs.isEmpty() || r.table.revision.isEmpty() ? QString() : rs.text(r.table.revision).trimmed();
    }
    // When nothing is found, the load-last button is shown if the form has one.
    if (!decodeFirstRow(rs))
        if (QWidget *button = findChild<QPushButton *>(r.loadLastButton))
            button->setVisible(true);
    return true;
}

// After a save the window counts as opened on the stored revision, and the load-last button is
// hidden.
void QuestionnaireForm::noteRowStored(const QString &examination, const QString &revision)
{
    m_openedFor = examination;
    m_openedRevision = revision;
    const QString loadLast = m_questionnaire.questionnaire().row->loadLastButton;
    if (QWidget *button = loadLast.isEmpty() ? nullptr : findChild<QPushButton *>(loadLast))
        button->setVisible(false);
}

void QuestionnaireForm::tookCutSave()
{
    // The row as the save whose commit the link cut stored it: one revision
    // past the one that save expected.
    const HistoryRow &r = *m_questionnaire.questionnaire().row;
    // Builds the same key as m_openedFor: the examination, a newline, then the slip.
    const QString examination = controls::text(this, r.examinationBox).trimmed() + QLatin1Char('\n') + slip();
    const QString expected = examination == m_openedFor ? m_openedRevision : QString();
    // Opened at revision 7, the cut save stored 8. For a different examination the expected value
    // is empty, and 0 + 1 gives 1.
    noteRowStored(examination, r.table.revision.isEmpty() ? QString() : QString::number(expected.toLongLong() + 1));
}

SaveName QuestionnaireForm::saveName() const
{
    auto *self = const_cast<QuestionnaireForm *>(this);
    const Questionnaire &q = m_questionnaire.questionnaire();
    const QString hospNum = controls::text(self, QStringLiteral("txtHospNum")).trimmed();
    // The entry key joins the name, the hospital number and, for a per-examination history, the
    // examination and the slip with "|".
    QStringList entry{q.name, hospNum};
    QStringList numbers{QStringLiteral("Hosp. # ") + hospNum};
    if (q.row) {
        const QString examination = controls::text(self, q.row->examinationBox).trimmed();
        entry << examination << slip();
        numbers << QStringLiteral("examination ") + examination;
        if (!slip().isEmpty())
            numbers << QStringLiteral("Transaction No. ") + slip();
    }
    // First and middle names are joined and trimmed, so a missing middle name leaves no trailing
    // space. Surname S with first name F reads "S, F", and with no first name just "S".
    const QString first = (controls::text(self, QStringLiteral("txtFname")).trimmed() + QLatin1Char(' ')
                           + controls::text(self, QStringLiteral("txtMname")).trimmed())
                              .trimmed();
    const QString patient = controls::text(self, QStringLiteral("txtSname")).trimmed()
                            + (first.isEmpty() ? QString() : QStringLiteral(", ") + first);
    return m_saveOwner.name(entry.join(QLatin1Char('|')),
                            QStringLiteral("%1 of %2 (%3)").arg(q.title, patient, numbers.join(QStringLiteral(", "))));
}

bool QuestionnaireForm::saveRow(const SaveName &name)
{
    const Questionnaire &q = m_questionnaire.questionnaire();
    const HistoryRow &r = *q.row;
    const QString hospNum = controls::text(this, QStringLiteral("txtHospNum")).trimmed();
    const QString examination = controls::text(this, r.examinationBox).trimmed();
    // Without an examination number the row has no key, so nothing is saved.
    if (examination.isEmpty()) {
        msgBox(r.noExamination, MsgButtons::OK, MsgIcon::Exclamation, q.messageTitle);
        return false;
    }
    Database &db = currentDatabase();
    QDateTime now = QDateTime::currentDateTime();
    try {
        // The server's time is tried first; if it fails, the workstation's time stands.
        now = db.serverNow();
    } catch (const DbError &) {
        // The workstation's clock orders this history well enough.
    }
    // The saved-at column gets the same time as the codec's values.
    QList<StoredValue> values = m_questionnaire.codec().table().encode({this}, now);
    if (!r.savedAt.isEmpty())
        values << StoredValue{r.savedAt, now};

    QList<UpdatableRow::Key> keys{{r.hospitalColumn, hospNum}, {r.examinationColumn, examination}};
    if (!r.slipColumn.isEmpty())
        keys << UpdatableRow::Key{r.slipColumn, slip()};
    const QString thisExamination = examination + QLatin1Char('\n') + slip();
    // A number typed over the one opened shows none of its stored history: none may be replaced.
    const QString expected = thisExamination == m_openedFor ? m_openedRevision : QString();
    UpdatableRow row;
    QString error;
    bool stored = false;
    // When open fails, error holds the reason and stored stays false.
    if (row.open(db, r.table, keys, &error)) {
        if (!r.table.revision.isEmpty())
            row.expectRevision(expected);
        row.nameSave(name);
        // No row exists for these keys, so a new one is added.
        if (row.eof())
            row.addNew();
        // A column that had to be added stores nothing of this save; the next one stores it all.
        bool columnAdded = false;
        // setField is evaluated before the ||, so it runs for every value even after an earlier
        // one added a column.
        for (const StoredValue &v : values)
            columnAdded = !row.setField(v.column, v.value, r.log) || columnAdded;
        if (columnAdded)
            row.cancelUpdate();
        else
            stored = row.update(&error);
    }
    // These states are read while the row is still open, before close.
    const QString revision = row.revision();
    const bool changedElsewhere = row.changedElsewhere();
    const bool mayHaveStored = row.mayHaveStored();
    row.close();
    if (stored) {
        noteRowStored(thisExamination, revision);
        return true;
    }
    // The failure is logged only when there is both a reason and a log function. The message then
    // differs by case: a save that may have been stored shows only its error, a change elsewhere
    // shows the heading and then the error, and any other failure shows only notSaved.
    if (!error.isEmpty() && r.log)
        r.log(QStringLiteral("%1 of %2 not saved: %3").arg(q.title, examination, error));
    // Trying again cannot help a history changed elsewhere: the reason says
    // to open it again, under a heading that does not say "try again".
    const QString heading = changedElsewhere && !r.notSavedChanged.isEmpty() ? r.notSavedChanged : r.notSaved;
    // A save that may have been stored is said in its own words alone.
    msgBox(mayHaveStored ? error : changedElsewhere ? heading + QLatin1Char('\n') + error : r.notSaved, MsgButtons::OK,
           MsgIcon::Critical, q.messageTitle);
    return false;
}

bool QuestionnaireForm::LoadHistory()
{
    const Questionnaire &q = m_questionnaire.questionnaire();
    // Every patient without a number would otherwise share one history.
    const QString hospNum = controls::text(this, QStringLiteral("txtHospNum")).trimmed();
    // Returns true: a window without a number is not an error; it only shows no history.
    if (hospNum.isEmpty())
        return true;
    if (q.row)
        return readRow(false);
    Recordset rs;
    QVariantMap kept;
    try {
        // A named store returns its values as a map. Otherwise the search procedure is called,
        // with the form type first when one is set.
        if (!q.store.isEmpty()) {
            kept = storeOf(q).load(hospNum);
        } else {
            const QVariantList args = q.formType.isEmpty() ? QVariantList{hospNum} : QVariantList{q.formType, hospNum};
            rs = currentDatabase().call(q.searchProcedure, args);
        }
    } catch (const DbError &e) {
        sayUnreadable(e, q);
        return false;
    }
    // A non-empty map wins. Otherwise rs is decoded, and rs is empty when a store was used, so
    // nothing is written.
    if (!kept.isEmpty()) {
        decode(StoredRow::fromMap(kept));
        return true;
    }
    decodeFirstRow(rs);
    return true;
}

bool QuestionnaireForm::SaveHistory()
{
    const Questionnaire &q = m_questionnaire.questionnaire();
    if (controls::text(this, QStringLiteral("txtHospNum")).trimmed().isEmpty()) {
        msgBox(QStringLiteral("There is no hospital number: open the medical history from the patient's examination. "
                              "Nothing was saved."),
               MsgButtons::OK, MsgIcon::Exclamation, q.messageTitle);
        return false;
    }
    // The name is computed once, before the paths split, so each path uses the same name.
    const SaveName name = saveName();
    // A store learns first and names its save itself.
    if (!q.store.isEmpty())
        return storeOf(q).save(m_questionnaire.codec().encodeTexts({this}), name);
    // What became of an earlier save whose commit the link cut comes first,
    // before a row's revision is checked: this window's own, stored after
    // all, is the save, and nothing is stored again.
    Database &db = currentDatabase();
    try {
        // An earlier save under this name that was stored ends this save here; for a row history,
        // tookCutSave records its revision.
        if (db.learnBeforeSave(name) == Database::EarlierSave::Stored) {
            if (q.row)
                tookCutSave();
            return true;
        }
    } catch (const DbError &e) {
        msgBox(saveRefusal(QStringLiteral("Data NOT saved: "), e), MsgButtons::OK, MsgIcon::Critical, q.messageTitle);
        return false;
    }
    if (q.row)
        return saveRow(name);
    const QStringList values = m_questionnaire.codec().encodeTexts({this});
    try {
        // The commit comes only after both the procedure call and the naming succeed.
        Transaction tx(db);
        // Values are bound in saveColumns order, which the constructor checked against the record.
        db.call(q.saveProcedure, QVariantList(values.begin(), values.end()));
        db.nameSave(name);
        tx.commit();
    } catch (const DbError &e) {
        msgBox(saveRefusal(QStringLiteral("Data NOT saved: "), e), MsgButtons::OK, MsgIcon::Critical, q.messageTitle);
        return false;
    }
    return true;
}

void registerHistoryStore(const QString &name, HistoryStore store)
{
    historyStores().insert(name, std::move(store));
}

void registerQuestionnaire(const DescribedQuestionnaire &(*questionnaire)())
{
    const QString name = questionnaire().questionnaire().name;
    // Each open builds a new window from the function's current result.
    Forms::instance().registerForm(name, [questionnaire] { return new QuestionnaireForm(questionnaire()); });
    // The examination's number of a history kept per examination is its key, not a field.
    const std::optional<HistoryRow> &row = questionnaire().questionnaire().row;
    registerDescribedRecord({name,
                             {&questionnaire().form()},
                             [questionnaire]() -> const FormCodec & { return questionnaire().codec(); },
                             row ? QStringList{row->examinationBox} : QStringList{}});
    // The same action name is registered on every call. args.value(0) names the history form, and
    // an unknown name does nothing.
    registerAction(QStringLiteral("viewMedicalHistory"), [](QWidget *examination, const QStringList &args) {
        Form *history = Forms::instance().form(args.value(0));
        if (!history)
            return;
        // The four identity boxes are copied from the examination window before the history is
        // shown.
        for (int i = 0; i < 4; ++i)
            controls::setText(history, QString::fromLatin1(kIdentityBoxes[i]),
                              controls::text(examination, QString::fromLatin1(kOpenerBoxes[i])));
        examination->setCursor(Qt::WaitCursor);  // the examination waits while its history is open
        history->showModal();
        examination->unsetCursor();
    });
}

}  // namespace platform::fields
