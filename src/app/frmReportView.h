#pragma once

#include <memory>

#include "platform/ui/Forms.h"
#include "platform/report/Report.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

// The report viewer: one new window per report, started maximised. It shows
// gReport page by page (zoom, first/previous/next/last page), with the group
// tree when asked, prints through the print dialog and saves a PDF. Closing
// it releases the report.
class frmReportView : public platform::Form {
    Q_OBJECT
    Q_PROPERTY(bool ShowGroupTree READ ShowGroupTree WRITE setShowGroupTree)
    Q_PROPERTY(bool DirectPrint READ DirectPrint WRITE setDirectPrint)
public:
    explicit frmReportView(QWidget *parent = nullptr);
    ~frmReportView() override;

    bool ShowGroupTree() const { return m_showGroupTree; }
    void setShowGroupTree(bool on) { m_showGroupTree = on; }
    // Kept for the callers; the report is always previewed first.
    bool DirectPrint() const { return m_directPrint; }
    void setDirectPrint(bool on) { m_directPrint = on; }

    // The report shown (held while the window is open).
    platform::report::Report *report() const { return m_report.get(); }
    int currentPage() const { return m_page; }  // from 0
    int pageCount() const;
    void goToPage(int page);
    // Pixels per inch of paper at the current zoom (100% = the screen's).
    double pixelsPerInch() const;

    void printReport();
    void saveAsPdf();

protected:
    void onLoad() override;
    void onUnload() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showPage();
    void buildGroupTree();

    bool m_showGroupTree = false;
    bool m_directPrint = false;
    std::shared_ptr<platform::report::Report> m_report;
    int m_page = 0;

    QWidget *CRViewer1 = nullptr;
    QTreeWidget *m_tree = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageImage = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoom = nullptr;
    QPushButton *m_first = nullptr, *m_previous = nullptr, *m_next = nullptr, *m_last = nullptr;
};
