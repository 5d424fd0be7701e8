#pragma once

#include <QString>

#include "platform/ui/Grid.h"
#include "platform/fields/Description.h"

class QLineEdit;

namespace platform {
class Database;
}

// A described grid whose rows are the items of a database list: column 0
// the item's SequenceNum, the description in one column and the answer in
// another. Row n carries the record's answer n, so the grid always has a row
// for every stored answer, and one empty row after the last item.
//
// Answered either by keys and clicks (Y, N, Delete; a double-click turns
// "Y" to "N" and anything else to "Y") or in a cell editor that opens over
// the answer cell the user enters; what is typed there goes into its cell
// whenever the editor leaves it (Enter, the arrows, another cell, another
// control, a save), trimmed; Escape closes it, the cell keeping its answer.
namespace platform::fields {

class ItemGrid : public Grid {
    Q_OBJECT
public:
    explicit ItemGrid(const Node &node, QWidget *parent = nullptr);

    // Reads the list: one row per item in SequenceNum order, answers empty
    // or the item's default; previous rows and answers go.
    void fillItems(Database &db);
    // Puts the cell editor's text into the cell it was opened on, if typed.
    void commitEdit();
    QLineEdit *editor() const { return m_editor; }
    int answerColumn() const { return m_spec.answerColumn; }
    int answerRows() const { return int(m_spec.columns.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void answer(const QString &text);
    void moveDownInView();
    void placeEditor();
    void moveEditorTo(int row);
    void keepWhole();

    FieldSpec m_spec;
    QLineEdit *m_editor = nullptr;
    int m_editRow = -1;
    int m_answerWidth = 0;  // the answer column's own width, before it stretches  // the cell the editor was opened on
};

// Fills every item grid of a window from its list (at the window's load).
void fillItemGrids(QWidget *window, Database &db);

}  // namespace platform::fields
