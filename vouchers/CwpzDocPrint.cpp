/*
 * Gives the voucher document its default paper settings, the tips for its cells and the export of
 * a year's vouchers into a PDF archive. A tip is chosen by area first, then by the kind of column,
 * and for accounts also by what the row already holds. The export runs month by month and loads
 * each voucher into this same document before saving it. Header, rows and open mode are therefore
 * replaced on the way and are not put back at the end.
 */
#include "vouchers/CwpzDoc.h"

#include "codetables/CQoArchive.h"
#include "controls/export/PdfWriter.h"
#include "controls/lists/CtrlThread.h"
#include "controls/lists/DataFileHooks.h"
#include "accounts/CCerCls.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerSelection.h"

namespace {

// The calculator keys every amount cell offers.
const QString kCalculatorKeys = QStringLiteral("F12：调计算器计算，可返回计算结果。")
    + QStringLiteral("\nCtrl+F12：调计息器计算，可返回计算结果。")
    + QStringLiteral("\nShift+F12：调计税器计算，可返回计算结果。");

} // namespace

// ----------------------------------------------------------------------------- page settings

void CCwpzDoc::InitPageSettings(CQoPageSet* pageSet)
{
    if (!pageSet)
        return;
    // The reset comes first because entry mode 2 sets no margins below and so keeps the ones the
    // reset leaves.
    pageSet->ResetPageSet();
    pageSet->SetValue(CQoPageSet::ColPageWidth, 2970);
    pageSet->SetValue(CQoPageSet::ColPageLength, 2100);
    pageSet->SetValue(CQoPageSet::ColPageCopies, 0);
    const bool doubleEntry = m_entryMode == 2;
    if (!doubleEntry) {
        pageSet->SetValue(CQoPageSet::ColPageLeft, 650);
        pageSet->SetValue(CQoPageSet::ColPageTop, 550);
        pageSet->SetValue(CQoPageSet::ColPageRight, 150);
        pageSet->SetValue(CQoPageSet::ColPageBottom, 500);
    }
    pageSet->SetValue(CQoPageSet::ColPageRow, doubleEntry ? 150 : 30);
    pageSet->fonts[CQoPageSet::FontBody].height = doubleEntry ? -12 : -14;
    // Summary, account, debit and credit.
    pageSet->SetDefaultWidths({30, 40, 12, 12});
}

// ----------------------------------------------------------------------------- tips

QString CCwpzDoc::GetCellTip(int row, int column, const QString& area, int*)
{
    // A read-only document gives no tip at all, not even the account card.
    if (m_readOnly)
        return QString();
    const QString word = m_module == QoModuleAccounting ? QStringLiteral("凭证") : QStringLiteral("单据");
    if (area != QStringLiteral("TEXT")) {
        const QList<QList<int>>& map = area == QStringLiteral("HEAD") ? m_headMap : m_footMap;
        // A cell without a field yields -1, and value() answers an index out of range with a
        // default note, so no separate check is needed.
        const QString field = m_template.headNotes.value(map.value(row).value(column, -1)).Note();
        if (field == QStringLiteral("凭证号")) {
            // The keys as the window binds them: F2 the smallest free number, Ctrl+F2 the next
            // after the largest.
            QString tip = QStringLiteral("按F2键或双击鼠标，可生成当前最小可用连续%1号。").arg(word)
                + QStringLiteral("\n按Ctrl+F2键，可生成当前最大%1号。").arg(word)
                + QStringLiteral("\n可通过配置核算参数，改变%1号编排方式。").arg(word);
            // The hint about setting up voucher classes appears only when none can be counted,
            // which includes having no connection.
            if (!m_db || CCerCls::CountByLetters(m_db, QString()) < 1)
                tip += QStringLiteral("\n可设置凭证分类，在证号前面加“字”。");
            return tip;
        }
        if (field == QStringLiteral("凭证字"))
            return QStringLiteral("\n按F2键或双击鼠标，可弹出凭证分类字框选择之。");
        if (field == QStringLiteral("出纳员"))
            return QStringLiteral("\n按F2键或双击鼠标，可弹出操作员列表框选择之。");
        return QString();
    }

    const int half = IsSecondHalfColumn(column);
    // Both halves of a double entry share the cases below: a debit column of the second half,
    // KindDebit + HalfOffset, becomes KindDebit with half 1.
    const int kind = KindOf(column) - HalfOffset * half;
    if (kind == KindSummary)
        return QStringLiteral("若摘要为空，按F2键或双击鼠标，可就近拷贝其它行的摘要。")
            + QStringLiteral("\n摘要不为空（或没有可拷贝的摘要）时，按F2键或双击鼠标，可调出摘要库选择摘要。");
    if (kind >= KindAccount && kind <= 9) {
        if (ColumnOf(KindAccount, half) < 0)
            return QString();
        // The account is read from the same half as the column, so each side of a double entry
        // describes its own account.
        const QString account = Cell(row, KindAccount, half).trimmed();
        const QString unit = GetCellValue(row, column, false);
        const int nTab = qMax(1, m_module);
        const QString card = CCwPrj().FormatAsText(m_db, nTab, unit, account);
        if (kind != KindAccount)
            return card;
        QString note;
        if (account.isEmpty()) {
            note = QStringLiteral("请在此处录入科目代码")
                + QStringLiteral("\n按F2、Enter键或双击鼠标，可调出科目目录框选择科目。")
                + QStringLiteral("\n若要新增和修改科目，调出科目目录框后即可操作。");
        } else if (CCwPrj record;
                   record.CheckAccountEntry(m_db, nTab, m_entryMode != 1, false, m_fullNames, account, unit)) {
            const bool amounts = HalfHasAmounts(half, row) != 0;
            // The first match wins. An account with attribute 0 set and amounts in the row gets
            // this note even if it has auxiliary groups too; without amounts only the auxiliary
            // note can apply.
            if (record.GetAttribute(0) != 0 && amounts)
                note = QStringLiteral("注意：此科目由其它模块生成，不能修改此科目及其金额。");
            else if (record.CountAuxiliaryGroups() > 0 && amounts)
                note = QStringLiteral("注意：此科目带辅助核算，并且已有附表行，不能修改此科目及其金额。");
            else if (record.CountAuxiliaryGroups() > 0)
                note = QStringLiteral("注意：此科目带辅助核算。请在上框中将编辑框置于借或贷方金额栏")
                    + QStringLiteral("\n处，用于确定分录的方向，然后在下框中录入辅助核算行。");
        }
        // The line break is put in only when both parts exist, so the tip never starts or ends
        // with an empty line.
        if (card.isEmpty() || note.isEmpty())
            return card + note;
        return card + u'\n' + note;
    }
    // Categories 1 and 2 are rows whose amounts are not typed here, so the calculator keys are not
    // offered for them.
    switch (StrToInt(Hidden(row, half, HidCategory))) {
    case 1:
        return QStringLiteral("此行科目由其它模块生成，不能") + QStringLiteral("\n修改此行科目及其金额。");
    case 2:
        return QStringLiteral("此行科目带辅助核算，只能在此指定分录方向，")
            + QStringLiteral("\n不能在此录入金额，金额会自动根据附表生成。");
    default:
        break;
    }
    // An amount cell as good as empty offers the balancing amount first.
    if ((kind == KindDebit || kind == KindCredit) && qAbs(StrToDouble(m_rows.value(row).value(column))) < 1e-5)
        return QStringLiteral("按F2键或双击鼠标，会自动产生金额使该凭证平衡。\n") + kCalculatorKeys;
    return kCalculatorKeys;
}

// ----------------------------------------------------------------------------- the archive

int CCwpzDoc::ExportAll(CQoArchive& entry, QList<CQoArchive>& entries, CCtrlThread* task, int)
{
    // -1 stands for a failure or a stop by the task, otherwise the result is the number of
    // vouchers saved. After -1 the list may already hold the chapters of earlier months.
    if (!m_archivePdf || !m_db)
        return -1;
    const int year = GetCurrentYear();
    // Loading a voucher of a sub-unit makes that unit the document's; the months are read for
    // the unit the export began with.
    const QString unit = m_unitCode;
    int count = 0;
    for (int m = 1; m <= 12; ++m) {
        // Year 2024 and m = 3 give "202403".
        const QString month = QString::number(year * 100 + m);
        // The month as a range on TT, which the directory's index answers.
        LedgerSelection ofMonth;
        ofMonth.from = month;
        ofMonth.to = month;
        ofMonth.unit = unit;
        // Rows that carry no unit are taken in as well, unless the directory is kept strictly by
        // unit.
        ofMonth.rowsWithoutUnit = !CCwBill().IsUnitStrict(QoLedgerDir1);
        const QString where = QStringLiteral("Where ") + BuildLedgerWhere(ofMonth).Inline();
        QList<CQords> vouchers;
        if (CCwBill().SelectDirectory(m_db, QoLedgerBook1, where, QStringLiteral(" Order By HDO,TT,CER"), vouchers) < 0)
            return -1;
        // A month without vouchers gets no chapter.
        if (vouchers.isEmpty())
            continue;
        CQoArchive chapter(entry);
        chapter.ChainPages(entries);
        chapter.GetStr(CQoArchive::ColParent) = entry.Code();
        // The chapter's code is the entry's code plus two digits for the month: "05" and March
        // give "0503".
        chapter.GetStr(CQoArchive::ColCode) = entry.Code() + ZeroPadInt(m, 2);
        chapter.GetStr(CQoArchive::ColName) = QStringLiteral("%1月").arg(m);
        const QString progress = QStringLiteral("正在导出记账凭证：") + entry.GetStr(CQoArchive::ColName)
            + QStringLiteral(" - ") + chapter.GetStr(CQoArchive::ColName);
        if (task && !task->ShowProgress(progress))
            return -1;
        for (const CQords& row : std::as_const(vouchers)) {
            const CCwBill voucher(row);
            if (task && !task->ShowProgress(progress + QStringLiteral(" - ") + voucher.FormatVoucherKey(m_db)))
                return -1;
            // The header names the voucher before Reload runs, and the rows and flags of the
            // previous voucher are cleared so that none of them can reach this one's pages.
            m_header = voucher;
            m_rows.clear();
            m_rowFlags.clear();
            m_openMode = 1;
            // The writer is asked as well, since it can have failed although SaveAs reported
            // success.
            if (!Reload() || !SaveAs(chapter, *m_archivePdf) || m_archivePdf->Failed())
                return -1;
            ++count;
        }
        // The chapter is appended only after the last of its vouchers was saved, so a month broken
        // off halfway is not added here.
        entries << chapter;
    }
    return count;
}
