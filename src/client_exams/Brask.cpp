/*
 * Looks up the Brask family row and builds its codec once, on first use, from the Brask record's
 * column names and the two page descriptions, in the order examination page then companion.
 * ReadBackBrask passes both, with the results row, to reopenClientResult.
 */
#include "client_exams/Brask.h"

#include "client_exams/frmExamBrask.h"
#include "client_exams/frmPEBrask.h"
#include "server/records/BraskExamination.h"

namespace client_exams {

const app::ClientFamily &brask()
{
    return app::clientFamily(QStringLiteral("Brask"));
}

const platform::fields::FormCodec &braskCodec()
{
    static const platform::fields::FormCodec codec(server::records::braskExamination().columnNames(),
                                                   {&frmPEBrask::description(), &frmExamBrask::description()});
    return codec;
}

void ReadBackBrask(const QStringList &resultRow)
{
    app::reopenClientResult(brask(), braskCodec(), resultRow);
}

}  // namespace client_exams
