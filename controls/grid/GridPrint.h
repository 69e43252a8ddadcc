#pragma once

#include "controls/lists/ListPrint.h"

class CMSFlexGrid;

// The grid as printing takes it: the first fixed row gives the captions, the rows below the
// fixed rows are printed; the alignment of a column is that of its first printed row.
QoPrintTable PrintTableOfGrid(CMSFlexGrid* grid);
