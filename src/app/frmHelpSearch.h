#pragma once

#include <optional>

#include "app/clsHelp.h"
#include "platform/ui/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class Grid;
}

// The pick list of clsHelp (caption "Search"): the rows of SQL_Command under
// a search box that moves the selection to the first row whose description
// begins with the typed text. Its values stay readable after it closes.
class frmHelpSearch : public platform::Form {
    Q_OBJECT
public:
    frmHelpSearch();

    bool isSelectOk = false;     // the latest showing ended with Select
    QString GetCaption;          // caption of the title band
    HelpStatement SQL_Command;   // the pick-list statement
    QString code;                // code of the selected row (trimmed, upper case)
    QString Description;         // its description (trimmed, upper case)
    QString SearchString;        // the text the search box starts with

    // The rows of SQL_Command, or nothing when it gives none.
    std::optional<platform::Recordset> Load_GridRecord();
    // Selects the first row whose description fits the search text.
    void FindInGrid();
    // Loads caption, rows and search text for the next showing. A failing
    // statement throws platform::DbError to the caller of the lookup.
    void prepare();

    void reject() override;  // Cancel, Escape and the close box

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectRow();
    void highlightRow(int row);
    bool hasCurrentDataRow() const;

    QLabel *lblCaption;
    QLineEdit *txtSearch;
    platform::Grid *gridRecord;
    QPushButton *cmdSelect;
    QPushButton *cmdCancel;
    int m_dataRows = 0;
    bool m_prepared = false;
};

// Matches text against a pattern: "*" any run of characters, "?" any one
// character, "#" any one digit, "[list]" one character of the list ("[!list]"
// one not in it, "A-Z" a range); other characters match only themselves.
bool ModFunc_LikeMatch(const QString &text, const QString &pattern);
