/*
 * Checks each client family's windows, codes, save procedure and gate, and how the shared sheet
 * behaves on save and print. SetUp registers the suite's and the app's forms. It then registers,
 * for every family, a Sheet whose save only counts, and for families with a companion a dialog
 * holding only Ok and Cancel. open() shows a family's sheet filled with padded identity text.
 * Tests drive the sheet by clicking buttons while ScriptedMessages answers message boxes and modal
 * dialogs in the order expected.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "app/App.h"
#include "app/ClientFamily.h"
#include "app/Globals.h"
#include "app/ReportService.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/Printers.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

namespace tst_clientfamily {

using namespace platform;
using namespace platform::fields;
using namespace platform::fields::describe;

namespace {

// The message a gated family's sheet gives when it is asked to save before result entry has been
// opened; the Quaylo test expects it on its first print.
const QString kGate = QStringLiteral("You must enter or view first result entry option to save complete data.");

// A family's sheet reduced to what the shell reads: the identity boxes and
// the buttons. Its save only counts.
FormDescription sheetOf(const app::ClientFamily &family)
{
    // cmdNext is added only for families with a companion; Selbrook has none.
    QList<Node> buttons{button("cmdSave", "&Save"), button("cmdPrint", "Save and &Print"), button("cmdCancel", "&Cancel")};
    if (!family.companion.isEmpty())
        buttons << button("cmdNext", "&Result Entry");
    return {family.sheet,
            family.sheetCaption,
            {grid(1, {text("txtSname", "Last Name"), text("txtFname", "First Name"), text("txtMname", "Middle Name"),
                      text("txtHospNo", "Hospital No."), text("txtIDNum", "ID No.")}),
             row(buttons)}};
}

class Sheet : public app::ClientSheet {
public:
    explicit Sheet(const app::ClientFamily &family) : ClientSheet(family, description(family)) {}
    static const FormDescription &description(const app::ClientFamily &family)
    {
        // Built once per family name and kept for the whole test run, so every Sheet of a family
        // gets the same description.
        static QHash<QString, FormDescription> made;
        if (!made.contains(family.name))
            made.insert(family.name, sheetOf(family));
        return made[family.name];
    }
    bool SaveExamination() override
    {
        // Only counts and reports success; tests read the count to see whether and when the shell
        // saved.
        ++saves;
        return true;
    }
    // Shared by all Sheets; SetUp sets it back to zero before each test.
    static inline int saves = 0;
};

// Two one-line templates under the Quaylo report names.
const char *const kPage = R"(
[report]
title = %1
[parameters]
ResultType = text
IDNum = text
[tables]
t = Vestrel.tbVestrelRequest
[query]
bind = IDNum
SELECT ? AS IDNum
[record]
line = ID No. | {IDNum}
)";

class ClientFamilyTest : public testing::Test {
protected:
    void SetUp() override
    {
        Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        for (const app::ClientFamily &f : app::clientFamilies()) {
            const app::ClientFamily *family = &f;
            // Each factory captures a pointer to its own entry of clientFamilies(), so it builds a
            // Sheet for that family.
            Forms::instance().registerForm(f.sheet, [family] { return new Sheet(*family); });
            if (!f.companion.isEmpty()) {
                // Companion descriptions are cached per family name in the same way as the sheets'
                // descriptions.
                Forms::instance().registerForm(f.companion, [family] {
                    static QHash<QString, FormDescription> made;
                    if (!made.contains(family->name))
                        made.insert(family->name, {family->companion, family->companionCaption,
                                                   {row({button("cmdOk", "&Ok"), button("cmdCancel", "&Cancel")})}});
                    return new app::ClientCompanion(*family, made[family->name]);
                });
            }
        }
        Sheet::saves = 0;
        gResultEntryOpened = 0;
        // The sheets run with a logged-in user; TearDown clears it, along with the form registry
        // and the report-folder variable.
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
    }
    void TearDown() override
    {
        Forms::instance().reset();
        suite::currentUser().clear();
        qunsetenv("OSTREVANIC_REPORTS");
    }
    Form *open(const char *family)
    {
        Form *w = Forms::instance().form(app::clientFamily(QString::fromLatin1(family)).sheet);
        // The padded values check that the shell trims: " 500002B " reaches the report as 500002B.
        controls::setText(w, "txtSname", "O'BRIEN ");
        controls::setText(w, "txtFname", "PATRICK");
        controls::setText(w, "txtMname", "");
        controls::setText(w, "txtHospNo", " 100002");
        controls::setText(w, "txtIDNum", " 500002B ");
        return w;
    }

    TestDatabase t{DbConfig::Backend::Sqlite};
};

TEST_F(ClientFamilyTest, TheTableNamesEveryFamilysWindowsAndCodes)
{
    struct Row {
        const char *family, *sheet, *companion, *questionnaire, *type, *code, *procedure;
        bool gated;
    };
    // Each row gives family, sheet, companion, questionnaire, result form type, company code, save
    // procedure and gate. An empty text means the family has none: Selbrook has no companion,
    // Taiwan no code.
    const Row rows[] = {
        {"Dunmor", "frmPEDunmor", "frmExamDunmor", "", "1", "D2", "VESTREL..spVes_SavePEDunmor", true},
        {"Selbrook", "frmPESelbrook", "", "", "2", "S9", "VESTREL..spVes_SavePESelbrook", false},
        {"Quaylo", "frmPEQuaylo", "frmExamQuaylo", "frmMedHistQuaylo", "3", "QUAY", "VESTREL..spVes_SavePEQuaylo", true},
        {"Brask", "frmPEBrask", "frmExamBrask", "frmMedHistBrask", "4", "B19", "VESTREL..spVes_SavePEBrask", true},
        {"Taiwan", "frmPETaiwan", "frmExamTaiwan", "frmMedHistTaiwan", "5", "", "VESTREL..spVes_SavePETaiwan", true},
    };
    for (const Row &r : rows) {
        // Looked up here by sheet name, while open() looks up by family name; the last check shows
        // that an unknown name throws.
        const app::ClientFamily &f = app::clientFamily(QString::fromLatin1(r.sheet));
        EXPECT_EQ(f.name, r.family);
        EXPECT_EQ(f.companion, r.companion) << r.family;
        EXPECT_EQ(f.questionnaire, r.questionnaire) << r.family;
        EXPECT_EQ(f.resultFormType, r.type) << r.family;
        EXPECT_EQ(f.companyCode, r.code) << r.family;
        EXPECT_EQ(f.saveProcedure, r.procedure) << r.family;
        EXPECT_EQ(f.gated, r.gated) << r.family;
    }
    EXPECT_THROW(app::clientFamily("Tolmaven"), std::logic_error);
}

TEST_F(ClientFamilyTest, SelbrookSavesAtOnceWithoutTheGate)
{
    ScriptedMessages script;
    gResultEntryOpened = 0;
    script.expect("Data successfully saved.");
    // Selbrook is not gated, so the first save goes through, reports success and unloads the
    // sheet.
    controls::click(open("Selbrook"), "cmdSave");
    EXPECT_EQ(Sheet::saves, 1);
    EXPECT_FALSE(Forms::instance().isLoaded("frmPESelbrook"));
}

TEST_F(ClientFamilyTest, QuayloPrintsTheFrontThenTheBackAfterOneSave)
{
    QTemporaryDir folder;
    for (const char *name : {"QuayloForm", "QuayloFormBackPart"}) {
        QFile f(folder.filePath(QString::fromLatin1(name) + ".rpt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // %1 fills the report title with the template's own name.
        f.write(QString::fromLatin1(kPage).arg(QString::fromLatin1(name)).toUtf8());
    }
    qputenv("OSTREVANIC_REPORTS", folder.path().toLocal8Bit());

    ScriptedMessages script;
    Form *w = open("Quaylo");
    // Quaylo is gated: a print before its companion has been opened gives kGate and saves nothing.
    script.expect(kGate);
    controls::click(w, "cmdPrint");
    EXPECT_EQ(Sheet::saves, 0);

    // Opening the companion through cmdNext and cancelling it is enough to let the next print
    // save.
    script.onModal("frmExamQuaylo", [](QDialog *d) { controls::click(d, "cmdCancel"); });
    controls::click(w, "cmdNext");
    QStringList shown;
    auto viewer = [&](QDialog *d) {
        shown << d->windowTitle() + ": " + gReport->fileName() + " " + gReport->parameterText(0) + " "
                     + gReport->parameterText(1) + " saves " + QString::number(Sheet::saves);
        d->close();
    };
    // Two viewers are expected in order, front then back part. Each one records title, file, both
    // parameters and the save count, then closes.
    script.onModal("frmReportView", viewer).onModal("frmReportView", viewer);
    controls::click(w, "cmdPrint");
    // "saves 1" in both lines shows that the one save happened before the first report. Parameter
    // 0 is the family's result form type 3, and parameter 1 is the trimmed ID.
    EXPECT_EQ(shown, QStringList({"Report Generation: QuayloForm.rpt 3 500002B saves 1",
                                  "Report Generation Back Part: QuayloFormBackPart.rpt 3 500002B saves 1"}));
    EXPECT_FALSE(Forms::instance().isLoaded("frmPEQuaylo"));
    EXPECT_FALSE(Forms::instance().isLoaded("frmExamQuaylo"));
    // The result-entry counter stays at zero through the whole print.
    EXPECT_EQ(gResultEntryOpened, 0);
}

}  // namespace

}  // namespace tst_clientfamily
