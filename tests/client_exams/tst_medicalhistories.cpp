/*
 * Tests for three medical history questionnaires (general, Brask and Quaylo) that share one
 * behaviour, run once for each database backend. Each window opens with its identity boxes filled
 * in, reads the stored history through spVes_SearchMedicalHistory by form type and hospital
 * number, and shows Y/N option groups and description boxes. On Save it sends the identity, the
 * answers and then the descriptions to its own save procedure. kWindows describes each window, and
 * most tests loop over it. store and setStored write rows directly, while stored and answered read
 * them back.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "app/App.h"
#include "client_exams/Module.h"
#include "general_exam/Module.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Forms.h"
#include "platform/fields/FormBuilder.h"
#include "platform/fields/Groups.h"
#include "server/records/MedicalHistories.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/Printers.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_medicalhistories {

using namespace platform;

namespace {

// Only windows whose confirms flag is set show this message after saving.
const QString kSaved = QStringLiteral("Data successfully saved.");
// Shown instead of saving when the hospital number is blank.
const QString kNoHospNum = QStringLiteral(
    "There is no hospital number: open the medical history from the patient's examination. Nothing was saved.");
// Takes a form type and a hospital number and returns that window's stored history.
const QString kSearch = QStringLiteral("VESTREL..spVes_SearchMedicalHistory");

// Each questionnaire as its form gives it.
struct Window {
    // Form name used for the registry lookup and for scripted modal actions.
    const char *name;
    // The form type passed to the search procedure.
    const char *type;
    const char *save;
    // Gives the window's table and its column order: four identity columns, then the answers, then
    // the descriptions.
    const server::records::RecordDef &(*record)();
    // A save sends 4 + answers + texts values; for the general window, 4 + 22 + 0 = 26.
    int answers, texts;
    const char *fresh;     // every answer at first: "Y" or "N"
    const char *heading;   // the line under "Medical History"
    bool confirms;         // "&Save" says "Data successfully saved."
};
// The general window is type "0", saves without a confirmation message and starts at "N"; Brask
// starts at "Y" and adds ten description boxes.
const Window kWindows[] = {
    {"frmMedHist", "0", "VESTREL..spVes_SaveMedHistory", &server::records::generalMedicalHistory, 22, 0, "N", nullptr, false},
    {"frmMedHistBrask", "4", "VESTREL..spVes_SaveMedHistBrask", &server::records::braskMedicalHistory, 10, 10, "Y",
     "BRASK GROUP OF COMPANIES", true},
    {"frmMedHistQuaylo", "3", "VESTREL..spVes_SaveMedHistQuaylo", &server::records::quayloMedicalHistory, 27, 0, "N",
     "QUAYLO COMPANY", true},
};

struct Patient {
    QString hosp, last, first, middle;
};
// Padded on purpose: a save sends hospital "100002" and last name "O'BRIEN" trimmed.
const Patient kOBrien{" 100002 ", " O'BRIEN ", "PATRICK", ""};

// "Y" becomes "N", and any other answer becomes "Y".
QString flipped(const QString &answer) { return answer == "Y" ? "N" : "Y"; }
// "Y" is the first option (element 0); anything else is the second.
int elementOf(const QString &answer) { return answer == "Y" ? 0 : 1; }

// The option groups of a window (their base names) and its description boxes.
QStringList groupsOf(QWidget *w)
{
    QStringList out;
    for (QRadioButton *b : w->findChildren<QRadioButton *>())
        if (b->objectName().endsWith("_0"))
            out << b->objectName().chopped(2);
    return out;
}
// Only visible line edits count, which leaves out the hidden identity boxes.
QList<QLineEdit *> descriptionBoxes(QWidget *w)
{
    QList<QLineEdit *> out;
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        if (e->isVisibleTo(w))
            out << e;
    return out;
}
// Which of elements 0 and 1 is selected in the group.
int chosen(QWidget *w, const QString &group) { return fields::selectedElement(w, group, {0, 1}); }

class MedicalHistoriesTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        // Every test starts from an empty form registry and a logged-in user, so windows and
        // globals from an earlier test do not carry over.
        Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        general_exam::registerForms();
        client_exams::registerForms();
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
    }
    void TearDown() override
    {
        Forms::instance().reset();
        suite::currentUser().clear();
    }

    Database &db() { return t.db(); }

    // As the examination window's "&View Medical History": the four boxes, then a modal show.
    void open(ScriptedMessages &script, const Window &w, const Patient &p, ScriptedMessages::Action user)
    {
        // Registered before showModal, so the action runs while the modal window is open.
        script.onModal(w.name, std::move(user));
        Form *form = Forms::instance().form(w.name);
        // The identity boxes are filled before the show, because the stored history is read when
        // the window first shows.
        controls::setText(form, "txtHospNum", p.hosp);
        controls::setText(form, "txtSname", p.last);
        controls::setText(form, "txtFname", p.first);
        controls::setText(form, "txtMname", p.middle);
        form->showModal();
    }
    // Clicks "&Save", answering the message the window gives on success.
    static void save(ScriptedMessages &script, const Window &w, QDialog *d)
    {
        // The general window saves silently, so a message is expected only from the others.
        if (w.confirms)
            script.expect(kSaved, "Message", MsgResult::OK);
        controls::click(d, "cmdSave");
    }
    Recordset stored(const Window &w, const QString &hosp = "100002")
    {
        Recordset rs = db().call(kSearch, {w.type, hosp});
        // Moves to the first row so the tests can read columns without moving it themselves.
        rs.moveFirst();
        return rs;
    }
    int rows(const Window &w)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(w.record().qualifiedTable())).toInt();
    }
    // A stored history of 100002: every answer `answer`, every description `text`.
    void store(const Window &w, const QString &answer, const QString &text = "stored")
    {
        // Calls the save procedure directly; for Brask this is 4 + 10 + 10 = 24 values.
        QVariantList values{"100002", "REYES", "ANA", ""};
        for (int i = 0; i < w.answers; ++i)
            values << answer;
        for (int i = 0; i < w.texts; ++i)
            values << text;
        db().call(w.save, values);
    }
    // Sets one stored column of 100002's history (null too).
    void setStored(const Window &w, const QString &column, const QVariant &value)
    {
        // A null QVariant stores a null, which the load must also read as "no".
        db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE HospNum = ?").arg(w.record().qualifiedTable(), column),
                  {value, "100002"});
    }
    // Relies on the table listing the answer columns right after the four identity columns, in
    // save order.
    QStringList answerColumns(const Window &w) { return w.record().columnNames().mid(4, w.answers); }
    // How many stored answers of 100002 are `answer`.
    int answered(const Window &w, const QString &answer)
    {
        const Recordset rs = stored(w);
        int n = 0;
        for (const QString &c : answerColumns(w))
            n += rs.text(c) == answer;
        return n;
    }

    TestDatabase t{GetParam()};
};

TEST_P(MedicalHistoriesTest, FreshWindowAndUntouchedSave)
{
    // Each window opens unchanged and is saved as it stands.
    for (const Window &w : kWindows) {
        SCOPED_TRACE(w.name);
        ProcedureSpy spy;
        spy.watch(w.save);
        ScriptedMessages script;
        open(script, w, kOBrien, [&](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "Medical History");
            QStringList captions;
            for (QLabel *l : d->findChildren<QLabel *>())
                captions << l->text();
            EXPECT_TRUE(captions.contains("Medical History"));
            if (w.heading) {
                EXPECT_TRUE(captions.contains(w.heading)) << w.heading;
            }
            const QStringList groups = groupsOf(d);
            EXPECT_EQ(groups.size(), w.answers);
            for (const QString &g : groups)
                EXPECT_EQ(chosen(d, g), elementOf(w.fresh)) << g.toStdString();
            const QList<QLineEdit *> boxes = descriptionBoxes(d);
            EXPECT_EQ(boxes.size(), w.texts);
            for (QLineEdit *box : boxes) {
                EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
                // Every description box takes at most 30 characters.
                EXPECT_EQ(platform::fields::typingLimit(box), 30) << box->objectName().toStdString();
            }
            for (const char *identity : {"txtHospNum", "txtSname", "txtFname", "txtMname"}) {
                auto *box = qobject_cast<QLineEdit *>(controls::require(d, identity));
                // The identity boxes are hidden and locked, and still take at most 30 characters.
                EXPECT_FALSE(box->isVisibleTo(d)) << identity;
                EXPECT_TRUE(fields::isLocked(box)) << identity;
                EXPECT_EQ(platform::fields::typingLimit(box), 30) << identity;
            }
            save(script, w, d);
        });
        EXPECT_TRUE(script.done());
        // A successful save unloads the window.
        EXPECT_FALSE(Forms::instance().isLoaded(w.name)) << "a save closes the window";

        QStringList expected{"100002", "O'BRIEN", "PATRICK", ""};
        for (int i = 0; i < w.answers; ++i)
            expected << w.fresh;
        for (int i = 0; i < w.texts; ++i)
            expected << "";
        ASSERT_EQ(spy.calls().size(), 1);
        // The untouched save sends trimmed identity, each fresh answer and empty descriptions, in
        // one call.
        EXPECT_EQ(spy.calls().at(0).args, expected);
        const Recordset rs = stored(w);
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.text("LastName"), "O'BRIEN") << "an apostrophe is stored as typed";
    }
}

TEST_P(MedicalHistoriesTest, OnlyAnExactYReadsAsYes)
{
    // Stored values that look like yes but are not exactly "Y", plus the empty string and null.
    const QVariant odd[] = {"y", " Y", "Yes", "", QVariant()};
    for (const Window &w : kWindows)
        for (const QVariant &value : odd) {
            SCOPED_TRACE(std::string(w.name) + " stored " + (value.isNull() ? "null" : value.toString().toStdString()));
            // Each pass replaces the same hospital's row, then overwrites every answer column with
            // the odd value.
            store(w, "Y", "  kept as stored ");
            for (const QString &column : answerColumns(w))
                setStored(w, column, value);
            ScriptedMessages script;
            open(script, w, kOBrien, [&](QDialog *d) {
                for (const QString &g : groupsOf(d))
                    EXPECT_EQ(chosen(d, g), 1) << g.toStdString();
                for (QLineEdit *box : descriptionBoxes(d))
                    EXPECT_EQ(box->text(), "  kept as stored ") << "descriptions are shown as stored";
                controls::click(d, "cmdCancel");
            });
        }
}

// A column whose name does not say its question: the answer lands on that
// question's group and its value place, on the save and on the load.
TEST_P(MedicalHistoriesTest, ColumnsBelongToTheirQuestions)
{
    struct Trap {
        const Window &window;
        const char *column;
        const char *group;
        int position;        // of the save's values
        const char *box;     // its description box
        const char *descriptionColumn;
    };
    const Window &general = kWindows[0], &brask = kWindows[1], &quaylo = kWindows[2];
    const Trap traps[] = {
        {general, "Tubercolosis", "optTuber", 6, nullptr, nullptr},
        {general, "Jaundice", "optJaundice", 21, nullptr, nullptr},
        {general, "Headache", "OptFreq", 16, nullptr, nullptr},
        {quaylo, "Rheumatic", "optRheumatic", 13, nullptr, nullptr},
        {quaylo, "Injury", "optHead", 18, nullptr, nullptr},
        {quaylo, "Rheumatism", "optBack", 20, nullptr, nullptr},
        {quaylo, "Heart1", "optHeart", 12, nullptr, nullptr},
        {brask, "Allergies", "optSkin", 13, "txtSkin", "AllergiesDesc"},
        {brask, "Endocrine", "optEndo", 14, "txtEndocrine", "EndorineDesc"},
        {brask, "ENT", "optEars", 6, "txtEars", "ENTDesc"},
    };
    for (const Trap &trap : traps) {
        const Window &w = trap.window;
        SCOPED_TRACE(std::string(w.name) + " " + trap.column);
        const QString other = flipped(w.fresh);
        ProcedureSpy spy;
        spy.watch(w.save);
        ScriptedMessages script;
        open(script, w, kOBrien, [&](QDialog *d) {
            // Chooses the answer opposite to the fresh one in just this group.
            controls::click(d, controls::indexedName(trap.group, elementOf(other)));
            if (trap.box)
                QTest::keyClicks(controls::require(d, trap.box), "rash");
            save(script, w, d);
        });
        ASSERT_EQ(spy.calls().size(), 1);
        const QStringList sent = spy.calls().at(0).args;
        for (int i = 4; i < 4 + w.answers; ++i)
            EXPECT_EQ(sent.at(i), i == trap.position - 1 ? other : QString(w.fresh)) << "value " << i + 1;
        Recordset rs = stored(w);
        EXPECT_EQ(rs.text(trap.column), other);
        if (trap.box) {
            // The description follows all the answers. Brask's Allergies answer is at index 12, so
            // its text is at 12 + 10 = 22.
            EXPECT_EQ(sent.at(trap.position - 1 + w.answers), "rash");
            EXPECT_EQ(rs.text(trap.descriptionColumn), "rash");
        }

        // Back from the stored row, on that question alone.
        ScriptedMessages again;
        open(again, w, kOBrien, [&](QDialog *d) {
            for (const QString &g : groupsOf(d))
                EXPECT_EQ(chosen(d, g), g == trap.group ? elementOf(other) : elementOf(w.fresh)) << g.toStdString();
            if (trap.box) {
                EXPECT_EQ(controls::text(d, trap.box), "rash");
            }
            controls::click(d, "cmdCancel");
        });
        // Empties the table so the next trap opens without a stored row.
        db().exec(QStringLiteral("DELETE FROM %1").arg(w.record().qualifiedTable()));
    }
}

TEST_P(MedicalHistoriesTest, AHistoryIsSavedShownAgainAndReplaced)
{
    for (const Window &w : kWindows) {
        SCOPED_TRACE(w.name);
        const QString other = flipped(w.fresh);
        QStringList groups;
        // First save: two answers changed, a description typed with blanks.
        ScriptedMessages script;
        open(script, w, kOBrien, [&](QDialog *d) {
            groups = groupsOf(d);
            // Flips the first and last groups, so two stored answers differ from the fresh one.
            controls::click(d, controls::indexedName(groups.first(), elementOf(other)));
            controls::click(d, controls::indexedName(groups.last(), elementOf(other)));
            if (w.texts)
                QTest::keyClicks(descriptionBoxes(d).first(), "  cataract  ");
            save(script, w, d);
        });
        EXPECT_EQ(answered(w, other), 2);
        if (w.texts) {
            // The first description column is at 4 + answers; it was typed with blanks and stored
            // trimmed.
            EXPECT_EQ(stored(w).text(w.record().columnNames().at(4 + w.answers)), "cataract") << "saved trimmed";
        }

        // Shown again; Cancel after a change leaves it as stored.
        const QVariantMap first = [&] {
            QVariantMap m;
            const Recordset rs = stored(w);
            for (const QString &c : w.record().columnNames())
                m.insert(c, rs.text(c));
            return m;
        }();
        ScriptedMessages cancelled;
        open(cancelled, w, kOBrien, [&](QDialog *d) {
            EXPECT_EQ(chosen(d, groups.first()), elementOf(other));
            EXPECT_EQ(chosen(d, groups.last()), elementOf(other));
            EXPECT_EQ(chosen(d, groups.at(1)), elementOf(w.fresh));
            if (w.texts) {
                EXPECT_EQ(descriptionBoxes(d).first()->text(), "cataract");
            }
            // A change followed by Cancel must leave the stored row exactly as it was.
            controls::click(d, controls::indexedName(groups.at(1), elementOf(other)));
            controls::click(d, "cmdCancel");
        });
        for (const QString &c : w.record().columnNames())
            EXPECT_EQ(stored(w).text(c), first.value(c).toString()) << c.toStdString();

        // A second save replaces the first, names included.
        ScriptedMessages second;
        // A second save under new names on the same hospital number replaces the row; only the
        // first group is set back to fresh.
        open(second, w, {"100002", "REYES", "ANA", "CRUZ"}, [&](QDialog *d) {
            controls::click(d, controls::indexedName(groups.first(), elementOf(w.fresh)));
            save(second, w, d);
        });
        EXPECT_EQ(rows(w), 1);
        const Recordset rs = stored(w);
        EXPECT_EQ(rs.text("LastName"), "REYES");
        EXPECT_EQ(rs.text("MiddleName"), "CRUZ");
        EXPECT_EQ(answered(w, other), 1) << "one of the two changed answers changed back";
    }
}

// A switch to another application and back activates the window again.
TEST_P(MedicalHistoriesTest, ReactivationChangesNoAnswer)
{
    for (const Window &w : kWindows) {
        SCOPED_TRACE(w.name);
        // Stores the opposite of the fresh answers so the shown history is told apart from a fresh
        // one.
        store(w, flipped(w.fresh));
        ProcedureSpy spy;
        spy.watch(kSearch);
        ScriptedMessages script;
        open(script, w, kOBrien, [&](QDialog *d) {
            const QString group = groupsOf(d).first();
            EXPECT_EQ(chosen(d, group), elementOf(flipped(w.fresh))) << "the stored history is shown";
            controls::click(d, controls::indexedName(group, elementOf(w.fresh)));
            // Showing and hiding another form makes the questionnaire the active form again.
            Form other("frmElsewhere");
            other.show();
            other.hide();
            EXPECT_EQ(Forms::instance().activeForm(), d);
            EXPECT_EQ(chosen(d, group), elementOf(w.fresh)) << "the user's answer stays";
            controls::click(d, "cmdCancel");
        });
        // The reactivation did not read the history again, so the user's changed answer stays.
        EXPECT_EQ(spy.calls().size(), 1) << "read once, when first shown";
    }
}

TEST_P(MedicalHistoriesTest, AFailingSaveKeepsTheWindowAndItsAnswers)
{
    for (const Window &w : kWindows) {
        SCOPED_TRACE(w.name);
        ProcedureSpy spy;
        // Makes the save procedure throw; its message follows "Data NOT saved: ".
        spy.answer(w.save, [](const QStringList &) -> Recordset { throw DbError("the server is not reachable"); });
        ScriptedMessages script;
        open(script, w, kOBrien, [&](QDialog *d) {
            const QString group = groupsOf(d).last();
            controls::click(d, controls::indexedName(group, elementOf(flipped(w.fresh))));
            script.expect("Data NOT saved: the server is not reachable", "Message", MsgResult::OK);
            controls::click(d, "cmdSave");
            // The failed save leaves the window open with the user's answer still chosen.
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(chosen(d, group), elementOf(flipped(w.fresh)));
            controls::click(d, "cmdCancel");
        });
        EXPECT_TRUE(script.done());
        EXPECT_EQ(rows(w), 0);
    }
}

TEST_P(MedicalHistoriesTest, AFailingReadSaysSoAndShowsTheOpeningAnswers)
{
    const Window &w = kWindows[1];
    // Brask's fresh answer is "Y", so answers showing "Y" prove the stored "N" row was not
    // applied.
    store(w, "N", "stored");
    ProcedureSpy spy;
    spy.answer(kSearch, [](const QStringList &) -> Recordset { throw DbError("the server is not reachable"); });
    ScriptedMessages script;
    script.onModal(w.name, [&](QDialog *d) {
        for (const QString &g : groupsOf(d))
            EXPECT_EQ(chosen(d, g), elementOf(w.fresh)) << g.toStdString();
        controls::click(d, "cmdCancel");
    });
    Form *form = Forms::instance().form(w.name);
    controls::setText(form, "txtHospNum", "100002");
    // The failed read is reported once, as the window shows, before the user's action runs.
    script.expect("The medical history could not be read:\nthe server is not reachable\n"
                  "A save now replaces the stored history with the answers shown.",
                  "Message", MsgResult::OK);
    form->showModal();
    EXPECT_TRUE(script.done());
}

TEST_P(MedicalHistoriesTest, AnEmptyHospitalNumberLoadsNothingAndIsRefused)
{
    for (const Window &w : kWindows) {
        SCOPED_TRACE(w.name);
        ProcedureSpy spy;
        // With a blank hospital number neither the search nor the save procedure is called.
        spy.watch(kSearch).watch(w.save);
        ScriptedMessages script;
        open(script, w, {"   ", "REYES", "ANA", ""}, [&](QDialog *d) {
            script.expect(kNoHospNum, "Message", MsgResult::OK);
            controls::click(d, "cmdSave");
            EXPECT_TRUE(d->isVisible());
            controls::click(d, "cmdCancel");
        });
        EXPECT_TRUE(spy.calls().isEmpty());
        EXPECT_EQ(rows(w), 0);
    }
}

TEST_P(MedicalHistoriesTest, TheStoresRefuseWhatTheyCannotKeep)
{
    const Window &general = kWindows[0], &quaylo = kWindows[2];
    store(general, "Y");
    store(quaylo, "N");
    // The same hospital number holds one row per form type, each in its own table.
    EXPECT_EQ(stored(general).text("Asthma"), "Y") << "one history per form";
    EXPECT_EQ(stored(quaylo).text("Asthma"), "N");
    EXPECT_TRUE(db().call(kSearch, {"0", ""}).isEmpty());
    EXPECT_TRUE(db().call(kSearch, {"0", "100003"}).isEmpty());

    struct Refusal {
        const char *name;
        const char *procedure;
        QVariantList args;
        const char *message;
    };
    const Refusal refusals[] = {
        {"unknown form", "VESTREL..spVes_SearchMedicalHistory", {"9", "100002"},
         "spVes_SearchMedicalHistory: no medical history of form type \"9\"."},
        {"wrong count", "VESTREL..spVes_SaveMedHistory", {"100002", "A", "B"},
         "spVes_SaveMedHistory takes 26 values; 3 were given."},
        {"empty key", "VESTREL..spVes_SaveMedHistQuaylo", QVariantList{" "} + QVariantList(30, "N"),
         "spVes_SaveMedHistQuaylo: the patient has no hospital number; nothing was saved."},
    };
    for (const Refusal &r : refusals) {
        try {
            db().call(r.procedure, r.args);
            ADD_FAILURE() << r.name << ": accepted";
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), r.message) << r.name;
        }
    }
    // The refusals left the Quaylo row stored earlier untouched.
    EXPECT_EQ(rows(quaylo), 1);
}

// An examination window's "&View Medical History" described as the shared action.
TEST_P(MedicalHistoriesTest, TheExaminationButtonOpensTheQuestionnaireOnItsPatient)
{
    using namespace fields::describe;
    // A described sheet whose button runs the shared viewMedicalHistory action with
    // frmMedHistQuaylo as its argument.
    const fields::FormDescription sheet{
        "frmSheet", "Sheet",
        {text("txtHospNo", "Hospital No."), text("txtSname", "Last"), text("txtFname", "First"), text("txtMname", "Middle"),
         button("cmdView", "&View Medical History", "viewMedicalHistory", {"frmMedHistQuaylo"})}};
    fields::DescribedForm examination(sheet);
    controls::setText(&examination, "txtHospNo", "100002 ");
    controls::setText(&examination, "txtSname", "O'BRIEN");
    controls::setText(&examination, "txtFname", "PATRICK");
    store(kWindows[2], "Y");
    ScriptedMessages script;
    script.onModal("frmMedHistQuaylo", [&](QDialog *d) {
        // The identity is copied as typed, trailing blank included, and the untouched middle name
        // comes over empty.
        EXPECT_EQ(controls::text(d, "txtHospNum"), "100002 ");
        EXPECT_EQ(controls::text(d, "txtSname"), "O'BRIEN");
        EXPECT_EQ(controls::text(d, "txtMname"), "");
        // The stored "Y" history shows optTropical on its first option.
        EXPECT_EQ(chosen(d, "optTropical"), 0) << "the patient's stored history";
        controls::click(d, "cmdCancel");
    });
    controls::click(&examination, "cmdView");
    EXPECT_TRUE(script.done());
}

// Runs every test once for each backend that testBackends() returns.
INSTANTIATE_TEST_SUITE_P(Backends, MedicalHistoriesTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_medicalhistories
