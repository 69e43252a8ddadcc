#include "exchange/StdXml2004Import.h"

#include "exchange/ImportChecks.h"
#include "exchange/ImportRows.h"
#include "exchange/StdXmlReader.h"

#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"

#include <QHash>

#include <cmath>

namespace {

// The amount of the field for the column; false when the text is no amount it holds.
bool amountOf(const CStdXmlNode& element, const QString& field, double& value,
              CQoNumericColumn column = kQoAmountColumn)
{
    const CStdXmlNode* node = element.Child(field);
    return ReadImportAmount(node ? node->AllText() : QString(), value, column);
}

// A count or a line number: its whole part when it is a plain number that fits an int, else 0.
int intOf(const CStdXmlNode& element, const QString& field)
{
    double value = 0;
    return amountOf(element, field, value, {10, 0}) && std::fabs(value) < 2147483647.0 ? int(value) : 0;
}

QString textOf(const CStdXmlNode& element, const QString& field)
{
    const CStdXmlNode* node = element.Child(field);
    return node ? node->AllText().trimmed() : QString();
}

class National2004Import {
public:
    National2004Import(CQodbs* db, int year, CQoImportTally* tally)
        : m_db(db)
        , m_year(year)
        , m_codes(db)
        , m_tally(tally)
    {
    }

    bool Run(const QString& path)
    {
        CStdXmlNode root;
        QString why;
        // The probe has found the ledger in the file; its root may have any name.
        if (!ReadStdXmlTree(path, QString(), root, why)) {
            m_db->ReportError(why);
            return false;
        }
        return importAccounts(root) && importItems(root) && importOpenings(root) && importVouchers(root)
               && ImportNamedOperators(m_db, m_operators);
    }

private:
    bool importAccounts(const CStdXmlNode& root)
    {
        const QString accountTable = CQoPrj().GetTableName(QoAccountLedger);
        const QString groupTable = CQoPrj().GetTableName(QoAccountGroups);
        if (!m_db->Execute(QStringLiteral("Delete From ") + accountTable))
            return false;
        for (const CStdXmlNode& e : root.children) {
            if (e.name != QStringLiteral("会计科目"))
                continue;
            const QString code = textOf(e, QStringLiteral("科目编号"));
            if (code.isEmpty() || m_accountGroups.contains(code))
                continue;
            CQoPrj account;
            account.SetCode(code);
            account.SetName(textOf(e, QStringLiteral("科目名称")));
            account.SetInt(CQoPrj::ColDirection, textOf(e, QStringLiteral("余额方向")) == QStringLiteral("借") ? 1 : -1);
            QList<int> groups;
            const QString names = textOf(e, QStringLiteral("辅助核算项"));
            for (const QString& name : names.split(u'/', Qt::SkipEmptyParts)) {
                int group = int(m_groupNames.indexOf(name));
                if (group >= 0) {
                    group = (group + 4) % kQoAuxGroups;
                } else if (m_groupNames.size() < kQoAuxGroups) {
                    group = (int(m_groupNames.size()) + 4) % kQoAuxGroups;
                    const QString groupCode = QStringLiteral("%1").arg(group, 2, 10, QChar(u'0'));
                    // The archive takes the group's place; past the eleventh archive the fixed
                    // groups give way, 00 first.
                    if (!m_db->Execute(QStringLiteral("Delete From %1 Where KNO=%2")
                                              .arg(groupTable, QuoteText(groupCode))))
                        return false;
                    CQoPrj row;
                    row.SetCode(groupCode);
                    row.SetName(name);
                    row.SetInt(CQoPrj::ColDirection, 1);
                    if (!InsertFitted(row, m_db, QoAccountGroups))
                        return false;
                    m_groupNames << name;
                } else {
                    // A sixteenth archive has no column to be booked in.
                    continue;
                }
                if (!groups.contains(group)) {
                    account.SetAuxiliaryMode(group, 1);
                    groups << group;
                }
            }
            QStringList numbers;
            for (const int g : std::as_const(groups))
                numbers << QString::number(g);
            account.GetStr(CQoPrj::ColNote) = numbers.join(u';');
            if (!InsertFitted(account, m_db, QoAccountLedger))
                return false;
            m_accountGroups.insert(code, groups);
        }
        return CQoPrj().RebuildParentCodes(m_db, QoAccountLedger) == 1 && FindStandardAccounts(m_db, false) != 0
               && m_accounts.Load(m_db, QoAccountLedger);
    }

    bool importItems(const CStdXmlNode& root)
    {
        const CStdXmlNode* archive = root.Child(QStringLiteral("辅助核算项档案"));
        const CStdXmlNode* all = archive ? archive->Child(QStringLiteral("档案")) : nullptr;
        if (!all)
            return true;
        for (int k = 0; k < m_groupNames.size(); ++k) {
            const QString& name = m_groupNames.at(k);
            const int group = (k + 4) % kQoAuxGroups;
            const CStdXmlNode* items = all->Child(name + QStringLiteral("档案"));
            if (!items)
                continue;
            for (const CStdXmlNode& item : items->children) {
                if (item.name != name)
                    continue;
                if (!m_codes.Insert(QoAccountSubjects + group, textOf(item, QStringLiteral("档案值编码")),
                                    textOf(item, QStringLiteral("档案值名称"))))
                    return false;
            }
            if (CQoPrj().RebuildParentCodes(m_db, QoAccountSubjects + group) != 1)
                return false;
        }
        return true;
    }

    // The item columns of the row from "辅助核算组", by the account's groups in their order.
    void applyItems(CCwBill& row, const QList<int>& groups, const QString& text) const
    {
        const QStringList parts = text.split(u'/');
        for (int i = 0; i < parts.size() && i < groups.size(); ++i)
            row.GetStr(CCwBill::ColAux0 + groups.at(i)) = parts.at(i).trimmed();
    }

    bool importOpenings(const CStdXmlNode& root)
    {
        const QString day = QString::number(m_year) + QStringLiteral("0101");
        for (const CStdXmlNode& e : root.children) {
            if (e.name != QStringLiteral("科目余额及发生额"))
                continue;
            const QString code = textOf(e, QStringLiteral("科目编号"));
            if (textOf(e, QStringLiteral("会计月度")).toInt() != 1 || code.isEmpty() || !m_accounts.IsLeaf(code))
                continue;
            // Each element's amounts are its own: one it lacks counts as 0.
            CCwBill row;
            row.GetStr(CCwBill::ColAccount) = code;
            if (!amountOf(e, QStringLiteral("期初余额"), row.GetDouble(CCwBill::ColAmount))
                || !amountOf(e, QStringLiteral("期初数量"), row.GetDouble(CCwBill::ColQuantity), kQoQuantityColumn)
                || !amountOf(e, QStringLiteral("期初外币余额"), row.GetDouble(CCwBill::ColForeign))) {
                skip(e.name, ImportBadAmountReason());
                continue;
            }
            if (row.IsZeroAmount())
                continue;
            const QList<int> groups = m_accountGroups.value(code);
            const QString items = textOf(e, QStringLiteral("辅助核算组"));
            if (!groups.isEmpty()) {
                if (items.isEmpty())
                    continue;
                applyItems(row, groups, items);
            }
            row.GetLong(CCwBill::ColDirection) = m_accounts.Find(code)->GetLong(CQoPrj::ColDirection) == -1 ? -1 : 1;
            SetOpeningValues(row, m_year, day);
            if (!InsertOpening(row, m_db, QoLedgerBook1))
                return false;
        }
        return true;
    }

    QString operatorCode(const QString& name)
    {
        if (name.isEmpty())
            return QString();
        int index = int(m_operators.indexOf(name));
        if (index < 0) {
            index = int(m_operators.size());
            m_operators << name;
        }
        return QString::number(101 + index);
    }

    bool importVouchers(const CStdXmlNode& root)
    {
        CQoVoucherWriter writer(m_db, QoLedgerBook1, m_tally);
        int line = 1;
        for (const CStdXmlNode& e : root.children) {
            if (e.name != QStringLiteral("记账凭证"))
                continue;
            const QString cancelled = textOf(e, QStringLiteral("作废标志"));
            if (cancelled.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || cancelled.toInt() == 1)
                continue;
            CCwBill row;
            double debit = 0;
            double credit = 0;
            double foreign[2] = {};
            double quantity = 0;
            if (!amountOf(e, QStringLiteral("借方金额"), debit) || !amountOf(e, QStringLiteral("贷方金额"), credit)
                || !amountOf(e, QStringLiteral("借方外币金额"), foreign[0])
                || !amountOf(e, QStringLiteral("贷方外币金额"), foreign[1])
                || !amountOf(e, QStringLiteral("数量"), quantity, kQoQuantityColumn)) {
                skip(e.name, ImportBadAmountReason());
                continue;
            }
            int f = 1;
            if (std::fabs(debit) >= .001) {
                row.GetDouble(CCwBill::ColAmount) = debit;
            } else if (std::fabs(credit) >= .001) {
                row.GetDouble(CCwBill::ColAmount) = credit;
                f = -1;
            }
            for (const double value : foreign) {
                if (std::fabs(value) >= .001)
                    row.GetDouble(CCwBill::ColForeign) = value;
            }
            row.GetDouble(CCwBill::ColQuantity) = quantity;
            if (row.IsZeroAmount())
                continue;
            // A voucher dated outside the year, or on no day at all, is told, not taken.
            QString date;
            const QString wrongDay = CheckImportDate(textOf(e, QStringLiteral("凭证日期")), m_year, &date);
            if (!wrongDay.isEmpty()) {
                skip(e.name, wrongDay);
                continue;
            }
            const QString code = textOf(e, QStringLiteral("科目编号"));
            if (!writer.SetNumber(row, textOf(e, QStringLiteral("凭证种类")).left(6),
                                  ZeroPadText(textOf(e, QStringLiteral("凭证编号")), 4)))
                return false;
            row.GetStr(CCwBill::ColDate) = date;
            row.GetStr(CCwBill::ColMonth) = date.left(6);
            row.GetStr(CCwBill::ColSummary) = textOf(e, QStringLiteral("摘要"));
            row.GetStr(CCwBill::ColDocument) = textOf(e, QStringLiteral("票据号"));
            SetVoucherLineValues(row, code, f, row.GetDouble(CCwBill::ColAmount), row.GetDouble(CCwBill::ColQuantity),
                                 row.GetDouble(CCwBill::ColForeign), intOf(e, QStringLiteral("附件数")), false);
            row.GetStr(CCwBill::ColMaker) = operatorCode(textOf(e, QStringLiteral("制单人员")));
            row.GetStr(CCwBill::ColReviewer) = operatorCode(textOf(e, QStringLiteral("审核人员")));
            row.GetStr(CCwBill::ColCashier) = operatorCode(textOf(e, QStringLiteral("出纳人员")));
            const auto groups = m_accountGroups.constFind(code);
            if (groups != m_accountGroups.cend() && !groups->isEmpty())
                applyItems(row, *groups, textOf(e, QStringLiteral("辅助核算组")));
            const int given = intOf(e, QStringLiteral("行号"));
            if (given > 0)
                line = given;
            if (!writer.Insert(row, line++))
                return false;
        }
        return writer.Finish();
    }

    void skip(const QString& element, const QString& why)
    {
        if (m_tally)
            m_tally->Skip(element, why);
    }

    CQodbs* m_db;
    int m_year;
    CQoNewCodes m_codes;
    CQoImportTally* m_tally;
    QStringList m_groupNames; // in the order the accounts name them
    QHash<QString, QList<int>> m_accountGroups;
    CQoImportedCodes m_accounts;
    QStringList m_operators;
};

} // namespace

bool ImportStdXml2004(CQodbs* db, int year, const QString& path, CQoImportTally* tally)
{
    if (!db)
        return false;
    National2004Import run(db, year, tally);
    return run.Run(path);
}
