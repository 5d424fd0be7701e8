/*
 * Checks the three examination-result windows, once for each database backend from testBackends().
 * It covers how each window opens, how its findings boxes lock and unlock, and how its release
 * option reacts to clicks. It also covers how seafarer::fillFromEarlierResult writes a stored row
 * into the physical page and into whichever companion the exam-form slot names. The fixture
 * empties the Forms registry before each test, then registers every form and binds the slots, and
 * empties it again afterwards. Windows open modeless so the test body keeps running while they
 * show, and ScriptedMessages answers any modal dialog a load raises.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Groups.h"
#include "seafarer/LoadEarlierResult.h"
#include "seafarer/frmExaminationSeamens3.h"
#include "suite/CurrentUser.h"
#include "support/Printers.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_companions {

using namespace platform;
using platform::fields::isLocked;

namespace {

// The sentinel date the windows show for an unset release or validity date; every no-date check
// compares against it.
const QDate kNoDate(1900, 1, 1);

// The selected element of a group among 0 to `last`, -1 for none; -2 when the group is absent.
int selected(QWidget *w, const QString &base, int last = 3)
{
    bool any = false;
    // A missing element is skipped instead of ending the scan, so a group with a gap (optECG
    // lacking element 3 in frmExaminationSeamens3) is still read through `last`; the first checked
    // element wins.
    for (int e = 0; e <= last; ++e)
        if (auto *b = qobject_cast<QAbstractButton *>(controls::find(w, controls::indexedName(base, e)))) {
            any = true;
            if (b->isChecked())
                return e;
        }
    // `any` separates a group that exists with nothing checked (-1) from one with no element 0 to
    // `last` at all (-2), which frmExaminationSeamens2 expects for optXray.
    return any ? -1 : -2;
}

// Each TEST_P runs once per backend; the TestDatabase member is built from that backend when the
// fixture is constructed, before SetUp.
class CompanionsTest : public testing::TestWithParam<platform::DbConfig::Backend> {
protected:
    void SetUp() override
    {
        // Resetting before registering gives registration an empty registry; the user is then
        // logged in with empty name and password, so a test needing a user logs one in itself.
        Forms::instance().reset();
        registerAllForms();
        bindFormSlots(true);
        suite::currentUser().setLoggedIn(QString(), QString());
    }
    void TearDown() override { Forms::instance().reset(); }

    // Shows the window without blocking so the test can go on inspecting and clicking it.
    Form *open(const QString &name)
    {
        Form *w = Forms::instance().form(name);
        w->showModeless();
        return w;
    }

    TestDatabase t{GetParam()};
    // Holds answers to modal dialogs scripted with onModal; done() reports whether the scripted
    // ones came up.
    ScriptedMessages script;
};

}  // namespace

TEST_P(CompanionsTest, EachCompanionOpensInItsOwnState)
{
    // One window's expected opening: `groups` pairs a group base name with what selected() should
    // return, `absent` names controls the window lacks, `neverShown` names controls it has but
    // keeps hidden.
    struct Opening {
        const char *window;
        QList<QPair<const char *, int>> groups;  // selected element; -1 none, -2 absent
        QStringList absent;
        QStringList neverShown;
        QString release;  // the release control and its caption
    };
    // Opening selections shared by the two earlier windows, in order, so index 1 is optXray.
    const QList<QPair<const char *, int>> earlier = {
        {"optXrayFind", 0}, {"optXray", 0}, {"optECG", 0},    {"optCBC", 0},         {"optUrinalysis", 0},
        {"optStool", 1},    {"optVDRL", 1}, {"optHepa", 2},   {"optAids", 2},        {"optPsycho", 2},
        {"optDrug", 2},     {"optRestrictions", 1},           {"optFitforDuty", 0}};
    auto withoutXrayView = earlier;
    // frmExaminationSeamens2 has no optXray elements, so only that entry changes, to -2.
    withoutXrayView[1].second = -2;
    // The live window opens with every group unselected and uses chkReleased, while the earlier
    // two use optRelease with differing captions.
    const QList<Opening> openings = {
        {"frmExaminationSeamens3",
         {{"optXrayFind", -1}, {"optXray", -1}, {"optECG", -1}, {"optCBC", -1}, {"optUrinalysis", -1}, {"optStool", -1},
          {"optVDRL", -1}, {"optHepa", -1}, {"optAids", -1}, {"optPsycho", -1}, {"optDrug", -1}, {"optRestrictions", -1},
          {"optFitforDuty", -1}},
         {"optRelease", "txtUrine", "optECG_3", "optVDRL_3"},
         {},
         "chkReleased Released"},
        {"frmExaminationSeamens",
         earlier,
         {"optXrayFind_2", "optCBC_2", "optUrinalysis_2", "optStool_2", "optVDRL_2", "chkReleased"},
         {"optECG_2", "optVDRL_3", "optHepa_3", "optAids_3"},
         "optRelease Release"},
        {"frmExaminationSeamens2",
         withoutXrayView,
         {"txtXrayNum", "optXray_0", "optVDRL_2", "chkReleased"},
         {},
         "optRelease Released"},
    };
    for (const Opening &o : openings) {
        SCOPED_TRACE(o.window);
        Form *w = open(QString::fromLatin1(o.window));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Examination Result Entry"));
        for (const auto &[group, element] : o.groups)
            EXPECT_EQ(selected(w, QString::fromLatin1(group)), element) << group;
        // optDRes is scanned over elements 0 to 19 and optFitService over 0 to 7; the earlier
        // windows open on optDRes element 0, the live one on none, and all three on optFitService
        // element 0.
        const bool earlierOne = o.window != QLatin1String("frmExaminationSeamens3");
        EXPECT_EQ(selected(w, "optDRes", 19), earlierOne ? 0 : -1) << "No solo watchkeeping";
        EXPECT_EQ(selected(w, "optFitService", 7), 0) << "FIT for deck service";
        EXPECT_TRUE(controls::find(w, "Frame2")->isEnabled());
        for (const char *box : {"txtSpecifyNotWeiht", "txtSpecifyPG", "txtSpecifyNotWork", "txtSpecifyMiles", "txtCoastalWater",
                                "txtSpecifyNeeds"})
            EXPECT_TRUE(isLocked(controls::find(w, box))) << box;
        for (const QString &name : o.absent)
            EXPECT_EQ(controls::find(w, name), nullptr) << name.toStdString();
        // isVisibleTo is judged against the window, so a control counts as hidden while the window
        // itself is on screen.
        for (const QString &name : o.neverShown)
            EXPECT_FALSE(controls::find(w, name)->isVisibleTo(w)) << name.toStdString();
        // Splits at the single space, e.g. "chkReleased Released" gives the name "chkReleased" and
        // caption "Released", so a caption cannot contain a space.
        const QStringList release = o.release.split(' ');
        auto *releaseControl = qobject_cast<QAbstractButton *>(controls::find(w, release.at(0)));
        // An ASSERT failure returns from the whole test, skipping the later windows and the tab
        // check.
        ASSERT_NE(releaseControl, nullptr);
        EXPECT_EQ(releaseControl->text(), release.at(1));
        EXPECT_FALSE(releaseControl->isChecked());
        // Both dates open at the sentinel, and the release date stays disabled until a release is
        // set.
        EXPECT_EQ(controls::value(w, "dtpReleaseDate"), QVariant(kNoDate));
        EXPECT_FALSE(controls::find(w, "dtpReleaseDate")->isEnabled());
        EXPECT_EQ(controls::value(w, "dtValidityDate"), QVariant(kNoDate));
    }
    // The second opens on its restrictions.
    auto *tabs = open("frmExaminationSeamens2")->findChild<QTabWidget *>("SSTab1");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Restrictions"));
}

TEST_P(CompanionsTest, TheStoolAndEcgBoxesOpenUnderTheirOwnFindingsElement)
{
    // `opens` is the element whose click unlocks the box and `closes` the one that locks and
    // empties it; the indices differ per window.
    struct Case {
        const char *window;
        const char *group;
        const char *box;
        int opens;
        int closes;
    };
    const Case cases[] = {
        {"frmExaminationSeamens", "optStool", "txtStool", 0, 1},   // "Positive" opens, "Normal" closes
        {"frmExaminationSeamens2", "optStool", "txtStool", 0, 2},  // "N/A" closes
        {"frmExaminationSeamens3", "optStool", "txtStool", 1, 0},  // the live one's "Significant Findings"
        {"frmExaminationSeamens", "optECG", "txtECGFindings", 1, 3},  // its visible "N/A" is element 3
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.group);
        Form *w = open(QString::fromLatin1(c.window));
        auto *box = controls::find(w, c.box);
        controls::click(w, controls::indexedName(c.group, c.opens));
        EXPECT_FALSE(isLocked(box));
        // The closing click must also remove this text, not just lock the box.
        controls::setText(w, c.box, QStringLiteral("ova seen"));
        controls::click(w, controls::indexedName(c.group, c.closes));
        EXPECT_TRUE(isLocked(box));
        EXPECT_EQ(controls::text(w, c.box), QString());
        // Each case ends by unloading every window, so a later case naming the same window starts
        // from unloaded windows.
        Forms::instance().unloadAll();
    }
    // The single-line stool box holds thirty characters.
    auto *stool = qobject_cast<QLineEdit *>(controls::find(open("frmExaminationSeamens"), "txtStool"));
    ASSERT_NE(stool, nullptr);
    EXPECT_EQ(platform::fields::typingLimit(stool), 30);
}

TEST_P(CompanionsTest, AClickSelectsTheReleaseAndOnlyADoubleClickClearsIt)
{
    // Only E100 gets a password row, with Right_Code1 set, and only E100 is expected to get an
    // enabled release date.
    t.db().exec(QStringLiteral("INSERT INTO PASSWORD.tbpasswordmain (EmployeeID, LastName, Right_Code1, Right_Code2) "
                               "VALUES (?, ?, ?, ?)"),
                {"E100", "TEST", "S", ""});
    // Two windows times two users gives four runs, each logging its user in before opening.
    for (const char *window : {"frmExaminationSeamens", "frmExaminationSeamens2"})
        for (const char *user : {"E100", "E300"}) {
            SCOPED_TRACE(std::string(window) + " " + user);
            suite::currentUser().setLoggedIn(QString::fromLatin1(user), QStringLiteral("TEST"));
            Form *w = open(QString::fromLatin1(window));
            auto *release = qobject_cast<QAbstractButton *>(controls::find(w, "optRelease"));
            QWidget *date = controls::find(w, "dtpReleaseDate");
            // Where the window has SSTab1, tab index 2 is made current before the clicks.
            if (auto *tabs = w->findChild<QTabWidget *>("SSTab1"))
                tabs->setCurrentIndex(2);
            const QPoint indicator(6, release->height() / 2);  // the label's text ends short of the option's width
            // The first click sets the release and writes today's date.
            QTest::mouseClick(release, Qt::LeftButton, {}, indicator);
            EXPECT_TRUE(release->isChecked());
            EXPECT_EQ(controls::value(w, "dtpReleaseDate"), QVariant(QDate::currentDate()));
            EXPECT_EQ(date->isEnabled(), QLatin1String(user) == QLatin1String("E100")) << "the release right opens the date";
            // A second single click leaves it set; only the double click clears it, returns the
            // date to the sentinel and disables it.
            QTest::mouseClick(release, Qt::LeftButton, {}, indicator);
            EXPECT_TRUE(release->isChecked()) << "a click never clears it";
            QTest::mouseDClick(release, Qt::LeftButton, {}, indicator);
            EXPECT_FALSE(release->isChecked());
            EXPECT_EQ(controls::value(w, "dtpReleaseDate"), QVariant(kNoDate));
            EXPECT_FALSE(date->isEnabled());
            Forms::instance().unloadAll();
        }
}

// The earlier loader's page 2, with the first companion and with the live
// one in the slot: each row writes what its column says, and a control the
// live companion lacks (txtUrine, optRelease, optECG element 3) is skipped.
TEST_P(CompanionsTest, TheEarlierLoaderReadsEachColumnAsTheFirstCompanionDid)
{
    using Expected = QList<QPair<const char *, QVariant>>;
    // `first` holds the values expected with frmExaminationSeamens in the slot; a non-empty `live`
    // replaces it for frmExaminationSeamens3.
    struct Case {
        const char *what;
        QVariantMap row;
        Expected first;
        Expected live;  // empty: as the first
    };
    // A default QVariant stands for a NULL column.
    const QVariant null;
    // The cases pin comparison rules. Stool " N " is trimmed and reads as normal, while VDRL "R "
    // is compared as stored and selects element 1. FitService " 3" or "8" leave element 0, and a
    // date with blanks is trimmed and read month first. The live window lacks optECG_3, txtUrine
    // and optRelease, so ECG "O" selects nothing there and chkReleased stays 0 while the date is
    // still written.
    const QList<Case> cases = {
        {"X-ray null", {{"XrayFindings", null}}, {{"optXrayFind_1", true}, {"txtXrayFind", ""}}, {}},
        {"X-ray normal", {{"XrayFindings", "N"}}, {{"optXrayFind_0", true}, {"txtXrayFind", ""}}, {}},
        {"ECG not applicable", {{"ECGFindings", "O"}}, {{"optECG_3", true}, {"txtECGFindings", ""}},
         {{"optECG_0", false}, {"optECG_1", false}, {"optECG_2", false}}},
        {"ECG n/a is a finding", {{"ECGFindings", "n/a"}}, {{"optECG_1", true}, {"txtECGFindings", "n/a"}}, {}},
        {"stool normal, trimmed", {{"StoolFindings", " N "}}, {{"optStool_1", true}, {"txtStool", ""}}, {}},
        {"VDRL as stored", {{"VDRLFindings", "R "}}, {{"optVDRL_1", true}, {"optVDRL_0", false}}, {}},
        {"VDRL reactive", {{"VDRLFindings", "R"}}, {{"optVDRL_0", true}}, {}},
        {"hepatitis unknown", {{"HepaFindings", "X"}, {"AidsFindings", "N"}}, {{"optHepa_2", true}, {"optAids_1", true}}, {}},
        {"fit to work", {{"FitForDuty", "E"}, {"DrugFindings", null}}, {{"optFitforDuty_2", true}, {"optDrug_2", true}}, {}},
        {"fitness empty", {{"FitForDuty", ""}, {"PsychoFindings", "2"}}, {{"optFitforDuty_2", true}, {"optPsycho_1", true}}, {}},
        {"fit-service out of range", {{"FitService", "8"}}, {{"optFitService_0", true}}, {}},
        {"fit-service with a blank", {{"FitService", " 3"}}, {{"optFitService_0", true}}, {}},
        {"fit-service", {{"FitService", "6"}}, {{"optFitService_6", true}}, {}},
        {"restriction 14", {{"RestrictionCode", "14"}, {"RestrictionValue", "12"}, {"RestrictionDesc", "Coastal"}},
         {{"optDRes_14", true}, {"txtCoastalWater", "12"}}, {}},
        {"restriction 19", {{"RestrictionCode", "19"}, {"RestrictionValue", "x"}, {"RestrictionDesc", "Wheelchair access"}},
         {{"optDRes_19", true}, {"txtSpecifyNeeds", "Wheelchair access"}}, {}},
        {"restriction 07", {{"RestrictionCode", "07"}, {"RestrictionValue", "20"}},
         {{"optDRes_0", true}, {"optDRes_7", false}, {"txtSpecifyNotWeiht", ""}},
         {{"optDRes_0", false}, {"optDRes_7", false}, {"txtSpecifyNotWeiht", ""}}},
        {"not released", {{"DateReleased", "1/1/1900"}}, {{"optRelease", false}, {"dtpReleaseDate", kNoDate}},
         {{"chkReleased", 0}, {"dtpReleaseDate", kNoDate}}},
        {"released", {{"DateReleased", " 12/05/2026 "}}, {{"optRelease", true}, {"dtpReleaseDate", QDate(2026, 12, 5)}},
         {{"chkReleased", 0}, {"dtpReleaseDate", QDate(2026, 12, 5)}}},
        {"urine normal", {{"UrineFindings", "N"}}, {{"txtUrine", "N"}, {"optUrinalysis_0", true}},
         {{"optUrinalysis_0", true}}},
        {"urine finding", {{"UrineFindings", "Protein +"}},
         {{"txtUrine", "Protein +"}, {"optUrinalysis_1", true}, {"txtUrinalysisFindings", "Protein +"}},
         {{"optUrinalysis_1", true}, {"txtUrinalysisFindings", "Protein +"}}},
        {"validity", {{"ValidityDate2", null}, {"XrayNum", "X-77"}}, {{"dtValidityDate", kNoDate}, {"txtXrayNum", "X-77"}}, {}},
        {"validity date", {{"ValidityDate2", "2027-06-30"}}, {{"dtValidityDate", QDate(2027, 6, 30)}}, {}},
        {"live loader's columns", {{"Summary2", "X"}, {"Recommendation", "UW"}, {"StressTest", "normal"}},
         {{"chkSummary2_1", 1}, {"optRecommend_1", true}, {"txtStress", "normal"}}, {}},
    };
    // Every case runs once with each companion in the exam-form slot.
    for (const char *companion : {"frmExaminationSeamens", "frmExaminationSeamens3"})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(companion) + ": " + c.what);
            // Unloading first means values no case writes, such as optDRes_0 in the restriction 07
            // case, come from the opening state.
            Forms::instance().unloadAll();
            gFormSlots.examForm = QString::fromLatin1(companion);
            // Page 0 is the physical examination form, page 1 the companion.
            const fields::Pages pages{gPhysicalExamForm(), gExamForm()};
            seafarer::fillFromEarlierResult(pages, fields::StoredRow::fromMap(c.row));
            const bool live = companion == QLatin1String("frmExaminationSeamens3");
            for (const auto &[control, value] : (live && !c.live.isEmpty()) ? c.live : c.first)
                EXPECT_EQ(controls::value(pages.at(1), control), value) << control;
        }
}

TEST_P(CompanionsTest, TheEarlierLoaderWritesPageOneAsTheLiveLoaderAndLooksTheExaminerUp)
{
    gFormSlots.examForm = QStringLiteral("frmExaminationSeamens");
    const fields::Pages pages{gPhysicalExamForm(), gExamForm()};
    seafarer::fillFromEarlierResult(pages, fields::StoredRow::fromMap({{"LastName", "O'BRIEN"}, {"Height", "170"},
                                                                       {"Weight", "70"}, {"BMI", "24.2"},
                                                                       {"Rhythm", ""}, {"Examiner", "D001"}}));
    EXPECT_EQ(controls::text(pages.at(0), "txtSname"), QStringLiteral("O'BRIEN"));
    EXPECT_EQ(controls::text(pages.at(0), "txtHt"), QStringLiteral("170"));
    EXPECT_EQ(controls::text(pages.at(0), "txtBMI"), QStringLiteral("24.2"));
    EXPECT_EQ(controls::value(pages.at(0), "optRhythm_1"), QVariant(true));
    // The examiner code goes into txtECode and the name found for it in the test database into
    // txtExaminer.
    EXPECT_EQ(controls::text(pages.at(1), "txtECode"), QStringLiteral("D001"));
    EXPECT_EQ(controls::text(pages.at(1), "txtExaminer"), QStringLiteral("REYES, ANTONIO LIM"));

    // An empty examiner opens the doctors' list in the middle of the load; closing it leaves the boxes.
    Forms::instance().unloadAll();
    // With an empty examiner the loader raises frmCodeSearch modally partway through; the script
    // rejects it when it appears, as a user closing it would.
    script.onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) { d->reject(); });
    seafarer::fillFromEarlierResult({gPhysicalExamForm(), gExamForm()},
                                    fields::StoredRow::fromMap({{"Examiner", ""}, {"DateReleased", "12/05/2026"}}));
    // Confirms the dialog was actually raised and answered.
    EXPECT_TRUE(script.done());
    EXPECT_EQ(controls::text(gExamForm(), "txtExaminer"), QString());
    EXPECT_EQ(controls::value(gExamForm(), "optRelease"), QVariant(true)) << "the writes after it go on";
}

// One instance of each test per backend from testBackends(), named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, CompanionsTest, testing::ValuesIn(testBackends()), backendName);

}  // namespace tst_companions
