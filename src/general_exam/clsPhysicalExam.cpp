/*
 * Holds one earlier general examination in two lower-cased name maps, one for texts and one for
 * flags. Both maps are seeded from server::records::earlierProperties(), so only listed names
 * exist. Accessors go through entry, which throws on a name missing from the map asked for.
 * SearchRecord fills a copy from spVesSearchPhyExam and swaps it in only when every column
 * converts.
 */
#include "general_exam/clsPhysicalExam.h"

#include <QList>
#include <stdexcept>

#include "app/modErrorHandling.h"
#include "platform/db/Database.h"
#include "server/records/EarlierExamination.h"

namespace {

using server::records::EarlierProperty;

bool isFlag(const EarlierProperty &p)
{
    return p.kind == EarlierProperty::Flag;
}

// Lower-casing at both insertion and lookup makes "HospNum" and "hospnum" the same property.
QString key(const QString &property)
{
    return property.toLower();
}

template <typename Map>
auto &entry(Map &map, const QString &property, const char *kind)
{
    // Flags and texts live in separate maps, so asking text() for a flag name misses here and
    // throws.
    const auto it = map.find(key(property));
    if (it == map.end())
        throw std::invalid_argument("clsPhysicalExam has no " + std::string(kind) + " property " +
                                    property.toStdString());
    return *it;
}

QStringList namesOf(bool flags)
{
    QStringList out;
    for (const EarlierProperty &p : server::records::earlierProperties())
        if (isFlag(p) == flags)
            out << p.name;
    return out;
}

[[noreturn]] void nullValue()
{
    throw VbError(94, QString(), QStringLiteral("Invalid use of Null"));
}

// A stored truth value: a number (non-zero is yes) or a true/false text.
bool truthOf(const QVariant &v)
{
    if (v.isNull())
        nullValue();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString text = v.toString().trimmed();
    bool number = false;
    // Any numeric text counts: "-1" and "1" give true, while "0" and "0.0" give false. Only after
    // that are "true" and "false" tried, without regard to case.
    const double n = text.toDouble(&number);
    if (number)
        return n != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw VbError(13, QString(), QStringLiteral("Type mismatch"));
}

}  // namespace

clsPhysicalExam::clsPhysicalExam()
{
    for (const EarlierProperty &p : server::records::earlierProperties()) {
        if (isFlag(p))
            m_flags.insert(key(p.name), false);
        else
            m_texts.insert(key(p.name), QString());
    }
}

QString clsPhysicalExam::text(const QString &property) const
{
    // The const_cast only satisfies entry's non-const signature; the returned reference is read,
    // never written.
    return entry(const_cast<QHash<QString, QString> &>(m_texts), property, "text");
}

void clsPhysicalExam::setText(const QString &property, const QString &value)
{
    entry(m_texts, property, "text") = value;
}

bool clsPhysicalExam::flag(const QString &property) const
{
    return entry(const_cast<QHash<QString, bool> &>(m_flags), property, "flag");
}

void clsPhysicalExam::setFlag(const QString &property, bool value)
{
    entry(m_flags, property, "flag") = value;
}

QStringList clsPhysicalExam::textProperties()
{
    return namesOf(false);
}

QStringList clsPhysicalExam::flagProperties()
{
    return namesOf(true);
}

void clsPhysicalExam::SearchRecord(const QString &selector)
{
    QVariantList args;
    // Selector "1" sends HospNum and Transdate, and "2" sends only LastName. In both cases the
    // selector itself is the fourth argument.
    if (selector == QLatin1String("1"))
        args = {text(QStringLiteral("HospNum")), QString(), text(QStringLiteral("Transdate")), selector};
    else if (selector == QLatin1String("2"))
        args = {QString(), text(QStringLiteral("LastName")), QString(), selector};
    else
        return;
    modErrorHandling_RunRecordMember(QStringLiteral("clsPhysicalExam:SearchRecord Method"), [&] {
        const platform::Recordset rs = platform::currentDatabase().call(QStringLiteral("spVesSearchPhyExam"), args);
        if (rs.eof())
            return;
        // Read into a copy, the last property first, so a failing column leaves
        // every property as it was.
        clsPhysicalExam loaded = *this;
        const QList<EarlierProperty> &properties = server::records::earlierProperties();
        for (auto it = properties.crbegin(); it != properties.crend(); ++it) {
            const QVariant v = rs.value(it->name);
            // A null flag throws through truthOf and a null Date column throws here. Any other
            // null text becomes empty.
            if (isFlag(*it))
                loaded.m_flags[key(it->name)] = truthOf(v);
            else if (it->kind == EarlierProperty::Date && v.isNull())
                nullValue();
            else
                loaded.m_texts[key(it->name)] = v.isNull() ? QString() : v.toString();
        }
        *this = std::move(loaded);
    });
}
