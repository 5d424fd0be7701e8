/*
 * Holds the tables that say how a chosen search row fills and opens a task window, and the
 * function that runs them. Each Write names a control, the grid column and row part it reads, and
 * how the value is put; small builders set those fields. searcherRoute, inquiryRoute and
 * companyRoute find a route by mode with a linear scan over a function-local static list built on
 * first use. runRoute checks that every window is registered, applies the writes in order, and
 * tracks the Plan choice that gates later company-only writes. It then opens any stored result and
 * shows the target modal.
 */
#include "search/TaskDispatch.h"

#include "app/ExamKey.h"

#include <QDateTime>
#include <QSet>

#include "app/Globals.h"
#include "app/ModFunc.h"
#include "platform/ui/Controls.h"
#include "platform/db/Database.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/fields/Groups.h"
#include "suite/CurrentUser.h"

namespace search {

namespace {

// A null window leaves the companion name empty, which runRoute reads as the route's own window.
Write text(const char *control, int column, const char *window = nullptr)
{
    Write w;
    w.control = QString::fromLatin1(control);
    w.column = column;
    if (window)
        w.window = QString::fromLatin1(window);
    return w;
}

Write option(const char *group, int column, const QStringList &codes)
{
    Write w = text(group, column);
    w.put = Put::Option;
    w.codes = codes;
    return w;
}

Write birthDate(const char *control, int column)
{
    Write w = text(control, column);
    w.put = Put::BirthDate;
    return w;
}

Write now(const char *control)
{
    Write w = text(control, 0);
    w.put = Put::Now;
    return w;
}

Write global(QString *value, int column)
{
    Write w;
    w.put = Put::Global;
    w.global = value;
    w.column = column;
    return w;
}

Write plan(int companyColumn, int hospitalColumn)
{
    Write w = text("optPlan", companyColumn);
    w.put = Put::Plan;
    w.otherColumn = hospitalColumn;
    return w;
}

// Such a write is skipped unless a Plan write earlier in the same route chose element 1, so it
// must be listed after that write.
Write companyOnly(Write w)
{
    w.companyPlanOnly = true;
    return w;
}

// Columns of a request row (spVes_SearchRequestForResult, spVes_SearchRequest).
enum RequestColumn {
    // Values start at 1 because column 0 is the grid's fixed column; the rest follow in order, so
    // rqTrans is 8, rqIDNum is 9 and rqExaminerName is 11.
    rqLast = 1, rqFirst, rqMiddle, rqControl, rqHosp, rqCompanyCode, rqCompany, rqTrans, rqIDNum,
    rqExaminerCode, rqExaminerName
};

Route packageRouteFor(const char *window)
{
    // Package rows are read by plain numbers rather than RequestColumn, because this row keeps its
    // own order, with civil status at 6, sex at 7 and birth date at 8.
    return {QStringLiteral("SearchPatient"), QString::fromLatin1(window),
            {text("txtSname", 1), text("txtFname", 2), text("txtMname", 3), text("txtControlNo", 4),
             text("txtHospNo", 5), option("optStatus", 6, civilStatusCodes()), option("optSex", 7, sexCodes()),
             birthDate("txtBirth", 8), text("txtWork", 9), text("txtSSS", 10), text("txtCode", 11),
             text("txtCompany", 12), text("txtAdmNo", 13)}};
}

// The identity of a request row, as the client and country forms take it.
QList<Write> requestIdentity()
{
    // Writes run in list order, so here the transaction number is set after the ID number, while
    // companyIdentity sets it before.
    return {text("txtSname", rqLast),     text("txtFname", rqFirst),    text("txtMname", rqMiddle),
            text("txtContNo", rqControl), text("txtHospNo", rqHosp),    text("txtIDNum", rqIDNum),
            text("txtTransNo", rqTrans)};
}

// The same boxes in the company search's order: the transaction before the key.
QList<Write> companyIdentity()
{
    return {text("txtSname", rqLast),     text("txtFname", rqFirst),    text("txtMname", rqMiddle),
            text("txtContNo", rqControl), text("txtHospNo", rqHosp),    text("txtTransNo", rqTrans),
            text("txtIDNum", rqIDNum)};
}

QList<Write> examiner(const char *window)
{
    return {text("txtECode", rqExaminerCode, window), text("txtExaminer", rqExaminerName, window)};
}

QString cell(const QStringList &row, int column)
{
    // QStringList::value gives an empty string for a column past the row's end, so a short row
    // writes empty text instead of failing.
    return row.value(column);
}

QString formatBirthDate(const QString &text)
{
    const QDate date = ModFunc_ParseDate(text);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : text;
}

}  // namespace

const QStringList &civilStatusCodes()
{
    // A code's index is its option element; for example, "3" selects element 2.
    static const QStringList codes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    return codes;
}

const QStringList &sexCodes()
{
    static const QStringList codes = {QStringLiteral("M"), QStringLiteral("F")};
    return codes;
}

const Route &packageRoute(bool editing)
{
    static const Route registering = packageRouteFor("frmPERegister");
    static const Route edit = packageRouteFor("frmPERegisterEditing");
    return editing ? edit : registering;
}

const Route *searcherRoute(const QString &mode)
{
    // The list is built once, by this lambda on the first call; later calls only scan it.
    static const QList<Route> routes = [] {
        QList<Route> r;
        // The result entry of the form slot; the examiner travels in the globals.
        r << Route{QStringLiteral("SearchRequest"), QString(),
                   {text("txtSname", rqLast), text("txtFname", rqFirst), text("txtMname", rqMiddle),
                    text("txtContNo", rqControl), text("txtHospNo", rqHosp), text("txtIDNum", rqIDNum),
                    text("txtCode", rqCompanyCode), text("txtCompany", rqCompany), text("txtTransNo", rqTrans),
                    global(&gExaminerCode, rqExaminerCode), global(&gExaminerName, rqExaminerName),
                    now("dtExamDate")}};
        // Out-patient rows: 1-3 names, 4 hospital number, 5 civil status,
        // 6 sex, 7 birth date, 10-11 company, 12-14 address.
        r << Route{QStringLiteral("SearchOutPatient"), QStringLiteral("frmOutRequest"),
                   {text("txtSname", 1), text("txtFname", 2), text("txtMname", 3), text("txtHospNo", 4)}};
        // plan(10, 4) comes before the two companyOnly writes, so its choice is known when they
        // are reached. With column 10 "00123" and column 4 "00123 ", the trimmed texts match, so
        // element 0 is chosen and the company code and name are skipped. With column 10 "C001",
        // element 1 is chosen and both are written.
        r << Route{QStringLiteral("SearchOutConsultation"), QStringLiteral("frmOutConsultation"),
                   {text("txtSname", 1), text("txtFname", 2), text("txtMname", 3), text("txtHospNo", 4),
                    option("optStatus", 5, civilStatusCodes()), option("optSex", 6, sexCodes()),
                    birthDate("txtBirth", 7), text("txtStreet", 12), text("txtBarangay", 13), text("txtTown", 14),
                    plan(10, 4), companyOnly(text("txtCompCode", 10)), companyOnly(text("txtCompany", 11))}};
        QList<Write> quaylo = requestIdentity();
        quaylo << now("dtExamDate");
        r << Route{QStringLiteral("Quaylo"), QStringLiteral("frmPEQuaylo"), quaylo};
        QList<Write> taiwan = requestIdentity();
        taiwan << global(&gExaminerCode, rqExaminerCode) << global(&gExaminerName, rqExaminerName);
        r << Route{QStringLiteral("Taiwan"), QStringLiteral("frmPETaiwan"), taiwan};
        // No search fills the grid in this mode; these are the columns its road reads.
        r << Route{QStringLiteral("SearchRequestTVN"), QStringLiteral("frmPETolmaven"),
                   {text("txtSname", 1), text("txtFname", 2), text("txtMname", 3), text("txtContNo", 5),
                    text("txtHospNo", 6), text("txtIDNum", 10), text("txtTransNo", 9)}};
        return r;
    }();
    // The first route with an equal mode wins; the pointer refers into the static list, so it
    // stays valid after the function returns.
    for (const Route &route : routes)
        if (route.mode == mode)
            return &route;
    return nullptr;
}

const Route *inquiryRoute(const QString &mode)
{
    static const QList<Route> routes = [] {
        // Part 1 makes a write read the second row handed to runRoute, the result's row, instead
        // of the patient's.
        auto fromResult = [](Write w) {
            w.part = 1;
            return w;
        };
        Write hospital = text("txtHospNo", 5);
        hospital.put = Put::Trimmed;
        QList<Route> r;
        r << Route{QStringLiteral("SearchResultTVN"), QStringLiteral("frmPETolmaven"),
                   {text("txtSname", 1), text("txtFname", 2), text("txtMname", 3), text("txtContNo", 4), hospital,
                    fromResult(text("txtIDNum", 1)), fromResult(text("txtTransNo", 13))}};
        return r;
    }();
    for (const Route &route : routes)
        if (route.mode == mode)
            return &route;
    return nullptr;
}

const Route *companyRoute(const QString &mode)
{
    static const QList<Route> routes = [] {
        QList<Route> r;
        r << Route{QStringLiteral("Dunmor"), QStringLiteral("frmPEDunmor"),
                   companyIdentity() << now("dtExamDate") << examiner("frmExamDunmor")};
        r << Route{QStringLiteral("Quaylo"), QStringLiteral("frmPEQuaylo"), companyIdentity() << examiner("frmExamQuaylo")};
        // The Selbrook form has no companion: the examiner goes on the form itself.
        r << Route{QStringLiteral("SBH"), QStringLiteral("frmPESelbrook"),
                   companyIdentity() << examiner(nullptr) << now("dtExamDate")};
        r << Route{QStringLiteral("Brask"), QStringLiteral("frmPEBrask"),
                   companyIdentity() << now("dtExamDate") << examiner("frmExamBrask")};
        r << Route{QStringLiteral("OtherCountry"), QStringLiteral("frmPEOtherCountry"),
                   companyIdentity() << examiner("frmExamOtherCountry")};
        return r;
    }();
    for (const Route &route : routes)
        if (route.mode == mode)
            return &route;
    return nullptr;
}

bool runRoute(const Route &route, const QStringList &row)
{
    // A single row becomes part 0, so any write reading part 1 gets an empty row and writes empty
    // text.
    return runRoute(route, QList<QStringList>{row});
}

bool runRoute(const Route &route, const QList<QStringList> &rows)
{
    auto &forms = platform::Forms::instance();
    // An empty route window falls back to the form named in the global form slot at call time; for
    // example, the SearchRequest route opens whatever window that slot holds.
    const QString target = route.window.isEmpty() ? gFormSlots.resultEntryForm : route.window;
    QSet<QString> windows{target};
    for (const Write &w : route.writes)
        if (!w.window.isEmpty())
            windows.insert(w.window);
    // Every window is checked before any write, so an unregistered companion returns false with
    // nothing filled; an empty slot name fails the same way.
    for (const QString &name : windows)
        if (name.isEmpty() || !forms.isRegistered(name))
            return false;

    // The flag starts false on every call, so company-only writes listed before any Plan write are
    // always skipped.
    bool companyPlan = false;
    for (const Write &w : route.writes) {
        if (w.companyPlanOnly && !companyPlan)
            continue;
        platform::Form *window = forms.form(w.window.isEmpty() ? target : w.window);
        const QStringList row = rows.value(w.part);
        const QString value = cell(row, w.column);
        switch (w.put) {
        case Put::Text:
            platform::controls::setText(window, w.control, value);
            break;
        case Put::Trimmed:
            platform::controls::setText(window, w.control, value.trimmed());
            break;
        case Put::Option: {
            const int element = w.codes.indexOf(value);
            if (element >= 0)
                platform::fields::selectElement(window, w.control, element);
            else
                platform::controls::find(window, w.control);  // loads the window all the same
            break;
        }
        case Put::BirthDate:
            platform::controls::setText(window, w.control, formatBirthDate(value));
            break;
        case Put::Now:
            platform::controls::setValue(window, w.control, QDateTime::currentDateTime());
            break;
        case Put::Global:
            *w.global = value;
            break;
        case Put::Plan:
            // The texts are compared trimmed; equal texts mean the company code is the hospital
            // number, which selects element 0.
            companyPlan = value.trimmed() != cell(row, w.otherColumn).trimmed();
            platform::fields::selectElement(window, w.control, companyPlan ? 1 : 0);
            break;
        }
    }
    // A request whose examination is stored opens that result.
    app::openStoredResult(target, forms.form(target));
    forms.form(target)->showModal();
    return true;
}

bool isAlreadyCharge(const QString &idNum, const QString &hospNum)
{
    const platform::Recordset charges =
        suite::currentUser().SQLConnection().call(QStringLiteral("Vestrel..spVes_CheckIFCharge"), {idNum, hospNum});
    // No rows means no charge, and no message is shown.
    if (charges.recordCount() < 1)
        return false;
    platform::msgBox(QStringLiteral("Package ") + charges.textAt(0, QStringLiteral("Package")) +
                         QStringLiteral(" was already charged to this patient."),
                     platform::MsgButtons::OK);
    return true;
}

}  // namespace search
