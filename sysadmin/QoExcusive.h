#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/records/CQords.h"

// The register of exclusive data operations "QoExcusive" ("数据独占操作注册"): part of every
// data file's structure; nothing writes or reads its rows. Values in column order: 0 ThreadID,
// 1 CPT, 2 NT, 3 TNA, 4 OP.
class CQoExcusiveTable : public CQoList {
public:
    CQoExcusiveTable() : CQoList(QStringLiteral("CQoExcusive")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
};

class CQoExcusive : public CQords {
public:
    CQoExcusive();
};
