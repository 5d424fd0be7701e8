/*
 * Gathers the form registration of every client module into one inline call, made once at startup.
 * Modules are registered in a fixed order, with suite first and hospital_record last, and each
 * module's registerForms declares that module's windows.
 */
#pragma once

#include "app/App.h"
#include "client_exams/Module.h"
#include "general_exam/Module.h"
#include "hospital_record/Module.h"
#include "overseas_exams/Module.h"
#include "packages/Module.h"
#include "registration/Module.h"
#include "search/Module.h"
#include "seafarer/Module.h"
#include "suite/Suite.h"

// Every window of the client, registered by name with the forms runtime.
inline void registerAllForms()
{
    suite::registerForms();
    app::registerForms();
    seafarer::registerForms();
    search::registerForms();
    registration::registerForms();
    packages::registerForms();
    general_exam::registerForms();
    client_exams::registerForms();
    overseas_exams::registerForms();
    hospital_record::registerForms();
}
