#pragma once

#include <QStringList>

class CQoDocTemplate;
class CVrlDoc;

// The document templates of the account book: 标准账簿 (key 104) and 活动账簿 (key 105). The
// accounting module registers them with its templates; they show in the book view.
CQoDocTemplate* MakeStandardBookTemplate();
CQoDocTemplate* MakeActiveBookTemplate();

// The function-tree items and drill-downs: the book of the registered template opened for the
// conditions (unit, composite account text, column group, from date, to date), or null.
CVrlDoc* OpenStandardBook(const QStringList& conditions);
CVrlDoc* OpenActiveBook(const QStringList& conditions);

// The accounting modules' tree items 标准账簿, 活动账簿 and 序时账簿: their templates, whose documents ask
// the book dialogs before they open.
void InstallAccountBooks();
