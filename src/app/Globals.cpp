/*
 * Defines the process-wide state declared in Globals.h and the few functions over it. The
 * final-result buffer is reached through one fixed list of pointers, which clearFinalResultBuffer
 * walks. The form slots hold window names only. bindFormSlots fills them, and each accessor looks
 * its name up through platform::Forms at call time, so until the binding every slot is empty and
 * every accessor gives nullptr. The loader hooks start as nullptr for the subsystems to set.
 */
#include "app/Globals.h"

#include <QAction>

#include "platform/ui/Forms.h"

int gShowModal = 0;
QString gCompanyName;
QString gCompanyAddress;
QDateTime gServerDate;
QString gMtsServerName;
QString gTaskMode;
QString gCompanyCode;
QString gListingKind;
QString gExaminerCode;
QString gExaminerName;
QString gResultNXray, gResultNECG, gResultNCBC, gResultNUrin, gResultNFeca, gResultNOther;
QString gResultFXray, gResultFECG, gResultFCBC, gResultFUrin, gResultFFeca, gResultFOther;
QString gResultRemarks;
QString gResultRecommendation;
QString gResultRecoMemo;
QString gDeptHeadCode;
QString gDeptHeadName;
int gResultEntryOpened = 0;
FormSlots gFormSlots;

const QList<QString *> &finalResultSent()
{
    // Built once, on the first call. The order is the sheet's value order, 97 through 113, so the
    // list holds 17 pointers and neither display name.
    static const QList<QString *> texts{&gResultNXray,   &gResultNECG,    &gResultNCBC,          &gResultNUrin,
                                        &gResultNFeca,   &gResultNOther,  &gResultFXray,         &gResultFECG,
                                        &gResultFCBC,    &gResultFUrin,   &gResultFFeca,         &gResultFOther,
                                        &gResultRemarks, &gResultRecommendation, &gResultRecoMemo, &gExaminerCode,
                                        &gDeptHeadCode};
    return texts;
}

void clearFinalResultBuffer()
{
    for (QString *text : finalResultSent())
        text->clear();
}

void bindFormSlots(bool seafarer)
{
    // The whole struct is replaced. Both roads share the search-result name, and on the general
    // road the physical-exam and result-entry slots name the same window.
    if (seafarer)
        gFormSlots = {QStringLiteral("frmExaminationSeamens3"), QStringLiteral("frmListingSeamens"),
                      QStringLiteral("frmPhysicalExamSeamens"), QStringLiteral("frmSearchResultSeamens"),
                      QStringLiteral("frmPhyExam")};
    else
        gFormSlots = {QStringLiteral("frmExaminationA"), QStringLiteral("frmListingA"),
                      QStringLiteral("frmPhysicalExaminationA"), QStringLiteral("frmSearchResultSeamens"),
                      QStringLiteral("frmPhysicalExaminationA")};
}

static platform::Form *slot(const QString &name)
{
    // An empty name gives nullptr without asking the registry.
    return name.isEmpty() ? nullptr : platform::Forms::instance().form(name);
}

platform::Form *gExamForm() { return slot(gFormSlots.examForm); }
platform::Form *gListingForm() { return slot(gFormSlots.listingForm); }
platform::Form *gPhysicalExamForm() { return slot(gFormSlots.physicalExamForm); }
platform::Form *gSearchResultForm() { return slot(gFormSlots.searchResultForm); }
platform::Form *gResultEntryForm() { return slot(gFormSlots.resultEntryForm); }

void (*gLoadPhysicalExamHook)(const QString &idNum, const QString &slip) = nullptr;
void (*gReopenClientResultHook)(const QStringList &resultRow) = nullptr;
void (*gLoadPEResultHook)(const QStringList &resultRow) = nullptr;
void (*gLoadTaiwanResultHook)(const QStringList &resultRow) = nullptr;

bool gSeafarerTicked()
{
    // Only an already existing main window is consulted; when there is none the answer is false.
    platform::Form *main = platform::Forms::instance().existing(QStringLiteral("frmOstrevanic"));
    if (!main)
        return false;
    const QAction *item = main->findChild<QAction *>(QStringLiteral("mSeafarer"));
    return item && item->isChecked();
}
