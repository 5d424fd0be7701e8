#pragma once

#include "platform/Forms.h"

class QGroupBox;
class QPagedPaintDevice;
class QScrollArea;

namespace seafarer {

// Page 2 of the seafarer examination: X-ray, ECG and laboratory results,
// restrictions, summary, fitness, release, remarks and the examiner. The
// loader fills it, the save reads it, both by control name; OK only hides it.
class frmExaminationSeamens3 : public platform::Form {
    Q_OBJECT
public:
    frmExaminationSeamens3();

    // The boxes that go with a restriction: element of optDRes and box.
    static const QList<QPair<int, QString>> &specifyBoxes();

public slots:
    // Unlocks the release date when the logged-in user holds the release right.
    void CheckRights();
    // Paints the whole result panel onto a printer or PDF, page after page.
    bool printPanel(QPagedPaintDevice *device);
    void PrintForm();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void findingsChosen(const QString &box, int element);
    void withOrWithoutRestrictions(int element);
    void restrictionChosen(int element);
    void recommendationChosen(int element);
    void releasedChanged(bool released);

    QScrollArea *m_panelArea = nullptr;
    QGroupBox *m_panel = nullptr;
    int m_dragAnchor = 0;
};

}  // namespace seafarer
