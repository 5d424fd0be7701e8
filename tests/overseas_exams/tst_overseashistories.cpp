/*
 * Drives the two overseas medical history windows, one for other countries and one for Taiwan,
 * through the "&View Medical History" button of their examination windows, once per database
 * backend. Helpers write the examinee into the examination window, script the modal history
 * dialog, and read option groups from radio button names of the form group_index. The tests cover
 * the fresh window and its untouched save, stored answers shown and saved back, typed answers,
 * cancel against save, reactivation, failing saves and an empty hospital number. A last test
 * covers the 40 texts of clsMedHistOther's record.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "app/App.h"
#include "overseas_exams/Module.h"
#include "overseas_exams/clsMedHistOther.h"
#include "platform/ui/Controls.h"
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

namespace tst_overseashistories {

using namespace platform;

namespace {

const QString kOther = QStringLiteral("frmMedHistOtherCountry");
const QString kTaiwan = QStringLiteral("frmMedHistTaiwan");
const QString kOtherSave = QStringLiteral("VesTrel..spVes_SaveMedHistOtherCountry");
const QString kTaiwanSave = QStringLiteral("VESTREL..spVes_SaveMedHistTaiwan");
const QString kSearch = QStringLiteral("VESTREL..spVes_SearchMedicalHistory");
// The exact refusal text expected when the hospital number is empty or only blanks.
const QString kNoHospNum = QStringLiteral(
    "There is no hospital number: open the medical history from the patient's examination. Nothing was saved.");

struct Patient {
    QString hosp, last, first, middle;
};
// The padded number and the trailing space in the last name show what is trimmed: the row is keyed
// "100002", but LastName is stored "O'BRIEN ".
const Patient kOBrien{" 100002 ", "O'BRIEN ", "PATRICK", ""};

const server::records::RecordDef &recordOf(const QString &window)
{
    // Any window other than kOther is taken as the Taiwan one.
    return window == kOther ? server::records::otherCountryMedicalHistory() : server::records::taiwanMedicalHistory();
}

// What an untouched window saves after the identity: every answer "No";
// the kinds "none"; no species, no texts.
QStringList untouched(const QString &window)
{
    if (window == kOther) {
        // The 29 "N" answers and the 7 after them make 36 values, which follow the 4 identity
        // values for 40 in all. Value 30 (MalariaType "0") is member 34, matching the member list
        // in the last test.
        QStringList v(29, "N");
        v << "N" << "0" << "N" << "" << "0" << "N" << "N";
        return v;
    }
    QStringList v(9, "N");                 // Heart .. Malaria, Asthma among them
    v << "" << "" << "" << "";            // Vivax, Ovale, Malariae, Falciparum
    // Taiwan makes 17 values: 9 answers, 4 species, 3 answers and the Others text.
    v << "N" << "N" << "N" << "";         // Tuberculosis, Dengue, Mental, Other
    return v;
}

// The chosen element of an option group, -1 for none.
int chosen(QWidget *w, const QString &group)
{
    bool any = false;
    for (QRadioButton *b : w->findChildren<QRadioButton *>())
        if (b->objectName().section('_', 0, -2) == group) {
            any = true;
            if (b->isChecked())
                return b->objectName().section('_', -1).toInt();
        }
    // A group with no button at all fails the test, so a misspelt group cannot pass as "none
    // chosen".
    EXPECT_TRUE(any) << "no group " << group.toStdString();
    return -1;
}

// The yes/no groups of a window (those with exactly two elements).
QStringList yesNoGroups(QWidget *w)
{
    QStringList out;
    for (QRadioButton *b : w->findChildren<QRadioButton *>())
        if (b->objectName().endsWith("_1") && !w->findChild<QWidget *>(b->objectName().chopped(2) + "_2"))
            out << b->objectName().chopped(2);
    return out;
}

// The examination window whose "&View Medical History" opens the history.
QString examinationOf(const QString &history)
{
    return history == kOther ? QStringLiteral("frmPEOtherCountry") : QStringLiteral("frmPETaiwan");
}

class OverseasHistoriesTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    void SetUp() override
    {
        // The registry is emptied and every form registered again, so each test starts with no
        // window loaded.
        Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        overseas_exams::registerForms();
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
    }
    void TearDown() override
    {
        Forms::instance().reset();
        suite::currentUser().clear();
    }

    Database &db() { return t.db(); }

    // The examinee written into the examination window as its opener does,
    // then its "&View Medical History".
    void open(ScriptedMessages &script, const QString &window, const Patient &p, ScriptedMessages::Action user)
    {
        Form *examination = Forms::instance().form(examinationOf(window));
        controls::setText(examination, "txtHospNo", p.hosp);
        controls::setText(examination, "txtSname", p.last);
        controls::setText(examination, "txtFname", p.first);
        controls::setText(examination, "txtMname", p.middle);
        // The action runs when the modal history window appears; done() fails the test if it never
        // appeared.
        script.onModal(window, std::move(user));
        controls::click(examination, "cmdView");
        EXPECT_TRUE(script.done());
    }
    Recordset stored(const QString &window, const QString &hosp = "100002")
    {
        return db().query(QStringLiteral("SELECT * FROM %1 WHERE HospNum = ?").arg(recordOf(window).qualifiedTable()), {hosp});
    }
    int rows(const QString &window)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(recordOf(window).qualifiedTable())).toInt();
    }
    // A stored history of 100002: the untouched answers, then `changes`.
    void store(const QString &window, const QVariantMap &changes = {}, const QStringList &names = {"REYES", "ANA", "CRUZ"})
    {
        QVariantList values{"100002"};
        if (window == kOther)
            for (const QString &n : names)
                values << n;
        for (const QString &v : untouched(window))
            values << v;
        db().call(window == kOther ? kOtherSave : kTaiwanSave, values);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE HospNum = ?")
                          .arg(recordOf(window).qualifiedTable(), it.key()),
                      {it.value(), "100002"});
    }

    TestDatabase t{GetParam()};
};

TEST_P(OverseasHistoriesTest, FreshWindowAndUntouchedSave)
{
    struct Case {
        QString window;
        const char *heading;
        QStringList oddCaptions;  // as the paper forms print them
        QStringList kinds;        // groups with "none" first
        QStringList boxes;        // visible, empty at first
        QStringList identity;     // sent before the answers
    };
    // The odd captions keep the paper forms' spellings, such as "Touble" and "pr".
    const Case cases[] = {
        {kOther, "Other Countries",
         {"Rheumatism, Joint, Back Touble", "Typhoid pr Paratyphoid Fever", "Trachoma/Other Eye Trouble", "For Women"},
         {"optMalType", "optDengueType"}, {"txtVirusType"}, {" 100002 ", "O'BRIEN ", "PATRICK", ""}},
        {kTaiwan, "Have you ever had diseases of the following :",
         {"D. Asthma", "I. Malaria", "L. Mental Disorder", "N. Others", "Plasmodium Falciparum"}, {}, {"txtOthers"},
         {"100002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        ProcedureSpy spy;
        spy.watch(c.window == kOther ? kOtherSave : kTaiwanSave);
        ScriptedMessages script;
        open(script, c.window, kOBrien, [&](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "Medical History");
            QStringList captions;
            for (QWidget *w : d->findChildren<QWidget *>())
                if (auto *l = qobject_cast<QLabel *>(w))
                    captions << l->text();
                else if (auto *b = qobject_cast<QAbstractButton *>(w))
                    captions << b->text();
                else if (w->inherits("QGroupBox"))
                    captions << w->property("title").toString();
            for (const QString &caption : QStringList{"Medical History", c.heading} + c.oddCaptions)
                EXPECT_TRUE(captions.contains(caption)) << caption.toStdString();
            // Other: 36 untouched values less the two kinds and VirusName leaves 33 yes/no groups.
            // Taiwan: 17 less the four species and Others leaves 12.
            EXPECT_EQ(yesNoGroups(d).size(), c.window == kOther ? 33 : 12);
            for (const QString &g : yesNoGroups(d))
                EXPECT_EQ(chosen(d, g), 1) << g.toStdString() << " opens on No";
            for (const QString &g : c.kinds)
                EXPECT_EQ(chosen(d, g), 0) << g.toStdString() << " opens on none";
            if (c.window == kTaiwan) {
                EXPECT_EQ(chosen(d, "optKindMalaria"), -1) << "no species at first";
            }
            for (const QString &name : c.boxes) {
                EXPECT_TRUE(controls::require(d, name)->isVisibleTo(d));
                EXPECT_EQ(controls::text(d, name), "");
            }
            for (const char *identity : {"txtHospNum", "txtSname", "txtFname", "txtMname"})
                EXPECT_FALSE(controls::require(d, identity)->isVisibleTo(d)) << identity;
            controls::click(d, "cmdSave");  // says nothing
        });
        EXPECT_FALSE(Forms::instance().isLoaded(c.window)) << "a save closes the window";
        ASSERT_EQ(spy.calls().size(), 1);
        // The Other window sends " 100002 " untrimmed, yet the row below is found under "100002".
        EXPECT_EQ(spy.calls().at(0).args, c.identity + untouched(c.window));
        const Recordset rs = stored(c.window);
        ASSERT_EQ(rs.recordCount(), 1) << "stored under the trimmed hospital number";
        EXPECT_EQ(rs.text("Asthma"), "N") << "an Asthma answered No is stored N";
    }
}

// Stored answers shown as the forms read them, and what an immediate save then stores.
TEST_P(OverseasHistoriesTest, StoredAnswersAreShownAndSavedBack)
{
    struct Case {
        const char *name;
        QString window;
        QVariantMap stored;                // over an untouched history
        QList<QPair<QString, int>> shown;  // group, element chosen (-1 none)
        QVariantMap saved;
    };
    // Only an exact "Y" shows Yes; "y", "" and null show No and are saved "N". A kind digit
    // chooses that element, while "7" or "" falls back to 0 and is saved "0". A species shows only
    // on an exact "Y", the later stored species winning, and a save writes "Y" for the chosen one
    // and "" for the others.
    const Case cases[] = {
        {"exact Y", kOther, {{"Asthma", "Y"}, {"Hear", "Y"}}, {{"optAsthma", 0}, {"optHead", 0}}, {{"Asthma", "Y"}, {"Hear", "Y"}}},
        {"lower-case y", kOther, {{"Nose", "y"}}, {{"optNose", 1}}, {{"Nose", "N"}}},
        {"empty and null", kOther, {{"Pregnant", ""}, {"Dengue", QVariant()}},
         {{"optPregnant", 1}, {"optDengue", 1}}, {{"Pregnant", "N"}, {"Dengue", "N"}}},
        {"kinds by digit", kOther, {{"MalariaType", "3"}, {"VirusType", "2"}},
         {{"optMalType", 3}, {"optDengueType", 2}}, {{"MalariaType", "3"}, {"VirusType", "2"}}},
        {"kinds naming none", kOther, {{"MalariaType", "7"}, {"VirusType", ""}},
         {{"optMalType", 0}, {"optDengueType", 0}}, {{"MalariaType", "0"}, {"VirusType", "0"}}},
        {"Taiwan answers", kTaiwan, {{"Heart", "Y"}, {"Lung", "y"}, {"Asthma", ""}, {"Mental", QVariant()}},
         {{"optHeart", 0}, {"optLung", 1}, {"optAst", 1}, {"optMental", 1}},
         {{"Heart", "Y"}, {"Lung", "N"}, {"Asthma", "N"}, {"Mental", "N"}}},
        {"Taiwan stored Asthma N", kTaiwan, {{"Asthma", "N"}}, {{"optAst", 1}}, {{"Asthma", "N"}}},
        {"one species", kTaiwan, {{"Ovale", "Y"}}, {{"optKindMalaria", 1}},
         {{"Vivax", ""}, {"Ovale", "Y"}, {"Malariae", ""}, {"Falciparum", ""}}},
        {"last species stored Y wins", kTaiwan, {{"Vivax", "Y"}, {"Falciparum", "Y"}}, {{"optKindMalaria", 3}},
         {{"Vivax", ""}, {"Ovale", ""}, {"Malariae", ""}, {"Falciparum", "Y"}}},
        {"species not exactly Y", kTaiwan, {{"Vivax", "y"}, {"Malariae", "N"}}, {{"optKindMalaria", -1}},
         {{"Vivax", ""}, {"Malariae", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied so the history stored next is the only row.
        db().exec(QStringLiteral("DELETE FROM %1").arg(recordOf(c.window).qualifiedTable()));
        store(c.window, c.stored);
        ScriptedMessages script;
        open(script, c.window, {"100002", "REYES", "ANA", "CRUZ"}, [&](QDialog *d) {
            for (const auto &[group, element] : c.shown)
                EXPECT_EQ(chosen(d, group), element) << group.toStdString();
            controls::click(d, "cmdSave");
        });
        const Recordset rs = stored(c.window);
        for (auto it = c.saved.begin(); it != c.saved.end(); ++it)
            EXPECT_EQ(rs.text(it.key()), it.value().toString()) << it.key().toStdString();
    }
}

// The kinds, the virus and "Others" go their own way, whatever the questions answer.
TEST_P(OverseasHistoriesTest, TypedAnswersRoundTripAsEntered)
{
    const QString kLongOthers = "  it's an answer longer than thirty characters";
    ScriptedMessages script;
    open(script, kOther, kOBrien, [&](QDialog *d) {
        controls::click(d, "optMalaria_0");
        controls::click(d, "optDengueType_4");  // "3", with Dengue Fever left on No
        QTest::keyClicks(controls::require(d, "txtVirusType"), " D'ENV ");
        controls::click(d, "cmdSave");
    });
    Recordset rs = stored(kOther);
    // The kinds stand apart from their questions: Malaria Yes keeps MalariaType "0", and Dengue
    // Fever No still stores VirusType "4".
    EXPECT_EQ(rs.text("Malaria"), "Y");
    EXPECT_EQ(rs.text("MalariaType"), "0");
    EXPECT_EQ(rs.text("DengueFever"), "N");
    EXPECT_EQ(rs.text("VirusType"), "4");
    EXPECT_EQ(rs.text("VirusName"), " D'ENV ");

    open(script, kTaiwan, kOBrien, [&](QDialog *d) {
        controls::click(d, "optKindMalaria_0");
        // Choosing Malariae after Vivax leaves Vivax empty, and the Malaria question itself stays
        // "N".
        controls::click(d, "optKindMalaria_2");
        QTest::keyClicks(controls::require(d, "txtOthers"), kLongOthers);
        controls::click(d, "cmdSave");
    });
    rs = stored(kTaiwan);
    EXPECT_EQ(rs.text("Malaria"), "N");
    EXPECT_EQ(rs.text("Vivax"), "");
    EXPECT_EQ(rs.text("Malariae"), "Y");
    // A 47-character Others text is cut to its first 30 characters, leading blanks kept.
    EXPECT_EQ(rs.text("Other"), kLongOthers.left(30)) << "30 characters, untrimmed";

    // Shown again as entered.
    open(script, kOther, kOBrien, [&](QDialog *d) {
        EXPECT_EQ(chosen(d, "optMalaria"), 0);
        EXPECT_EQ(chosen(d, "optDengueType"), 4);
        EXPECT_EQ(controls::text(d, "txtVirusType"), " D'ENV ");
        controls::click(d, "cmdCancel");
    });
    open(script, kTaiwan, kOBrien, [&](QDialog *d) {
        EXPECT_EQ(chosen(d, "optKindMalaria"), 2);
        EXPECT_EQ(controls::text(d, "txtOthers"), kLongOthers.left(30));
        controls::click(d, "cmdCancel");
    });
}

TEST_P(OverseasHistoriesTest, CancelStoresNothingAndASaveReplacesThePatientsHistory)
{
    for (const QString &window : {kOther, kTaiwan}) {
        SCOPED_TRACE(window.toStdString());
        store(window, {{"Liver", "Y"}});
        ScriptedMessages script;
        open(script, window, kOBrien, [&](QDialog *d) {
            EXPECT_EQ(chosen(d, "optLiver"), 0);
            controls::click(d, "optLiver_1");
            controls::click(d, "optKidney_0");
            // Cancel discards both changes: Liver stays "Y" and Kidney "N".
            controls::click(d, "cmdCancel");
        });
        EXPECT_EQ(stored(window).text("Liver"), "Y");
        EXPECT_EQ(stored(window).text("Kidney"), "N");

        open(script, window, kOBrien, [&](QDialog *d) {
            EXPECT_EQ(chosen(d, "optLiver"), 0) << "the next opening reloads";
            EXPECT_EQ(chosen(d, "optKidney"), 1);
            controls::click(d, "optKidney_0");
            controls::click(d, "cmdSave");
        });
        // The save replaced the stored history rather than adding a second row.
        EXPECT_EQ(rows(window), 1) << "one history per patient";
        const Recordset rs = stored(window);
        EXPECT_EQ(rs.text("Kidney"), "Y");
        EXPECT_EQ(rs.text("Liver"), "Y");
        if (window == kOther) {
            EXPECT_EQ(rs.text("LastName"), "O'BRIEN ") << "the names the examination shows";
            EXPECT_EQ(rs.text("FirstName"), "PATRICK");
            EXPECT_EQ(rs.text("MiddleName"), "");
        }
    }
}

// A switch to another application and back activates the window again.
TEST_P(OverseasHistoriesTest, ReactivationChangesNoAnswer)
{
    for (const QString &window : {kOther, kTaiwan}) {
        SCOPED_TRACE(window.toStdString());
        store(window, {{"Heart", "Y"}});
        ScriptedMessages script;
        open(script, window, kOBrien, [&](QDialog *d) {
            EXPECT_EQ(chosen(d, "optHeart"), 0);
            controls::click(d, "optHeart_1");
            // Showing and hiding another form hands activation back to the history dialog.
            Form other("frmElsewhere");
            other.show();
            other.hide();
            EXPECT_EQ(Forms::instance().activeForm(), d);
            EXPECT_EQ(chosen(d, "optHeart"), 1) << "the user's answer stays";
            controls::click(d, "cmdCancel");
        });
    }
}

TEST_P(OverseasHistoriesTest, AFailingSaveKeepsTheWindowAndItsAnswers)
{
    struct Case {
        QString window, procedure, message;
    };
    const Case cases[] = {
        {kOther, kOtherSave, "ERROR : the server is not reachable"},
        {kTaiwan, kTaiwanSave, "Data NOT saved: the server is not reachable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.toStdString());
        ProcedureSpy spy;
        // The save procedure is replaced by one that throws DbError, so each window's own message
        // prefix shows up.
        spy.answer(c.procedure, [](const QStringList &) -> Recordset { throw DbError("the server is not reachable"); });
        ScriptedMessages script;
        open(script, c.window, kOBrien, [&](QDialog *d) {
            controls::click(d, "optHeart_0");
            script.expect(c.message, "Message", MsgResult::OK);
            controls::click(d, "cmdSave");
            // The window stays open with the user's answer after the failure, and no row is
            // written.
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(chosen(d, "optHeart"), 0);
            controls::click(d, "cmdCancel");
        });
        EXPECT_EQ(rows(c.window), 0);
    }
}

TEST_P(OverseasHistoriesTest, AnEmptyHospitalNumberReadsNothingAndIsRefused)
{
    store(kOther);
    // A history stored under an empty number with Asthma "Y" proves that a blank number reads
    // nothing.
    db().exec("UPDATE Vestrel.tbVestrelOtherMedHistory SET HospNum = '', Asthma = 'Y'");
    for (const QString &window : {kOther, kTaiwan}) {
        SCOPED_TRACE(window.toStdString());
        ProcedureSpy spy;
        spy.watch(kSearch).watch(kOtherSave).watch(kTaiwanSave);
        ScriptedMessages script;
        // A number of only blanks counts as none.
        open(script, window, {"  ", "REYES", "ANA", ""}, [&](QDialog *d) {
            EXPECT_EQ(chosen(d, window == kOther ? "optAsthma" : "optAst"), 1) << "no history stored under no number";
            script.expect(kNoHospNum, "Message", MsgResult::OK);
            controls::click(d, "cmdSave");
            EXPECT_TRUE(d->isVisible());
            controls::click(d, "cmdCancel");
        });
        // Neither the search nor either save procedure was called.
        EXPECT_TRUE(spy.calls().isEmpty());
    }
}

TEST_P(OverseasHistoriesTest, TheOtherCountryRecordCarriesFortyTexts)
{
    using overseas_exams::clsMedHistOther;
    const QStringList members = clsMedHistOther().saved;
    ASSERT_EQ(members.size(), 40);
    EXPECT_EQ(members.mid(34, 6), QStringList({"MalariaType", "DengueFever", "VirusName", "VirusType", "Pregnant",
                                                 "PrevPregnancy"}));
    app::TextRecord saved(clsMedHistOther());
    for (int i = 0; i < members.size(); ++i)
        saved.set(members.at(i), QStringLiteral(" v%1 ").arg(i + 1));
    saved.set("HospNum", "100002");
    ASSERT_TRUE(saved.Save_Data());

    app::TextRecord loaded(clsMedHistOther());
    ASSERT_TRUE(loaded.Search_Data("100002"));
    EXPECT_EQ(loaded.savedValues(), saved.savedValues()) << "blanks around a value survive";
    EXPECT_FALSE(loaded.Search_Data("100003"));
    // A load that finds nothing empties all 40 texts, the hospital number included.
    EXPECT_EQ(loaded.savedValues(), QStringList(40, "")) << "no history: every text emptied, the number too";

    // Read by its record alone: no form type of the history search finds it.
    EXPECT_THROW(db().call(kSearch, {"", "100002"}), DbError);
}

// Runs every case once per backend that testBackends returns, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, OverseasHistoriesTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace

}  // namespace tst_overseashistories
