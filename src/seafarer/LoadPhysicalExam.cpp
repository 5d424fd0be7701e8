#include "app/Globals.h"
#include "platform/Forms.h"
#include "seafarer/Globals.h"

void Globals_LoadPhysicalExam(const QString &idNum)
{
    // Until the stored row is read, the examination opens empty.
    if (platform::Form *page1 = gPhysicalExamForm())
        page1->showModeless();
}
