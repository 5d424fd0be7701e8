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
class QKeyEvent;
class QInputMethodEvent;
class QMimeData;
class QRadioButton;
class QScrollArea;

// Making the controls of a form from descriptions: boxes with their limits,
// option groups with their element numbers, finding rows, label/box grids.
// Every control gets its control name as objectName.
namespace platform::fields {

// A multi-line box with a vertical scroll bar. Typing and pasting stop at
// maxLength characters (0: no limit); a longer text written by code stays
// whole, and typing may shorten it but never lengthen it.
class MemoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoBox(int maxLength = 0, QWidget *parent = nullptr);
    int maxLength() const { return m_maxLength; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // Takes back what the last edit put beyond the limit, before the caret.
    void keepWithin(int lengthBefore);
    int m_maxLength = 0;
};

// A frameless scroll area around a page that may not fit.
QScrollArea *scrolling(QWidget *content);
// A one-line box whose typing stops at maxLength characters (see limitTyping).
QLineEdit *textBox(const QString &name, int maxLength = 0, bool locked = false);
// Limits what is typed into the box to maxLength characters (0: no limit),
// while a longer text written by code stays whole (a box's own limit would
// cut it, and the cut text would be saved back): typing may shorten such a
// text, never lengthen it past the limit. The limit is the box's
// typingLimit() from then on; the box is kept wide enough for it (up to ten
// characters: longer ones scroll) and no wider than the limit needs.
void limitTyping(QLineEdit *box, int maxLength);
// Keeps the box at least wide enough for `characters` capitals, however a
// layout squeezes it.
void keepInSight(QWidget *box, int characters);
// The width a box needs for `characters` of its widest letters, frame
// included: the most a box limited to that many is made wide.
int widthFor(const QWidget *box, int characters);
// What a box's frame and margins take of its width.
int boxFrame(const QWidget *box);
// The limit limitTyping gave the box (MemoBox: its maxLength); 0: none.
int typingLimit(const QWidget *box);
// Names the column `box` is saved to ("Database.table.Column"), so a check
// can hold its typing limit to the column's width.
void storedIn(QWidget *box, const QString &column);
QString storedColumn(const QWidget *box);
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
