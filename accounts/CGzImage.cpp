/*
 * Names the staff photograph table and ties its rows to the staff subjects.
 */
#include "accounts/CGzImage.h"

#include "accounts/CQoPrj.h"

QString CGzImageTable::GetCaption(int) const
{
    return QStringLiteral("员工照片");
}

int CGzImageTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    // The base call comes first, so the staff relation is added after it and the returned count
    // covers the whole list.
    CQoImageTable::GetFieldRelations(db, nTab, relations);
    // A staff member's pictures go with the staff code.
    relations << CFieldRalate(CQoPrj().GetTableName(QoAccountSubjects + 1), QStringLiteral("KNO"), QString(), true,
                              QStringLiteral("HDO"), 0);
    return int(relations.size());
}

CGzImage::CGzImage()
    : CQoImage(QoTableClassOf<CGzImageTable>())
{
}
