/*
 * Gives the Selbrook family row, looked up by name, and a codec built once from the Selbrook
 * record's columns and the single sheet description.
 */
#include "client_exams/Selbrook.h"

#include "client_exams/frmPESelbrook.h"
#include "server/records/SelbrookExamination.h"

namespace client_exams {

const app::ClientFamily &selbrook()
{
    return app::clientFamily(QStringLiteral("Selbrook"));
}

const platform::fields::FormCodec &selbrookCodec()
{
    static const platform::fields::FormCodec codec(server::records::selbrookExamination().columnNames(),
                                                   {&frmPESelbrook::description()});
    return codec;
}

void ReadBackSelbrook(const QStringList &resultRow)
{
    // Hands the row to the shared reopen routine with the Selbrook family and codec, the same
    // codec that registerForms attaches to the Selbrook record.
    app::reopenClientResult(selbrook(), selbrookCodec(), resultRow);
}

}  // namespace client_exams
