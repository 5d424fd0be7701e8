#pragma once

#include <QList>
#include <QString>

#include "platform/fields/Description.h"
#include "platform/fields/FieldTable.h"
#include "platform/fields/FormCodec.h"

class QWidget;

namespace seafarer {

// The two pages of a seafarer examination.
constexpr int kPhysicalPage = 0;   // frmPhysicalExamSeamens (gPhysicalExamForm)
constexpr int kCompanionPage = 1;  // frmExaminationSeamens3 (gExamForm)

// A row of the systemic examination: its caption on page 1, its normal/not
// normal group and findings box, and the two columns they are stored in.
struct SystemRow {
    QString caption;
    QString group;
    QString box;
    QString column;
    QString findingsColumn;
};
// In the order page 1 shows them.
const QList<SystemRow> &systemRows();

// A restriction of the companion: its element of optDRes, its caption, the
// description stored for it (before + the detail box's text + after) and
// the detail box, if it has one.
struct Restriction {
    int element;
    QString caption;
    QString before;
    QString box;
    QString after;
};
const QList<Restriction> &restrictions();  // elements 0 to 19
const Restriction *restriction(int element);
// The stored description of a restriction with its detail, trimmed.
QString restrictionDescription(int element, const QString &detail);

// The tooth chart of page 1: its boxes txtUpperR1 ... and columns UpperR1 ...
const platform::fields::Node &teethChart();

// The recommendation held by the companion: optRecommend with its
// sub-choices OPTSUB (of FIT) and OPTSUB1 (of UNFIT).
QString recommendationCode(QWidget *companion);
void showRecommendation(QWidget *companion, const QString &code);

// The seafarer examination record: every column of
// REGISTER.tbPhysicalExamination in its write order, with the control(s)
// behind it and its codes. The save, the loader and the reports use it.
const platform::fields::FieldTable &physicalExamRecord();
// The record's own columns (outside the write order) with their controls:
// saved and loaded beside the record.
const platform::fields::FieldTable &physicalExamOwnFields();

// The live companion's description, as its window is built from it.
const platform::fields::FormDescription &companionPage();
// Both pages' fields in one codec: the write order, then the record's own
// columns. The check over every described record walks it.
const platform::fields::FormCodec &physicalExamCodec();

// Page 1 and page 2 as the form slots hold them.
platform::fields::Pages examPages();

}  // namespace seafarer
