#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <functional>

#include "app/App.h"
#include "app/ClientFamily.h"
#include "app/Globals.h"
#include "client_exams/Module.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "suite/CurrentUser.h"
#include "suite/Suite.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

// Readable values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// A client family's windows on a database of each engine, opened as the
// company entry list opens them, with what a user does on them.
namespace family_tests {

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
    static bool loaded(const QString &name) { return platform::Forms::instance().existing(name) != nullptr; }

    // The company entry list's writes for a chosen request row.
    void open(const Request &r = kOBrien)
    {
        namespace controls = platform::controls;
        const QString values[] = {r.last, r.first, r.middle, r.control, r.hosp, r.trans, r.id};
        const char *boxes[] = {"txtSname", "txtFname", "txtMname", "txtContNo", "txtHospNo", "txtTransNo", "txtIDNum"};
        for (int i = 0; i < 7; ++i)
            controls::setText(sheet(), QString::fromLatin1(boxes[i]), values[i]);
        controls::setValue(sheet(), "dtExamDate", QDateTime::currentDateTime());
        controls::setText(companion(), "txtECode", r.examinerCode);
        controls::setText(companion(), "txtExaminer", r.examiner);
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

    TestDatabase t{GetParam()};

private:
    const app::ClientFamily &m_family;
};

}  // namespace family_tests
