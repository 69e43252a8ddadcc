#pragma once

#include "accounts/CQoPrj.h"
#include "budget/CYsZb.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQoQuestion;
class CQodbs;

// The kind digit of group g of the groups A to O: the second character of its LB, 0 when that
// is no digit.
int IndicatorGroupKind(const QList<CQords>& groups, int group);

// The body of an indicator document as its grid holds it: the cells of each row that is not
// blank, and the cell of each kind in a row (-1 where the template shows none).
struct QoIndicatorBody {
    QList<QStringList> cells;
    int amount = -1;
    // The item's account and the source account.
    int account[2] = {-1, -1};
    // Group g's code and source code.
    int aux[kQoAuxGroups][2];

    QoIndicatorBody();
};

// An indicator document as its window hands it to the save.
struct QoIndicatorSave {
    // As the form left it; the save writes the number as stored (zero-filled) into it.
    CYsZb header;
    // Whether the document is stored, and its header as last loaded or saved.
    bool stored = false;
    CYsZb saved;
    CQoPrj item;
    CQoPrj sourceItem;
    // The auxiliary modes the document was laid out with.
    QString modeText;
    // The auxiliary groups A to O, as the save reads them.
    QList<CQords> groups;
    // Kind 33: the summary of the kind-23 document it distributes, as the save reads it.
    CYsZb sourceDocument;
    // A pair of cells with one side empty takes the other side's code, as the grid then shows.
    QoIndicatorBody body;
    // The cell of the body a refusal points at (row of body.cells, column), else -1.
    int faultRow = -1;
    int faultColumn = -1;
    // The rows the save wrote.
    int written = 0;
};

// The indicator rows of the body, each a copy of the header with its codes and amount, every
// cell checked. 1 when all were built; 0 at the first faulty cell (its row and column in
// save, the reason in the connection).
int BuildIndicatorRows(CQodbs* db, QoIndicatorSave& save, QList<CQords>& out);

// The save of an indicator document: every check of the header and the rows in order, the
// balance checks of a distribution, then the rows, adjustment rows, notice text and log in one
// transaction. It shows nothing: 1 when saved; 0 when a check refused or the write failed, the
// reason in the connection and nothing written. A distribution beyond what it draws on leaves
// its question (consent 1, the shortfall in its text) and writes only once it is granted.
int SaveIndicatorDocument(CQodbs* db, QoIndicatorSave& save, CQoQuestion* question);
