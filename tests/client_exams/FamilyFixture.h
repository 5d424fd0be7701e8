#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <functional>

#include "app/App.h"
#include "app/ClientFamily.h"
#include "app/Globals.h"
#include "client_exams/Module.h"
#include "platform/ui/Controls.h"
#include "platform/fields/Builder.h"
#include "platform/ui/Forms.h"
#include "platform/fields/Groups.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/Printers.h"
#include "support/ProcedureSpy.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

// A client family's windows on a database of each engine, opened as the
// company entry list opens them, with what a user does on them.
namespace family_tests {

// What fits the box's typing limit of `text`, as a user could type it.
inline QString fitted(QWidget *box, const QString &text)
{
    const int limit = platform::fields::typingLimit(box);
    return limit > 0 ? text.left(limit) : text;
}

inline const QString kSaved = QStringLiteral("Data successfully saved.");
inline const QString kGate = QStringLiteral("You must enter or view first result entry option to save complete data.");

// A request row of the company entry list, as it fills the windows.
struct Request {
    QString last, first, middle, control, hosp, trans, id, examinerCode, examiner;
};
inline const Request kOBrien{"O'BRIEN", "PATRICK", "", "C-26002", "100002", "T-9", "500002B", "D001", "REYES, ANTONIO LIM"};
inline const Request kSantos{"SANTOS", "MARIA", "CRUZ", "C-26003", "100003", "T-10", "500003B", "D001", "REYES, ANTONIO LIM"};

// A text box and the place (from 1) of the value it travels as.
struct Place {
    const char *control;
    int position;
    bool companion = false;
};

// The 32 tooth boxes in the order a save sends them (UpperR1 ... UpperR8,
// UpperL1 ..., LowerR1 ..., LowerL1 ... LowerL8), from place `first` on.
inline QList<Place> toothPlaces(int first)
{
    static QList<QByteArray> teeth;  // the names must outlive the places
    if (teeth.isEmpty())
        for (const char *q : {"UpperR", "UpperL", "LowerR", "LowerL"})
            for (int i = 1; i <= 8; ++i)
                teeth << QByteArray("txt") + q + QByteArray::number(i);
    QList<Place> places;
    for (int i = 0; i < teeth.size(); ++i)
        places << Place{teeth.at(i).constData(), first + i};
    return places;
}

class FamilyTest : public testing::TestWithParam<platform::DbConfig::Backend> {
protected:
    explicit FamilyTest(const char *family) : m_family(app::clientFamily(QString::fromLatin1(family))) {}

    void SetUp() override
    {
        platform::Forms::instance().reset();
        suite::registerForms();
        app::registerForms();
        client_exams::registerForms();
        suite::currentUser().setLoggedIn(QStringLiteral("DOC"), QStringLiteral("TEST"));
        gTaskMode = m_family.entryMode;
        gCompanyCode = m_family.companyCode;
        gResultEntryOpened = 0;
    }
    void TearDown() override
    {
        platform::Forms::instance().reset();
        suite::currentUser().clear();
        gResultEntryOpened = 0;
    }

    platform::Database &db() { return t.db(); }
    const app::ClientFamily &family() const { return m_family; }
    platform::Form *sheet() { return platform::Forms::instance().form(m_family.sheet); }
    platform::Form *companion() { return platform::Forms::instance().form(m_family.companion); }
    // Where the examiner goes: the companion, or the sheet of a family without one.
    platform::Form *examinerWindow() { return m_family.companion.isEmpty() ? sheet() : companion(); }
    static bool loaded(const QString &name) { return platform::Forms::instance().existing(name) != nullptr; }

    // The company entry list's writes for a chosen request row (the date
    // too, except for the families whose sheet dates itself).
    void open(const Request &r = kOBrien, bool withDate = true)
    {
        namespace controls = platform::controls;
        const QString values[] = {r.last, r.first, r.middle, r.control, r.hosp, r.trans, r.id};
        const char *boxes[] = {"txtSname", "txtFname", "txtMname", "txtContNo", "txtHospNo", "txtTransNo", "txtIDNum"};
        for (int i = 0; i < 7; ++i)
            controls::setText(sheet(), QString::fromLatin1(boxes[i]), values[i]);
        if (withDate)
            controls::setValue(sheet(), "dtExamDate", QDateTime::currentDateTime());
        controls::setText(examinerWindow(), "txtECode", r.examinerCode);
        controls::setText(examinerWindow(), "txtExaminer", r.examiner);
    }
    // The company result inquiry's results row: 1 key, 4-7 examiner and department head.
    static QStringList gridRow(const QString &key, const QString &examiner = "VILLANUEVA, CARMEN ORTIZ",
                               const QString &examinerCode = "D002", const QString &head = "HALVORSEN, ERIK ",
                               const QString &headCode = "D003")
    {
        return {"", key, "03/05/2024", "", examiner, examinerCode, head, headCode};
    }
    // "&Result Entry", with the user's work on the companion.
    void resultEntry(ScriptedMessages &script, std::function<void(QDialog *)> work = {})
    {
        script.onModal(m_family.companion, [work](QDialog *d) {
            if (work)
                work(d);
            platform::controls::click(d, "cmdOk");
        });
        platform::controls::click(sheet(), "cmdNext");
    }

    // Types into every box of `places` a user may type into ("O'V1", "O'V2",
    // ... cut to the box's limit).
    void typeEverywhere(const QList<Place> &places)
    {
        int n = 0;
        for (const Place &p : places) {
            platform::Form *w = p.companion ? companion() : sheet();
            QWidget *box = platform::controls::require(w, QString::fromLatin1(p.control));
            if (platform::fields::isLocked(box))
                continue;
            platform::controls::setText(w, QString::fromLatin1(p.control), fitted(box, QStringLiteral("O'V%1").arg(++n)));
        }
    }

    // A re-opened sheet as the company result inquiry shows it: the doctors
    // of the grid row (gridRow's defaults) on the companion, which stays
    // hidden and keeps the save shut until "&Result Entry" (where `check`
    // looks at it); then a corrected position is saved.
    void correctReopened(ScriptedMessages &script, QDialog *reopened, std::function<void(QDialog *)> check)
    {
        namespace controls = platform::controls;
        EXPECT_EQ(controls::text(companion(), "txtExaminer"), "VILLANUEVA, CARMEN ORTIZ");
        EXPECT_EQ(controls::text(companion(), "txtDeptHead"), "HALVORSEN, ERIK ") << "the grid's text, unchanged";
        EXPECT_FALSE(companion()->isVisible()) << "the companion waits for \"&Result Entry\"";
        script.expect(kGate);
        controls::click(reopened, "cmdSave");
        resultEntry(script, check);
        controls::setText(reopened, "txtPosition", "O'Brien's trade");
        script.expect(kSaved);
        controls::click(reopened, "cmdSave");
    }

    // "&Save", then "Save and &Print", while the server refuses the family's
    // save: each says why, nothing prints, and both windows stay with the
    // names and what was typed into `companionBox`. Gives each call's values.
    QList<QStringList> refusedSaves(ScriptedMessages &script, const char *companionBox)
    {
        namespace controls = platform::controls;
        ProcedureSpy spy;
        spy.answer(m_family.saveProcedure, [](const QStringList &) -> platform::Recordset {
            throw platform::DbError(QStringLiteral("the server went away"));
        });
        resultEntry(script, [companionBox](QDialog *d) { controls::setText(d, companionBox, "clear"); });
        for (const char *button : {"cmdSave", "cmdPrint"}) {
            script.expect("Data NOT saved: the server went away");
            controls::click(sheet(), button);
            if (!loaded(m_family.sheet) || !loaded(m_family.companion)) {
                ADD_FAILURE() << button << " closed the windows";
                break;
            }
            EXPECT_EQ(controls::text(companion(), companionBox), "clear") << button;
            EXPECT_EQ(controls::text(sheet(), "txtSname"), "O'BRIEN") << button;
        }
        QList<QStringList> sent;
        for (const ProcedureSpy::Call &call : spy.calls())
            sent << call.args;
        return sent;
    }

    TestDatabase t{GetParam()};

private:
    const app::ClientFamily &m_family;
};

}  // namespace family_tests
