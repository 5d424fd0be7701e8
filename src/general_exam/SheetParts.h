#pragma once

#include "platform/fields/Description.h"

namespace general_exam {

// The examinee's names as both general sheets show them, filled by the
// opener and locked.
inline platform::fields::Node patientNameFrame()
{
    using namespace platform::fields::describe;
    return frame("Patient's Name", {grid(1, {text("txtSname", "Last Name ", "LastName", 30).locked(),
                                             text("txtFname", "First Name  ", "FirstName", 30).locked(),
                                             text("txtMname", "Middle Name ", "MiddleName", 30).locked()})});
}

}  // namespace general_exam
