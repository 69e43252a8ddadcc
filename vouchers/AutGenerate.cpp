#include "vouchers/AutGenerate.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "codetables/CQodw.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CCwBill.h"
#include "vouchers/AutCarryOver.h"
#include "vouchers/AutTemplates.h"

#include <QDate>

namespace {

// The voucher of the lines under the header, numbered in the class; false with the reason in
// the connection.
bool writeTemplateVoucher(CQodbs* db, CCwBill header, const QString& unit, QList<CQords> lines,
                          const QString& letters)
{
    header.SetUnit(unit);
    if (!header.LockVoucherNumbering(db, QoLedgerBook1, letters))
        return false;
    header.NextVoucherNumber(db, QoLedgerBook1, false, letters, header.GetStr(CCwBill::ColMonth), unit);
    header.ApplyHeaderToLines(db, lines, {});
    return header.SaveVoucher(db, QoLedgerBook1, lines, nullptr, nullptr, nullptr, true) > 0;
}

// The class letters the vouchers get; false (message shown) when the template's are unusable.
bool templateLetters(CQodbs* db, const CAutDir& tmpl, QString& letters)
{
    letters = tmpl.GetStr(CAutDir::ColClass).trimmed();
    const int classes = db->CountRecords(CCerCls().GetTableName(0), QString(), QString());
    if (classes < 0)
        return false;
    if (classes == 0) {
        letters.clear();
        return true;
    }
    if (letters.isEmpty()) {
        QoShowMessage(QStringLiteral("此模板未设置凭证分类字！"), QoMsgKind::Error);
        return false;
    }
    const int named = db->CountRecords(CCerCls().GetTableName(0), QString(), QStringLiteral("Where CNO=") + QuoteText(letters));
    if (named <= 0) {
        QoShowMessage(QStringLiteral("此模板的凭证分类字不存在！"), QoMsgKind::Error);
        return false;
    }
    return true;
}

} // namespace

bool GenerateTemplateVouchers(CQodbs* db, const QString& templateCode, const QString& month, int* written)
{
    if (written)
        *written = 0;
    CAutDir tmpl;
    if (tmpl.LoadByCode(db, templateCode) <= 0) {
        QoShowMessage(QStringLiteral("此模板不存在！"));
        return false;
    }
    QList<CQords> lines;
    if (CAutCer().LoadLines(db, lines, templateCode) <= 0) {
        QoShowMessage(QStringLiteral("此模板未定义凭证分录行！"), QoMsgKind::Error);
        return false;
    }
    const int kind = tmpl.Kind();
    if (kind == QoTemplateFixed) {
        QoShowMessage(QStringLiteral("不能在外部用此模板生成凭证！"), QoMsgKind::Error);
        return false;
    }
    if (kind != QoTemplateCarryOver) {
        // Formula entries are computed by the voucher calculator, which this build has not.
        QoShowMessage(QStringLiteral("公式取数分录暂不能生成凭证！"), QoMsgKind::Error);
        return false;
    }
    QString letters;
    if (!templateLetters(db, tmpl, letters))
        return false;
    const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (!first.isValid())
        return false;
    const QString date = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd"));

    QList<CQodw> units;
    if (CQodw::SelectLeafUnits(db, QString(), units) < 0) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return false;
    }
    if (units.isEmpty())
        units << CQodw();
    const bool perUnit = GetAccountingParameterInt(QoModuleAccounting, 24, db) != 0;

    int count = 0;
    bool failed = false;
    QString failure;
    {
        // Every voucher of the run or none: a failure (or the program ending) midway leaves none.
        CQoShowErrors quiet(db, false);
        CQoTransaction trans(db);
        bool ok = bool(trans);
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = date;
        header.GetStr(CCwBill::ColMonth) = month;
        header.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
        header.GetStr(CCwBill::ColFlag) = tmpl.GetStr(CAutDir::ColFlag);
        QList<CQords> common;
        for (int i = 0; ok && i < units.size(); ++i) {
            const QString unit = units.at(i).GetCode();
            QList<CQords> unitLines;
            ok = GenerateCarryOverLines(db, unit, month, tmpl, &lines, &unitLines) != 0;
            for (CQords& l : unitLines)
                l.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
            if (!ok || unitLines.isEmpty())
                continue;
            if (perUnit) {
                ok = writeTemplateVoucher(db, header, unit, unitLines, letters);
                count += ok ? 1 : 0;
            } else {
                common += unitLines;
            }
        }
        if (ok && !perUnit && !common.isEmpty()) {
            ok = writeTemplateVoucher(db, header, QString(), common, letters);
            count += ok ? 1 : 0;
        }
        if (ok)
            ok = trans.Commit();
        if (!ok) {
            failed = true;
            failure = db->GetLastError();
            trans.Rollback(false);
        }
    }
    if (failed) {
        QoShowMessage(failure.isEmpty() ? QStringLiteral("有错误") : failure, QoMsgKind::Error);
        return false;
    }
    if (written)
        *written = count;
    QoShowMessage(count > 0 ? QStringLiteral("%1张凭证生成完毕！").arg(count) : QStringLiteral("没有生成凭证！"),
                  QoMsgKind::Info);
    return true;
}

void InstallTransferTemplates()
{
    InstallTransferTemplateTables();
    InstallTemplateSettlementCheck();
}
