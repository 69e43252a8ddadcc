#pragma once

#include "foundation/database/CQoList.h"

class CYsZb;

// The notice texts of an indicator document (table "YsZbText", "指标文件内容"): its body and
// its note, each stored as the bytes of the "ANSI" code page (GB18030), which holds every
// character.
class CYsZbTextTable : public CQoList {
public:
    CYsZbTextTable()
        : CQoList(QStringLiteral("CYsZbText"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return true; }
    QString GetOrderBy(int nTab) const override;
    int GetTypeNo(int nTab) const override;
    // Month and number refer to the indicator book's document of the same unit.
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

class CYsZbText : public CQords {
public:
    enum { ColUnit = 0, ColMonth = 1, ColDocument = 2, ColText = 3, ColNote = 4 };

    CYsZbText();
    // The texts of the indicator header, keyed by its unit, month and number.
    explicit CYsZbText(const CYsZb& header);

    QString GetText() const { return GetBinary(ColText).ToString(); }
    QString GetNote() const { return GetBinary(ColNote).ToString(); }
};
