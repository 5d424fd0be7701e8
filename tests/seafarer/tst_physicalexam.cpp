#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Groups.h"
#include "seafarer/Module.h"
#include "seafarer/PhysicalExamRecord.h"
#include "seafarer/ReleaseRight.h"
#include "seafarer/frmExaminationSeamens3.h"
#include "seafarer/frmPhysicalExamSeamens.h"
#include "suite/CurrentUser.h"
#include "support/Printers.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_physicalexam {

using namespace platform;
using platform::fields::isLocked;
using platform::fields::selectedElement;

namespace {

// Stands in for the listing dialog: its Select writes the chosen doctor into
// the examiner boxes of the window in gExamForm, as the real one does.
class frmListingStandIn : public Form {
public:
    // The Form gets the listing's registered name, so registry lookups and
    // ScriptedMessages.onModal for "frmListingSeamens" reach this object.
    frmListingStandIn() : Form(QStringLiteral("frmListingSeamens"))
    {
        auto *select = new QPushButton(QStringLiteral("&Select"), this);
        select->setObjectName(QStringLiteral("cmdSelect"));
        (new QVBoxLayout(this))->addWidget(select);
        // The handler copies gListingKind before doing anything else, then writes a fixed code and
        // name into the companion page's examiner boxes and accepts. The caller therefore finds
        // the boxes filled once the modal call returns.
        connect(select, &QPushButton::clicked, this, [this] {
            seenKind = gListingKind;
            controls::setText(gExamForm(), QStringLiteral("txtECode"), QStringLiteral("D002"));
            controls::setText(gExamForm(), QStringLiteral("txtExaminer"), QStringLiteral("CARMEN VILLANUEVA"));
            accept();
        });
    }
    // Empty until Select is clicked; afterwards it holds the kind that was set when the listing
    // was shown.
    QString seenKind;
};

class SeafarerPagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        Forms::instance().reset();
        seafarer::registerForms();
        if (!Forms::instance().isRegistered(QStringLiteral("frmListingSeamens")))
            Forms::instance().registerForm(QStringLiteral("frmListingSeamens"), [] { return new frmListingStandIn; });
        bindFormSlots(true);
        gListingKind.clear();
        // Logging in with an empty ID means the release date stays locked unless a test logs a
        // user in.
        suite::currentUser().setLoggedIn(QString(), QString());
    }
    void TearDown() override
    {
        // The actions are cleared because StoreAndPrintButtonsCallTheirActions installs lambdas
        // that capture its locals by reference; a later call would reach dead objects.
        seafarer::physicalExamActions() = {};
        Forms::instance().reset();
    }

    Form *page1() { return gPhysicalExamForm(); }
    Form *page2() { return gExamForm(); }
    // qobject_cast gives null if the named control exists but is not a QLineEdit, so a wrong name
    // in a table shows up as a crash at the call site.
    QLineEdit *box(QWidget *w, const char *name) { return qobject_cast<QLineEdit *>(controls::require(w, QString::fromLatin1(name))); }
    static QVariant v(QWidget *w, const QString &name) { return controls::value(w, name); }
};

// Values are bound to placeholders, so an ID with a quote such as E'4 is stored as typed. LastName
// is fixed and only the two right codes vary between users.
void addUser(Database &db, const QString &code, const QString &right1, const QString &right2)
{
    db.exec(QStringLiteral("INSERT INTO PASSWORD.tbpasswordmain (EmployeeID, LastName, Right_Code1, Right_Code2) VALUES (?, ?, ?, ?)"),
            {code, QStringLiteral("TEST"), right1, right2});
}

}  // namespace

// selectedElement reports which of the listed element indexes is on, or -1 when none is, as the
// companion tests expect.
TEST_F(SeafarerPagesTest, PhysicalPageOpensWithItsPresets)
{
    Form *p = page1();
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Physical Examination - Result Entry"));
    struct Preset { const char *group; int element; };
    for (const Preset &s : {Preset{"optRhythm", 1}, Preset{"optIDChecked", 0}, Preset{"optColor", 0}, Preset{"optGlasses", 1},
                            Preset{"optHearingRight", 0}, Preset{"optHearingLeft", 0}, Preset{"optHearingAid", 1},
                            Preset{"optSpeech", 0}})
        EXPECT_EQ(selectedElement(p, QString::fromLatin1(s.group), {0, 1}), s.element) << s.group;
    // Every system row starts on its first element with an empty remark box.
    for (const seafarer::SystemRow &row : seafarer::systemRows()) {
        EXPECT_EQ(selectedElement(p, row.group, {0, 1}), 0) << row.group.toStdString();
        EXPECT_TRUE(v(p, row.box).toString().isEmpty());
    }
    // Only one of a pair changes when the other row's element is chosen.
    controls::setValue(p, "optSkin_1", true);
    // Skin moved to element 1 while Head, a separate pair, stays on 0.
    EXPECT_EQ(selectedElement(p, "optSkin", {0, 1}), 1);
    EXPECT_EQ(selectedElement(p, "optHead", {0, 1}), 0);

    // locked is compared with isReadOnly, so a box may be typed into by code even when the user
    // cannot edit it.
    struct Limit { const char *box; int max; bool locked; };
    for (const Limit &l : {Limit{"txtSname", 30, true}, Limit{"txtHospNo", 15, true}, Limit{"txtIDNum", 15, true},
                           Limit{"txtTransNo", 0, true}, Limit{"txtRequestNo", 8, false}, Limit{"txtHt", 8, false},
                           Limit{"txtWt", 5, false}, Limit{"txtBMI", 0, true}, Limit{"txtUNearOS", 3, false},
                           Limit{"txtUNearOD", 6, false}, Limit{"txtUpperL8", 1, false}, Limit{"txtR3000", 3, false},
                           Limit{"txtCHearAS", 3, false}}) {
        EXPECT_EQ(platform::fields::typingLimit(box(p, l.box)), l.max) << l.box;
        EXPECT_EQ(box(p, l.box)->isReadOnly(), l.locked) << l.box;
    }
    // Timer1 exists but starts stopped at 200 ms; TimerOpensTheCompanionOnceAndCloseUnloadsBoth
    // starts it by hand.
    auto *timer = p->findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 200);
    EXPECT_EQ(v(p, "cmdView"), QStringLiteral("&Medical History Entry"));
}

TEST_F(SeafarerPagesTest, BodyMassIndexFollowsHeightAndWeight)
{
    // Height is taken in centimetres: 175 and 70 give 70 / (1.75 × 1.75) = 70 / 3.0625 =
    // 22.857142857142857, which shows as 15 significant digits. 180.5 and 81 give 81 / 3.258025 =
    // 24.8616876788852.
    struct Case { const char *height, *weight, *bmi, *heightAfter, *weightAfter; };
    const Case cases[] = {
        {"175", "70", "22.8571428571429", "175", "70"},
        {"180.5", "81", "24.8616876788852", "180.5", "81"},
        {"1.75", "70", "", "1.75", "70"},  // metres give no index
        {"0", "70", "", "0", "70"},
        {"175", "0", "", "175", "0"},
        {"17'5", "70", "", "", "0"},       // not a number: all three emptied at the first weight digit
    };
    Form *p = page1();
    p->showModeless();
    // Both boxes are emptied first so keystrokes from the previous case do not run on into this
    // one.
    for (const Case &c : cases) {
        controls::setText(p, "txtHt", QString());
        controls::setText(p, "txtWt", QString());
        QTest::keyClicks(box(p, "txtHt"), QString::fromLatin1(c.height));
        QTest::keyClicks(box(p, "txtWt"), QString::fromLatin1(c.weight));
        // In the 17'5 case the first weight digit 7 empties all three boxes and the following 0 is
        // kept, which is why the weight ends as "0".
        EXPECT_EQ(v(p, "txtBMI"), QString::fromLatin1(c.bmi)) << c.height << " / " << c.weight;
        EXPECT_EQ(v(p, "txtHt"), QString::fromLatin1(c.heightAfter));
        EXPECT_EQ(v(p, "txtWt"), QString::fromLatin1(c.weightAfter));
    }
    // The whole index shows, from its first digit.
    controls::setText(p, "txtHt", "175");
    controls::setText(p, "txtWt", "70");
    QLineEdit *bmi = box(p, "txtBMI");
    // The index box must sit at cursor 0 and its text must fit within the contents width minus 8
    // pixels, so no digit is scrolled off either side.
    EXPECT_EQ(bmi->cursorPosition(), 0);
    EXPECT_LE(bmi->fontMetrics().horizontalAdvance(bmi->text()), bmi->contentsRect().width() - 8) << bmi->width();

    // Emptying the weight takes the index away with it.
    controls::setText(p, "txtHt", "175");
    controls::setText(p, "txtWt", "70");
    ASSERT_FALSE(v(p, "txtBMI").toString().isEmpty());
    // Clearing through the widget rather than controls::setText checks that the widget's own
    // text-change path removes the index too.
    box(p, "txtWt")->clear();
    EXPECT_EQ(v(p, "txtBMI"), QString());
}

TEST_F(SeafarerPagesTest, EnterWalksTheVitalSignsPastTheOptionButtons)
{
    Form *p = page1();
    p->showModeless();
    // The window is made active so setFocus takes effect and focusWidget follows each Return.
    QApplication::setActiveWindow(p);
    box(p, "txtHt")->setFocus();
    // The helper types into whatever has focus, so the test follows the focus order instead of
    // naming each box.
    auto typeAndEnter = [&](const char *typed) {
        QTest::keyClicks(p->focusWidget(), QString::fromLatin1(typed));
        QTest::keyClick(p->focusWidget(), Qt::Key_Return);
    };
    for (const char *typed : {"175", "70", "72", "18"})
        typeAndEnter(typed);
    // After height, weight and the next two entries, Return skips the remaining boxes and lands on
    // the rhythm option button.
    EXPECT_EQ(p->focusWidget()->objectName(), QStringLiteral("optRhythm_1"));
    QTest::keyClick(p->focusWidget(), Qt::Key_Return);  // Rhythm left at Normal
    typeAndEnter("120");
    EXPECT_EQ(v(p, "txtBP"), QStringLiteral("120"));
    // Return on the option button moves focus on without changing the rhythm choice.
    EXPECT_EQ(selectedElement(p, QStringLiteral("optRhythm"), {0, 1}), 1);
    typeAndEnter("80");
    EXPECT_EQ(v(p, "txtBPDiastolic"), QStringLiteral("80"));
}

TEST_F(SeafarerPagesTest, HeightAndWeightTakeOnlyNumbersAndTheirMarks)
{
    Form *p = page1();
    p->showModeless();
    // Letters and the minus sign are dropped, while digits, the dot and the apostrophe are let
    // through.
    QTest::keyClicks(box(p, "txtHt"), "1a7B5-");
    EXPECT_EQ(v(p, "txtHt"), QStringLiteral("175"));
    QTest::keyClicks(box(p, "txtWt"), "7x0.5");
    EXPECT_EQ(v(p, "txtWt"), QStringLiteral("70.5"));
    QTest::keyClick(box(p, "txtWt"), Qt::Key_Backspace);
    EXPECT_EQ(v(p, "txtWt"), QStringLiteral("70."));
    // The apostrophe is let in, but the resulting text is not a number, so the height and the
    // index are both emptied.
    QTest::keyClicks(box(p, "txtHt"), "'");  // accepted, and then not a number
    EXPECT_EQ(v(p, "txtHt"), QString());
    EXPECT_EQ(v(p, "txtBMI"), QString());
}

TEST_F(SeafarerPagesTest, TimerOpensTheCompanionOnceAndCloseUnloadsBoth)
{
    Form *p = page1();
    p->showModeless();
    auto *timer = p->findChild<QTimer *>(QStringLiteral("Timer1"));
    timer->start();
    // qWaitFor processes events for up to 2000 ms until the companion is visible. The timer being
    // inactive afterwards shows it fired only once.
    EXPECT_TRUE(QTest::qWaitFor([] { return gExamForm()->isVisible(); }, 2000));
    EXPECT_FALSE(timer->isActive());

    // OK only hides the companion; its contents stay for the save.
    controls::setText(page2(), "txtRemarks", "fit");
    controls::click(page2(), "cmdOk");
    EXPECT_FALSE(page2()->isVisible());
    controls::click(p, "cmdNext");
    EXPECT_TRUE(page2()->isVisible());
    EXPECT_EQ(v(page2(), "txtRemarks"), QStringLiteral("fit"));

    QTest::keyClick(p, Qt::Key_Escape);
    // Flushing deferred deletions lets the registry see both forms unloaded by the Escape.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Forms::instance().isLoaded("frmPhysicalExamSeamens"));
    EXPECT_FALSE(Forms::instance().isLoaded("frmExaminationSeamens3"));
}

TEST_F(SeafarerPagesTest, StoreAndPrintButtonsCallTheirActions)
{
    QStringList called;
    // The save action records the form's objectName to show that the page passes itself as the
    // Form argument.
    seafarer::physicalExamActions().save = [&](Form &f) { called << "save:" + f.objectName(); };
    seafarer::physicalExamActions().saveAndPrint = [&](Form &) { called << "saveAndPrint"; };
    seafarer::physicalExamActions().print = [&](Form &) { called << "print"; };
    Form *p = page1();
    controls::click(p, "cmdSave");
    controls::click(p, "cmdPrint");
    controls::click(p, "cmdPrintOnly");
    EXPECT_EQ(called, (QStringList{"save:frmPhysicalExamSeamens", "saveAndPrint", "print"}));

    // The medical history opens modally, by name.
    Forms::instance().registerForm("frmMedicalHistory", [] { return new Form("frmMedicalHistory"); });
    ScriptedMessages script;
    bool shown = false;
    script.onModal("frmMedicalHistory", [&](QDialog *d) {
        shown = true;
        d->reject();
    });
    controls::click(p, "cmdView");
    EXPECT_TRUE(shown);
}

TEST_F(SeafarerPagesTest, CompanionOpensEmptyButForDeckService)
{
    Form *c = page2();
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Examination Result Entry"));
    // Only the listed element indexes of each group are checked, so gaps such as 4 and 5 in
    // optRecommend are not covered.
    const struct { const char *group; QList<int> elements; } groups[] = {
        {"optXrayFind", {0, 1, 2}}, {"optXray", {0, 1}},  {"optECG", {0, 1, 2}},      {"optVDRL", {0, 1, 2}},
        {"optHepa", {0, 1, 2}},     {"optCBC", {0, 1, 2}}, {"optAids", {0, 1, 2}},    {"optPsycho", {0, 1, 2}},
        {"optUrinalysis", {0, 1, 2}}, {"optDrug", {0, 1, 2}}, {"optStool", {0, 1, 2}}, {"optRestrictions", {0, 1}},
        {"optFitforDuty", {0, 1, 2}}, {"optMedCondition", {0, 1}}, {"optRecommend", {0, 1, 2, 3, 6, 7}},
    };
    for (const auto &g : groups)
        EXPECT_EQ(selectedElement(c, QString::fromLatin1(g.group), g.elements), -1) << g.group;
    // optFitService is the one group preset, on element 0, while the restriction group optDRes
    // starts with nothing chosen.
    EXPECT_EQ(selectedElement(c, "optFitService", {0, 1, 2, 3, 4, 5, 6, 7}), 0);
    EXPECT_EQ(selectedElement(c, "optDRes", QList<int>{0, 7, 12, 19}), -1);
    EXPECT_EQ(v(c, "optDrug_6"), true);  // the hidden drug and alcohol group
    // indexedName builds element names of the form used later, such as chkSummary1_0, for all
    // three rows.
    for (int row = 1; row <= 3; ++row)
        for (int e = 0; e < 2; ++e)
            EXPECT_EQ(v(c, controls::indexedName(QStringLiteral("chkSummary%1").arg(row), e)), 0);
    for (const char *locked : {"txtXrayFind", "txtECGFindings", "txtCBCFindings", "txtUrinalysisFindings", "txtStool",
                               "txtSpecifyNotWeiht", "txtSpecifyPG", "txtSpecifyNotWork", "txtSpecifyMiles",
                               "txtCoastalWater", "txtSpecifyNeeds", "txtECode", "txtExaminer"})
        EXPECT_TRUE(isLocked(controls::find(c, locked))) << locked;
    EXPECT_FALSE(isLocked(controls::find(c, "txtRemarks")));
    EXPECT_EQ(platform::fields::typingLimit(box(c, "txtBT")), 3);
    EXPECT_EQ(platform::fields::typingLimit(box(c, "txtSpecifyNotWeiht")), 3);
    EXPECT_EQ(platform::fields::typingLimit(box(c, "txtLumbo")), 30);
    EXPECT_TRUE(controls::find(c, "Frame2")->isEnabled());
    // Both date pickers start on 1 January 1900. Only the release date is disabled.
    EXPECT_EQ(v(c, "dtpReleaseDate"), QDate(1900, 1, 1));
    EXPECT_FALSE(controls::find(c, "dtpReleaseDate")->isEnabled());
    EXPECT_EQ(v(c, "dtValidityDate"), QDate(1900, 1, 1));
    EXPECT_TRUE(controls::find(c, "dtValidityDate")->isEnabled());
    // The visibility checks need the window shown, since isVisible is false on an unshown widget.
    c->showModeless();
    EXPECT_FALSE(controls::find(c, "cmdPrint2")->isVisible());
    EXPECT_FALSE(controls::find(c, "Frame14")->isVisible());
    EXPECT_FALSE(controls::find(c, "optRecommend_0")->isVisible());
}

TEST_F(SeafarerPagesTest, FindingsBoxOpensOnlyForSignificantFindings)
{
    Form *c = page2();
    c->showModeless();
    const struct { const char *group, *box; } groups[] = {{"optXrayFind", "txtXrayFind"}, {"optECG", "txtECGFindings"},
                                                         {"optCBC", "txtCBCFindings"}, {"optUrinalysis", "txtUrinalysisFindings"},
                                                         {"optStool", "txtStool"}};
    // For each group, element 1 opens its findings box. Element 2 and element 0 each lock the box
    // and empty it, even when text was put in by code.
    for (const auto &g : groups) {
        const QString base = QString::fromLatin1(g.group);
        QWidget *findings = controls::find(c, g.box);
        controls::click(c, base + "_1");
        ASSERT_FALSE(isLocked(findings)) << g.box;
        findings->setFocus();
        QTest::keyClicks(findings, "cardiomegaly");
        EXPECT_EQ(v(c, g.box), QStringLiteral("cardiomegaly")) << g.box;
        controls::click(c, base + "_2");  // N/A
        EXPECT_TRUE(isLocked(findings)) << g.box;
        EXPECT_EQ(v(c, g.box), QString()) << g.box;
        controls::click(c, base + "_1");
        EXPECT_FALSE(isLocked(findings));
        EXPECT_EQ(v(c, g.box), QString());
        controls::setText(c, g.box, "kept");
        controls::click(c, base + "_0");  // the normal choice empties it too
        EXPECT_TRUE(isLocked(findings));
        EXPECT_EQ(v(c, g.box), QString()) << g.box;
    }
    controls::click(c, "optStool_1");
    // Text set by code bypasses the typing limit that applies to keystrokes, so all 40 characters
    // stay.
    controls::setText(c, "txtStool", QString(40, QLatin1Char('s')));
    EXPECT_EQ(v(c, "txtStool").toString().size(), 40) << "a text given by code is kept whole";
}

TEST_F(SeafarerPagesTest, RestrictionChoicesLockAndClearTheirBoxes)
{
    Form *c = page2();
    // Choosing WITH puts the restriction group on "No solo watchkeeping", element 0.
    controls::click(c, "optRestrictions_1");
    EXPECT_EQ(v(c, "optDRes_0"), true);
    // Element 14 is the one that unlocks the coastal-water box.
    controls::click(c, "optDRes_14");
    EXPECT_FALSE(isLocked(controls::find(c, "txtCoastalWater")));
    controls::setText(c, "txtCoastalWater", "12");
    controls::click(c, "optDRes_12");  // another restriction locks and empties the coastal box
    EXPECT_TRUE(isLocked(controls::find(c, "txtCoastalWater")));
    EXPECT_EQ(v(c, "txtCoastalWater"), QString());
    // Element 12 unlocks its own miles box while locking the coastal one.
    EXPECT_FALSE(isLocked(controls::find(c, "txtSpecifyMiles")));

    controls::click(c, "optDRes_14");
    controls::setText(c, "txtCoastalWater", "12");
    controls::click(c, "optRestrictions_0");  // WITHOUT: nothing selected, frame off, box as it was
    EXPECT_EQ(selectedElement(c, "optDRes", {0, 1, 7, 12, 14, 19}), -1);
    EXPECT_FALSE(controls::find(c, "Frame2")->isEnabled());
    EXPECT_EQ(v(c, "txtCoastalWater"), QStringLiteral("12"));
    EXPECT_FALSE(isLocked(controls::find(c, "txtCoastalWater")));

    controls::click(c, "optRestrictions_1");  // WITH again: "No solo watchkeeping", every box locked and empty
    EXPECT_EQ(v(c, "optDRes_0"), true);
    EXPECT_TRUE(controls::find(c, "Frame2")->isEnabled());
    EXPECT_TRUE(isLocked(controls::find(c, "txtCoastalWater")));
    EXPECT_EQ(v(c, "txtCoastalWater"), QString());

    // With "No solo watchkeeping" already chosen, choosing WITH still locks the boxes.
    controls::setValue(c, "optRestrictions_0", true);
    controls::setValue(c, "optDRes_0", true);
    // The box is unlocked directly to give it text that WITH must then clear.
    fields::setLocked(controls::find(c, "txtSpecifyPG"), false);
    controls::setText(c, "txtSpecifyPG", "acids");
    controls::setValue(c, "optRestrictions_1", true);
    EXPECT_TRUE(isLocked(controls::find(c, "txtSpecifyPG")));
    EXPECT_EQ(v(c, "txtSpecifyPG"), QString());
}

TEST_F(SeafarerPagesTest, SummaryRowsAndRecommendationClearTheirPartners)
{
    Form *c = page2();
    // The two boxes of a summary row exclude each other: turning one on clears the other. Turning
    // an on box off leaves both clear, and other rows are untouched.
    controls::click(c, "chkSummary1_1");
    controls::click(c, "chkSummary1_0");
    EXPECT_EQ(v(c, "chkSummary1_0"), 1);
    EXPECT_EQ(v(c, "chkSummary1_1"), 0);
    controls::click(c, "chkSummary1_0");  // both may be clear
    EXPECT_EQ(v(c, "chkSummary1_0"), 0);
    EXPECT_EQ(v(c, "chkSummary1_1"), 0);
    EXPECT_EQ(v(c, "chkSummary2_0"), 0);

    controls::setValue(c, "optRecommend_1", true);
    controls::setValue(c, "OPTSUB1_1", true);
    controls::setValue(c, "optRecommend_0", true);  // FIT drops UNFIT's "for Sea Duty"
    EXPECT_EQ(v(c, "OPTSUB1_1"), false);
    controls::setValue(c, "OPTSUB_1", true);
    controls::setValue(c, "optRecommend_1", true);  // UNFIT drops FIT's sub-choices
    EXPECT_EQ(v(c, "OPTSUB_1"), false);
    controls::setValue(c, "OPTSUB1_1", true);
    controls::setValue(c, "optRecommend_2", true);  // TEMPORARY drops them all
    EXPECT_EQ(v(c, "OPTSUB1_1"), false);
    EXPECT_EQ(v(c, "OPTSUB_0"), false);
}

class ReleaseTest : public SeafarerPagesTest, public testing::WithParamInterface<DbConfig::Backend> {
protected:
    // A fresh TestDatabase is built for each test on the backend given by the parameter.
    TestDatabase t{GetParam()};
};

TEST_P(ReleaseTest, ReleaseDateOpensOnlyForUsersWithTheRight)
{
    addUser(t.db(), "E100", "S", "U");
    addUser(t.db(), "E200", "U", "S");
    addUser(t.db(), "E300", "U", "");
    addUser(t.db(), "E'4", "S", "");
    // The right is granted when either right code is S, as E200 (second code) and E'4 (first code)
    // show. The ID is matched after trimming, while unknown and blank IDs get no right.
    EXPECT_TRUE(seafarer::hasReleaseRight(t.db(), " E200 "));
    EXPECT_TRUE(seafarer::hasReleaseRight(t.db(), "E'4"));
    EXPECT_FALSE(seafarer::hasReleaseRight(t.db(), "E300"));
    EXPECT_FALSE(seafarer::hasReleaseRight(t.db(), "E999"));
    EXPECT_FALSE(seafarer::hasReleaseRight(t.db(), "  "));

    const struct { const char *user; bool opens; } cases[] = {{" E100 ", true}, {"E200", true}, {"E300", false}, {"", false}};
    for (const auto &u : cases) {
        // Unloading all forms gives each user's case a freshly built companion with chkReleased
        // off.
        Forms::instance().unloadAll();
        suite::currentUser().setLoggedIn(QString::fromLatin1(u.user), QStringLiteral("TEST"));
        Form *c = page2();
        controls::click(c, "chkReleased");
        // Checking Released puts today's date in the picker for every user, but only enables it
        // for users holding the right. Unchecking restores 1 January 1900 and disables it.
        EXPECT_EQ(v(c, "dtpReleaseDate"), QDate::currentDate()) << u.user;
        EXPECT_EQ(controls::find(c, "dtpReleaseDate")->isEnabled(), u.opens) << u.user;
        controls::click(c, "chkReleased");
        EXPECT_EQ(v(c, "dtpReleaseDate"), QDate(1900, 1, 1)) << u.user;
        EXPECT_FALSE(controls::find(c, "dtpReleaseDate")->isEnabled()) << u.user;
    }
}

// backendName names each instance after its backend so failures show which database was used.
INSTANTIATE_TEST_SUITE_P(Backends, ReleaseTest, testing::ValuesIn(testBackends()), backendName);

TEST_F(SeafarerPagesTest, ExaminerButtonPicksFromTheListing)
{
    Form *c = page2();
    ScriptedMessages script;
    // When the listing opens modally the script clicks Select, which fills the companion's
    // examiner boxes.
    script.onModal("frmListingSeamens", [](QDialog *d) { controls::click(d, "cmdSelect"); });
    controls::click(c, "cmdExaminer");
    EXPECT_TRUE(script.done());
    // cmdExaminer sets the listing kind to Doctor before showing the listing.
    EXPECT_EQ(gListingKind, QStringLiteral("Doctor"));
    EXPECT_EQ(v(c, "txtECode"), QStringLiteral("D002"));
    EXPECT_EQ(v(c, "txtExaminer"), QStringLiteral("CARMEN VILLANUEVA"));
    if (auto *standIn = dynamic_cast<frmListingStandIn *>(gListingForm())) {
        EXPECT_EQ(standIn->seenKind, QStringLiteral("Doctor"));  // set before the listing opened
    }
}

TEST_F(SeafarerPagesTest, TallPanelScrollsAndPrints)
{
    // The cast reaches printPanel, which is not part of Form.
    auto *c = static_cast<seafarer::frmExaminationSeamens3 *>(page2());
    // 1366×768 is smaller than the panel, so the scroll bar gets a range. processEvents lets
    // layout settle before the range is read.
    c->resize(1366, 768);
    c->showModeless();
    QCoreApplication::processEvents();
    auto *bar = c->findChild<QScrollBar *>(QStringLiteral("VScroll1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->maximum(), 0);  // the panel is taller than the window
    bar->setValue(bar->maximum());
    auto *panel = controls::find(c, "fraMain");
    // After scrolling to the bottom, the panel's top lies above the window's top edge.
    EXPECT_LT(panel->mapTo(c, QPoint(0, 0)).y(), 0);

    QTemporaryDir dir;
    // The PDF goes into a temporary directory that is removed when dir leaves scope. A file over
    // 1000 bytes shows something was drawn.
    QPdfWriter pdf(dir.filePath("panel.pdf"));
    EXPECT_TRUE(c->printPanel(&pdf));
    EXPECT_GT(QFileInfo(dir.filePath("panel.pdf")).size(), 1000);
}

}  // namespace tst_physicalexam
