#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

#include "platform/ui/KeyFilter.h"

class QWidget;

// The shared procedures that every entry window calls: key filters, name,
// date and age rules, the service-against-sex/age check, the server date and
// the server's request and charge-slip numbers.
//
// Key codes are character codes (Latin-1 for the single-byte range, where
// Ñ is 209 and ñ is 241); 0 means the box ignores the key; codes below 32
// are control keys (8 Backspace, 9 Tab, 13 Enter, 27 Escape).

// --- Key filters and text rules ---------------------------------------

// The upper-case key code; every key comes back (control keys, digits and
// signs unchanged).
int ModFunc_UpperCaseKey(int keyCode);
// True for a key a name may hold besides its signs: any letter the
// databases store (É, Ñ, Ü as well as A-Z), a combining mark, or the
// apostrophe (O'BRIEN; every value is bound, never spliced into SQL).
bool ModFunc_IsNameLetter(int keyCode);
// Upper-cases the key in place; a control key stays, any other key stays
// only when it is a name letter (ModFunc_IsNameLetter), comma, hyphen or
// blank, else it becomes 0.
void ModFunc_NameKeyFilter(int &keyCode);
// The key to keep, or 0: a small a-z is first turned into its capital (in
// the caller's variable too); the key is kept when it occurs in `allowed`
// or is Backspace, Tab, Enter or Escape.
int ModFunc_AllowedKeyFilter(const QString &allowed, int &keyCode);
// "ABCDEFGHIJKLMNOPQRSTUVWXYZÑ".
QString ModFunc_UpperAlphabet();
// The text without leading and trailing blanks (spaces only).
QString ModFunc_Trim(const QString &text);
// The trimmed text followed by blanks up to `width`; a trimmed text that
// fills the width comes back unchanged, a longer one gives an empty text.
QString Globals_PadRight(const QString &text, int width);
// Checks a last name typed into the patient index. A blank name gives
// `blankAnswer` without a message. Otherwise `name` becomes the name framed
// by one blank on either side; a name suffix (" SR ", " JR ", " II", " IV")
// is refused with a message; a name the hospital does not know is asked
// about (Yes accepts). A failing query throws platform::DbError.
bool ModFunc_ValidateLastName(QString &name, bool blankAnswer);

// Attaches a key filter to a text box: each typed character goes through
// `filter` (the character code in, the code to insert out; 0 drops the
// key). Keys without text (arrows, function keys) and shortcuts with Ctrl
// pass untouched. The filter lives as long as the box.
using KeyFilter = platform::KeyFilter;
void ModFunc_AttachKeyFilter(QWidget *box, KeyFilter filter);
// Ready-made filters for ModFunc_AttachKeyFilter.
KeyFilter ModFunc_UpperCaseFilter();
KeyFilter ModFunc_NameFilter();
// A first name: name letters in capitals, the blank, the period and the hyphen.
KeyFilter ModFunc_FirstNameFilter();
KeyFilter ModFunc_AllowedFilter(const QString &allowed);

// --- Date, age and service rules -------------------------------------

// The empty masked date "  /  /    ".
QString ModFunc_EmptyDateMask();
// The date a text stands for (month/day/year with or without leading zeros,
// or year-month-day, optionally followed by a time); an invalid QDate when
// the text is not a date. A QDate or QDateTime value gives its date.
QDate ModFunc_ParseDate(const QVariant &value);
bool ModFunc_IsDate(const QVariant &value);

// Age as the days from the birth date to the workstation's date divided by
// 365.25, rounded down; 0 for a null value. A value that is no date throws
// VbError 13 ("Type mismatch").
int ModFunc_AgeFromDate(const QVariant &birthDate);
int ModFunc_AgeFromDate(const QVariant &birthDate, const QDate &today);
// Calendar years from the birth date to today; 0 for a text that is not a
// date or lies after today.
int ModFunc_AgeInYears(const QString &birthDate);
int ModFunc_AgeInYears(const QString &birthDate, const QDate &today);
// The date of a text, or the zero date (30 December 1899, midnight).
QDateTime ModFunc_ToDate(const QVariant &value);
// False when `date` is no date; true when it lies within the bounds, a bound
// that is blank, the empty mask or no date standing for the date itself.
bool ModFunc_DateInRange(const QString &date, const QString &lower, const QString &upper,
                         const QVariant &unused = QVariant());
// Days from the birth date to gServerDate divided by 365, rounded down; 0 for
// a text that is no date or the empty mask.
int ModFunc_AgeAtServerDate(const QString &birthDate, const QString &unused = QString());
// Checks a hospital service against the patient's sex ("M", "F" or "") and
// age, showing the rule's message; true accepts the service.
bool ModFunc_ValidateServiceForPatient(const QString &serviceCode, const QString &sex, const QString &age);
// The leading number of a text as the clinic's entry boxes hold it (blanks
// ignored, 0 when none).
double ModFunc_Val(const QString &text);

// --- Server date and numbers -------------------------------------------

// Sets gServerDate from the server's clock; the workstation's date (at
// midnight) when the server does not answer.
void ModFunc_RefreshServerDate();
// The next charge-slip number / request number, each new across every
// workstation. A draw that fails or gives no number throws platform::DbError:
// never an empty number that a save would go on with.
QString ModFunc_GetNewRefNum();
QString ModFunc_GetNewRequestNum();
