#include "codetables/CQoset.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

namespace {

// The code of the target row that sits first below the parent in the whole table (every
// unit): its segment fixes the length of that level. Empty when the level has no codes yet;
// false when the query fails.
bool firstCodeBelow(CQodbs* target, const QString& table, const QString& codeField, const QString& parent,
                    QString& out)
{
    const QString sql = QStringLiteral("Min(%1) From %2 Where rtrim(%1) Like '").arg(codeField, table)
        + EscapeLikePrefix(parent) + QStringLiteral("\a?\b\a*\b'") + QLatin1String(kLikeEscape);
    if (target->QueryText(sql, out) < 0)
        return false;
    out = out.trimmed();
    return true;
}

} // namespace

int CQosetClass::UpdateReferences(int nTab, const QString& targetUnit, CQodbs* target, const QString& sourceUnit,
                                  CQodbs* source) const
{
    if (target == nullptr || source == nullptr)
        return 0;
    CQoset record(*this);
    record.InitSchema();
    const QString table = record.GetTableName(nTab);
    // A table neither data file has is one they do not keep (the external units' table is
    // listed by the modules but made only where it is used): nothing to carry. A table only
    // the source lacks cannot be read, which fails below.
    const int inSource = source->TableOrColumnExists(table);
    if (inSource < 0) {
        target->SetErrorText(source->GetLastError());
        return 0;
    }
    if ((inSource & 1) == 0) {
        const int inTarget = target->TableOrColumnExists(table);
        if (inTarget < 0)
            return 0;
        if ((inTarget & 1) == 0)
            return 1;
    }
    QList<CQords> sourceRows;
    if (record.FindByUnitCode(source, nTab, sourceUnit, QString(), 1, &sourceRows) < 0) {
        target->SetErrorText(source->GetLastError());
        target->SetErrorField(source->GetErrorField());
        return 0;
    }
    if (sourceRows.isEmpty())
        return 1;
    QList<CQords> targetRows;
    if (record.FindByUnitCode(target, nTab, targetUnit, QString(), 1, &targetRows) < 0)
        return 0;
    const QString codeField = record.GetFieldNameByKind(QoKindCode);
    const int targetSize = target->CountRecords(table, QString(), QString());
    if (targetSize < 0)
        return 0;
    const bool perUnit = UsesUnit(nTab);

    // The table's check of a source row against the target's row of its code (none: the row
    // is new there); a refusal reads after the source row's description.
    const auto acceptedBy = [&](CQoset& row, const CQoset* parentRow, const CQoset& existing, const QString& prefix) {
        const QString lead = row.ReplaceTerms(prefix, nTab);
        target->SetErrorText(lead);
        if (CheckImportTarget(target, nTab, row, parentRow, existing))
            return true;
        if (!target->GetLastError().startsWith(lead))
            target->SetErrorText(lead + target->GetLastError());
        target->SetErrorField(codeField);
        return false;
    };
    QList<CQoset> inserts;
    for (int i = 0; i < sourceRows.size(); ++i) {
        CQoset row(sourceRows.at(i));
        const QString code = row.GetCode();
        const QString prefix = QStringLiteral("%1：源##rds@%2，")
                                   .arg(GetCaptionFor(source, nTab), row.ExpandKeyTemplate(QStringLiteral("KNO(NA)")));
        const bool leaf = i + 1 == sourceRows.size() || !sourceRows.at(i + 1).GetCode().startsWith(code);
        if (leaf) {
            for (const CQords& t : std::as_const(targetRows)) {
                const QString other = t.GetCode();
                if (other != code && other.startsWith(code))
                    return row.Refuse(target, nTab, QStringLiteral("末级") + prefix + QStringLiteral("在目标##rds@库中有##sub@！"));
            }
        }
        if (perUnit) {
            // Into an empty table a public row stays public where the table decides the unit
            // of added rows itself.
            const bool keepPublic = targetSize == 0 && row.GetUnit().isEmpty() && AssignsUnitOnAdd(nTab);
            if (!keepPublic)
                row.SetUnit(targetUnit);
        }
        const CQoset* parentRow = nullptr;
        CQoset parentCopy(*this);
        bool inTarget = false;
        for (const CQords& t : std::as_const(targetRows)) {
            const QString other = t.GetCode();
            if (perUnit && t.GetParent() == row.GetParent() && t.GetUnit().isEmpty())
                row.SetUnit(QString()); // a public sibling in the target
            if (!row.GetParent().isEmpty() && other == row.GetParent()) {
                parentCopy = CQoset(t);
                parentRow = &parentCopy;
            }
            if (other == code) {
                if (!acceptedBy(row, parentRow, CQoset(t), prefix))
                    return 0;
                inTarget = true;
                break;
            }
        }
        if (inTarget)
            continue;
        QString first;
        if (!firstCodeBelow(target, table, codeField, row.GetParent(), first))
            return 0;
        const int parentLength = int(row.GetParent().length());
        if (!first.isEmpty() && first.length() != code.length()) {
            return row.Refuse(target, nTab,
                              prefix + QStringLiteral("目标位置已有其他单位的私有##rds@，##code@级长为：")
                                  + QStringLiteral("%1，").arg(first.length() - parentLength)
                                  + QStringLiteral("而源##rds@的##code@级长为：")
                                  + QStringLiteral("%1，").arg(code.length() - parentLength)
                                  + QStringLiteral("两者不一致！"));
        }
        // A new row of the target: the table may complete it from the target's parent.
        CQoset none(*this);
        none.InitSchema();
        if (!acceptedBy(row, parentRow, none, prefix))
            return 0;
        inserts << row;
    }
    for (CQoset& row : inserts) {
        if (CQordsSql::Insert(row, target, nTab) <= 0)
            return 0;
    }
    return 1;
}
