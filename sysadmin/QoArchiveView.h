#pragma once

#include "codetables/CQoArchive.h"
#include "controls/grid/MSFlexGrid.h"
#include "views/AppFormView.h"

#include <QList>

class CQoArchiveDoc;
class CQodbs;

// The archive catalogue: one row per entry the modules offer (name, chosen option, whether to
// archive it), with its own copy of the entries.
class CQoArchiveGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CQoArchiveGrid(CQoArchiveDoc* doc, QWidget* parent = nullptr);

    void SetupColumns() override;
    void FillRows() override;
    std::pair<int, int> GetFixedCounts() override { return {1, 1}; }
    int GetColumnCount() override { return 4; }
    int AddsBlankRow() override { return 0; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    int IsCellLocked(int row, int col) override;
    QString GetCellValue(int row, int col) override;

    // The entries with the option and the flag the rows show.
    QList<CQoArchive> CollectChoices();
    // Sizes the last column to fill the view when there is room for more than 1000 twips.
    void FitLastColumn();
    const QList<CQoArchive>& Entries() const { return m_entries; }

private:
    CQoArchiveDoc* m_doc;
    QList<CQoArchive> m_entries;
};

// The archive window (form 957): the unit row and the catalogue grid below it.
class CQoArchiveView : public CAppFormView {
    Q_OBJECT
public:
    static constexpr int kFormId = 957;
    static constexpr int kGridId = 1061;

    explicit CQoArchiveView(CQoArchiveDoc* doc, QWidget* parent = nullptr);
    ~CQoArchiveView() override;

    CQoArchiveGrid* Grid() const { return m_grid; }
    // Invokable: the document template runs a view's first update through the meta-object.
    Q_INVOKABLE void OnInitialUpdate() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool OnViewCommand(int commandId) override;
    bool OnViewCommandEnabled(int commandId, bool* enabled) override;

private:
    void layoutGrid();

    CQoArchiveDoc* m_archiveDoc;
    CQoArchiveGrid* m_grid = nullptr;
    QWidget* m_unitRow = nullptr;
};
