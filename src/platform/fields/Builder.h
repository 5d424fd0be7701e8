#pragma once

#include <QDate>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include "platform/fields/Groups.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLayout;
class QLineEdit;
class QRadioButton;
class QScrollArea;

// Making the controls of a form from descriptions: boxes with their limits,
// option groups with their element numbers, finding rows, label/box grids.
// Every control gets its control name as objectName.
namespace platform::fields {

// A multi-line box with a vertical scroll bar that holds at most
// maxLength characters (0: no limit), whether typed, pasted or written.
class MemoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoBox(int maxLength = 0, QWidget *parent = nullptr);
    int maxLength() const { return m_maxLength; }

private:
    void enforceLimit();
    int m_maxLength = 0;
};

// A frameless scroll area around a page that may not fit.
QScrollArea *scrolling(QWidget *content);
QLineEdit *textBox(const QString &name, int maxLength = 0, bool locked = false);
// Limits what is typed into the box to maxLength characters, while a longer
// text written by code stays whole (a box's own limit would cut it): typing
// may shorten such a text, never lengthen it past the limit.
void limitTyping(QLineEdit *box, int maxLength);
MemoBox *memoBox(const QString &name, int maxLength = 0, bool locked = false);
QCheckBox *checkBox(const QString &name, const QString &caption);
QDateEdit *datePicker(const QString &name, const QDate &initial = noDate());
QRadioButton *optionButton(const QString &base, int element, const QString &caption);
// Makes the buttons one exclusive group (owned by `owner`), apart from any
// other buttons that share their parent.
QButtonGroup *exclusive(QObject *owner, const QList<QAbstractButton *> &buttons);

struct Element {
    int index;
    QString caption;
};

// An exclusive option group base_N in one row (or column), placed in the
// listed order; `preset` is selected at start (-1: none).
QWidget *optionGroup(const QString &base, const QList<Element> &elements, int preset = -1,
                     Qt::Orientation orientation = Qt::Horizontal);

// A titled frame around a layout.
QGroupBox *frame(const QString &title, QLayout *layout, const QString &name = QString());

struct TextSpec {
    QString caption;
    QString name;
    int maxLength = 0;
    bool locked = false;
};
// Caption and box pairs, `pairsPerRow` pairs to a row.
QWidget *textGrid(const QList<TextSpec> &boxes, int pairsPerRow = 1);

// A finding row: a caption, an option group of its own and a findings box.
struct FindingRow {
    QString caption;
    QString group;
    QString box;
};
// The rows under column headings (caption column, one heading over the
// options, one over the boxes); every group gets `optionCaptions` as its
// elements 0, 1, ... with `preset` selected.
QWidget *findingRows(const QList<FindingRow> &rows, const QStringList &optionCaptions, int preset,
                     const QStringList &headings, int findingsMaxLength = 0);

}  // namespace platform::fields
