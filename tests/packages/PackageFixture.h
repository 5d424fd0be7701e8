#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <ostream>

#include "ClientForms.h"
#include "app/Globals.h"
#include "app/frmReportView.h"
#include "packages/frmPERegister.h"
#include "packages/frmPERegisterEditing.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDocument.h"
#include "search/TaskDispatch.h"
#include "suite/CurrentUser.h"
#include "support/Printers.h"
#include "support/ScriptedMessages.h"
#include "support/TestDatabase.h"

// Seeded databases, a logged-in clerk, every window of the client, and the
// package registration windows opened the way the patient search opens them.
class PackageTest : public testing::Test {
protected:
    explicit PackageTest(platform::DbConfig::Backend backend = platform::DbConfig::Backend::Sqlite) : t(backend) {}

    void SetUp() override
    {
        platform::Forms::instance().reset();
        registerAllForms();
        db().exec(QStringLiteral("INSERT INTO PASSWORD.tbpasswordmain (EmployeeID, LastName) VALUES ('CLK', 'TEST')"));
        suite::currentUser().setLoggedIn(QStringLiteral("CLK"), QStringLiteral("TEST"));
        gCompanyName = QStringLiteral("OSTREVA GENERAL HOSPITAL");
        gCompanyAddress = QStringLiteral("1200 Harbour Road, Port Velmar");
        // A visit of DELA CRUZ's with its examiner and package, nothing charged yet.
        addVisit(QStringLiteral("500040B"), QStringLiteral("100001"), QStringLiteral("D002"), QStringLiteral("PKG-ANN"));
        // A package priced as a whole: one line of 1500.
        db().exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoPackage (PackageID, Description, Sex, TotalAmount, Status) "
                                 "VALUES ('PKG-US', 'ULTRASOUND PACKAGE', 'B', 1500, 'A')"));
        db().exec(QStringLiteral("INSERT INTO BUILD_FILE.tbCoPackageDetail (PackageID, LineNo, RevenueID, ItemID, Amount) "
                                 "VALUES ('PKG-US', 1, 'US', 'US01', 1500)"));
    }
    void TearDown() override
    {
        platform::Forms::instance().reset();
        suite::currentUser().clear();
    }

    platform::Database &db() { return t.db(); }

    void addVisit(const QString &idNum, const QString &hospNum, const QString &doctor, const QString &package)
    {
        db().exec(QStringLiteral("INSERT INTO Patient_Data.tbOutPatient (IDNum, HospNum, AdmDate, DoctorID1, PackageId, OPDStatus) "
                                 "VALUES (?, ?, ?, ?, ?, '')"),
                  {idNum, hospNum, QDateTime::currentDateTime(), doctor.isEmpty() ? QVariant() : QVariant(doctor),
                   package.isEmpty() ? QVariant() : QVariant(package)});
    }

    // A package-posting search row (grid columns 1 to 13; column 0 the fixed one).
    static QStringList row(const QString &idNum = QStringLiteral("500040B"), const QString &hospNum = QStringLiteral("100001"),
                           const QString &sex = QStringLiteral("M"), const QString &control = QStringLiteral("X-999"))
    {
        return {QString(), QStringLiteral("DELA CRUZ"), QStringLiteral("JUAN"), QStringLiteral("SANTOS"), control, hospNum,
                QStringLiteral("2"), sex, QStringLiteral("1985-03-14"), QStringLiteral("SEAMAN"), QStringLiteral("SSS-1"),
                QStringLiteral("AR-1001"), QStringLiteral("BLUEWAVE SHIPPING"), idNum};
    }

    // Opens the window as the patient search does (its writes, then modal)
    // and plays the clerk in it; a window the clerk leaves open is cancelled.
    template <class W>
    void open(bool editing, const QStringList &searchRow, const std::function<void(W *)> &clerk)
    {
        const QString name = editing ? QStringLiteral("frmPERegisterEditing") : QStringLiteral("frmPERegister");
        script.onModal(name, [&clerk](QDialog *d) {
            auto *w = qobject_cast<W *>(d);
            ASSERT_NE(w, nullptr);
            QApplication::setActiveWindow(w);
            clerk(w);
            if (w->isVisible())
                w->cmdCancel->click();
        });
        ASSERT_TRUE(search::runRoute(search::packageRoute(editing), searchRow));
    }
    void openRegister(const QStringList &searchRow, const std::function<void(packages::frmPERegister *)> &clerk)
    {
        open<packages::frmPERegister>(false, searchRow, clerk);
    }
    void openEditing(const QStringList &searchRow, const std::function<void(packages::frmPERegisterEditing *)> &clerk)
    {
        open<packages::frmPERegisterEditing>(true, searchRow, clerk);
    }

public:
    // Moves into a box and types, as the clerk would.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    // A control number that reads as `control`: each way of writing it
    // alike that the box and the server take for it (fullwidth forms,
    // small letters, characters that show nothing and blanks (a blank, a
    // no-break, a narrow no-break and an ideographic space, a tab) before,
    // inside and after it; `control` of the form "C-26004").
    static QStringList lookAlikesOf(const QString &control)
    {
        QStringList alike;
        QString wide;
        for (const QChar c : control)
            wide += QChar(c.unicode() - 0x21 + 0xFF01);
        alike << wide << control.toLower();
        for (const char16_t invisible : {u'\u200B', u'\u200D', u'\u2060', u'\uFEFF', u'\u00AD', u'\u200E', u'\a', u' ',
                                         u'\u00A0', u'\u202F', u'\u3000', u'\t'}) {
            const QString c(QChar{invisible});
            alike << c + control << control.left(4) + c + control.mid(4) << control + c;
        }
        return alike;
    }
    static void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }
    // The grid's rows as "centre|code|description|amount".
    static QStringList lines(platform::Grid *g)
    {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << QStringList{g->textMatrix(r, 1), g->textMatrix(r, 2), g->textMatrix(r, 3), g->textMatrix(r, 4)}.join('|');
        return out;
    }
    // Chooses the row of a code in the code search's pick list and presses OK.
    static ScriptedMessages::Action choose(const QString &code)
    {
        return [code](QDialog *d) {
            auto *g = d->findChild<platform::Grid *>();
            ASSERT_NE(g, nullptr);
            for (int r = g->fixedRows(); r < g->rows(); ++r)
                if (g->textMatrix(r, 1) == code) {
                    g->setRow(r);
                    platform::controls::click(d, QStringLiteral("cmdOK"));
                    return;
                }
            ADD_FAILURE() << "code not listed: " << code.toStdString();
            d->reject();
        };
    }
    static ScriptedMessages::Action cancel()
    {
        return [](QDialog *d) { platform::controls::click(d, QStringLiteral("cmdCancel")); };
    }
    QString counter(const QString &name)
    {
        return db().scalar(QStringLiteral("SELECT Value FROM Patient_Data.tbCounter WHERE Name = ?"), {name}).toString();
    }

    // What a report viewer shows: its caption, parameters and text.
    struct Shown {
        QString caption, file, text;
        QStringList parameters;
    };
    static ScriptedMessages::Action capture(Shown &shown)
    {
        return [&shown](QDialog *d) {
            auto *view = qobject_cast<frmReportView *>(d);
            ASSERT_NE(view, nullptr);
            ASSERT_NE(view->report(), nullptr);
            const platform::report::Report *r = view->report();
            shown.caption = d->windowTitle();
            shown.file = r->fileName();
            for (int i = 0; i < r->parameterCount(); ++i)
                shown.parameters << r->parameterText(i);
            shown.text = r->document().toText();
            d->close();
        };
    }

protected:
    TestDatabase t;
    ScriptedMessages script;
};
