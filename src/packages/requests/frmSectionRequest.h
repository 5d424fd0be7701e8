#pragma once

#include <QList>
#include <QString>

#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace packages {

// The section-exam check-lists: exams ticked on the lists of the X-ray,
// laboratory, ultrasound, CT, audiometry, nuclear and heart-station sections
// become requested exams, saved as one log-book row each. One window serves
// two roads: frmOtherRequest for the examinee of the package registration
// (its doctor is the registration's txtDoctorID) and frmOutRequest for an
// out-patient chosen in the search window (no doctor; Esc closes it).
class frmSectionRequest : public platform::Form {
    Q_OBJECT
public:
    enum class Road { Package, OutPatient };
    explicit frmSectionRequest(Road road);

    // The sections in tab order: code, tab caption, heading, exam source.
    struct Section {
        QString code;
        QString tab;
        QString heading;
        QString source;
    };
    static const QList<Section> &sections();

    // One exam as its section list shows it: the description cut to 35,
    // 150 blanks and the code in a field of 4 (a longer code stands whole).
    static QString sectionEntry(const QString &description, const QString &code);
    // A requested exam: its section entry, its position in a field of 4 and
    // the section's code.
    static QString requestedEntry(const QString &sectionEntry, int position, const QString &sectionCode);

protected:
    void onLoad() override;

private:
    void selectSection(int index);
    void tickChanged(int section, QListWidgetItem *item);
    void removeRequested(QListWidgetItem *entry);
    QListWidgetItem *requestedItem(int section, int position) const;
    void save();

    Road m_road;
    QList<QLabel *> m_tabs;
    QList<QListWidget *> m_lists;
    QLabel *m_heading = nullptr;
    QListWidget *m_requested = nullptr;
    QLineEdit *m_hospNo = nullptr;
};

}  // namespace packages
