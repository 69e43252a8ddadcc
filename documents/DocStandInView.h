#pragma once

#include <QPointer>
#include <QWidget>

class CVrlDoc;
class QLabel;
class QTableWidget;

// The view a document shows until the table views come: its title, header fields, column
// header blocks, body cells as the document formats them, a totals line and the footer fields,
// all read-only.
class CQoStandInView : public QWidget {
    Q_OBJECT
public:
    explicit CQoStandInView(CVrlDoc* doc, QWidget* parent = nullptr);

    QTableWidget* Table() const { return m_table; }
    QLabel* TitleLabel() const { return m_title; }

public slots:
    // Fills the view from the document (after every load).
    void OnInitialUpdate();
    void OnDocumentChanged() { OnInitialUpdate(); }

private:
    QPointer<CVrlDoc> m_doc;
    QLabel* m_title;
    QLabel* m_head;
    QTableWidget* m_table;
    QLabel* m_foot;
};

// The stand-in view of a document.
QWidget* MakeStandInView(CVrlDoc* doc);
