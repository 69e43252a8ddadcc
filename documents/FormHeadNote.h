#pragma once

#include "documents/FormRecords.h"

#include <QList>
#include <QString>

// The fields of a template's page header and footer "QoFormHeadNote" ("表头尾属性").
class CQoFormHeadNoteTable : public CQoFormTable {
public:
    CQoFormHeadNoteTable() : CQoFormTable(QStringLiteral("CQoFormHeadNote")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    // By side, row and horizontal position.
    QString OrderSuffix() const override
    {
        return QStringLiteral(",bIsTail,nRow,\aMod(\b nColPecent \aMod,\b 100 \aMod)\b");
    }
};

class CQoFormHeadNote : public CQoForm {
public:
    enum { ColNote = 2, ColWords = 3, ColTail = 4, ColRow = 5, ColPercent = 6, ColUse = 7, ColSystem = 8 };

    CQoFormHeadNote();

    void Set(int bIsTail, int nRow, int nColPecent, int bIsUse, int bIsSystem, const QString& sNote,
             const QString& sWords);

    QString Note() const { return GetStr(ColNote); }
    QString Words() const { return GetStr(ColWords); }
    int IsTail() const { return GetLong(ColTail); }
    int Row() const { return GetLong(ColRow); }
    int Percent() const { return GetLong(ColPercent); }
    // The horizontal position in percent of the page width.
    int Position() const { return Percent() % 100; }
    // The length of the field's edit box.
    int EditLength() const { return Percent() / 100; }
    int IsUse() const { return GetLong(ColUse); }
    // Nonzero: the operator fills the field in the document.
    int IsEditable() const { return GetLong(ColSystem); }
};

int AddFormHeadNote(QList<CQoFormHeadNote>& list, int bIsTail, int nRow, int nColPecent, int bIsUse, int bIsSystem,
                    const QString& sNote, const QString& sWords);
