/*
 * Implements the entry windows' shared rules. Typed keys pass through functions that map a
 * character code to the code to keep, or to 0, and the filter factories wrap these for
 * platform::attachKeyFilter. Every age, range and conversion helper reads its dates through
 * ModFunc_ParseDate and compares them as zero-padded year/month/day texts. Server work goes
 * through the current user's connection. ModFunc_RefreshServerDate writes gServerDate, which
 * ModFunc_AgeAtServerDate reads, and the number draws throw rather than return an empty number.
 */
#include "app/ModFunc.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

#include "app/Globals.h"
#include "app/modErrorHandling.h"
#include "platform/db/Database.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/Messages.h"
#include "suite/CurrentUser.h"

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

constexpr int kEnye = 0x00D1;  // Ñ

platform::Database &connection()
{
    return suite::currentUser().SQLConnection();
}

}  // namespace

// --- Key filters and text rules ---------------------------------------

int ModFunc_UpperCaseKey(int keyCode)
{
    return platform::upperCaseKey(keyCode);
}

bool ModFunc_IsNameLetter(int keyCode)
{
    // A QChar holds one UTF-16 unit, so codes outside 0 to 0xFFFF are refused rather than cut
    // down. 0xC9 (É) passes as a letter; '1' does not.
    if (keyCode < 0 || keyCode > 0xFFFF)
        return false;
    const QChar c{char16_t(keyCode)};
    return c.isLetter() || c.isMark() || keyCode == '\'';
}

void ModFunc_NameKeyFilter(int &keyCode)
{
    // The key is upper-cased first, so the caller receives the capital. Codes below 32, such as
    // Backspace (8), then pass unchecked.
    keyCode = ModFunc_UpperCaseKey(keyCode);
    if (keyCode < 32)
        return;
    // Digits, the period and other signs fall through to 0: '5' becomes 0, while 'a' has already
    // become 'A'.
    const bool allowed = ModFunc_IsNameLetter(keyCode) || keyCode == ',' || keyCode == '-' || keyCode == ' ';
    if (!allowed)
        keyCode = 0;
}

int ModFunc_AllowedKeyFilter(const QString &allowed, int &keyCode)
{
    // Only ASCII a-z is raised. With allowed "MF", 'm' (109) becomes 'M' (77) and is kept, while
    // 'ñ' (241) stays as it is.
    if (keyCode >= 'a' && keyCode <= 'z')
        keyCode -= 'a' - 'A';
    for (const QChar c : allowed)
        if (c.unicode() == keyCode)
            return keyCode;
    if (keyCode == 8 || keyCode == 9 || keyCode == 13 || keyCode == 27)
        return keyCode;
    return 0;
}

QString ModFunc_UpperAlphabet()
{
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + QChar(kEnye);
}

QString ModFunc_Trim(const QString &text)
{
    qsizetype start = 0, end = text.size();
    // Only the blank counts, so "\tAB " becomes "\tAB".
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

QString Globals_PadRight(const QString &text, int width)
{
    const QString t = ModFunc_Trim(text);
    // With width 5, " AB " gives "AB   " and "ABCDEF" gives "".
    if (t.size() > width)
        return QString();
    return t + QString(width - t.size(), QLatin1Char(' '));
}

bool ModFunc_ValidateLastName(QString &name, bool blankAnswer)
{
    if (ModFunc_Trim(name).isEmpty())
        return blankAnswer;
    // The caller's text is framed before any check, so " SR " and " JR " also match at either end:
    // "CRUZ JR" becomes " CRUZ JR " and is refused.
    name = QLatin1Char(' ') + name + QLatin1Char(' ');
    for (const char *suffix : {" SR ", " JR ", " II", " IV"}) {
        if (name.contains(QLatin1String(suffix), Qt::CaseInsensitive)) {
            platform::msgBox(QStringLiteral("Please enter labels like Jr, Sr, II, VI or the like in the patient's firstname..."),
                             MsgButtons::OK, MsgIcon::Critical);
            return false;
        }
    }
    // The trimmed name goes in as a bound argument; any returned row counts as a known last name.
    const platform::Recordset rs =
        connection().call(QStringLiteral("Patient_Data..sp_Adm_ValidateLastName"), {ModFunc_Trim(name)});
    if (rs.recordCount() > 0)
        return true;
    return platform::msgBox(QStringLiteral("The lastname '") + name
                                + QStringLiteral("' may not be spelled correctly. Select the 'Yes' botton if correct or 'No' botton if not..."),
                            MsgButtons::YesNo, MsgIcon::Critical)
           == MsgResult::Yes;
}

void ModFunc_AttachKeyFilter(QWidget *box, KeyFilter filter)
{
    platform::attachKeyFilter(box, std::move(filter));
}

KeyFilter ModFunc_UpperCaseFilter()
{
    return [](int code) { return ModFunc_UpperCaseKey(code); };
}

KeyFilter ModFunc_NameFilter()
{
    return [](int code) {
        ModFunc_NameKeyFilter(code);
        return code;
    };
}

KeyFilter ModFunc_FirstNameFilter()
{
    return [](int code) {
        code = ModFunc_UpperCaseKey(code);
        // Unlike the name filter, this one keeps the period and drops the comma.
        if (code < 32 || ModFunc_IsNameLetter(code) || code == ' ' || code == '.' || code == '-')
            return code;
        return 0;
    };
}

KeyFilter ModFunc_AllowedFilter(const QString &allowed)
{
    // The allowed text is captured by value, so it lives as long as the filter.
    return [allowed](int code) { return ModFunc_AllowedKeyFilter(allowed, code); };
}

// --- Date, age and service rules -------------------------------------

QString ModFunc_EmptyDateMask()
{
    return QStringLiteral("  /  /    ");
}

namespace {

int fullYear(const QString &digits)
{
    // The patterns allow only two or four digits, and four stand as given. "29" gives 2029; "30"
    // gives 1930.
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y;  // two-digit years: 00-29 this century, 30-99 the last
}

QString sortable(const QDate &d)
{
    // The year comes first and every part is zero-padded, so comparing the texts orders them like
    // the dates.
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

}  // namespace

QDate ModFunc_ParseDate(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = ModFunc_Trim(value.toString());
    // Each pattern is built once. The separator is captured and reused, so "1/2-2020" fails. A
    // trailing time is ignored, so "3/7/85 10:30 PM" gives 7 March 1985. Month/day is tried first,
    // and parts out of range, such as 13/40/2020, give an invalid QDate.
    static const QRegularExpression mdy(
        QStringLiteral("^(\\d{1,2})([/-])(\\d{1,2})\\2(\\d{4}|\\d{2})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?: ?[AaPp][Mm])?)?$"));
    static const QRegularExpression ymd(
        QStringLiteral("^(\\d{4})([/-])(\\d{1,2})\\2(\\d{1,2})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    QRegularExpressionMatch m = mdy.match(text);
    if (m.hasMatch())
        return QDate(fullYear(m.captured(4)), m.captured(1).toInt(), m.captured(3).toInt());
    m = ymd.match(text);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    return {};
}

bool ModFunc_IsDate(const QVariant &value)
{
    return ModFunc_ParseDate(value).isValid();
}

int ModFunc_AgeFromDate(const QVariant &birthDate)
{
    return ModFunc_AgeFromDate(birthDate, QDate::currentDate());
}

int ModFunc_AgeFromDate(const QVariant &birthDate, const QDate &today)
{
    if (birthDate.isNull() || !birthDate.isValid())
        return 0;
    const QDate born = ModFunc_ParseDate(birthDate);
    if (!born.isValid())
        throw VbError(13, QStringLiteral("ModFunc_AgeFromDate"), QStringLiteral("Type mismatch"));
    const qint64 days = born.daysTo(today);
    // The result is rounded down. Born 2000-03-01 with today 2020-02-29 gives 7304 days, or 19.997
    // years, so 19. A birth date after today gives a negative age.
    return int(std::floor(double(days) / 365.25));
}

int ModFunc_AgeInYears(const QString &birthDate)
{
    return ModFunc_AgeInYears(birthDate, QDate::currentDate());
}

int ModFunc_AgeInYears(const QString &birthDate, const QDate &today)
{
    const QDate born = ModFunc_ParseDate(birthDate);
    if (!born.isValid())
        return 0;
    if (sortable(born) > sortable(today))
        return 0;
    int years = today.year() - ModFunc_ToDate(birthDate).date().year();
    // One year is taken off before the birthday: born 1990-12-15 with today 2020-06-01 compares
    // "06/01" < "12/15", so 30 becomes 29. A 29 February birthday counts from 1 March in common
    // years.
    if (today.toString(QStringLiteral("MM/dd")) < born.toString(QStringLiteral("MM/dd")))
        --years;
    return years;
}

QDateTime ModFunc_ToDate(const QVariant &value)
{
    const QDate d = ModFunc_ParseDate(value);
    if (d.isValid())
        return d.startOfDay();
    return QDate(1899, 12, 30).startOfDay();
}

bool ModFunc_DateInRange(const QString &date, const QString &lower, const QString &upper, const QVariant &)
{
    const QDate d = ModFunc_ParseDate(date);
    if (!d.isValid())
        return false;
    const QString day = sortable(d);
    const QDate lo = ModFunc_ParseDate(lower);
    const QDate hi = ModFunc_ParseDate(upper);
    // A bound that does not parse stands for the date itself. Date 5/1/2020 with lower "" and
    // upper "4/30/2020" fails the upper test, so the result is false.
    const QString low = lo.isValid() ? sortable(lo) : day;
    const QString high = hi.isValid() ? sortable(hi) : day;
    return low <= day && day <= high;
}

int ModFunc_AgeAtServerDate(const QString &birthDate, const QString &)
{
    if (birthDate == ModFunc_EmptyDateMask())
        return 0;
    const QDate born = ModFunc_ParseDate(birthDate);
    if (!born.isValid())
        return 0;
    // gServerDate stays invalid until ModFunc_RefreshServerDate sets it, and until then the
    // workstation's date stands in.
    const QDate server = gServerDate.isValid() ? gServerDate.date() : QDate::currentDate();
    // This divides by 365, not 365.25: born 2000-03-01 with server date 2020-02-25 gives 7300
    // days, which is exactly 20.
    return int(std::floor(double(born.daysTo(server)) / 365.0));
}

double ModFunc_Val(const QString &text)
{
    // Whitespace anywhere is dropped first, so "1 2" reads as 12. Then only the leading signed
    // number counts: "12.5kg" gives 12.5, ".5" gives 0.5 and "abc" gives 0.
    QString digits;
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            digits += c;
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(digits);
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

bool ModFunc_ValidateServiceForPatient(const QString &serviceCode, const QString &sex, const QString &age)
{
    // Halves round to the even number, as the code box's number conversion does.
    const double code = std::nearbyint(ModFunc_Val(serviceCode));
    const double years = ModFunc_Val(age);
    const bool male = sex.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;

    // The sex check comes first, so a male with code 16 is refused before any age question.
    if ((code == 9 || code == 16) && male) {
        platform::msgBox(QStringLiteral("Cannot use this service for male patient..."), MsgButtons::OK, MsgIcon::Critical);
        return false;
    }
    // Val reads a blank age as 0, so code 13 passes with age "" but is refused with "0.5".
    if (code == 13 && years > 0) {
        platform::msgBox(QStringLiteral("Patient's age indicates that Newborn is not a valid service..."), MsgButtons::OK,
                         MsgIcon::Critical);
        return false;
    }
    // Age 15 passes; 15.5 is refused.
    if (code == 14 && years > 15) {
        platform::msgBox(QStringLiteral("Patient's age indicates that Pediatrics is not a valid service..."), MsgButtons::OK,
                         MsgIcon::Critical);
        return false;
    }
    // Here the user may overrule the rule, and Yes accepts. A blank age reads as 0, so it also
    // asks.
    if (code == 16 && years < 15) {
        return platform::msgBox(QStringLiteral("Patient's age indicates that this is a Pediatric case. Are you sure this is an obsteric case?"),
                                MsgButtons::YesNo, MsgIcon::Question)
               == MsgResult::Yes;
    }
    return true;
}

// --- Server date and numbers -------------------------------------------

void ModFunc_RefreshServerDate()
{
    // Any exception, no row, or a value that is no date-time leaves gServerDate to the fallback
    // below.
    try {
        platform::Database &db = connection();
        // The time comes from the server's own clock expression, read through tbHospitalInfo, so
        // an empty table gives no row.
        const platform::Recordset rs = db.query(QStringLiteral("SELECT ") + db.dialect().nowExpr()
                                                + QStringLiteral(" AS CurDate FROM Patient_Data.tbHospitalInfo"));
        if (rs.recordCount() > 0) {
            const QDateTime now = platform::toDateTime(rs.value(QStringLiteral("CurDate")));
            if (now.isValid()) {
                gServerDate = now;
                return;
            }
        }
    } catch (const std::exception &) {
        // The workstation's date stands in for the server's.
    }
    gServerDate = QDate::currentDate().startOfDay();
}

namespace {

QString drawNumber(const QString &procedure, const QString &column, const QString &what)
{
    const platform::Recordset rs = connection().call(procedure);
    // No row, a missing or null column and a blank value all throw, naming the procedure. A good
    // number is returned untrimmed.
    if (rs.recordCount() == 0 || !rs.hasField(column) || rs.isNull(column) || ModFunc_Trim(rs.text(column)).isEmpty())
        throw platform::DbError(QStringLiteral("The server gave no new %1.").arg(what), procedure);
    return rs.text(column);
}

}  // namespace

QString ModFunc_GetNewRefNum()
{
    return drawNumber(QStringLiteral("Patient_Data..sp_Ostrevanic_GetNewRefNum"), QStringLiteral("RefNum"),
                      QStringLiteral("charge-slip number"));
}

QString ModFunc_GetNewRequestNum()
{
    return drawNumber(QStringLiteral("Patient_Data..sp_Ostrevanic_GetNewRequestNum"), QStringLiteral("RequestNum"),
                      QStringLiteral("request number"));
}
