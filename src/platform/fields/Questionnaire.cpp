#include "platform/fields/Questionnaire.h"

#include <QHash>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>

#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Messages.h"

namespace platform::fields {

namespace {

const QString kTitle = QStringLiteral("Message");
const char *const kIdentityBoxes[] = {"txtHospNum", "txtSname", "txtFname", "txtMname"};

QHash<QString, HistoryStore> &historyStores()
{
    static QHash<QString, HistoryStore> registry;
    return registry;
}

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

}  // namespace

namespace describe {

Node yesNo(const QString &caption, const QString &base, const QString &column, int preset)
{
    return question(caption, base, column, {Item{0, QStringLiteral("Yes"), QStringLiteral("Y")},
                                            Item{1, QStringLiteral("No"), QStringLiteral("N")}})
        .preset(preset)
        .otherwise(QStringLiteral("N"))
        .otherwiseElement(1);
}

}  // namespace describe

QStringList saveColumns(const Questionnaire &q)
{
    QStringList identity, answers, texts;
    for (const QString &column : q.identity)
        if (!column.isEmpty())
            identity << column;
    for (const Question &question : q.questions) {
        const QStringList boxes = boxColumns(question.node);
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
    d.nodes = q.headings;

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
            cells << (here.isEmpty() ? stretch() : here.size() == 1 ? here.first() : column(here));
        }
    const QList<Node> questions = QList<Node>{grid(q.columns, cells).headed(q.columnHeadings)} + q.footer;
    if (q.scrolls)
        d.nodes << column(questions).scrolls();
    else
        d.nodes << questions;

    QList<Node> bottom;
    for (int i = 0; i < 4; ++i) {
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
    connect(findChild<QPushButton *>(QStringLiteral("cmdSave")), &QPushButton::clicked, this, [this] {
        if (!SaveHistory())
            return;  // the window stays, with every answer
        const QString saved = m_questionnaire.questionnaire().savedMessage;
        if (!saved.isEmpty())
            msgBox(saved, MsgButtons::OK, MsgIcon::Information, kTitle);
        unload();
    });
    connect(findChild<QPushButton *>(QStringLiteral("cmdCancel")), &QPushButton::clicked, this, [this] { unload(); });
}

void QuestionnaireForm::onActivate()
{
    if (m_historyRead)
        return;
    m_historyRead = true;
    LoadHistory();
}

bool QuestionnaireForm::LoadHistory()
{
    const Questionnaire &q = m_questionnaire.questionnaire();
    // Every patient without a number would otherwise share one history.
    const QString hospNum = controls::text(this, QStringLiteral("txtHospNum")).trimmed();
    if (hospNum.isEmpty())
        return true;
    Recordset rs;
    QVariantMap kept;
    try {
        if (!q.store.isEmpty()) {
            kept = storeOf(q).load(hospNum);
        } else {
            const QVariantList args = q.formType.isEmpty() ? QVariantList{hospNum} : QVariantList{q.formType, hospNum};
            rs = currentDatabase().call(q.searchProcedure, args);
        }
    } catch (const DbError &e) {
        msgBox(QStringLiteral("The medical history could not be read:\n%1\n"
                              "A save now replaces the stored history with the answers shown.")
                   .arg(e.message()),
               MsgButtons::OK, MsgIcon::Critical, kTitle);
        return false;
    }
    if (!kept.isEmpty()) {
        m_questionnaire.codec().decode({this}, StoredRow::fromMap(kept));
        return true;
    }
    if (rs.isEmpty())
        return true;
    rs.moveFirst();
    m_questionnaire.codec().decode({this}, StoredRow::fromRecordset(rs));
    return true;
}

bool QuestionnaireForm::SaveHistory()
{
    const Questionnaire &q = m_questionnaire.questionnaire();
    if (controls::text(this, QStringLiteral("txtHospNum")).trimmed().isEmpty()) {
        msgBox(QStringLiteral("There is no hospital number: open the medical history from the patient's examination. "
                              "Nothing was saved."),
               MsgButtons::OK, MsgIcon::Exclamation, kTitle);
        return false;
    }
    const QStringList values = m_questionnaire.codec().encodeTexts({this});
    if (!q.store.isEmpty())
        return storeOf(q).save(values);
    try {
        currentDatabase().call(q.saveProcedure, QVariantList(values.begin(), values.end()));
    } catch (const DbError &e) {
        msgBox(QStringLiteral("Data NOT saved: %1").arg(e.message()), MsgButtons::OK, MsgIcon::Critical, kTitle);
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
    Forms::instance().registerForm(name, [questionnaire] { return new QuestionnaireForm(questionnaire()); });
    registerDescribedRecord({name, {&questionnaire().form()}, [questionnaire]() -> const FormCodec & {
                                 return questionnaire().codec();
                             }});
    registerAction(QStringLiteral("viewMedicalHistory"), [](QWidget *examination, const QStringList &args) {
        Form *history = Forms::instance().form(args.value(0));
        if (!history)
            return;
        const char *const from[] = {"txtHospNo", "txtSname", "txtFname", "txtMname"};
        for (int i = 0; i < 4; ++i)
            controls::setText(history, QString::fromLatin1(kIdentityBoxes[i]),
                              controls::text(examination, QString::fromLatin1(from[i])));
        examination->setCursor(Qt::WaitCursor);  // the examination waits while its history is open
        history->showModal();
        examination->unsetCursor();
    });
}

}  // namespace platform::fields
