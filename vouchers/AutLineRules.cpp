/*
 * Checks a template line before it is stored and copies lines from one template to another, which
 * may lie behind a different connection. The check stops at the first fault and hands back one
 * message with the column it belongs to. The copy runs in one transaction on the target
 * connection, and the reason for a failure is left there even when it was the source that could
 * not be read.
 */
#include "vouchers/AutLineRules.h"

#include "accounts/CQoPrj.h"
#include "calculator/FormulaTexts.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "vouchers/AutTemplates.h"

bool CheckTemplateLine(CQodbs* db, int kind, const CAutCer& line, const QString& unit, QString& message,
                       int& field)
{
    const auto refuse = [&](int column, const QString& text) {
        field = column;
        message = text;
        return false;
    };
    if (line.GetStr(CAutCer::ColLine).size() != 3)
        return refuse(CAutCer::ColLine, QStringLiteral("分录序号应该在001到999之间，请重输!"));
    if (line.GetStr(CAutCer::ColAccount).trimmed().isEmpty())
        return refuse(CAutCer::ColAccount, QStringLiteral("%1科目不能为空，请重输!")
                                               .arg(kind == QoTemplateCarryOver ? QStringLiteral("报出")
                                                                                : QStringLiteral("分录")));
    if (kind == QoTemplateCarryOver) {
        // A carry-over line keeps accounts in the amount and quantity columns. A filled target
        // column takes every balance, so the other two may stay empty; without it both are
        // required, one for debit and one for credit balances.
        const bool all = !line.GetStr(CAutCer::ColTarget).trimmed().isEmpty();
        for (int column : {CAutCer::ColAmount, CAutCer::ColQuantity}) {
            if (!all && line.GetStr(column).trimmed().isEmpty())
                return refuse(column, QStringLiteral("报入科目不能为空，请重输!"));
        }
        for (int column : {CAutCer::ColTarget, CAutCer::ColAmount, CAutCer::ColQuantity}) {
            QString code = line.GetStr(column).trimmed();
            if (code.isEmpty())
                continue;
            // The generation takes a transfer-in text whole as one account, so auxiliary codes
            // in it are refused here rather than failing every later run.
            QStringList groups;
            SplitTaggedText(code, groups);
            for (int g = 0; g < groups.size(); ++g) {
                if (!groups.at(g).isEmpty())
                    return refuse(column, QStringLiteral("报入科目：") + QStringLiteral("不能带第%1组辅助核算").arg(QChar(u'A' + g)));
            }
            CQoPrj account;
            QString u = unit;
            if (account.CheckAccount(db, QoAccountLedger, &code, &u) != 1)
                return refuse(column, QStringLiteral("报入科目：") + db->GetLastError());
        }
    }
    // One formula out of the three is enough; when all are blank the amount column is reported. A
    // fixed template needs only the line number and the account.
    if (kind == QoTemplateFormula && line.GetStr(CAutCer::ColAmount).trimmed().isEmpty()
        && line.GetStr(CAutCer::ColQuantity).trimmed().isEmpty() && line.GetStr(CAutCer::ColForeign).trimmed().isEmpty())
        return refuse(CAutCer::ColAmount, QStringLiteral("公式不能为空，请重输!"));
    return true;
}

bool PasteTemplateLines(CQodbs* db, CQodbs* source, const QString& sourceName, const QString& sourceTemplate,
                        const QStringList& lineNumbers, const QString& targetTemplate, QStringList* pasted)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    QStringList numbers;
    for (const QString& fn : lineNumbers) {
        CAutCer line;
        const int found = line.LoadLine(source, sourceTemplate, fn);
        if (found < 0) {
            // Callers read the reason from the target connection, so the source's text is carried
            // over.
            db->SetErrorText(source->GetLastError());
            return false;
        }
        if (found == 0)
            continue;
        CAutCer existing;
        const int taken = existing.LoadLine(db, targetTemplate, fn);
        if (taken < 0)
            return false;
        if (taken > 0)
            line.GetStr(CAutCer::ColLine) =
                QStringLiteral("%1").arg(existing.GetMaxLineNumber(db, targetTemplate).toInt() + 1, 3, 10, QLatin1Char('0'));
        line.GetStr(CAutCer::ColTemplate) = targetTemplate;
        if (CQordsSql::Insert(line, db, 0) != 1)
            return false;
        if (!QoListClassOf(line).WriteLog(db, 0, u'W', QStringLiteral("从%1粘贴第%2行分录").arg(sourceName, fn)))
            return false;
        numbers << line.GetStr(CAutCer::ColLine);
    }
    if (!trans.Commit())
        return false;
    // Filled only after the commit, so a failed paste leaves the caller's list as it was.
    if (pasted)
        *pasted = numbers;
    return true;
}
