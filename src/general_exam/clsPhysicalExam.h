#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// One stored earlier general examination: 96 text properties and 21 yes/no
// flags named after the columns of spVesSearchPhyExam (server/records/
// EarlierExamination.h lists them in order), filled by SearchRecord. A new
// instance holds empty texts and no in every flag. Property names are
// matched without regard to case; an unknown name, or a text read as a flag
// (or the other way round), throws std::invalid_argument.
class clsPhysicalExam {
public:
    clsPhysicalExam();

    QString text(const QString &property) const;
    void setText(const QString &property, const QString &value);  // stored unchanged
    bool flag(const QString &property) const;
    void setFlag(const QString &property, bool value);

    static QStringList textProperties();
    static QStringList flagProperties();

    // Selector "1": the examination of HospNum on the date Transdate;
    // "2": the latest of LastName; anything else does nothing. The first row
    // found replaces every property (the keys too); none found changes
    // nothing. Any failure (the search, a null Transdate or flag, a flag
    // that is no truth value) changes nothing and is raised as VbError: the
    // object-error base plus 9999, "clsPhysicalExam:SearchRecord Method",
    // "An unknown error has occurred!". An instance may search again.
    void SearchRecord(const QString &selector);

private:
    QHash<QString, QString> m_texts;  // by lower-case name
    QHash<QString, bool> m_flags;
};
