/*
 * Looks up the Dunmor family row and builds its codec once, on first use, from the Dunmor record's
 * column names and the two page descriptions, sheet first and companion second. ReadBackDunmor
 * hands both, with the results row, to reopenClientResult.
 */
#include "client_exams/Dunmor.h"

#include "app/ClientFamily.h"
#include "client_exams/frmExamDunmor.h"
#include "client_exams/frmPEDunmor.h"
#include "server/records/DunmorExamination.h"

namespace client_exams {

const app::ClientFamily &dunmor()
{
    return app::clientFamily(QStringLiteral("Dunmor"));
}

const platform::fields::FormCodec &dunmorCodec()
{
    static const platform::fields::FormCodec codec(server::records::dunmorExamination().columnNames(),
                                                   {&frmPEDunmor::description(), &frmExamDunmor::description()});
    return codec;
}

void ReadBackDunmor(const QStringList &resultRow)
{
    app::reopenClientResult(dunmor(), dunmorCodec(), resultRow);
}

}  // namespace client_exams
