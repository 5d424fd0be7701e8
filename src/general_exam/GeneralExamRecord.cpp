#include "general_exam/GeneralExamRecord.h"

#include "general_exam/frmPhysicalExaminationA.h"
#include "general_exam/frmResultEntry.h"
#include "server/records/GeneralExamination.h"

namespace general_exam {

platform::Form *resultCompanion()
{
    return platform::Forms::instance().form(kCompanionName);
}

const platform::fields::FormCodec &generalExamCodec()
{
    static const platform::fields::FormCodec codec(
        server::records::generalExamination().columnNames(),
        {&frmPhysicalExaminationA::description(), &frmResultEntry::description()});
    return codec;
}

}  // namespace general_exam
