/*
 * Keeps the codes of a data file in step with those of a template data file. A save enters through
 * CheckAgainstTemplate, which opens the template and passes it to CheckTemplateOnSave; a change of
 * code length enters through CheckTemplateLevelLength. Both return 1 before opening a file when
 * the template kind is 0, the answer given here, or when no master data file is named. The other
 * class methods give the plain answers for a table without rules of its own.
 */
#include "codetables/CQoset.h"
#include "codetables/QosetServices.h"
#include "codetables/TemplateDataFile.h"

#include "foundation/database/Qodbs.h"

int CQosetClass::GetTemplateKind(CQodbs*, int) const
{
    return 0;
}

int CQosetClass::CheckTemplateOnSave(CQodbs* db, CQodbs* tmpl, int nTab, const CQoset& record, bool isNew,
                                     const CQoset* old) const
{
    // The template's rows are looked up on a scratch copy, among its public rows.
    CQoset scratch(record);
    const QString code = record.GetCode();
    // A change between public and private is refused if the template has rows at this position; a
    // failed count refuses as well.
    if (db->GetOperationTag() == QLatin1String(kQoPublicStateTag)) {
        if (scratch.CountByCodeSubUnits(tmpl, nTab, QString(), code, 3) != 0)
            return record.Refuse(db, nTab, QStringLiteral("此位置含有模板科目"));
        return 1;
    }
    // A failed lookup counts as a template code here: the code stays.
    if (!isNew && old && old->GetCode() != code && scratch.FindByUnitCode(tmpl, nTab, QString(), old->GetCode(), 0) != 0)
        return record.Refuse(db, nTab, QStringLiteral("不能改变模板科目的代码！"));
    // A hit loads scratch with the template's row, which the name and the class's own fields are
    // then compared with.
    if (scratch.FindByUnitCode(tmpl, nTab, QString(), code, 0) > 0) {
        const QString preface =
            QStringLiteral("和模板账套数据文件“%1”中的科目相比较：\n").arg(tmpl->GetDataFileName(true));
        if (record.GetName() != scratch.GetName())
            return record.Refuse(db, nTab,
                                 preface + QStringLiteral("名称不一致\n%1\n%2").arg(record.GetName(), scratch.GetName()));
        if (CompareTemplateRecord(db, tmpl, nTab, record, scratch))
            return 1;
        // The table's own refusal reads after the preface.
        if (!db->GetLastError().startsWith(preface))
            db->SetErrorText(preface + db->GetLastError());
        return 0;
    }
    // From here on the code is not one of the template's. Kind 1 restricts where such codes may
    // stand; other kinds accept them.
    if (GetTemplateKind(db, nTab) != 1)
        return 1;
    CQoset children(record);
    QList<CQords> rows;
    // Own codes are barred from the top level and from positions where the template has children.
    // If it has 100101 under 1001, an own 100199 is refused, but a code under 100101 passes if the
    // template has nothing there.
    if (record.GetParent().isEmpty() || children.FindByUnitCode(tmpl, nTab, QString(), record.GetParent(), 2, &rows) > 0)
        return record.Refuse(db, nTab, QStringLiteral("不能在此位置增加模板科目以外的科目！"));
    return 1;
}

int CQosetClass::CompareTemplateRecord(CQodbs*, CQodbs*, int, const CQoset&, const CQoset&) const
{
    return 1;
}

int CQosetClass::CopyKeyFields(int nTab, CQoset& record, const CQoset& templateRow) const
{
    record.SetCode(templateRow.GetCode());
    record.SetName(templateRow.GetName());
    if (UsesHierarchy(nTab))
        record.SetParent(templateRow.GetParent());
    return 1;
}

int CQosetClass::CompareTemplateGroups(CQodbs*, CQodbs*, int) const
{
    return 1;
}

int CQosetClass::AllowTemplateCorrection(CQodbs*, int, const QList<CQords>&, const QList<CQords>&) const
{
    return 1;
}

int CQoset::CheckAgainstTemplate(CQodbs* db, int nTab, bool isNew, const CQoset* old) const
{
    // The correction itself makes the table equal to the template.
    if (db->GetOperationTag() == QLatin1String(kQoCorrectionTag))
        return 1;
    const CQosetClass& cls = SetClass();
    if (cls.GetTemplateKind(db, nTab) <= 0)
        return 1;
    const QString name = GetQosetServices().GetMasterDataFileName(db);
    if (name.isEmpty())
        return 1;
    CQodbs tmpl;
    // A template that cannot be opened blocks the save, since nothing could be compared.
    if (!OpenTemplateDataFile(tmpl, db, name))
        return Refuse(db, nTab, db->GetLastError());
    const int result = cls.CheckTemplateOnSave(db, &tmpl, nTab, *this, isNew, old);
    tmpl.Close();
    return result;
}

int CheckTemplateLevelLength(const CQoset& record, CQodbs* db, int nTab, int length)
{
    if (record.SetClass().GetTemplateKind(db, nTab) <= 0)
        return 1;
    const QString name = GetQosetServices().GetMasterDataFileName(db);
    if (name.isEmpty())
        return 1;
    CQodbs tmpl;
    if (!OpenTemplateDataFile(tmpl, db, name))
        return 0;
    CQoset row(record);
    QList<CQords> found;
    const int n = row.FindByUnitCode(&tmpl, nTab, QString(), record.GetCode(), 0, &found);
    tmpl.Close();
    if (n < 0) {
        db->SetErrorText(QStringLiteral("打开模板账套数据文件“%1”失败！").arg(name));
        return 0;
    }
    if (n == 0)
        return 1;
    const CQords& same = found.first();
    // The length of a code's last level is its size less that of its parent: 100101 under 1001
    // gives 2. Codes the template does not have accept any length.
    if (same.GetCode().size() - same.GetParent().size() == length)
        return 1;
    db->SetErrorText(QStringLiteral("修改代码长度后，和模板账套数据文件“%1”中的科目代码长度不符。").arg(name));
    return 0;
}
