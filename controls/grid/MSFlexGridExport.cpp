#include "controls/grid/MSFlexGrid.h"

void CMSFlexGrid::OnPrint() {}
void CMSFlexGrid::OnPageSetup() {}
void CMSFlexGrid::OnPrintSetup() {}
void CMSFlexGrid::OnExport() {}
bool CMSFlexGrid::ExportExcel(int, const QString&, const QString&) { return false; }
bool CMSFlexGrid::ExportPdf(const QString&, const QString&) { return false; }
bool CMSFlexGrid::WriteExcelFile(int, const QString&, const QString&) { return false; }
bool CMSFlexGrid::WritePdfFile(const QString&, const QString&) { return false; }
