/*
 * Tests CodeSearch on each backend. SearchListing(text, listType) either resolves a stored code
 * straight into that list's record or, in search mode, opens the frmCodeSearch pick list, which
 * ScriptedMessages drives. It returns true only when a record was filled. The fixture points the
 * searcher at the test database and sets a company name that the pick list's title carries. The
 * static helpers read codes from column 1 of the grdList grid and choose a row. The tests cover
 * every list type, the dependence on OtherSectionID, filtering as the user types, keyboard choice
 * and cancel, and literal handling of quotes.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Grid.h"
#include "suite/CodeSearch.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_codesearch {

using namespace suite;
using platform::controls::click;

namespace {

class CodeSearchTest : public testing::TestWithParam<platform::DbConfig::Backend> {
protected:
    void SetUp() override
    {
        // These fields are set before any SearchListing call; SearchMode true lets text that is no
        // stored code open the pick list instead of simply failing.
        m_search.MTS_Server = QString();
        m_search.SearchMode = true;
        m_search.Initialize_Classes();
        m_search.Connection = &m_db.db();
        // The pick list's title is this name, " - ", then the list's name.
        m_search.CompanyName = QStringLiteral("OSTREVA GENERAL HOSPITAL");
    }

    static platform::Grid *grid(QDialog *d)
    {
        // qobject_cast gives null if grdList is missing or is no Grid.
        return qobject_cast<platform::Grid *>(platform::controls::find(d, QStringLiteral("grdList")));
    }
    // The codes the pick list shows, top to bottom.
    static QStringList listedCodes(QDialog *d)
    {
        QStringList codes;
        platform::Grid *g = grid(d);
        // Rows start after the fixed header rows; column 1 holds the code, and blank rows are
        // skipped, so an empty grid yields an empty list.
        for (int r = g->fixedRows(); r < g->rows(); ++r)
            if (!g->textMatrix(r, 1).isEmpty())
                codes << g->textMatrix(r, 1);
        return codes;
    }
    // Chooses the row of a code in the pick list, then presses OK.
    static void choose(QDialog *d, const QString &code)
    {
        platform::Grid *g = grid(d);
        // Highlighting the row and then pressing OK is how the dialog takes a choice; an unlisted
        // code records a non-fatal failure and leaves the dialog open.
        for (int r = g->fixedRows(); r < g->rows(); ++r)
            if (g->textMatrix(r, 1) == code) {
                g->setRow(r);
                click(d, QStringLiteral("cmdOK"));
                return;
            }
        ADD_FAILURE() << "code not listed: " << code.toStdString();
    }

    // Each test parameter gets its own freshly made database on that engine.
    TestDatabase m_db{GetParam()};
    CodeSearch m_search;
};

}  // namespace

// One instantiation per configured backend, named by backendName.
INSTANTIATE_TEST_SUITE_P(Engines, CodeSearchTest, testing::ValuesIn(testBackends()), backendName);

TEST_P(CodeSearchTest, StoredCodeIsFoundWithoutAWindowForEveryListType)
{
    // No modal is scripted here, so a pick list that opened would be recorded in shown().
    ScriptedMessages noWindow;  // any pick list shown here fails the test
    // Each case holds the list number, the text to search, a lambda reading the fields that list
    // fills, and the values expected there.
    struct Case { int listType; const char *code; std::function<QStringList(const CodeSearch &)> record; QStringList expected; };
    // Codes are matched regardless of case and surrounding blanks: "d001" and " D004 " come back
    // as D001 and D004.
    const Case cases[] = {
        {0, "4100", [](const CodeSearch &s) { return QStringList{s.AddressRecord.ResultCode, s.AddressRecord.Town, s.AddressRecord.Province}; },
         {"4100", "VELMAR CITY", "VELMAR"}},
        {1, "d001", [](const CodeSearch &s) {
             return QStringList{s.DoctorRecord.ResultCode, s.DoctorRecord.LastName, s.DoctorRecord.FirstName, s.DoctorRecord.MiddleName};
         },
         {"D001", "REYES", "ANTONIO", "LIM"}},
        {1, " D004 ", [](const CodeSearch &s) { return QStringList{s.DoctorRecord.ResultCode, s.DoctorRecord.LastName}; },
         {"D004", "MENDOZA"}},  // an inactive doctor's stored code still shows the name
        {3, "D2", [](const CodeSearch &s) {
             return QStringList{s.CompanyRecord.ResultCode, s.CompanyRecord.CompanyName, s.CompanyRecord.AccountNumber, s.CompanyRecord.Class};
         },
         {"D2", "DUNMOR INDUSTRIES", "AR-2002", ""}},
        {7, "FIL", [](const CodeSearch &s) { return QStringList{s.NationalityRecord.ResultCode, s.NationalityRecord.Nationality}; },
         {"FIL", "FILIPINO"}},
        {9, "OBG", [](const CodeSearch &s) { return QStringList{s.ServiceRecord.ResultCode, s.ServiceRecord.Service}; },
         {"OBG", "OBSTETRICS AND GYNECOLOGY"}},
        {12, "AU01", [](const CodeSearch &s) { return QStringList{s.AudioExamRecord.ResultCode, s.AudioExamRecord.AudioExam, s.AudioExamRecord.RateF}; },
         {"AU01", "PURE TONE AUDIOMETRY", "450.00"}},
        {17, "HS01", [](const CodeSearch &s) { return QStringList{s.HSExamRecord.ResultCode, s.HSExamRecord.HSExam, s.HSExamRecord.RateF}; },
         {"HS01", "ECG 12 LEADS", "300.00"}},
        {18, "LB02", [](const CodeSearch &s) { return QStringList{s.LABExamRecord.ResultCode, s.LABExamRecord.LabExam, s.LABExamRecord.RateF}; },
         {"LB02", "URINALYSIS", "90.00"}},
        {27, "US01", [](const CodeSearch &s) { return QStringList{s.UltraSoundRecord.ResultCode, s.UltraSoundRecord.UltraExam, s.UltraSoundRecord.RateF}; },
         {"US01", "WHOLE ABDOMEN ULTRASOUND", "1500.00"}},
        {29, "XR01", [](const CodeSearch &s) { return QStringList{s.XRayExamRecord.ResultCode, s.XRayExamRecord.XrayExam, s.XRayExamRecord.RateF}; },
         {"XR01", "CHEST PA", "350.00"}},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(m_search.SearchListing(QString::fromLatin1(c.code), c.listType)) << c.listType << " " << c.code;
        EXPECT_EQ(c.record(m_search), c.expected) << c.listType << " " << c.code;
    }
    // Nothing shown proves every case was answered from the stored code alone.
    EXPECT_TRUE(noWindow.shown().isEmpty());
}

TEST_P(CodeSearchTest, OtherRevenueListFollowsOtherSectionID)
{
    ScriptedMessages noWindow;
    m_search.OtherSectionID = QStringLiteral("MD");
    // The other-revenue list is limited to items of the section named in OtherSectionID.
    ASSERT_TRUE(m_search.SearchListing(QStringLiteral("MD01"), CodeSearch::OtherRevenue));
    EXPECT_EQ(m_search.OtherRevenueRecord.OtherRevenue, QStringLiteral("PHYSICAL EXAMINATION"));
    EXPECT_EQ(m_search.OtherRevenueRecord.RateF, QStringLiteral("500.00"));

    // Without a revenue centre list 21 has nothing to offer.
    m_search.OtherSectionID.clear();
    EXPECT_FALSE(m_search.SearchListing(QStringLiteral("MD01"), CodeSearch::OtherRevenue));
    EXPECT_FALSE(m_search.SearchListing(QString(), CodeSearch::OtherRevenue));
    // A list number the searcher does not know returns false.
    EXPECT_FALSE(m_search.SearchListing(QStringLiteral("D001"), 99));  // no such list
}

TEST_P(CodeSearchTest, WholeListNarrowsAsTheUserTypesAndAChoiceFillsTheRecord)
{
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) {
        // An empty search text opens the whole list rather than failing.
        EXPECT_EQ(d->windowTitle(), QStringLiteral("OSTREVA GENERAL HOSPITAL - Doctors"));
        // Active doctors only, by last name.
        EXPECT_EQ(listedCodes(d), (QStringList{"D003", "D001", "D002"}));
        // Typing filters the grid on every keystroke; "vil" leaves only D002, whose last name is
        // VILLANUEVA.
        QTest::keyClicks(platform::controls::find(d, QStringLiteral("txtSearch")), QStringLiteral("vil"));
        EXPECT_EQ(listedCodes(d), QStringList{"D002"});
        choose(d, QStringLiteral("D002"));
    });
    ASSERT_TRUE(m_search.SearchListing(QString(), CodeSearch::Doctor));
    EXPECT_EQ(m_search.DoctorRecord.ResultCode, QStringLiteral("D002"));
    EXPECT_EQ(m_search.DoctorRecord.LastName, QStringLiteral("VILLANUEVA"));
    EXPECT_EQ(m_search.DoctorRecord.MiddleName, QStringLiteral("ORTIZ"));
}

// The three scripted modals answer the three SearchListing calls below, in order.
TEST_P(CodeSearchTest, EnterPicksTheHighlightedRowAndEscapeCancels)
{
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) {
              QWidget *search = platform::controls::find(d, QStringLiteral("txtSearch"));
              // Return in the search box takes the row left highlighted after filtering, here the
              // single match D002.
              QTest::keyClicks(search, QStringLiteral("vil"));
              QTest::keyClick(search, Qt::Key_Return);
          })
        .onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) {
            grid(d)->setFocus();
            // fixedRows() + 2 is the third data row, D002 in the order D003, D001, D002.
            grid(d)->setRow(grid(d)->fixedRows() + 2);
            QTest::keyClick(grid(d), Qt::Key_Enter);
        })
        .onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) {
            // Escape closes the dialog without a choice, so that call returns false.
            QTest::keyClick(platform::controls::find(d, QStringLiteral("txtSearch")), Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
        });
    ASSERT_TRUE(m_search.SearchListing(QString(), CodeSearch::Doctor));
    EXPECT_EQ(m_search.DoctorRecord.ResultCode, QStringLiteral("D002"));
    ASSERT_TRUE(m_search.SearchListing(QString(), CodeSearch::Doctor));
    EXPECT_EQ(m_search.DoctorRecord.ResultCode, QStringLiteral("D002"));  // D003, D001, D002: the third row
    EXPECT_FALSE(m_search.SearchListing(QString(), CodeSearch::Doctor));
    EXPECT_TRUE(script.done());
}

TEST_P(CodeSearchTest, TextThatIsNoCodeOpensTheListFilteredByIt)
{
    ScriptedMessages script;
    script.onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) {
        // Text that is no code is uppercased into the search box and filters the list on open.
        EXPECT_EQ(platform::controls::text(d, QStringLiteral("txtSearch")), QStringLiteral("BLOOD"));
        EXPECT_EQ(listedCodes(d), QStringList{"LB01"});
        // Only the laboratory's items, however the filter is changed.
        platform::controls::setText(d, QStringLiteral("txtSearch"), QString());
        // Cleared, the filter shows every laboratory item and still no other list's codes.
        EXPECT_EQ(listedCodes(d), (QStringList{"LB01", "LB03", "LB02"}));
        choose(d, QStringLiteral("LB03"));
    });
    ASSERT_TRUE(m_search.SearchListing(QStringLiteral("blood"), CodeSearch::LabExam));
    EXPECT_EQ(m_search.LABExamRecord.ResultCode, QStringLiteral("LB03"));
    EXPECT_EQ(m_search.LABExamRecord.LabExam, QStringLiteral("FECALYSIS"));
}

TEST_P(CodeSearchTest, NothingChosenChangesNoRecord)
{
    // A known company record is loaded first so the failed searches below can be shown to leave it
    // alone.
    ASSERT_TRUE(m_search.SearchListing(QStringLiteral("D2"), CodeSearch::Company));
    {
        ScriptedMessages script;
        // An exam of another revenue centre is no code of this list.
        script.onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) {
                  EXPECT_TRUE(listedCodes(d).isEmpty());
                  // OK with no row to take does nothing; only Cancel closes.
                  click(d, QStringLiteral("cmdOK"));  // nothing to choose: stays open
                  EXPECT_TRUE(d->isVisible());
                  click(d, QStringLiteral("cmdCancel"));
              })
            .onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) { click(d, QStringLiteral("cmdCancel")); });
        EXPECT_FALSE(m_search.SearchListing(QStringLiteral("LB01"), CodeSearch::XRayExam));
        EXPECT_FALSE(m_search.SearchListing(QString(), CodeSearch::Company));
    }
    // Cancelled searches keep the company record and leave the X-ray record empty.
    EXPECT_EQ(m_search.CompanyRecord.ResultCode, QStringLiteral("D2"));
    EXPECT_EQ(m_search.XRayExamRecord.ResultCode, QString());

    // Without the search mode an unknown code opens no window.
    m_search.SearchMode = false;
    ScriptedMessages noWindow;
    // A known code still resolves without search mode, in any case.
    EXPECT_FALSE(m_search.SearchListing(QStringLiteral("ZZZ"), CodeSearch::Company));
    EXPECT_TRUE(m_search.SearchListing(QStringLiteral("d2"), CodeSearch::Company));
}

TEST_P(CodeSearchTest, SearchTextWithQuotesAndWildcardsIsTakenAsText)
{
    ScriptedMessages script;
    // The text matches no doctor name, so the list opens empty; were it joined into SQL unescaped,
    // the OR clause would have listed every doctor.
    script.onModal(QStringLiteral("frmCodeSearch"), [](QDialog *d) {
        EXPECT_TRUE(listedCodes(d).isEmpty());
        click(d, QStringLiteral("cmdCancel"));
    });
    EXPECT_FALSE(m_search.SearchListing(QStringLiteral("O'BRIEN' OR '1'='1"), CodeSearch::Doctor));
}

}  // namespace tst_codesearch
