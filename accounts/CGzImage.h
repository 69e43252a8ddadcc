#pragma once

#include "controls/dialogs/QoImage.h"

// The photographs of the staff (table "GzImage", "员工照片"), bound to the staff code of the
// staff subjects (auxiliary group B).
class CGzImageTable : public CQoImageTable {
public:
    CGzImageTable()
        : CQoImageTable(QStringLiteral("CGzImage"))
    {
    }
    QString GetCaption(int nTab) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

class CGzImage : public CQoImage {
public:
    CGzImage();
};
