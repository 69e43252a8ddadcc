#include "codetables/CQoset.h"
#include "codetables/QosetServices.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"

int CQoset::CheckPublicPrivatePosition(CQodbs* db, int nTab, const CQoset& parent, const QString& unit,
                                       const QString& oprCode, int& ask, int preferPrivate)
{
    const CQosetClass& cls = SetClass();
    ask = 0;
    if (!UsesUnit(nTab)) {
        SetUnit(QString());
        return 1;
    }

    // The current unit must exist; only a leaf unit can own rows. An empty unit is no unit.
    // Without a known unit table a given unit is taken as it is.
    bool leaf = !unit.isEmpty();
    bool withoutUnits = false;
    if (const CQosetClass* units = GetQosetServices().GetUnitTableClass()) {
        CQoset probe(*units);
        probe.InitSchema();
        const QString error = db->GetLastError();
        if (!unit.isEmpty()) {
            const int found = probe.CheckCode(db, 0, QString(), unit);
            if (found <= 0)
                return 0;
            // A unit with sub-units exists; its message is no refusal here.
            leaf = found == 1;
        } else {
            // The empty unit passes the check only where no unit is kept at all.
            CQoShowErrors quiet(db, false);
            withoutUnits = probe.CheckCode(db, 0, QString(), QString()) == 1;
        }
        db->SetErrorText(error);
    }
    const QString privateOnly = QStringLiteral("此位置只能增加私有##rds@，但当前单位不是一个末级单位！");
    const QString publicOnly =
        QStringLiteral("此位置只能增加公有##rds@，你没有全部子单位的，数据操作权，不能在此增加公有##rds@！");
    if (!cls.AssignsUnitOnAdd(nTab) && !leaf) {
        // Without any unit the data file is one unit's: its rows stay public, else a table that
        // only takes private rows could never be filled.
        if (withoutUnits) {
            SetUnit(QString());
            return 1;
        }
        return Refuse(db, nTab, privateOnly);
    }

    // The rows already under the parent; an empty or NULL unit is a public row.
    const QString parentCode = UsesHierarchy(nTab) ? parent.GetCode() : QString();
    const QString where = GetCodeWhereSubUnits(nTab, parent.GetUnit(), &parentCode, 2);
    QList<CQov> values;
    const int rows = db->QueryValues(QStringLiteral("sum(case when %1<>'' then 1 else 0 end) From %2 %3")
                                         .arg(GetFieldNameByKind(QoKindUnit), GetTableName(nTab), where),
                                     values);
    if (rows < 0)
        return 0;
    const int privateRows = values.size() > 1 ? values.at(1).GetInt(0) : 0;
    if (privateRows > 0 && privateRows < rows)
        return Refuse(db, nTab, QStringLiteral("此位置公、私有##rds@混杂，不能再在此位置增加科目。"));

    // The operator's range: every unit, or the whole unit tree granted.
    const bool range =
        GetQoListServices().CheckModuleRight(0, 10, false) || GetQosetServices().CheckUnitGrant(db, oprCode, QString());
    if (!cls.CanMakePrivate(nTab)) {
        if (!range)
            return Refuse(db, nTab, publicOnly);
        SetUnit(QString());
        return 1;
    }

    QString chosen;
    if (rows > 0 && privateRows == 0) {
        if (!range)
            return Refuse(db, nTab, publicOnly);
    } else if (rows > 0) {
        if (!leaf)
            return Refuse(db, nTab, privateOnly);
        chosen = unit;
    } else if (leaf) {
        chosen = unit;
        if (range && cls.AssignsUnitOnAdd(nTab)) {
            chosen = preferPrivate ? unit : QString();
            ask = parent.GetUnit().isEmpty() ? 1 : 0;
        }
    } else if (!range) {
        return Refuse(db, nTab,
                      QStringLiteral("当前单位不是一个末级单位，故此处只能增加公用##rds@。但您却没有全部单位的数据操作权！"));
    }
    const QString parentUnit = parent.GetUnit();
    if (!parentUnit.isEmpty() && chosen != parentUnit && chosen != unit)
        return Refuse(db, nTab, QStringLiteral("此##rds@父子单位异常！"));
    SetUnit(chosen);
    return 1;
}

int CQoset::PlaceImportedRow(CQodbs* db, int nTab, const QString& unit, const QString& code, CQoset& parent,
                             int& levels, int placement, int preferPrivate)
{
    // With the code as the parent, its own row belongs to the path above the new row.
    const bool tree = UsesHierarchy(nTab);
    const QString pathCode = placement == 1 && tree && !code.isEmpty() ? code + u'x' : code;
    QList<CQords> path;
    CQoset probe = NewOfClass();
    if (probe.LoadCodePath(db, nTab, unit, pathCode, nullptr, &path, nullptr) < 0)
        return 0;
    levels = int(path.size());
    parent = NewOfClass();
    if (!path.isEmpty())
        parent.Copy(path.last());
    Copy(parent);

    int ask = 0;
    const int placed =
        CheckPublicPrivatePosition(db, nTab, parent, unit, GetCurrentOperatorCode(), ask, preferPrivate);
    const QString decided = GetUnit();
    SetParent(tree ? parent.GetCode() : QString());
    SetName(QString());
    if (!placed)
        return 0;
    QString next;
    if (!ProposeNextCode(db, nTab, decided, GetParent(), next))
        return 0;
    SetCode(next);
    return 1;
}
