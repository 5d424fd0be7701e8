/*
 * A window that shows gReport one page image at a time. onLoad takes the report and builds the
 * group tree from its bookmarks. Every page change, every zoom change and, in the fit modes, every
 * resize goes through showPage, which renders the current page at pixelsPerInch and updates the
 * page label and navigation buttons. goToPage clamps and filters page requests coming from the
 * buttons, keys and tree. Printing and PDF export hand the whole document to the report's own
 * methods, and onUnload drops both the global hold and the window's hold on the report.
 */
#include "app/frmReportView.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ReportService.h"
#include "platform/ui/Messages.h"

using platform::report::kUnitsPerInch;

namespace {

// The zoom box's first two entries are these fit modes; entries from index 2 on are kZoomPercents
// in order, so index 4 means 100%.
enum ZoomChoice { PageWidth, WholePage };
const int kZoomPercents[] = {50, 75, 100, 125, 150, 200};

}  // namespace

frmReportView::frmReportView(QWidget *parent) : Form(QStringLiteral("frmReportView"), parent)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    CRViewer1 = new QWidget(this);
    CRViewer1->setObjectName(QStringLiteral("CRViewer1"));
    outer->addWidget(CRViewer1);

    auto *layout = new QVBoxLayout(CRViewer1);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    m_first = platform::commandButton(QStringLiteral("cmdFirstPage"), QStringLiteral("|<"), CRViewer1);
    m_previous = platform::commandButton(QStringLiteral("cmdPreviousPage"), QStringLiteral("<"), CRViewer1);
    m_pageLabel = new QLabel(CRViewer1);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(110);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_next = platform::commandButton(QStringLiteral("cmdNextPage"), QStringLiteral(">"), CRViewer1);
    m_last = platform::commandButton(QStringLiteral("cmdLastPage"), QStringLiteral(">|"), CRViewer1);
    for (QPushButton *b : {m_first, m_previous, m_next, m_last})
        b->setMaximumWidth(44);
    m_zoom = new QComboBox(CRViewer1);
    m_zoom->setObjectName(QStringLiteral("cboZoom"));
    m_zoom->addItems({QStringLiteral("Page Width"), QStringLiteral("Whole Page")});
    for (int percent : kZoomPercents)
        m_zoom->addItem(QStringLiteral("%1%").arg(percent));
    auto *print = platform::commandButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print..."), CRViewer1);
    auto *save = platform::commandButton(QStringLiteral("cmdSavePdf"), QStringLiteral("Save P&DF..."), CRViewer1);
    auto *close = platform::commandButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), CRViewer1);
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_previous), static_cast<QWidget *>(m_pageLabel),
                       static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_last), static_cast<QWidget *>(m_zoom)})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(print);
    bar->addWidget(save);
    bar->addWidget(close);
    layout->addLayout(bar);

    auto *splitter = new QSplitter(Qt::Horizontal, CRViewer1);
    m_tree = new QTreeWidget(splitter);
    m_tree->setObjectName(QStringLiteral("tvwGroupTree"));
    m_tree->setHeaderHidden(true);
    m_scroll = new QScrollArea(splitter);
    m_scroll->setObjectName(QStringLiteral("scrPage"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pageImage = new QLabel;
    m_pageImage->setObjectName(QStringLiteral("imgPage"));
    m_scroll->setWidget(m_pageImage);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 900});
    layout->addWidget(splitter, 1);

    // Previous and next may pass out-of-range pages, which goToPage clamps.
    connect(m_first, &QPushButton::clicked, this, [this] { goToPage(0); });
    connect(m_previous, &QPushButton::clicked, this, [this] { goToPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { goToPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { goToPage(pageCount() - 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { showPage(); });
    connect(print, &QPushButton::clicked, this, &frmReportView::printReport);
    connect(save, &QPushButton::clicked, this, &frmReportView::saveAsPdf);
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    // Each tree item carries its bookmark's page in Qt::UserRole, so choosing an item jumps to
    // that page.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            goToPage(item->data(0, Qt::UserRole).toInt());
    });

    resize(1000, 750);
    setWindowState(Qt::WindowMaximized);
}

frmReportView::~frmReportView() = default;

void frmReportView::onLoad()
{
    // The window shares the report with gReport and keeps it alive through its own pointer until
    // unload.
    m_report = gReport;
    m_page = 0;
    buildGroupTree();
    // The tree is shown only when it was asked for and the report has bookmarks.
    m_tree->setVisible(m_showGroupTree && m_tree->topLevelItemCount() > 0);
    // The report opens fitted to the page width.
    m_zoom->setCurrentIndex(PageWidth);
    // On first load the combo already stands at index 0, so setCurrentIndex emits no change; this
    // explicit call draws the first page.
    showPage();
}

void frmReportView::onUnload()
{
    gReport.reset();
    m_report.reset();
    m_pageImage->clear();
}

int frmReportView::pageCount() const
{
    return m_report ? m_report->document().pageCount() : 0;
}

void frmReportView::goToPage(int page)
{
    // With no report or no pages there is nothing to go to, and m_page stays as it is.
    if (pageCount() == 0)
        return;
    // For five pages, goToPage(7) becomes 4 and goToPage(-1) becomes 0.
    page = std::clamp(page, 0, pageCount() - 1);
    // The same page is not redrawn unless nothing is shown yet.
    if (page == m_page && !m_pageImage->pixmap().isNull())
        return;
    m_page = page;
    showPage();
}

double frmReportView::pixelsPerInch() const
{
    const double screen = logicalDpiX();
    if (!m_report || pageCount() == 0)
        return screen;
    // pageSize is in report units, and dividing by kUnitsPerInch gives inches.
    const QSizeF page = m_report->document().pageSize / kUnitsPerInch;  // inches
    // 24 pixels are held back from the viewport in each direction as a margin.
    const QSize room = m_scroll->viewport()->size() - QSize(24, 24);
    switch (m_zoom->currentIndex()) {
    case PageWidth:
        // For a page 8.5 inches wide in a viewport 824 pixels wide, (824 − 24) / 8.5 ≈ 94 pixels
        // per inch. The result never falls below 24.
        return std::max(24.0, room.width() / page.width());
    case WholePage:
        // Whole Page takes the smaller of the width fit and the height fit, so both edges show.
        return std::max(24.0, std::min(room.width() / page.width(), room.height() / page.height()));
    default:
        // Index 2 and above map to kZoomPercents[index − 2], scaled against the screen's logical
        // DPI.
        return screen * kZoomPercents[m_zoom->currentIndex() - 2] / 100.0;
    }
}

void frmReportView::showPage()
{
    const int n = pageCount();
    m_pageLabel->setText(n == 0 ? QStringLiteral("No pages") : QStringLiteral("Page %1 of %2").arg(m_page + 1).arg(n));
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < n);
    m_last->setEnabled(m_page + 1 < n);
    if (n == 0) {
        m_pageImage->clear();
        return;
    }
    // Rendering at the device pixel ratio and tagging the image with that ratio keeps the page
    // sharp on dense screens at the same on-screen size. At ratio 2 and 96 pixels per inch, the
    // page renders at 192.
    const double ratio = devicePixelRatioF();
    QImage image = m_report->document().pageImage(m_page, pixelsPerInch() * ratio);
    image.setDevicePixelRatio(ratio);
    m_pageImage->setPixmap(QPixmap::fromImage(image));
    // The label inside the scroll area is sized to its pixmap, so the scroll bars follow the page
    // size.
    m_pageImage->resize(m_pageImage->sizeHint());
    // Each newly drawn page starts scrolled to its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void frmReportView::buildGroupTree()
{
    m_tree->clear();
    if (!m_report)
        return;
    // parents is the chain of open ancestors, one per level.
    QList<QTreeWidgetItem *> parents;
    for (const platform::report::Bookmark &b : m_report->document().bookmarks) {
        // Truncating the chain to the bookmark's level makes the bookmark a child of the deepest
        // remaining ancestor, or a top-level item at level 0. Levels 0, 1, 1, 0 give A, then B
        // under A, then C under A, then D at the top.
        parents.resize(std::min<qsizetype>(parents.size(), b.level));
        auto *item = parents.isEmpty() ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(parents.last());
        item->setText(0, b.label);
        item->setData(0, Qt::UserRole, b.page);
        // A bookmark more than one level deeper than the chain is still added, but it is not
        // pushed, so it never becomes a parent.
        if (parents.size() == b.level)
            parents << item;
    }
}

void frmReportView::resizeEvent(QResizeEvent *event)
{
    Form::resizeEvent(event);
    // Only the two fit modes depend on the viewport's size. isLoadedStep keeps this from drawing
    // before onLoad has taken the report.
    if (isLoadedStep() && m_zoom->currentIndex() <= WholePage)
        showPage();
}

void frmReportView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // goToPage clamps, so PageDown on the last page leaves the view where it is.
    case Qt::Key_PageDown: goToPage(m_page + 1); return;
    case Qt::Key_PageUp: goToPage(m_page - 1); return;
    case Qt::Key_Home: goToPage(0); return;
    case Qt::Key_End: goToPage(pageCount() - 1); return;
    case Qt::Key_Escape: close(); return;
    default: Form::keyPressEvent(event);
    }
}

void frmReportView::printReport()
{
    if (pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The print dialog offers the name a saved PDF would take, not the caption.
    printer.setDocName(m_report->suggestedFileName());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    // The print dialog offers pages 1 to pageCount.
    dialog.setMinMax(1, pageCount());
    if (platform::showModal(&dialog) != QDialog::Accepted)
        return;
    // Without a chosen page range, from and to are set to 0, which QPrinter reads as every page.
    if (printer.printRange() != QPrinter::PageRange)
        printer.setFromTo(0, 0);
    if (!m_report->document().print(&printer))
        platform::msgBox(QStringLiteral("The report could not be printed."), platform::MsgButtons::OK, platform::MsgIcon::Critical);
}

void frmReportView::saveAsPdf()
{
    if (!m_report)
        return;
    QFileDialog dialog(this, QStringLiteral("Save Report as PDF"));
    dialog.setObjectName(QStringLiteral("dlgSavePdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // The default suffix adds ".pdf" when a name is typed without it.
    dialog.selectFile(m_report->suggestedFileName() + QStringLiteral(".pdf"));
    if (platform::showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    QString error;
    // A failed export shows the path and the document's error text, and the window stays open.
    if (!m_report->document().exportPdf(path, &error))
        platform::msgBox(QStringLiteral("The report could not be saved to \"%1\": %2").arg(path, error),
                         platform::MsgButtons::OK, platform::MsgIcon::Critical);
}
