#pragma once

#include "controls/dialogs/QoImageRecords.h"

// The photographs of the staff (table "GzImage", "员工照片"), bound to the staff code of the
// staff subjects (auxiliary group B).
class CGzImageTable : public CQoImageTable {
public:
    CGzImageTable()
        : CQoImageTable(QStringLiteral("CGzImage"))
    {
    }
    // The management module lists the table as type 6; its name is the same for every type.
    QList<int> GetTableVariants() const override { return {6}; }
    QString GetCaption(int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

class CGzImage : public CQoImage {
public:
    CGzImage();
};
