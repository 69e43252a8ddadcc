#include "codetables/CQoset.h"
#include "codetables/TemplateDataFile.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/LooseCompare.h"

#include <QSet>

#include <algorithm>

namespace {

// The parameter group of the mapping tables in the template data file.
constexpr int kMappingGroup = 5203;

QString correctionKeyText(const CQords& row)
{
    return row.ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
}

QString mappingWhere(const CQoset& record, int nTab)
{
    return QStringLiteral("Where Cs=%1 And CsN=0 And CsNa=%2").arg(kMappingGroup).arg(QuoteText(record.GetTableName(nTab)));
}

// The row after index whose code differs from it (copies of a matched row carry the same
// code) begins with its code: the row has children.
bool hasChildRows(const QList<CQords>& rows, int index)
{
    const QString code = rows.at(index).GetCode();
    int next = index + 1;
    while (next < rows.size() && rows.at(next).GetCode() == code)
        ++next;
    return next < rows.size() && rows.at(next).GetCode().startsWith(code);
}

// The walk over the rows directly under a parent, in code order: false once a row sorts after
// the parent's branch.
bool pastBranch(const QString& code, const QString& parent)
{
    return code.left(parent.size()) > parent;
}

// Matches the template's rows with the user's: by position and name, then by the mapping
// table. Matched user rows leave the user list, so that it ends as the unmatched rows.
class CQoTemplateMatcher {
public:
    CQoTemplateMatcher(CQoset& record, CQodbs* db, QList<CQords>& templateRows, QList<CQords>& userRows,
                       CQoAccountMapping& mapping)
        : m_record(record), m_db(db), T(templateRows), U(userRows), m_mapping(mapping)
    {
    }

    // mode -1: by position and name, then by the mapping; 1: by the mapping only.
    int MatchLevel(int mode, const QString& templateParent, const QString& userParent)
    {
        for (int pass = 0; pass < 2; ++pass) {
            for (int ti = 0; ti < T.size(); ++ti) {
                const QString code = T.at(ti).GetCode();
                if (pastBranch(code, templateParent))
                    break;
                if (T.at(ti).GetParent() != templateParent)
                    continue;
                if (!T.at(ti).GetUnit().isEmpty())
                    return fail(correctionKeyText(T.at(ti)) + QStringLiteral("：模板科目不能是私有科目"));
                if (pass == 0) {
                    if (mode == -1 && !matchByName(ti, userParent))
                        return 0;
                    continue;
                }
                if (!matchByMapping(ti))
                    return 0;
                // An unmatched row's children may still be mapped, wherever the user keeps them.
                if (T.at(ti).Text1().isEmpty() && !MatchLevel(1, code, QString()))
                    return 0;
            }
        }
        return 1;
    }

private:
    int fail(const QString& text)
    {
        m_db->SetErrorText(text);
        return 0;
    }

    int matchByName(int& ti, const QString& userParent)
    {
        for (int ui = 0; ui < U.size(); ++ui) {
            const CQords& u = U.at(ui);
            if (pastBranch(u.GetCode(), userParent))
                break;
            if (u.GetParent() != userParent || CompareTextLoose(u.GetName(), T.at(ti).GetName()) != 0)
                continue;
            if (!MatchPair(ti, ui))
                return 0;
        }
        return 1;
    }

    int matchByMapping(int& ti)
    {
        const QString code = T.at(ti).GetCode();
        for (int k = 0; k < m_mapping.Count(); ++k) {
            if (m_mapping.templateCodes.at(k) != code)
                continue;
            for (int ui = 0; ui < U.size(); ++ui) {
                if (U.at(ui).GetCode() != m_mapping.userCodes.at(k))
                    continue;
                if (!MatchPair(ti, ui))
                    return 0;
                m_mapping.marks[k] = QStringLiteral("1");
            }
        }
        return 1;
    }

    // Records the match of the template row ti with the user row ui; ui steps back so that
    // the caller's walk goes on with the row after it.
    int MatchPair(int& ti, int& ui)
    {
        const CQords u = U.at(ui);
        if (!u.GetUnit().isEmpty())
            return fail(QStringLiteral("用户科目") + correctionKeyText(u) + QStringLiteral("不能是私有科目"));
        const bool withChildren = hasChildRows(T, ti);
        if (withChildren) {
            if (!MatchLevel(-1, T.at(ti).GetCode(), u.GetCode()))
                return 0;
            // The children's matching took rows out of the list: find the row again.
            ui = m_record.IndexInArray(u.GetUnit(), u.GetCode(), U);
            if (ui < 0)
                return fail(QStringLiteral("用户科目") + correctionKeyText(u) + QStringLiteral("定位出错"));
        }
        if (!T.at(ti).Text1().isEmpty()) {
            CQords copy = T.at(ti);
            T.insert(ti + 1, copy);
            ++ti;
        }
        T[ti].Text1() = u.GetCode();
        T[ti].Text3() = u.GetName();
        // A template leaf takes the user's whole branch: its children are no longer unmatched.
        int last = ui;
        if (!withChildren) {
            while (last + 1 < U.size() && U.at(last + 1).GetCode().startsWith(u.GetCode()))
                ++last;
        }
        U.remove(ui, last - ui + 1);
        --ui;
        return 1;
    }

    CQoset& m_record;
    CQodbs* m_db;
    QList<CQords>& T;
    QList<CQords>& U;
    CQoAccountMapping& m_mapping;
};

// Clears the operation tag on every way out.
class CQoOperationTagScope {
public:
    CQoOperationTagScope(CQodbs* db, const QString& tag)
        : m_db(db)
    {
        m_db->SetOperationTag(tag);
    }
    ~CQoOperationTagScope() { m_db->SetOperationTag(QString()); }
    CQoOperationTagScope(const CQoOperationTagScope&) = delete;
    CQoOperationTagScope& operator=(const CQoOperationTagScope&) = delete;

private:
    CQodbs* m_db;
};

int refuseWith(CQodbs* db, const QString& lead)
{
    db->SetErrorText(lead + db->GetLastError());
    return 0;
}

// The record's parent must exist before the record moves under it: the template's row is
// added first (with its own parents). The table as it stands decides, not the rows as read:
// the rows before have been moved or deleted meanwhile.
int ensureTemplateParent(const CQoset& record, CQodbs* db, int nTab, const QList<CQords>& templateRows,
                         QSet<QString>& inserted)
{
    const QString parent = record.GetParent();
    if (parent.isEmpty())
        return 1;
    CQoset probe(record);
    QList<CQords> found;
    const int n = probe.FindByUnitCode(db, nTab, QString(), parent, 0, &found);
    if (n != 0)
        return n > 0 ? 1 : 0;
    const int index = CQoset::FindCodeInArray(parent, templateRows);
    if (index < 0) {
        db->SetErrorText(QStringLiteral("“%1”的父目不存在").arg(correctionKeyText(record)));
        return 0;
    }
    CQoset made(templateRows.at(index));
    made.Text1().clear();
    made.Text3().clear();
    if (!ensureTemplateParent(made, db, nTab, templateRows, inserted) || !made.InsertQuiet(db, nTab))
        return 0;
    inserted.insert(made.GetCode());
    return 1;
}

int applyTemplateCorrection(const CQoset& self, CQodbs* db, int nTab, const QList<CQords>& templateRows,
                            const QList<CQords>& allUser, QList<CQords>& unmatched)
{
    const QString codeField = self.GetFieldNameByKind(QoKindCode);
    // Public parents of matched rows that are not matched themselves go first, and without the
    // checks of a delete: their matched children are not theirs any more.
    for (int i = 0; i < unmatched.size(); ++i) {
        const CQoset u(unmatched.at(i));
        if (!u.GetUnit().isEmpty())
            continue;
        const bool ancestor = std::any_of(templateRows.cbegin(), templateRows.cend(), [&u](const CQords& t) {
            return !t.Text1().isEmpty() && t.Text1().startsWith(u.GetCode());
        });
        if (!ancestor)
            continue;
        const QString unit = u.GetUnit();
        const QString where = CombineConditions(1, CQordsSql::GetUnitWhereExact(u, nTab, 0, &unit).trimmed(),
                                                codeField + u'=' + QuoteText(u.GetCode()), 2);
        if (CQordsSql::Delete(u, db, nTab, where) < 0)
            return 0;
        unmatched.removeAt(i--);
    }
    // The user's own rows the template has no place for.
    const bool keepsOwn = !self.UsesUnit(nTab) && !self.UsesHierarchy(nTab);
    for (const CQords& row : std::as_const(unmatched)) {
        const CQoset u(row);
        if (keepsOwn && CQoset::FindCodeInArray(u.GetCode(), templateRows) < 0)
            continue;
        CQoset victim(u);
        if (!victim.DeleteRecord(db, nTab, u.GetUnit(), u.GetCode(), false))
            return refuseWith(db, QStringLiteral("不能删除未匹配的用户科目“") + correctionKeyText(u) + QStringLiteral("”："));
    }
    // Matched rows take the template's codes and names, the deepest first.
    QSet<QString> inserted;
    for (int ti = int(templateRows.size()) - 1; ti >= 0; --ti) {
        const CQoset t(templateRows.at(ti));
        if (t.Text1().isEmpty())
            continue;
        CQoset target(self);
        target.SelectByCode(t.Text1(), allUser, 0);
        CQoset old(target);
        const QString before = correctionKeyText(old);
        if (!self.SetClass().CopyKeyFields(nTab, target, t)
            || !ensureTemplateParent(target, db, nTab, templateRows, inserted) || !target.ModifyQuiet(db, nTab, old))
            return refuseWith(db, QStringLiteral("不能校正科目“%1-->%2”：").arg(before, correctionKeyText(target)));
    }
    // The template's rows the user had nothing for.
    for (const CQords& row : templateRows) {
        CQoset t(row);
        if (!t.Text1().isEmpty() || inserted.contains(t.GetCode()))
            continue;
        if (!t.InsertQuiet(db, nTab))
            return refuseWith(db, QStringLiteral("不能增加模板科目“") + correctionKeyText(t) + QStringLiteral("”："));
    }
    return 1;
}

} // namespace

int CQoset::LoadAccountMapping(CQodbs* tmpl, int nTab, CQoAccountMapping& mapping) const
{
    mapping.Clear();
    CSysCsTab reader;
    QList<CQords> rows;
    if (CQordsSql::Select(reader, tmpl, 0, mappingWhere(*this, nTab) + QStringLiteral(" Order By CsVal,Lpo"), &rows) < 0)
        return -1;
    for (const CQords& row : std::as_const(rows))
        mapping.Append(row.GetValue(CSysCsTab::ColCsVal).ToText(), row.GetValue(CSysCsTab::ColLpo).ToText());
    return mapping.Count();
}

int CQoset::SaveAccountMapping(CQodbs* tmpl, int nTab, const CQoAccountMapping& mapping) const
{
    CQoTransaction trans(tmpl);
    if (!trans)
        return 0;
    CSysCsTab row;
    if (CQordsSql::Delete(row, tmpl, 0, mappingWhere(*this, nTab)) < 0)
        return 0;
    const QString table = GetTableName(nTab);
    for (int i = 0; i < mapping.Count(); ++i) {
        if (!row.InsertRow(tmpl, kMappingGroup, 0, table, mapping.templateCodes.at(i), mapping.userCodes.at(i)))
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}

int CQoset::PrepareTemplateCorrection(CQodbs* db, CQodbs* tmpl, int nTab, QList<CQords>& templateRows,
                                      QList<CQords>* allUser, QList<CQords>& unmatched, CQoAccountMapping& mapping,
                                      bool readMapping)
{
    InitSchema();
    templateRows.clear();
    unmatched.clear();
    if (readMapping && LoadAccountMapping(tmpl, nTab, mapping) < 0) {
        db->SetErrorText(QStringLiteral("读科目对照表出错：") + tmpl->GetLastError());
        return 0;
    }
    for (QString& mark : mapping.marks)
        mark.clear();

    const QString codeField = GetFieldNameByKind(QoKindCode);
    const QString noCode;
    const QString where = GetCodeWhereSubUnits(nTab, QString(), &noCode, 1) + QStringLiteral(" Order By ") + codeField
                          + (UsesUnit(nTab) ? QStringLiteral(",") + GetFieldNameByKind(QoKindUnit) : QString());
    CQoset reader(*this);
    if (CQordsSql::Select(reader, tmpl, nTab, where, &templateRows) < 0) {
        db->SetErrorText(tmpl->GetLastError());
        return 0;
    }
    if (templateRows.isEmpty()) {
        db->SetErrorText(ReplaceTerms(QStringLiteral("模板账套“%1”中没有设置此种科目"), nTab).arg(tmpl->GetDataFileName(true)));
        return 0;
    }
    if (CQordsSql::Select(reader, db, nTab, where, &unmatched) < 0)
        return 0;
    if (allUser)
        *allUser = unmatched;
    const CQosetClass& cls = SetClass();
    if (!cls.CompareTemplateGroups(db, tmpl, nTab))
        return 0;
    CQoTemplateMatcher matcher(*this, db, templateRows, unmatched, mapping);
    if (!matcher.MatchLevel(-1, QString(), QString()))
        return 0;
    return cls.AllowTemplateCorrection(tmpl, nTab, templateRows, unmatched);
}

int CQoset::ExecuteTemplateCorrection(CQodbs* db, CQodbs* tmpl, int nTab, CQoAccountMapping& mapping)
{
    const CQosetClass& cls = SetClass();
    if (!cls.CheckRight(nTab, u'W', false)) {
        db->SetErrorText(QStringLiteral("你没有此种科目操作权"));
        return 0;
    }
    QList<CQords> templateRows;
    QList<CQords> allUser;
    QList<CQords> unmatched;
    if (!PrepareTemplateCorrection(db, tmpl, nTab, templateRows, &allUser, unmatched, mapping, false))
        return 0;

    CQoTransaction trans(db);
    if (!trans)
        return 0;
    {
        CQoOperationTagScope tag(db, QString::fromLatin1(kQoCorrectionTag));
        if (!applyTemplateCorrection(*this, db, nTab, templateRows, allUser, unmatched))
            return 0;
    }
    const QString text =
        ReplaceTerms(QStringLiteral("根据模板“%1”校正科目"), nTab).arg(tmpl->GetDataFileName(true));
    if (!WriteLog(db, nTab, u'W', text))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CQoset::ReadCodesInUse(CQodbs* db, int nTab, QList<CQords>& rows)
{
    QList<CQords> used;
    for (const CQords& row : std::as_const(rows)) {
        CQoset probe(row);
        const int inUse = probe.IsCodeInUse(db, nTab);
        if (inUse < 0) {
            db->SetErrorText(QStringLiteral("读在使用用户科目出错：") + db->GetLastError());
            return 0;
        }
        if (inUse > 0)
            used << row;
    }
    rows = used;
    return 1;
}
