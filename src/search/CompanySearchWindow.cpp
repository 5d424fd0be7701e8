/*
 * Builds the company search window: a bold banner, a last-name box, an icon-only Search button, a
 * patient grid with a count row beneath it, and a Close button. The name box runs Search from its
 * own callback, and so does the Search button. Escape and Close both unload the window. The tab
 * order runs from the name box to Search, the grid and Close.
 */
#include "search/CompanySearchWindow.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/Grid.h"
#include "search/SearchControls.h"

namespace search {

CompanySearchWindow::CompanySearchWindow(const QString &name, const QString &caption, const QString &banner)
    : Form(name)
{
    setWindowTitle(caption);
    resize(1000, 620);

    m_patients = titledGrid(QStringLiteral("grdPatient"), patientHeading(true));
    m_lastName = searchBox(QStringLiteral("txtLastname"), 30, [this] { Search(); }, m_patients);

    auto *search = platform::commandButton(QStringLiteral("cmdSearch"), QString());
    // The theme's find icon is used when the theme has one, and the style's standard icon
    // otherwise. The button has no text, so the tooltip and accessible name give it one.
    search->setIcon(QIcon::fromTheme(QStringLiteral("edit-find"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    search->setToolTip(QStringLiteral("Search"));
    search->setAccessibleName(QStringLiteral("Search"));
    connect(search, &QPushButton::clicked, this, [this] { Search(); });
    auto *close = platform::commandButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    connect(close, &QPushButton::clicked, this, [this] { unload(); });

    auto *title = new QLabel(banner);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt; padding: 4px;"));
    auto *nameLabel = new QLabel(QStringLiteral("Enter Last Name"));
    nameLabel->setBuddy(m_lastName);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(nameLabel);
    searchRow->addWidget(m_lastName, 1);
    searchRow->addWidget(search);
    searchRow->addStretch(1);

    // The grid and its count row sit in their own layout, which is kept as a member.
    m_body = new QVBoxLayout;
    m_body->addWidget(m_patients, 1);
    m_body->addLayout(patientCountRow(m_number));

    auto *root = new QVBoxLayout(this);
    root->addWidget(title);
    root->addLayout(searchRow);
    root->addLayout(m_body, 1);
    platform::addButtonRow(root, {close});

    setTabOrder(m_lastName, search);
    setTabOrder(search, m_patients);
    setTabOrder(m_patients, close);
    // The name box gets the focus, so typing can start as soon as the window opens.
    m_lastName->setFocus();
}

void CompanySearchWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        unload();
        return;
    }
    Form::keyPressEvent(event);
}

}  // namespace search
