/*
 * Ties the Taiwan examination to its client family. taiwan() looks up the family row by name, and
 * taiwanCodec() builds, once, the codec that maps the Taiwan record's columns onto the sheet and
 * its laboratory page. LoadTaiwanResult hands a results row to the shared re-open path with both.
 * sexWord and civilStatusWord turn stored codes into the words the sheet shows.
 */
#include "overseas_exams/Taiwan.h"

#include "overseas_exams/frmExamTaiwan.h"
#include "overseas_exams/frmPETaiwan.h"
#include "server/records/TaiwanExamination.h"

namespace overseas_exams {

const app::ClientFamily &taiwan()
{
    return app::clientFamily(QStringLiteral("Taiwan"));
}

const platform::fields::FormCodec &taiwanCodec()
{
    // Built on the first call and kept. The order of the page list makes frmPETaiwan page 0 and
    // frmExamTaiwan page 1.
    static const platform::fields::FormCodec codec(server::records::taiwanExamination().columnNames(),
                                                   {&frmPETaiwan::description(), &frmExamTaiwan::description()});
    return codec;
}

QString sexWord(const QString &code)
{
    if (code == QLatin1String("M"))
        return QStringLiteral("MALE");
    if (code == QLatin1String("F"))
        return QStringLiteral("FEMALE");
    // Any other code, such as a lowercase "m" or an empty string, shows nothing.
    return {};
}

QString civilStatusWord(const QString &code)
{
    static const QStringList words{QStringLiteral("CHILD"),   QStringLiteral("SINGLE"),    QStringLiteral("MARRIED"),
                                   QStringLiteral("WIDOW"),   QStringLiteral("SEPARATED"), QStringLiteral("DIVORCED")};
    bool digit = false;
    const int n = code.toInt(&digit);
    // Only a single digit from 0 to 5 picks a word: "3" gives "WIDOW", while "03", "-1" and "6"
    // all give an empty string.
    return digit && code.size() == 1 && n >= 0 && n < words.size() ? words.at(n) : QString();
}

void LoadTaiwanResult(const QStringList &resultRow)
{
    app::reopenClientResult(taiwan(), taiwanCodec(), resultRow);
}

}  // namespace overseas_exams
