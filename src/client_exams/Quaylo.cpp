/*
 * Gives the Quaylo family row, looked up by name, and its codec. The codec is built once, on the
 * first call, from the Quaylo record's column names and the sheet and companion descriptions, in
 * that page order.
 */
#include "client_exams/Quaylo.h"

#include "client_exams/frmExamQuaylo.h"
#include "client_exams/frmPEQuaylo.h"
#include "server/records/QuayloExamination.h"

namespace client_exams {

const app::ClientFamily &quaylo()
{
    return app::clientFamily(QStringLiteral("Quaylo"));
}

const platform::fields::FormCodec &quayloCodec()
{
    static const platform::fields::FormCodec codec(server::records::quayloExamination().columnNames(),
                                                   {&frmPEQuaylo::description(), &frmExamQuaylo::description()});
    return codec;
}

}  // namespace client_exams
