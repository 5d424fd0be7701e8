#pragma once

#include <functional>

#include "platform/ui/Forms.h"
#include "platform/db/Recordset.h"

class QLineEdit;

namespace platform {
class Grid;
}

namespace suite {

// The pick list of the code-search component: a search box that narrows the
// list as the user types, the list, and OK / Cancel. Double-click, OK, or
// Enter in the search box or the list chooses the highlighted row; Escape
// cancels.
class frmCodeSearch : public platform::Form {
    Q_OBJECT
public:
    using Query = std::function<platform::Recordset(const QString &filter)>;

    frmCodeSearch(const QString &caption, const QStringList &headers, Query query, const QString &initialText,
                  QWidget *parent = nullptr);

    bool hasChoice() const { return m_chosen >= 0; }
    // The chosen row, its values as text.
    QStringList choice() const;
    int rowCount() const { return m_rows.recordCount(); }

protected:
    void onLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill();
    void pick(int gridRow);

    QStringList m_headers;
    Query m_query;
    QLineEdit *m_search;
    platform::Grid *m_grid;
    platform::Recordset m_rows;
    int m_chosen = -1;
};

}  // namespace suite
