#pragma once

// What the tests of the search windows share: a fresh client with the
// stand-in task windows, rows as the search procedures return them, and
// the user's ways into a window (focus, typing, keys).

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <ostream>

#include "ClientForms.h"
#include "app/Globals.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grid.h"
#include "platform/db/Recordset.h"
#include "support/Printers.h"
#include "support/StandInForms.h"

namespace searchtest {

// Every window registered, the later subsystems' task windows as stand-ins
// (unless `standIns` is false), the module values as at start.
inline void freshClient(const QString &mode, const QString &companyCode = QString(), bool standIns = true)
{
    platform::Forms::instance().reset();
    registerAllForms();
    if (standIns)
        standins::registerStandIns();
    bindFormSlots(false);
    gTaskMode = mode;
    gCompanyCode = companyCode;
    gExaminerCode.clear();
    gExaminerName.clear();
    standins::clearLog();
}

inline platform::Grid *grid(QWidget *window, const char *name)
{
    auto *g = window->findChild<platform::Grid *>(QString::fromLatin1(name));
    EXPECT_NE(g, nullptr) << name;
    return g;
}

inline QLineEdit *box(QWidget *window, const char *name)
{
    auto *b = qobject_cast<QLineEdit *>(platform::controls::find(window, QString::fromLatin1(name)));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// The user moves into a box with Tab or the mouse.
inline void focusBox(QWidget *window, const char *name)
{
    QLineEdit *b = box(window, name);
    b->setFocus(Qt::TabFocusReason);
    if (!b->hasFocus()) {  // a window that is not active gets no focus events of its own
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(b, &in);
    }
}

// Moves into the box and types, as a user would.
inline void typeInto(QWidget *window, const char *name, const QString &text)
{
    focusBox(window, name);
    QTest::keyClicks(box(window, name), text);
}

inline void pressEnter(QWidget *window, const char *name)
{
    QTest::keyClick(platform::controls::find(window, QString::fromLatin1(name)), Qt::Key_Return);
}

// Rows with these column names, every value a text.
inline platform::Recordset rowsOf(const QStringList &columns, const QList<QStringList> &rows)
{
    QVector<QVector<QVariant>> values;
    for (const QStringList &r : rows) {
        QVector<QVariant> v;
        for (const QString &s : r)
            v << s;
        values << v;
    }
    return platform::Recordset(columns, values);
}

// Rows of a package-posting patient search (columns 1 to 13).
inline platform::Recordset patientRows(const QList<QStringList> &rows)
{
    return rowsOf({"LastName", "FirstName", "MiddleName", "ControlNum", "HospNum", "CivilStatus", "Sex", "BirthDate",
                   "NatureOfWork", "SSSNum", "AccountNum", "Company", "IDNum"},
                  rows);
}

inline const QStringList &santos()
{
    static const QStringList row = {"SANTOS", "MARIA", "LIM", "C-0001", "H0001", "2", "F", "1990-03-07",
                                    "WELDER", "SSS-77", "D2", "DUNMOR INDUSTRIES", "ADM-1"};
    return row;
}

// Rows of a request search (columns 1 to 11).
inline platform::Recordset requestRows(const QList<QStringList> &rows)
{
    return rowsOf({"LastName", "FirstName", "MiddleName", "ControlNum", "HospNum", "AccountNum", "Company", "TransNum",
                   "IDNum", "Examiner", "ExaminerName"},
                  rows);
}

inline const QStringList &reyes()
{
    static const QStringList row = {"REYES", "ANA", "CRUZ", "C-0002", "H0002", "D2", "DUNMOR INDUSTRIES",
                                    "T-9", "ADM-2", "D001", "VILLA, ROSA M"};
    return row;
}

}  // namespace searchtest
