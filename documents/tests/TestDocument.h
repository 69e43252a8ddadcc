#pragma once

#include "codetables/CQoArchive.h"
#include "documents/DocTemplate.h"
#include "documents/FormDataType.h"
#include "documents/QoDoc.h"

#include <QHash>
#include <QStringList>

// A small ledger document: a summary text column (required), an amount with two decimals, the
// amount in 万元 and a computed column, a header field for the period and a fixed footer.
// Every step it passes is written down.
class CTestLedgerDoc : public CQoDoc {
    Q_OBJECT
public:
    // What the next opening queries, and whether it takes given conditions.
    static inline QList<QStringList> queryRows;
    static inline int acceptConditions = 1;
    static inline int askAnswer = 1;
    static inline QStringList steps;
    // The archive export: the items each unit (by code) exports, one page more than items, -1
    // fails; each call as "unit|entry code|entry name|first page".
    static inline QHash<QString, int> archiveItems;
    static inline QStringList archived;

    CTestLedgerDoc() { m_rowCountWord = QStringLiteral("笔"); }

    void SetDefaultTitle(CQoFormList& form) override
    {
        form.SetName(QStringLiteral("#co_name测试账"));
        form.SetTopNum(1);
    }
    void DefineColumns(CQoFormList& form) override
    {
        form.columns.clear();
        AddFormColumn(form.columns, 101, 1010, 0, 0, QStringLiteral("摘要/STRING/LEFT"));
        AddFormColumn(form.columns, 102, 1212, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        AddFormColumn(form.columns, 103, 1212, 2, 2, QStringLiteral("万元/NUMBER/RIGHT/0210/-4"));
        AddFormColumn(form.columns, 104, 1212, 0, 2, QStringLiteral("双倍/NUMBER/RIGHT/0212//#c2*2"));
    }
    int IsColumnShownByDefault(const CQoFormList& form, int column) override
    {
        return form.columns.value(column).Identifier() == 1 ? 1 : 2;
    }
    void DefineHeadNotes(CQoFormList& form) override
    {
        form.headNotes.clear();
        AddFormHeadNote(form.headNotes, 0, 0, 1010, 0, 1, QStringLiteral("期间"), QStringLiteral("期间："));
        AddFormHeadNote(form.headNotes, 1, 0, 1060, 0, 0, QStringLiteral("主管"), QStringLiteral("主管：#co_manager"));
    }

    void InitDefaults() override { steps << QStringLiteral("InitDefaults"); }
    int AskConditions(int mode) override
    {
        steps << QStringLiteral("AskConditions%1").arg(mode);
        return askAnswer;
    }
    int ApplyConditions(QStringList conditions) override
    {
        steps << QStringLiteral("ApplyConditions");
        if (acceptConditions)
            m_conditions = conditions;
        return acceptConditions;
    }
    void BeforeLoad() override { steps << QStringLiteral("BeforeLoad"); }
    int LoadData() override
    {
        steps << QStringLiteral("LoadData");
        return CQoDoc::LoadData();
    }
    void QueryRows() override
    {
        steps << QStringLiteral("QueryRows");
        for (const QStringList& row : std::as_const(queryRows)) {
            QStringList cells;
            QString flags;
            NewBlankRow(cells, flags);
            for (qsizetype i = 0; i < row.size() && i < cells.size(); ++i)
                cells[i] = row[i];
            m_rows << cells;
            m_rowFlags << flags;
        }
    }
    void AfterLoad() override
    {
        CQoDoc::AfterLoad();
        steps << QStringLiteral("AfterLoad");
    }
    void AfterOpen() override { steps << QStringLiteral("AfterOpen"); }
    int ExportAll(CQoArchive& entry, QList<CQoArchive>&, CCtrlThread*, int) override
    {
        archived << QStringLiteral("%1|%2|%3|%4")
                        .arg(GetUnitCode(), entry.Code(), entry.GetStr(CQoArchive::ColName))
                        .arg(entry.FirstPage());
        const int items = archiveItems.value(GetUnitCode());
        if (items > 0)
            entry.AddPages(items + 1);
        return items;
    }
    int CheckCellValue(int row, int column, QString& text, QString& companion) override
    {
        // Amounts must be numbers; the summary is trimmed.
        if (IsNumberColumn(column))
            return text.isEmpty() || text.toDouble() != 0.0 || text == QStringLiteral("0") ? 1 : 0;
        text = text.trimmed();
        return CQoDoc::CheckCellValue(row, column, text, companion);
    }

    // Direct access for the tests.
    void SetFreeFreezeModes(int on) { m_freeFreezeModes = on; }
    void SetCompactFlag(int on) { m_compactFormat = on; }
    void SetTotalsRows(int n) { m_totalsRows = n; }
    QStringList& RowCells(int row) { return m_rows[row]; }
    void SetWidth(int shown, int width)
    {
        if (shown >= 0 && shown < m_widths.size())
            m_widths[shown] = width;
    }
};

// The ledger's module: the ledger of flag 501 (copies allowed, its copies named by their
// stored title) under the accounting module, and a function item.
class CTestLedgerModule : public CFormDataType {
public:
    static constexpr int kLedgerKey = 501;
    static constexpr int kFunctionKey = 10190;

    void RegisterTemplates() override
    {
        SetIdentity(1, QStringLiteral("会计账务"), 309);
        RegisterDocTemplate(new CQoDocTemplate([] { return new CTestLedgerDoc; }, nullptr, nullptr, kLedgerKey, 1));
    }
    void DefineTreeItems() override
    {
        AddTemplateNode(kFunctionKey + 1, -1, 0, false, 0, QStringLiteral("账簿"));
        AddTemplateNode(kLedgerKey, -1, kFunctionKey + 1, true, 0, QStringLiteral("测试账"), QString(), false,
                        QStringLiteral("05"), 129, true);
        AddTemplateNode(kFunctionKey, -1, kFunctionKey + 1, false, 0, QStringLiteral("设置"), QString(), false,
                        QString(), 546);
    }
    void GetRights(QStringList& codes, QStringList& names) override
    {
        codes << QStringLiteral("05");
        names << QStringLiteral("账簿查询");
    }
    int ExecuteTreeCommand(int key, int) override
    {
        executed << key;
        return 1;
    }
    void GetTables(QList<CQoTable>& out) override
    {
        CFormDataType::GetTables(out);
        out += tables;
    }
    QList<int> executed;
    // Tables the module keeps besides its templates.
    static inline QList<CQoTable> tables;
};
