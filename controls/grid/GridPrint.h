#pragma once

#include "controls/lists/ListPrint.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class CMSFlexGrid;
class QPainter;

// The page settings of grid printing: those of list printing, stored per settings id.
struct CListCtrlPageSet : QoListPageSettings {
    // The stored settings for the id through the installed host; false when none.
    bool Load();
};

// The parts of a text between "\r\n" breaks; the part after the last break always counts,
// so an empty text gives one empty line.
void SplitAtLineBreaks(const QString& text, QStringList& lines);
// "%0" → current page, "%1" → page count; "%" before any other character is dropped.
QString ExpandPagePlaceholders(const QString& text, int pageCount, int page);

// The grid's print job: paginates the grid under its title, header and footer.
class CGridPrint {
public:
    CGridPrint(CMSFlexGrid* grid, int id, const QString& title);
    CListCtrlPageSet& Settings() { return m_set; }
    void LoadSettings();
    // Body rows per page from the settings; 0 when not even one fits (with the message
    // "纸张长度太小！").
    int RowsPerPage();
    // Pages for the grid's data rows: whole pages without an empty page after them, and one
    // page for a grid without data rows.
    int PageCount();
    // Draws page (1-based) into a painter whose device is the printed page.
    void PrintPage(QPainter& painter, int page);
    // The print job through the printer dialog.
    bool Print();

private:
    CMSFlexGrid* m_grid;
    CListCtrlPageSet m_set;
    QStringList m_header, m_footer;
};
