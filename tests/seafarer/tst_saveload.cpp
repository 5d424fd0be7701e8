/*
 * Tests the seafarer physical-examination result entry, whose two pages save to and load from
 * REGISTER.tbPhysicalExamination, once for each backend. SetUp registers the forms, binds their
 * slots, adds user DOC with right code "S" and CLK with none, logs DOC in and points pictures at a
 * temporary folder. The helpers imitate the worklist's pick, type a full entry with an apostrophe
 * in every text, script the single message a save shows, and encode the pages into the map a save
 * would store. The tests cover the round trip, rival workstations, clearing between examinees,
 * loading hand-written codes, added columns, failed writes, the release right, a failed load, and
 * a commit cut by a server halt.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <thread>

#include "app/ExamKey.h"
#include "app/Globals.h"
#include "general_exam/Module.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/fields/FieldTable.h"
#include "platform/fields/Groups.h"
#include "platform/report/Report.h"
#include "seafarer/Globals.h"
#include "seafarer/LoadPhysicalExam.h"
#include "seafarer/Module.h"
#include "seafarer/PhysicalExamRecord.h"
#include "seafarer/frmPhysicalExamSeamens.h"
#include "suite/CurrentUser.h"
#include "server/records/PhysicalExamination.h"
#include "support/OwnServer.h"
#include "support/Printers.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_saveload {

using namespace platform;
using namespace platform::fields;

namespace {

// The saves' message titles are compared literally against this exact string.
const QString kTitle = QStringLiteral("Messsage");
const QString kSaved = QStringLiteral("Data successfully saved.");
const QString kNotSaved = QStringLiteral("Data NOT saved, try again.");
const QString kNoNumber = QStringLiteral("There is no registration number. Open the examinee's examination from the worklist first.");
const QString kReleaseRefused =
    QStringLiteral("You do not hold the right to release results: the release of this examination was not changed.");

// Answers every message OK and keeps it: for outcomes whose text carries the
// database's own reason.
class RecordedMessages : public MessageService {
public:
    struct Shown {
        QString text, title;
        MsgIcon icon;
    };
    // Installs itself as the message service and keeps the one it replaced, which the destructor
    // puts back, so nested instances must end in reverse order.
    RecordedMessages() { m_previous = setMessageService(this); }
    ~RecordedMessages() override { setMessageService(m_previous); }
    MsgResult message(const QString &text, MsgButtons, MsgIcon icon, const QString &title) override
    {
        shown << Shown{text, title, icon};
        return MsgResult::OK;
    }
    // These outcomes must show only messages, so any modal window fails the test and is rejected.
    int showModal(QDialog *dialog) override
    {
        ADD_FAILURE() << "Unexpected modal window " << dialog->objectName().toStdString();
        return QDialog::Rejected;
    }
    QList<Shown> shown;

private:
    MessageService *m_previous = nullptr;
};

struct Examinee {
    QString idNum, hospNum, last, first, middle;
};
// Examinees of the seeded visits, and one registered today without a visit row.
const Examinee A{QStringLiteral("500001B"), QStringLiteral("100001"), QStringLiteral("DELA CRUZ"), QStringLiteral("JUAN"),
                 QStringLiteral("SANTOS")};
// B has an empty middle name, so designState(B) checks that an empty box stays empty.
const Examinee B{QStringLiteral("500002B"), QStringLiteral("100002"), QStringLiteral("O'BRIEN"), QStringLiteral("PATRICK"),
                 QString()};

class SaveLoadTest : public testing::TestWithParam<DbConfig::Backend> {
protected:
    // DOC is given right code "S" and CLK none; the release test relies on DOC being able to
    // change a release and CLK not.
    void SetUp() override
    {
        report::setPictureFolder(pictures.path());
        Forms::instance().reset();
        seafarer::registerForms();
        bindFormSlots(true);
        addUser(QStringLiteral("DOC"), QStringLiteral("S"));
        addUser(QStringLiteral("CLK"), QString());
        logIn(QStringLiteral("DOC"));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, so no form, login or picture folder carries over to the next
        // test.
        Forms::instance().reset();
        suite::currentUser().clear();
        report::setPictureFolder(QString());
    }

    Database &db() { return t.db(); }
    void addUser(const QString &code, const QString &right)
    {
        db().exec(QStringLiteral("INSERT INTO PASSWORD.tbpasswordmain (EmployeeID, LastName, Right_Code1) VALUES (?, ?, ?)"),
                  {code, QStringLiteral("TEST"), right});
    }
    void logIn(const QString &code) { suite::currentUser().setLoggedIn(code, QStringLiteral("TEST")); }

    // Both accessors return the global page instances the loader fills, so unloadAll() makes later
    // calls return fresh pages.
    Form *page1() { return gPhysicalExamForm(); }
    Form *page2() { return gExamForm(); }
    static QVariant v(QWidget *w, const QString &name) { return controls::value(w, name); }

    // The worklist's pick: the examinee's names and numbers into page 1, then the loader.
    void pick(const Examinee &e)
    {
        // The values line up with the boxes by index: last, first and middle names, then HospNum,
        // then idnum.
        const QString values[] = {e.last, e.first, e.middle, e.hospNum, e.idNum};
        const char *boxes[] = {"txtSname", "txtFname", "txtMname", "txtHospNo", "txtIDNum"};
        for (int i = 0; i < 5; ++i)
            controls::setText(page1(), QString::fromLatin1(boxes[i]), values[i]);
        // The loader runs after the boxes are filled, so for a number without a stored row the
        // worklist's names stay shown.
        Globals_LoadPhysicalExam(e.idNum);
    }

    // A user's whole entry on both pages: every text of the record holds an
    // apostrophe (as far as its box allows), every group a choice.
    void fill()
    {
        // The keys, the names, and Height, Weight and BMI are skipped here; the keys and names
        // come from pick, and height and weight are typed below.
        const QStringList keep = {"HospNum", "idnum", "Lastname", "Firstname", "Middlename", "Height", "Weight", "BMI"};
        // i counts every field, including skipped ones, so the marker "V7'" always names the
        // seventh field of the record.
        int i = 0;
        for (const Field &f : seafarer::physicalExamRecord().fields()) {
            ++i;
            if (f.kind != Kind::Text || !f.loaded || keep.contains(f.column))
                continue;
            QWidget *page = f.page == 0 ? page1() : page2();
            auto *box = qobject_cast<QLineEdit *>(controls::find(page, f.controls.at(0)));
            // The marker is cut to the box's typing limit when it has one, else to 100 characters;
            // for example field 12 with a limit of 3 gets "V12", which loses its apostrophe.
            controls::setText(page, f.controls.at(0), QStringLiteral("V%1'").arg(i).left(box && platform::fields::typingLimit(box) > 0 ? platform::fields::typingLimit(box) : 100));
        }
        controls::setText(page1(), "txtSkinFind", "Mole on the seafarer's left arm");
        typedAt.clear();
        i = 0;
        // A second pass keeps only the boxes that still begin with their full marker, so cut
        // markers and txtSkinFind, which is overwritten above, are left out of typedAt.
        for (const Field &f : seafarer::physicalExamRecord().fields()) {
            // The counter goes up before the kind test, so the numbering matches the first pass
            // even for non-text fields.
            if (++i; f.kind != Kind::Text)
                continue;
            const QString text = controls::text(f.page == 0 ? page1() : page2(), f.controls.at(0));
            if (text.startsWith(QStringLiteral("V%1'").arg(i)))
                typedAt.insert(i, text);
        }
        // Sent as key events rather than set, so the boxes react as they do to typing.
        QTest::keyClicks(controls::find(page1(), "txtHt"), "175");
        QTest::keyClicks(controls::find(page1(), "txtWt"), "70");
        controls::setText(page1(), "txtRequestNo", "R-77");
        // The suffix names the element of the option group; setting it to true selects that
        // choice.
        for (const char *on : {"optRhythm_0", "optColor_1", "optSpeech_1", "optSkin_1", "optSpine_1", "optGeneral_1",
                               "optGlasses_0", "optHearingRight_1", "optIDChecked_1", "optHearingAid_0"})
            controls::setValue(page1(), on, true);

        QWidget *c = page2();
        for (const char *on : {"optXray_1", "optXrayFind_1", "optECG_2", "optCBC_0", "optUrinalysis_1", "optStool_2",
                               "optVDRL_0", "optHepa_1", "optAids_2", "optPsycho_1", "optDrug_1", "chkSummary1_0",
                               "chkSummary2_1", "optFitforDuty_0", "optFitService_5", "optRestrictions_1", "optDRes_12"})
            controls::setValue(c, on, true);
        controls::setText(c, "txtXrayFind", "Hilar shadow, patient's 'old' scar");
        controls::setText(c, "txtSpecifyMiles", "15");
        controls::setText(c, "txtCBC", "14.2");
        // The validity and release dates set here come back later in the stored row's date
        // columns.
        controls::setValue(c, "dtValidityDate", QDate(2027, 4, 5));
        controls::setValue(c, "chkReleased", 1);
        controls::setValue(c, "dtpReleaseDate", QDate(2026, 12, 10));
        controls::setText(c, "txtECode", "D002");
        controls::setText(c, "txtExaminer", "VILLANUEVA, CARMEN ORTIZ");
    }

    // Clicks Save with a script that answers OK to just the given text under kTitle.
    void saveExpecting(const QString &message)
    {
        ScriptedMessages script;
        script.expect(message, kTitle, MsgResult::OK);
        controls::click(page1(), "cmdSave");
    }

    Recordset row(const QString &idNum)
    {
        return db().query(QStringLiteral("SELECT * FROM REGISTER.tbPhysicalExamination WHERE idnum = ?"), {idNum});
    }
    int rows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTER.tbPhysicalExamination")).toInt(); }

    // What the two pages hold, as the save would store it.
    QVariantMap shown() { return seafarer::physicalExamRecord().encodeMap(seafarer::examPages(), kNow); }

    // Both pages as a window just made shows them, with page 1 naming `who`.
    QVariantMap designState(const Examinee &who)
    {
        // Makes new, unregistered page instances, so they show each form as designed; unique_ptr
        // deletes them when the map is built.
        std::unique_ptr<Form> p1(Forms::instance().create("frmPhysicalExamSeamens"));
        std::unique_ptr<Form> p2(Forms::instance().create("frmExaminationSeamens3"));
        const QString values[] = {who.last, who.first, who.middle, who.hospNum, who.idNum};
        const char *boxes[] = {"txtSname", "txtFname", "txtMname", "txtHospNo", "txtIDNum"};
        for (int i = 0; i < 5; ++i)
            controls::setText(p1.get(), QString::fromLatin1(boxes[i]), values[i]);
        // Encoded at the fixed kNow, so any time-derived value equals the one shown() produces.
        return seafarer::physicalExamRecord().encodeMap({p1.get(), p2.get()}, kNow);
    }

    // Compares only the keys of expected, so extra keys in actual are ignored, and each failure
    // names its key.
    static void expectSame(const QVariantMap &actual, const QVariantMap &expected)
    {
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();
    }

    // A fixed instant, so two encodings made at different moments compare equal.
    const QDateTime kNow{QDate(2026, 12, 14), QTime(10, 0)};
    // The texts fill() typed, by the place of their field (from 1), for
    // the boxes that kept them.
    QMap<int, QString> typedAt;
    // Declared before the picture folder, so it is built first and destroyed last.
    TestDatabase t{GetParam()};
    QTemporaryDir pictures;
};

}  // namespace

// For each column in the load order, it must exist, be loaded, be unique, and keep page numbers
// from going down; then every loaded field must appear somewhere in the list.
TEST(LoadOrder, NamesEveryLoadedColumnOnceWithEachPageInTurn)
{
    const FieldTable &table = seafarer::physicalExamRecord();
    QStringList seen;
    int lastPage = 0;
    for (const QString &column : seafarer::physicalExamLoadOrder()) {
        const Field *f = table.field(column);
        ASSERT_NE(f, nullptr) << column.toStdString();
        EXPECT_TRUE(f->loaded) << column.toStdString();
        // The page may only stay the same or go up: a page-1 column after a page-2 one fails.
        EXPECT_GE(f->page, lastPage) << column.toStdString() << " comes after a column of the next page";
        lastPage = f->page;
        EXPECT_FALSE(seen.contains(f->column)) << column.toStdString();
        seen << f->column;
    }
    for (const Field &f : table.fields())
        if (f.loaded) {
            EXPECT_TRUE(seen.contains(f.column)) << f.column.toStdString() << " is never loaded";
        }
    // An option before the box it unlocks; the released box before its date.
    const QStringList &order = seafarer::physicalExamLoadOrder();
    // Each pair is loaded in the order its controls depend on, and BMI follows Weight.
    EXPECT_LT(order.indexOf("RestrictionCode"), order.indexOf("RestrictionValue"));
    EXPECT_LT(order.indexOf("isReleased"), order.indexOf("ReleasedDate"));
    EXPECT_LT(order.indexOf("Weight"), order.indexOf("BMI"));
}

TEST_P(SaveLoadTest, WhatIsSavedLoadsBackIntoFreshPagesAndTheNextSaveUpdatesTheSameRow)
{
    pick(A);
    EXPECT_TRUE(page1()->isVisible());
    // The page's timer is running after the pick; further on, that timer opens page 2.
    EXPECT_TRUE(qobject_cast<seafarer::frmPhysicalExamSeamens *>(page1())->timer()->isActive());
    fill();
    const QVariantMap entered = shown();
    saveExpecting(kSaved);

    Recordset rs = row(A.idNum);
    ASSERT_EQ(rs.recordCount(), 1);
    // What each box held is stored in the column of its place in the record's write order.
    const server::records::RecordDef &record = server::records::physicalExamination();
    for (auto it = typedAt.constBegin(); it != typedAt.constEnd(); ++it) {
        // typedAt keys count from 1 in field order, so key - 1 picks the record column at the same
        // place, which holds only if the fields and the write order run alike.
        const QString column = record.columns.at(it.key() - 1).def.name;
        if (column != QLatin1String("Examiner")) {  // stored as the examiner's code
            EXPECT_EQ(rs.text(column), it.value()) << column.toStdString();
        }
    }
    EXPECT_EQ(rs.text("HospNum"), A.hospNum);
    EXPECT_EQ(rs.text("idnum"), A.idNum);
    // Kept so the second save's stamp can be shown to be no earlier.
    const QDateTime firstStamp = toDateTime(rs.value("TransDate"));
    EXPECT_TRUE(firstStamp.isValid());
    EXPECT_EQ(rs.text("SkinFind"), "Mole on the seafarer's left arm");
    EXPECT_EQ(rs.text("XrayFindings"), "Hilar shadow, patient's 'old' scar");
    EXPECT_EQ(rs.text("RestrictionCode"), "12");
    // The description is built from optDRes_12 and txtSpecifyMiles "15" in fill().
    EXPECT_EQ(rs.text("RestrictionDesc"), "Within 15 miles from a safe haven");
    EXPECT_EQ(rs.text("Restrictionvalue"), "15");
    EXPECT_EQ(rs.text("isReleased"), "Y");
    EXPECT_EQ(toDateTime(rs.value("ReleasedDate")).date(), QDate(2026, 12, 10));
    EXPECT_EQ(toDateTime(rs.value("ValidityDate")).date(), QDate(2027, 4, 5));

    // Into pages made afresh: the same state, and the examiner's name found again.
    Forms::instance().unloadAll();
    // The pages were unloaded just before, so everything shown now comes from the stored row.
    Globals_LoadPhysicalExam(A.idNum);
    expectSame(shown(), entered);
    EXPECT_EQ(v(page2(), "txtExaminer").toString(), "VILLANUEVA, CARMEN ORTIZ");
    EXPECT_TRUE(page1()->isVisible());
    // Page 2 appears only when the timer fires, so the check waits up to 3 s for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page2()->isVisible(); }, 3000)) << "the timer opens page 2";

    // Saved again: the same row, its keys kept whatever the window shows.
    controls::setText(page1(), "txtHospNo", "999999");
    // The HospNum box was just changed too; the stored key below must ignore it.
    controls::setText(page1(), "txtSkinFind", "Healed");
    controls::setValue(page2(), "chkReleased", 0);
    saveExpecting(kSaved);
    EXPECT_EQ(rows(), 1);
    rs = row(A.idNum);
    // The stored HospNum stays A's even though the box showed 999999.
    EXPECT_EQ(rs.text("HospNum"), A.hospNum);
    EXPECT_EQ(rs.text("SkinFind"), "Healed");
    EXPECT_EQ(rs.text("isReleased"), "N");
    // Unticking the release clears its date to null.
    EXPECT_TRUE(rs.value("ReleasedDate").isNull());
    // GE rather than GT, because the clock may not move between the two saves.
    EXPECT_GE(toDateTime(rs.value("TransDate")), firstStamp);
}

// Two workstations with the same examinee's pages open: the later save is
// refused and says why, the earlier one's entries stay stored, and the
// examination opened again saves.
TEST_P(SaveLoadTest, AnotherWorkstationsSaveOfTheSameExaminationIsNeverOverwritten)
{
    // Saving again would be refused again: the message says what to do, not "try again".
    const QString kStoredElsewhere = QStringLiteral("Data NOT saved.\nIt was stored at another workstation since this "
                                                    "window was opened. Nothing was saved: open it again to see what "
                                                    "is stored now.");
    // Only the start of this message is fixed, so it is matched with expectStart.
    const QString kChangedElsewhere = QStringLiteral("Data NOT saved.\nIt was changed at another workstation");
    // A second connection to the same database acts as the other workstation.
    std::unique_ptr<Database> desk2 = t.openAnother();
    // Bumps Revision the way a save does, so this window's opened revision is out of date.
    auto otherDeskStores = [&](const QString &skin) {
        desk2->exec(QStringLiteral("UPDATE REGISTER.tbPhysicalExamination SET SkinFind = ?, Revision = Revision + 1 "
                                   "WHERE idnum = ?"),
                    {skin, A.idNum});
    };

    // Opened empty here; the other desk stores first.
    pick(A);
    fill();
    // The row appears with Revision 1 after this window opened it with no row.
    desk2->exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (HospNum, idnum, SkinFind, Revision) "
                               "VALUES (?, ?, ?, 1)"),
                {A.hospNum, A.idNum, QStringLiteral("Other desk's mole")});
    {
        ScriptedMessages script;
        script.expectStart(kStoredElsewhere);
        controls::click(page1(), "cmdSave");
    }
    // The refused save adds no row and keeps the other desk's text, and the window keeps its own
    // entries.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(row(A.idNum).text("SkinFind"), "Other desk's mole");
    EXPECT_EQ(v(page1(), "txtSkinFind").toString(), "Mole on the seafarer's left arm") << "the entries stay";

    // Opened again: what is stored shows, and this desk's save goes through, twice.
    pick(A);
    // Picking again loads the stored row and its revision, so the saves that follow count as this
    // desk's own.
    EXPECT_EQ(v(page1(), "txtSkinFind").toString(), "Other desk's mole");
    controls::setText(page1(), "txtSkinFind", "Mole, measured");
    saveExpecting(kSaved);
    controls::setText(page1(), "txtSkinFind", "Mole, measured twice");
    saveExpecting(kSaved);
    EXPECT_EQ(row(A.idNum).text("SkinFind"), "Mole, measured twice");

    // The other desk stores over it while it stands open here.
    otherDeskStores(QStringLiteral("Other desk again"));
    // The other desk has just bumped the revision, so this save must fail with the "changed"
    // message.
    controls::setText(page1(), "txtSkinFind", "Mine");
    {
        ScriptedMessages script;
        script.expectStart(kChangedElsewhere);
        controls::click(page1(), "cmdSave");
    }
    // The refused save leaves the other desk's text untouched.
    EXPECT_EQ(row(A.idNum).text("SkinFind"), "Other desk again");
}

TEST_P(SaveLoadTest, TheNextExamineeStartsFromNothingOfTheOneBefore)
{
    pick(A);
    fill();
    saveExpecting(kSaved);
    const QString storedSkin = row(A.idNum).text("SkinFind");

    // "Result" for an examinee without a stored examination writes nothing
    // into page 1 itself: the page shows that examinee's visit and nothing else.
    Globals_LoadPhysicalExam(B.idNum);
    // B has no stored examination, so both pages must look as a new window naming B does.
    expectSame(shown(), designState(B));
    // Controls that no column feeds are emptied too.
    EXPECT_EQ(controls::text(page2(), "txtExaminer"), QString());
    EXPECT_EQ(controls::text(page2(), "txtCBC"), QString());
    EXPECT_EQ(controls::text(page1(), "txtRequestNo"), QString());
    // No release is loaded, so the date shows noDate() and the box stays disabled.
    EXPECT_EQ(v(page2(), "dtpReleaseDate").toDate(), noDate());
    EXPECT_FALSE(controls::find(page2(), "dtpReleaseDate")->isEnabled());

    // Its save makes its own row; A's stays as it was.
    saveExpecting(kSaved);
    // B's save makes its own row, so the table now holds A's and B's.
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(row(B.idNum).text("HospNum"), B.hospNum);
    EXPECT_EQ(row(B.idNum).text("Lastname"), B.last);
    EXPECT_EQ(row(A.idNum).text("SkinFind"), storedSkin);

    // A registration number without a visit: the worklist's names stay.
    const Examinee walkIn{"W-0001", "100009", "SANTOS", "MARIA", "LIM"};
    // W-0001 has neither a stored row nor a seeded visit, and the pages still equal a new window
    // naming it.
    pick(walkIn);
    expectSame(shown(), designState(walkIn));

    // And back to A: everything of A again.
    pick(A);
    // Going back to A loads A's stored text again over what the walk-in showed.
    EXPECT_EQ(controls::text(page1(), "txtSkinFind"), storedSkin);
}

TEST_P(SaveLoadTest, ARowWrittenInTheStoredCodesLoadsToTheirControls)
{
    pick(A);
    fill();
    saveExpecting(kSaved);

    struct Case {
        const char *what;
        QVariantMap columns;
        std::function<void(QWidget *, QWidget *)> check;
    };
    const QList<Case> cases = {
        {"null codes leave the groups as a new page shows them, Rhythm normal",
         {{"Rhythm", QVariant()}, {"Skin", QVariant()}, {"Vision", ""}, {"FitService", QVariant()}},
         [](QWidget *p, QWidget *c) {
             // selectedElement gives the index of the chosen element among those listed, or -1
             // when none is chosen; a null Rhythm gives 1, a null Skin gives 0.
             EXPECT_EQ(selectedElement(p, "optRhythm", {0, 1}), 1);
             EXPECT_EQ(selectedElement(p, "optSkin", {0, 1}), 0);
             EXPECT_EQ(selectedElement(p, "optColor", {0, 1}), 0);
             EXPECT_EQ(selectedElement(c, "optFitService", {0, 1, 2, 3, 4, 5, 6, 7}), 0);
         }},
        {"UNFIT without a sub-choice", {{"Recommendation", "UW"}},
         [](QWidget *, QWidget *c) {
             // "UW" selects element 1 of optRecommend and none of its sub-options.
             EXPECT_EQ(selectedElement(c, "optRecommend", {0, 1, 2, 3}), 1);
             for (const char *sub : {"OPTSUB_0", "OPTSUB_1", "OPTSUB1_1"})
                 EXPECT_FALSE(v(c, sub).toBool()) << sub;
         }},
        {"lower-case codes are no codes", {{"Recommendation", "uw"}, {"Hernia", "n"}, {"FitForDuty", "y"}},
         [](QWidget *p, QWidget *c) {
             // Lower-case codes select no Recommend and no FitForDuty element, while Hernia shows
             // element 0.
             EXPECT_EQ(selectedElement(c, "optRecommend", {0, 1, 2, 3}), -1);
             EXPECT_EQ(selectedElement(p, "optHernia", {0, 1}), 0);
             EXPECT_EQ(selectedElement(c, "optFitforDuty", {0, 1, 2}), -1);
         }},
        {"01/01/1900 is no release date", {{"isReleased", "N"}, {"ReleasedDate", QDateTime(QDate(1900, 1, 1), QTime(0, 0))}},
         [](QWidget *, QWidget *c) {
             // The 1900-01-01 date loads as no date rather than as a release.
             EXPECT_EQ(v(c, "chkReleased").toInt(), 0);
             EXPECT_EQ(v(c, "dtpReleaseDate").toDate(), noDate());
         }},
        {"a stored release date shows", {{"isReleased", "Y"}, {"ReleasedDate", QDateTime(QDate(2026, 1, 15), QTime(0, 0))}},
         [](QWidget *, QWidget *c) {
             EXPECT_EQ(v(c, "chkReleased").toInt(), 1);
             EXPECT_EQ(v(c, "dtpReleaseDate").toDate(), QDate(2026, 1, 15));
         }},
        {"an unknown examiner keeps the code and shows no name", {{"Examiner", "ZZZ"}},
         [](QWidget *, QWidget *c) {
             // The code is kept, and the name box is emptied because no user matches.
             EXPECT_EQ(controls::text(c, "txtECode"), "ZZZ");
             EXPECT_EQ(controls::text(c, "txtExaminer"), "");
         }},
        {"a findings text is shown as stored", {{"ECGFindings", "n/a"}, {"CBCFindings", " N "}},
         [](QWidget *, QWidget *c) {
             // A findings text other than a code selects optECG_1 and shows the text; " N "
             // selects optCBC_0.
             EXPECT_TRUE(v(c, "optECG_1").toBool());
             EXPECT_EQ(controls::text(c, "txtECGFindings"), "n/a");
             EXPECT_TRUE(v(c, "optCBC_0").toBool());
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from A's full examination, so any control the load leaves alone would
        // still show A's value.
        pick(A);  // the pages hold a full examination before each
        // Each case gets a new idnum, HW1, HW2 and so on, so rows never clash.
        const QString id = QStringLiteral("HW%1").arg(++n);
        // Only HospNum, idnum and the case's columns are written, so every other column keeps its
        // table default.
        QStringList names{"HospNum", "idnum"}, marks{"?", "?"};
        QVariantList values{QStringLiteral("100001"), id};
        for (auto it = c.columns.begin(); it != c.columns.end(); ++it) {
            names << it.key();
            marks << "?";
            values << it.value();
        }
        // Values are bound through ? marks; the column names come from the test's own table.
        db().exec(QStringLiteral("INSERT INTO REGISTER.tbPhysicalExamination (%1) VALUES (%2)").arg(names.join(", "), marks.join(", ")),
                  values);
        Globals_LoadPhysicalExam(id);
        c.check(page1(), page2());
    }
}

// The companion's hemoglobin box once took typing and dropped it: it is
// stored in a column of its own, which an older file gets on upgrade.
TEST_P(SaveLoadTest, TheHemoglobinTypedIsStoredAndShownAgain)
{
    pick(A);
    // Typed key by key, the way a user enters it; the unit text is stored as typed.
    QTest::keyClicks(controls::find(page2(), "txtCBC"), "13.8 g/dL");
    controls::setText(page2(), "txtHCT", "0.45");
    saveExpecting(kSaved);
    // The typed values land in the HGB and HCT columns.
    EXPECT_EQ(row(A.idNum).text("HGB"), "13.8 g/dL");
    EXPECT_EQ(row(A.idNum).text("HCT"), "0.45");

    Forms::instance().unloadAll();
    Globals_LoadPhysicalExam(A.idNum);
    // Shown again after the pages are rebuilt from the stored row.
    EXPECT_EQ(controls::text(page2(), "txtCBC"), "13.8 g/dL");
    EXPECT_EQ(controls::text(page2(), "txtHCT"), "0.45");
}

TEST_P(SaveLoadTest, AMissingColumnIsAddedWithItsTypeAndTheNextSaveStoresEverything)
{
    // A database from before these columns.
    db().exec(QStringLiteral("ALTER TABLE REGISTER.tbPhysicalExamination DROP COLUMN Glasses"));
    // Two columns are dropped, so the first save meets both missing.
    db().exec(QStringLiteral("ALTER TABLE REGISTER.tbPhysicalExamination DROP COLUMN ValidityDate"));
    pick(A);
    fill();

    // The first save adds the missing columns and reports failure instead of writing.
    saveExpecting(kNotSaved);
    // Nothing of a save that said "NOT saved" is stored.
    EXPECT_EQ(rows(), 0);
    // The checks use lower-case names, the form columnNames reports them in.
    const QStringList columns = db().dialect().columnNames(db(), "REGISTER", "tbPhysicalExamination");
    EXPECT_TRUE(columns.contains("glasses"));
    EXPECT_TRUE(columns.contains("validitydate"));
    // One log row per added column; sorted by message, the Glasses row comes before the
    // ValidityDate row.
    const Recordset log = db().query(QStringLiteral("SELECT Message FROM PASSWORD.tbPasswordLog ORDER BY Message"));
    ASSERT_EQ(log.recordCount(), 2);
    EXPECT_TRUE(log.textAt(0, "Message").endsWith(" missing Glasses, adding it. try save again later."));
    EXPECT_TRUE(log.textAt(1, "Message").endsWith(" missing ValidityDate, adding it. try save again later."));

    // With the columns present, the same entries save in full.
    saveExpecting(kSaved);
    const Recordset rs = row(A.idNum);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text("Glasses"), "Y");
    // Added as a date column: the date reads back as a date.
    EXPECT_EQ(toDateTime(rs.value("ValidityDate")).date(), QDate(2027, 4, 5));
    EXPECT_EQ(rs.text("SkinFind"), "Mole on the seafarer's left arm");
}

TEST_P(SaveLoadTest, AFailedWriteSaysSoAndStoresNothing)
{
    // Each backend needs its own SQL to make the database refuse writes.
    const bool sqlite = GetParam() == DbConfig::Backend::Sqlite;
    struct Failure {
        const char *what;
        QStringList on, off;
    };
    // Each failure pairs SQL that turns it on with SQL that undoes it, so the following save can
    // succeed.
    const QList<Failure> failures = {
        {"read-only database",
         {sqlite ? "PRAGMA query_only = 1" : "SET default_transaction_read_only = on"},
         {sqlite ? "PRAGMA query_only = 0" : "SET default_transaction_read_only = off"}},
        {"a value the table refuses",
         {sqlite ? "CREATE TRIGGER REGISTER.trgRefuse BEFORE UPDATE ON tbPhysicalExamination "
                   "WHEN NEW.SkinFind = 'refused' BEGIN SELECT RAISE(ABORT, 'value refused'); END"
                 : "ALTER TABLE REGISTER.tbPhysicalExamination ADD CONSTRAINT ckRefuse CHECK (SkinFind <> 'refused')"},
         {sqlite ? "DROP TRIGGER REGISTER.trgRefuse" : "ALTER TABLE REGISTER.tbPhysicalExamination DROP CONSTRAINT ckRefuse"}},
    };
    for (const Failure &f : failures) {
        // Each failure is tried against a missing row and against a stored one.
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(f.what) + (existing ? ", stored row" : ", new row"));
            db().exec(QStringLiteral("DELETE FROM REGISTER.tbPhysicalExamination"));
            pick(A);
            fill();
            // With existing set, a first save stores the row the failing save then tries to
            // change.
            if (existing)
                saveExpecting(kSaved);
            controls::setText(page1(), "txtSkinFind", "refused");
            for (const QString &sql : f.on)
                db().exec(sql);
            {
                RecordedMessages messages;
                controls::click(page1(), "cmdSave");
                // Exactly one critical message is shown; its text is kNotSaved, a newline, then
                // the database's reason.
                ASSERT_EQ(messages.shown.size(), 1);
                EXPECT_TRUE(messages.shown.at(0).text.startsWith(kNotSaved + "\n")) << messages.shown.at(0).text.toStdString();
                EXPECT_GT(messages.shown.at(0).text.size(), kNotSaved.size() + 1) << "the reason is given";
                EXPECT_EQ(messages.shown.at(0).title, kTitle);
                EXPECT_EQ(messages.shown.at(0).icon, MsgIcon::Critical);
            }
            // No transaction is left open after the failure.
            EXPECT_FALSE(db().inTransaction());
            for (const QString &sql : f.off)
                db().exec(sql);
            // A failed save leaves the stored row as it was, or adds none.
            if (existing)
                EXPECT_EQ(row(A.idNum).text("SkinFind"), "Mole on the seafarer's left arm");
            else
                EXPECT_EQ(rows(), 0);
            // The shared record was left closed: the next save goes through.
            controls::setText(page1(), "txtSkinFind", "accepted");
            // With the failure undone, the save succeeds at once.
            saveExpecting(kSaved);
            EXPECT_EQ(row(A.idNum).text("SkinFind"), "accepted");
        }
    }
}

// What other readers of the row rely on: an untouched save stores the empty
// text for every unanswered text, code and group, and null only where no
// release was made.
TEST_P(SaveLoadTest, AnUntouchedSaveStoresTheEmptyTextNotNull)
{
    // A save with nothing typed, right after the pick.
    pick(A);
    saveExpecting(kSaved);
    const Recordset stored = row(A.idNum);
    ASSERT_EQ(stored.recordCount(), 1);
    QStringList nulls;
    for (const QString &column : server::records::physicalExamination().columnNames())
        if (stored.isNull(column))
            nulls << column;
    // ReleasedDate is the only null column; every other column holds a value, mostly the empty
    // text.
    EXPECT_EQ(nulls, QStringList{QStringLiteral("ReleasedDate")});
    for (const char *empty : {"XrayType", "XrayFindings", "Summary1", "FitForDuty", "RestrictionCode", "RestrictionDesc",
                              "Restrictionvalue", "Back", "BackFind", "Remarks"})
        EXPECT_EQ(stored.text(QString::fromLatin1(empty)), QString()) << empty;

    // Rows stored with nulls by an earlier save still load.
    db().exec(QStringLiteral("UPDATE REGISTER.tbPhysicalExamination SET XrayFindings = NULL, Back = NULL WHERE idnum = ?"),
              {A.idNum});
    // Picking B and then A again forces A's row to reload with its new nulls.
    pick(B);
    pick(A);
    // A null XrayFindings loads as no choice, -1.
    EXPECT_EQ(fields::selectedElement(page2(), QStringLiteral("optXrayFind"), {0, 1, 2}), -1);
}

TEST_P(SaveLoadTest, AnEmptyRegistrationNumberIsRefused)
{
    // Page 1 opened without an examinee (its own "Result Entry" or a failed load).
    page1()->showModeless();
    // Text typed with no examinee loaded must still be there after the refusals.
    controls::setText(page1(), "txtSkinFind", "typed");
    {
        ScriptedMessages script;
        // Save and Print are each refused with the same message, one after the other.
        script.expect(kNoNumber, kTitle, MsgResult::OK).expect(kNoNumber, kTitle, MsgResult::OK);
        controls::click(page1(), "cmdSave");
        controls::click(page1(), "cmdPrint");
    }
    {
        ScriptedMessages script;
        script.expect(kNoNumber, kTitle, MsgResult::OK);
        // Print Only is refused the same way.
        controls::click(page1(), "cmdPrintOnly");
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(controls::text(page1(), "txtSkinFind"), "typed") << "nothing typed is lost";
}

TEST_P(SaveLoadTest, OnlyAUserWithTheReleaseRightChangesTheRelease)
{
    struct Case {
        const char *what;
        bool storedReleased;    // saved first by a user with the right
        const char *user;
        int tick;               // -1: leave the box as loaded
        bool refused;
        const char *isReleased;
        QDate releasedDate;
    };
    const QDate stored(2026, 12, 10);
    // Each case stores a first state as DOC, then saves again as the listed user with the box
    // ticked, unticked, or left as loaded.
    const QList<Case> cases = {
        {"the right releases", false, "DOC", 1, false, "Y", QDate::currentDate()},
        {"without the right nothing is released", false, "CLK", 1, true, "N", {}},
        {"without the right an unchanged release stays", true, "CLK", -1, false, "Y", stored},
        {"without the right a release cannot be taken back", true, "CLK", 0, true, "Y", stored},
        {"without the right an unreleased result stays so", false, "CLK", 0, false, "N", {}},
        {"the right takes a release back", true, "DOC", 0, false, "N", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM REGISTER.tbPhysicalExamination"));
        logIn("DOC");
        pick(A);
        fill();
        // The first save, made as DOC, sets the stored release state.
        controls::setValue(page2(), "chkReleased", c.storedReleased ? 1 : 0);
        if (c.storedReleased)
            controls::setValue(page2(), "dtpReleaseDate", stored);
        saveExpecting(kSaved);

        // Switches user before picking, so the load and the save belong to that user.
        logIn(QString::fromLatin1(c.user));
        pick(A);
        if (c.tick >= 0)
            controls::setValue(page2(), "chkReleased", c.tick);
        {
            ScriptedMessages script;
            // A refused change shows its message first, then the save goes on and shows "saved".
            if (c.refused)
                script.expect(kReleaseRefused, kTitle, MsgResult::OK);
            script.expect(kSaved, kTitle, MsgResult::OK);
            controls::click(page1(), "cmdSave");
        }
        const Recordset rs = row(A.idNum);
        EXPECT_EQ(rs.text("isReleased"), c.isReleased);
        // An empty expected date matches a null column, and a refused release keeps the stored
        // date.
        EXPECT_EQ(toDateTime(rs.value("ReleasedDate")).date(), c.releasedDate);
        // Only the release is held back; the rest of the entry is stored.
        EXPECT_EQ(rs.text("SkinFind"), "Mole on the seafarer's left arm") << "the rest is saved";
    }
}

TEST_P(SaveLoadTest, AfterAFailedLoadASaveCannotWriteThePreviousExamineesRow)
{
    pick(A);
    fill();
    saveExpecting(kSaved);

    // Renaming the table makes loading B fail.
    db().exec(QStringLiteral("ALTER TABLE REGISTER.tbPhysicalExamination RENAME TO tbPhysicalExaminationOld"));
    // Dropping the prepared statements makes the next queries see the rename.
    db().forgetPreparedStatements();
    {
        RecordedMessages messages;
        Globals_LoadPhysicalExam(B.idNum);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown.at(0).text.startsWith("The examination of registration number 500002B could not be opened.\n"))
            << messages.shown.at(0).text.toStdString();
        // The failed load reports one critical message naming the number it tried.
        EXPECT_EQ(messages.shown.at(0).icon, MsgIcon::Critical);
    }
    db().exec(QStringLiteral("ALTER TABLE REGISTER.tbPhysicalExaminationOld RENAME TO tbPhysicalExamination"));
    // The table is back, so a save would find A's row if the window still held A's number.
    db().forgetPreparedStatements();
    // The failed load emptied the keys and entries rather than leaving A's shown.
    for (const char *box : {"txtIDNum", "txtHospNo", "txtSname", "txtSkinFind"})
        EXPECT_EQ(controls::text(page1(), box), QString()) << box;

    controls::setText(page1(), "txtSkinFind", "typed after the failed load");
    // With no number shown, the save is refused and A's row is untouched.
    saveExpecting(kNoNumber);
    EXPECT_EQ(row(A.idNum).text("SkinFind"), "Mole on the seafarer's left arm");
    EXPECT_EQ(rows(), 1);
}

// Runs every SaveLoadTest once for each backend.
INSTANTIATE_TEST_SUITE_P(Backends, SaveLoadTest, testing::ValuesIn(testBackends()), backendName);

// On a server of the test's own, which the test holds and stops.
class SaveLoadOnOwnServer : protected OnOwnServer, public SaveLoadTest {};

// An examination whose commit the link cut, stored by the server: its
// window saved again once the server is back stores nothing twice and is
// as after that save (the revision it stored taken as its own), never
// refused as stored at another workstation; another patient's examination
// saved meanwhile in another window goes on, told what became of the first.
TEST_P(SaveLoadOnOwnServer, AnExaminationStoredAfterAllIsTheWindowsOwnSave)
{
    // The test needs a PostgreSQL server it controls, and skips when none is set up.
    if (!server.running())
        GTEST_SKIP() << "no PostgreSQL server wanted";
    // The general exam's forms are registered so frmPhyExam exists as the second window.
    general_exam::registerForms();
    const QString description =
        QStringLiteral("Physical Examination - Result Entry of DELA CRUZ, JUAN SANTOS (ID No. 500001B)");
    pick(A);
    fill();
    // Shortens how long the save waits to learn a cut commit's outcome.
    Database::setCommitOutcomeWaitMs(500);
    {
        ScriptedMessages script;
        script.expectStart("The connection to the database server broke while a save was being committed");
        // Commits are held, and the helper thread halts the server while one is held, so the
        // click's commit loses its link.
        OwnServer::holdCommits(db());
        std::thread halt = server.cutWhileHeld(QStringLiteral("halt"));
        controls::click(page1(), "cmdSave");
        // The thread is joined before the script is checked, so the halt has finished.
        halt.join();
        EXPECT_TRUE(script.done());
        // The message names the examination it concerns, as description in parentheses.
        EXPECT_TRUE(script.shown().value(0).contains(QLatin1Char('(') + description + QLatin1Char(')')))
            << script.shown().value(0).toStdString();
    }
    // The outcome is unknown, so the window takes no revision.
    EXPECT_EQ(app::openedRevision(page1()), "") << "not known: the window is as it was";
    // The server resumes, and the stored outcome can now be read.
    server.control(QStringLiteral("resume"));

    // The P.E. entry of another patient, in its own window.
    Form *other = Forms::instance().form(QStringLiteral("frmPhyExam"));
    const char *boxes[] = {"txtSname", "txtFname", "txtHospNo", "txtIDNum", "txtCode"};
    const QString cells[] = {B.last, B.first, B.hospNum, B.idNum, QStringLiteral("AR-1001")};
    for (int i = 0; i < 5; ++i)
        controls::setText(other, QString::fromLatin1(boxes[i]), cells[i]);
    {
        ScriptedMessages script;
        // Before saving, the other window reports the earlier examination as stored under "Earlier
        // save", then shows its own "saved" titled "Message".
        script.expectStart(description + QStringLiteral(": stored."));
        script.expect(kSaved, QStringLiteral("Message"), MsgResult::OK);
        controls::click(other, "cmdSave");
        EXPECT_TRUE(script.done());
        EXPECT_EQ(script.titles().value(0), "Earlier save");
    }
    // Only the other patient's result row is written.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Vestrel.tbVestrelPEResult WHERE IDNum = ?", {B.idNum}).toInt(), 1);

    // The first window saved again: its own save, stored once.
    EXPECT_EQ(rows(), 1);
    // A save again; the earlier commit did store the row.
    saveExpecting(kSaved);
    EXPECT_EQ(rows(), 1);
    // The revision is still 1, and the window now takes it as its own, so no second row and no
    // refusal follow.
    EXPECT_EQ(row(A.idNum).text("Revision"), "1");
    EXPECT_EQ(app::openedRevision(page1()), "1");
    // The next save stores the change over its own row.
    controls::setText(page1(), "txtSkinFind", "Healed");
    saveExpecting(kSaved);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(row(A.idNum).text("SkinFind"), "Healed");
    // The change is written over the same row, and its revision goes to 2.
    EXPECT_EQ(row(A.idNum).text("Revision"), "2");
}

// Uses only the last backend testBackends() lists.
INSTANTIATE_TEST_SUITE_P(Backends, SaveLoadOnOwnServer, testing::Values(testBackends().back()), backendName);

}  // namespace tst_saveload
