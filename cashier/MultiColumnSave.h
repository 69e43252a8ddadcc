#pragma once

#include <QList>
#include <QString>

class CCwBill;
class CQodbs;
class CQords;

// The save of the multi-column book (多栏记账) apart from its window: the rows the book loaded
// are replaced by rows (their fixed values from fixed) with the log line naming the book's
// template, all or nothing in a transaction of its own (a level of the caller's). Nothing is
// shown: 1, or 0 with the reason in the connection ("账簿数据已被其他操作员修改…" when a loaded
// row changed meanwhile).
int SaveMultiColumnBook(CQodbs* db, const CCwBill& fixed, const QList<CQords>& loaded, QList<CQords>& rows,
                        const QString& templateName);
