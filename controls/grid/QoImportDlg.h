#pragma once

#include "controls/grid/MSFlexGrid.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/records/CQoDbCol.h"
#include "foundation/records/CQov.h"

#include <QList>
#include <QString>

class CQodbs;
class CQoImportDlg;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One sheet row: one value per cell.
using CQoImportRow = QList<CQov>;

// The sheet being imported, shown a page at a time: a fixed row-number column, the assignment
// row (which import column each sheet column feeds, picked from a list) and the sheet rows,
// with the body between the column-name row and the last row coloured and open to corrections.
class CQoImport0Grid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CQoImport0Grid(CQoImportDlg* owner, QWidget* parent = nullptr);

    // The columns the caller wants; computed marks an optional column, width receives the
    // 0-based sheet column assigned to it (-1 when none).
    QList<CQoDbCol> m_columns;
    QList<CQoImportRow> m_rows;   // all padded to m_columnCount values
    int m_columnCount = 0;
    int m_nameRow = -1;           // 0-based sheet row holding the column names
    int m_lastRow = -1;           // 0-based sheet row holding the last data
    int m_cellBudget = 300000;    // most cells shown at once
    int m_page = 0;

    void FillRows() override;
    void OnCellChanged(int row, int col) override;
    QString GetCellValue(int row, int col) override;
    int GetColumnCount() override { return m_columnCount + 1; }
    int AddsBlankRow() override { return 0; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;

    // Proposes the assignments, the column-name row and the last row from the sheet.
    void GuessLayout();
    // Colours the data cells of the rows after first up to last on the current page
    // (from the first row when first is -1); color is a Windows COLORREF (0x00BBGGRR).
    void ColorBodyRows(int first, int last, int color);
    int GetRowsPerPage() const;
    int GetRowsOnPage() const;
    int GetPageCount() const;
    // The text that names an import column in the assignment row ("*" after a required one).
    QString AssignmentText(int index) const;

private:
    CQoImportDlg* m_owner;
};

// Lets the user pick a workbook, shows its first sheet, proposes where the column names and
// the data are and which sheet column feeds which import column, and closes with OK only when
// every required column is assigned exactly once. The caller fills Columns() before showing
// it and afterwards imports Rows() after NameRow() up to LastRow() through the assignments.
class CQoImportDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CQoImportDlg(QWidget* parent = nullptr, CQodbs* db = nullptr);

    CQoImport0Grid* Grid() const { return m_grid; }
    QList<CQoDbCol>& Columns() { return m_grid->m_columns; }
    const QList<CQoImportRow>& Rows() const { return m_grid->m_rows; }
    int NameRow() const { return m_grid->m_nameRow; }
    int LastRow() const { return m_grid->m_lastRow; }
    QString Path() const { return m_path; }
    // The text shown until a file is read.
    void SetText(const QString& text);

    int CheckAndAccept() override;
    // 1 when the sheet text names the import column; a subclass may accept other texts.
    virtual int MatchesCaption(const CQoDbCol& column, const QString& text);
    // The "…" button: reads a file and proposes its layout. Nothing changes when the file
    // cannot be read.
    virtual void OnChooseFile();
    void OnRowComboCloseUp();
    void OnPageComboCloseUp();

    QComboBox* NameRowCombo() const { return m_nameCombo; }
    QComboBox* LastRowCombo() const { return m_lastCombo; }
    QComboBox* PageCombo() const { return m_pageCombo; }

protected:
    void OnInitDialog() override;

private:
    int Fail(const QString& text, QWidget* focus);
    void ShowSheetControls(bool pages);

    QString m_path;
    QLabel* m_textLabel;
    QLineEdit* m_pathEdit;
    CQoImport0Grid* m_grid;
    QComboBox* m_nameCombo;
    QComboBox* m_lastCombo;
    QComboBox* m_pageCombo;
    QLabel* m_nameLabel;
    QLabel* m_lastLabel;
    QLabel* m_pageLabel;
    QPushButton* m_importButton;
};

// Asks for the workbook (starting from the one chosen last, remembered under
// "ImportFromFile") and reads its first sheet, texts without trailing blanks. False when
// cancelled, when the file does not exist or when it cannot be read (with a message).
bool ReadImportFile(QString& path, QList<CQoImportRow>& rows);
