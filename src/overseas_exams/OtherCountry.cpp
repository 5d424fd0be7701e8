/*
 * Gives the other-country family its table row, its typed text boxes and its field codec. The
 * codec is built once, from the saved and unsent member lists in that order, leaving out the
 * carried members.
 */
#include "overseas_exams/OtherCountry.h"

#include "overseas_exams/clsOtherCountry.h"
#include "overseas_exams/frmExamOtherCountry.h"
#include "overseas_exams/frmPEOtherCountry.h"
#include "platform/ui/Forms.h"

namespace overseas_exams {

const app::ClientFamily &otherCountry()
{
    return app::clientFamily(QStringLiteral("OtherCountry"));
}

platform::fields::Node typedBox(const QString &name, const QString &caption, const QString &column, int limit)
{
    return platform::fields::describe::text(name, caption, column, limit).asTyped();
}

const QStringList &carriedMembers()
{
    static const QStringList members{"AccountNum", "Employer", "Telephone", "CivilStatus", "Age", "PassportNum",
                                     "VisualAcuity"};
    return members;
}

const platform::fields::FormCodec &otherCountryCodec()
{
    // The lambda runs only on the first call, and the static then keeps the codec. For example,
    // saved {AccountNum, Name} gives {Name}, because AccountNum is carried.
    static const platform::fields::FormCodec codec = [] {
        QStringList members;
        for (const QStringList *list : {&clsOtherCountry().saved, &clsOtherCountry().unsent})
            for (const QString &member : *list)
                if (!carriedMembers().contains(member))
                    members << member;
        return platform::fields::FormCodec(members,
                                           {&frmPEOtherCountry::description(), &frmExamOtherCountry::description()});
    }();
    return codec;
}

}  // namespace overseas_exams
