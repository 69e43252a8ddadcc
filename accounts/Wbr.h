#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// The exchange rates "Wbr" ("外币汇率"): per currency code the buying and selling rate from
// a day on. Values in column order: 0 WNO, 1 T (yyyymmdd), 2 MY1, 3 MY2; the key is (WNO, T).
class CWbrTable : public CQoList {
public:
    CWbrTable() : CQoList(QStringLiteral("CWbr")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    // Changes need right 35 of the management module and log under task 35.
    int GetRightNo(int nTab, int op) const override;
};

class CWbr : public CQords {
public:
    enum { ColCurrency = 0, ColDate = 1, ColBuying = 2, ColSelling = 3 };

    CWbr();

    // "Where " and the rates of the currency whose day begins with the prefix; an empty
    // code or prefix leaves that part out, both empty give "".
    static QString BuildWhere(const QString& code, const QString& datePrefix);
    // The rates currency by currency, newest first; the count, negative on failure.
    static int LoadRates(CQodbs* db, const QString& code, const QString& datePrefix, QList<CQords>& rows);
    // Carries each currency's latest rate before 1 January of newStartYear onto that day,
    // unless the currency already has a rate of that day. Nonzero on success, also when there
    // is nothing to carry; on failure the reason is in target.
    static int ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int newStartYear);
};
