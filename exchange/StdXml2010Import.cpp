#include "exchange/StdXml2010Import.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportRows.h"
#include "exchange/StdXmlReader.h"

#include "accounts/CCerCls.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CCwBill.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>

namespace {

constexpr int kFixedGroups = 4;

// The amount of the field for the column; false when the text is no amount it holds.
bool amountIn(const CStdXmlElement& e, const QString& field, double& value, CQoNumericColumn column = kQoAmountColumn)
{
    return ReadImportAmount(e.Field(field), value, column);
}

struct Group {
    QString name;
    QString note;
    QString fileCode; // the archive's code in the file; empty for a group of the data file
    QString rule;
    bool fromFile = false;
    bool rename = false; // a fixed group that takes the archive's name
};

struct Reference {
    QString pattern;
    QStringList positionNames;
    QString letters;
};

class Audit2010Import {
public:
    Audit2010Import(CQodbs* db, int variant, int year)
        : m_db(db)
        , m_gov(variant != 0)
        , m_year(year)
    {
    }

    bool Run(const QString& path, QString& report)
    {
        QString why;
        const QString ledgerPath = GetAuditXmlLedgerPath(path);
        // The ledger beside the archive is a file of the folder, never one a link leads to.
        if (QFileInfo(ledgerPath).isSymLink())
            return fail(QStringLiteral("找不到“%1”").arg(QDir::toNativeSeparators(ledgerPath)));
        if (!ReadStdXmlFile(path, QStringLiteral("公共档案"), m_archive, why)
            || !ReadStdXmlFile(ledgerPath, QStringLiteral("总账"), m_ledger, why))
            return fail(why);
        const bool done = importMonths() && importVoucherClasses() && importCurrencies() && importFixedItems()
                          && buildGroups(report) && importAccounts() && importArchiveValues() && importBalances()
                          && importVouchers() && importOperators();
        const QString passedOver = m_tally.Report();
        if (done && !passedOver.isEmpty())
            report += (report.isEmpty() ? QString() : QStringLiteral("\n")) + passedOver;
        return done;
    }

private:
    bool fail(const QString& message)
    {
        m_db->ReportError(message);
        return false;
    }
    QList<CStdXmlElement> named(const QList<CStdXmlElement>& all, const QString& name) const
    {
        QList<CStdXmlElement> out;
        for (const CStdXmlElement& e : all) {
            if (e.name == name)
                out << e;
        }
        return out;
    }
    QList<CStdXmlElement> bothFiles(const QString& name) const { return named(m_archive, name) + named(m_ledger, name); }

    bool importMonths()
    {
        CVrlMonth months(m_db, 1);
        for (const CStdXmlElement& e : named(m_archive, QStringLiteral("会计期间"))) {
            const QStringList fields {QStringLiteral("会计年度"), QStringLiteral("会计期间号"),
                                      QStringLiteral("会计期间起始日期"), QStringLiteral("会计期间结束日期")};
            if (!std::all_of(fields.cbegin(), fields.cend(), [&](const QString& f) { return e.Has(f); }))
                continue;
            const int period = e.Field(fields.at(1)).toInt();
            if (period < 1 || period > 12)
                continue;
            if (!months.AddMonth(e.Field(fields.at(0)), ZeroPadText(QString::number(period), 2), e.Field(fields.at(2)),
                                 e.Field(fields.at(3))))
                return false;
        }
        return true;
    }

    bool importVoucherClasses()
    {
        for (const CStdXmlElement& e : bothFiles(QStringLiteral("记账凭证类型"))) {
            const QString name = e.Field(QStringLiteral("记账凭证类型名称"));
            const QString letters = e.Field(QStringLiteral("记账凭证类型简称")).toUpper();
            const QString key = e.Field(QStringLiteral("记账凭证类型编号"));
            if (letters.isEmpty())
                continue;
            for (const QString& k : {name, letters, key}) {
                if (!k.isEmpty() && !m_typeKeys.contains(k))
                    m_typeKeys.insert(k, letters);
            }
            const int found = CCerCls::CountByLetters(m_db, letters);
            if (found < 0)
                return false;
            if (found > 0)
                continue;
            CCerCls row;
            row.GetStr(CCerCls::ColLetters) = letters;
            row.GetStr(CCerCls::ColName) = name;
            FitToColumns(row);
            if (row.Insert(m_db) != 1)
                return false;
        }
        return true;
    }

    bool importCurrencies()
    {
        CWbt reader;
        QList<CQords> existing;
        if (CQordsSql::Select(reader, m_db, 0, QString(), &existing) < 0)
            return false;
        QSet<QString> codes;
        for (const CQords& row : std::as_const(existing))
            codes.insert(row.GetStr(CWbt::ColCode).trimmed());
        for (const CStdXmlElement& e : bothFiles(QStringLiteral("币种"))) {
            const QString code = e.Field(QStringLiteral("币种编码"));
            const QString name = e.Field(QStringLiteral("币种名称"));
            // The base currency is no foreign currency of the data file.
            if (code.isEmpty() || codes.contains(code) || name == QStringLiteral("人民币"))
                continue;
            CWbt row;
            row.GetStr(CWbt::ColCode) = code;
            row.GetStr(CWbt::ColName) = name;
            row.GetStr(CWbt::ColUnit) = QStringLiteral("元");
            if (!InsertFitted(row, m_db, 0))
                return false;
            codes.insert(code);
        }
        return true;
    }

    bool insertItem(int nTab, const QString& code, const QString& name, const QString& note = QString())
    {
        return m_codes.Insert(nTab, code, name, note);
    }
    bool importItems(const QString& element, const QString& codeField, const QString& nameField, int nTab)
    {
        for (const CStdXmlElement& e : named(m_archive, element)) {
            if (!insertItem(nTab, e.Field(codeField), e.Field(nameField)))
                return false;
        }
        return true;
    }
    bool importFixedItems()
    {
        const QString w = m_gov ? QStringLiteral("内设机构") : QStringLiteral("部门");
        const QString person = m_gov ? QStringLiteral("职") : QStringLiteral("员");
        if (!importItems(m_gov ? QStringLiteral("内设机构") : QStringLiteral("部门档案"), w + QStringLiteral("编码"),
                         w + QStringLiteral("名称"), QoAccountSubjects)
            || !importItems(person + QStringLiteral("工档案"),
                            m_gov ? QStringLiteral("职工编号") : QStringLiteral("员工编码"),
                            person + QStringLiteral("工姓名"), QoAccountSubjects + 1))
            return false;
        if (!m_gov) {
            for (const int g : {2, 3}) {
                const QString x = g == 2 ? QStringLiteral("供应商") : QStringLiteral("客户");
                if (!importItems(x + QStringLiteral("档案"), x + QStringLiteral("编码"), x + QStringLiteral("名称"),
                                 QoAccountSubjects + g))
                    return false;
            }
        }
        return true;
    }

    bool buildGroups(QString& report)
    {
        CQoPrj reader;
        QList<CQords> rows;
        if (CQordsSql::Select(reader, m_db, QoAccountGroups, QStringLiteral(" Order By KNO"), &rows) < 0)
            return false;
        static const char* const fixedNames[] = {"部门", "职员", "供应商", "客户"};
        for (const CQords& row : std::as_const(rows)) {
            Group g;
            g.name = CQoPrj(row).GetName().trimmed();
            const int p = AuxiliaryGroupNumber(row.GetCode().trimmed());
            if (p >= 0 && p < kFixedGroups)
                g.name = p == 0 && m_gov ? QStringLiteral("内设机构") : QString::fromUtf8(fixedNames[p]);
            m_groups << g;
        }
        for (const CStdXmlElement& e : named(m_archive, QStringLiteral("自定义档案项"))) {
            Group g;
            g.fileCode = e.Field(QStringLiteral("档案编码"));
            g.name = e.Field(QStringLiteral("档案名称"));
            g.note = e.Field(QStringLiteral("档案描述"));
            g.rule = e.Field(QStringLiteral("档案编码规则"));
            g.fromFile = true;
            // Administrative units keep their payable and receivable units as archives of
            // these names; they stay on groups 2 and 3 under them.
            int fixed = -1;
            if (m_gov && g.name == QStringLiteral("应付单位"))
                fixed = 2;
            else if (m_gov && g.name == QStringLiteral("应收单位"))
                fixed = 3;
            if (fixed >= 0 && fixed < m_groups.size() && !m_groups.at(fixed).fromFile) {
                g.rename = true;
                m_groups[fixed] = g;
            } else {
                m_groups << g;
            }
        }
        // The accounts that carry groups, by the groups' names.
        for (const CStdXmlElement& e : named(m_ledger, QStringLiteral("科目辅助核算"))) {
            const QString account = e.Field(QStringLiteral("科目编号"));
            const QString name = e.Field(QStringLiteral("辅助项名称"));
            int position = -1;
            for (int i = 0; i < m_groups.size(); ++i) {
                if (m_groups.at(i).name == name) {
                    position = i;
                    break;
                }
            }
            if (position < 0 || account.isEmpty())
                continue;
            Reference& ref = m_references[account];
            if (ref.pattern.size() < m_groups.size())
                ref.pattern = ref.pattern.leftJustified(int(m_groups.size()), u'0');
            ref.pattern[position] = u'1';
            const int index = e.Field(QStringLiteral("辅助项编号")).toInt() - 1;
            if (index >= 0 && index < 64) {
                while (ref.positionNames.size() <= index)
                    ref.positionNames << QString();
                ref.positionNames[index] = m_groups.at(position).name;
            }
        }
        for (Reference& ref : m_references)
            ref.pattern = ref.pattern.leftJustified(int(m_groups.size()), u'0');

        // Archives no account carries are left out, and so is what the fifteen columns cannot hold.
        QStringList unused;
        for (int i = int(m_groups.size()) - 1; i >= kFixedGroups; --i) {
            const bool used = std::any_of(m_references.cbegin(), m_references.cend(),
                                          [i](const Reference& r) { return r.pattern.at(i) == u'1'; });
            if (used)
                continue;
            unused.prepend(m_groups.at(i).name);
            m_groups.removeAt(i);
            for (Reference& ref : m_references)
                ref.pattern.remove(i, 1);
        }
        QStringList overflow;
        for (int i = kQoAuxGroups; i < m_groups.size(); ++i)
            overflow << m_groups.at(i).name;
        if (!overflow.isEmpty()) {
            m_groups.resize(kQoAuxGroups);
            for (Reference& ref : m_references)
                ref.pattern.truncate(kQoAuxGroups);
        }
        report.clear();
        if (!unused.isEmpty())
            report += QStringLiteral("由于%1没有在会计科目中被引用，被舍弃\n").arg(unused.join(QStringLiteral("、")));
        if (!overflow.isEmpty())
            report += QStringLiteral("由于辅助科目容量不足，%1，被舍弃").arg(overflow.join(QStringLiteral("、")));

        // The archives of the file and the groups they become.
        QHash<QString, int> codeCount;
        for (const Group& g : std::as_const(m_groups)) {
            if (g.fromFile)
                ++codeCount[g.fileCode];
        }
        const QString groupTable = CQoPrj().GetTableName(QoAccountGroups);
        for (int i = 0; i < m_groups.size(); ++i) {
            Group& g = m_groups[i];
            if (!g.fromFile)
                continue;
            if (codeCount.value(g.fileCode) < 2)
                g.rule.clear();
            const QString code = QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'));
            if (g.rename) {
                if (!m_db->Execute(QStringLiteral("Update %1 Set NA=%2 Where KNO=%3")
                                       .arg(groupTable, QuoteText(g.name), QuoteText(code))))
                    return false;
            } else if (!insertItem(QoAccountGroups, code, g.name, g.note)) {
                return false;
            }
            m_archives << i;
        }
        for (Reference& ref : m_references) {
            for (const QString& name : std::as_const(ref.positionNames)) {
                QChar letter = u' ';
                for (const int i : std::as_const(m_archives)) {
                    if (!name.isEmpty() && m_groups.at(i).name == name) {
                        letter = QChar(u'A' + i);
                        break;
                    }
                }
                ref.letters += letter;
            }
        }
        return true;
    }

    bool importAccounts()
    {
        int n = 0;
        for (const CStdXmlElement& e : named(m_ledger, QStringLiteral("会计科目"))) {
            ++n;
            const QString code = e.Field(QStringLiteral("科目编号"));
            // The chart is the frame of every other row: one account it cannot place stops it.
            if (code.isEmpty())
                return fail(QStringLiteral("总账文件中第%1个会计科目没有科目编号，不能导入！").arg(n));
            if (!insertAccount(e, code))
                return false;
        }
        return CQoPrj().RebuildParentCodes(m_db, QoAccountLedger) == 1 && m_accounts.Load(m_db, QoAccountLedger);
    }
    bool insertAccount(const CStdXmlElement& e, const QString& code)
    {
        if (m_accountCodes.isEmpty()) {
            QStringList column;
            if (m_db->QueryColumns(QStringLiteral("Select KNO From ") + CQoPrj().GetTableName(QoAccountLedger), &column, 1)
                < 0)
                return false;
            for (const QString& c : std::as_const(column))
                m_accountCodes.insert(c.trimmed());
            m_accountCodes.insert(QString());
        }
        if (m_accountCodes.contains(code))
            return true;
        CQoPrj account;
        account.SetCode(code);
        account.SetName(e.Field(QStringLiteral("科目名称")));
        account.SetAttribute(1, FindAccountClassByName(e.Field(QStringLiteral("科目类型")), QoAccountLedger));
        account.SetInt(CQoPrj::ColDirection, e.Field(QStringLiteral("余额方向")) == QStringLiteral("贷") ? -1 : 1);
        const auto ref = m_references.constFind(code);
        if (ref != m_references.cend()) {
            for (int g = 0; g < ref->pattern.size() && g < kQoAuxGroups; ++g) {
                if (ref->pattern.at(g) == u'1')
                    account.SetAuxiliaryMode(g, 1);
            }
        }
        if (!InsertFitted(account, m_db, QoAccountLedger))
            return false;
        m_accountCodes.insert(code);
        return true;
    }

    bool importArchiveValues()
    {
        for (const CStdXmlElement& e : named(m_archive, QStringLiteral("自定义档案值"))) {
            const QString archive = e.Field(QStringLiteral("档案编码"));
            const QString code = e.Field(QStringLiteral("档案值编码"));
            const QString parent = e.Field(QStringLiteral("档案值父节点"));
            const int level = e.Field(QStringLiteral("档案值级次")).toInt();
            int chosen = -1;
            for (const int i : std::as_const(m_archives)) {
                const Group& g = m_groups.at(i);
                if (g.fileCode != archive)
                    continue;
                if (chosen < 0)
                    chosen = i;
                if (g.rule.isEmpty() || !ruleFits(g.rule, level, code, parent))
                    continue;
                chosen = i;
                break;
            }
            if (chosen < 0)
                continue;
            if (!insertItem(QoAccountSubjects + chosen, code, e.Field(QStringLiteral("档案值名称")),
                            e.Field(QStringLiteral("档案值描述"))))
                return false;
        }
        // Administrative files may list their projects apart.
        if (m_gov && m_groups.size() < kQoAuxGroups) {
            const int group = int(m_groups.size());
            const QList<CStdXmlElement> projects = named(m_archive, QStringLiteral("项目"));
            for (const CStdXmlElement& e : projects) {
                if (!insertItem(QoAccountSubjects + group, e.Field(QStringLiteral("项目编码")),
                                e.Field(QStringLiteral("项目名称"))))
                    return false;
            }
            if (!projects.isEmpty()) {
                if (!insertItem(QoAccountGroups, QStringLiteral("%1").arg(group, 2, 10, QChar(u'0')),
                                QStringLiteral("项目")))
                    return false;
                Group g;
                g.name = QStringLiteral("项目");
                m_groups << g;
            }
        }
        for (const int nTab : m_codes.Touched()) {
            if (IsAuxSubjectTable(nTab) && CQoPrj().RebuildParentCodes(m_db, nTab) != 1)
                return false;
        }
        return true;
    }
    static bool ruleFits(const QString& rule, int level, const QString& code, const QString& parent)
    {
        const QStringList parts = rule.split(u'-');
        if (level < 1 || level > parts.size())
            return false;
        int total = 0;
        int above = 0;
        for (int i = 0; i < level; ++i) {
            total += parts.at(i).toInt();
            if (i < level - 1)
                above += parts.at(i).toInt();
        }
        return total == code.size() && (level < 2 || above == parent.size());
    }

    // The item columns of the row from the element, for an account that carries groups.
    void readItemCodes(CCwBill& row, const CStdXmlElement& e, const QString& account) const
    {
        const auto ref = m_references.constFind(account);
        if (ref == m_references.cend())
            return;
        for (int i = 0; i < ref->letters.size(); ++i) {
            const int column = ref->letters.at(i).unicode() - u'A';
            if (ref->letters.at(i) != u' ' && column >= 0 && column < kQoAuxGroups)
                row.GetStr(CCwBill::ColAux0 + column) = e.Field(QStringLiteral("辅助项%1编号").arg(i + 1));
        }
        for (int h = 0; h < ref->pattern.size() && h < kQoAuxGroups; ++h) {
            if (ref->pattern.at(h) == u'1')
                row.GetStr(CCwBill::ColAux0 + h) = e.Field(m_groups.at(h).name + QStringLiteral("编号"));
        }
    }

    bool importBalances()
    {
        const QString day = CVrlMonth(m_db, 1, QString::number(m_year))
                                .GetPeriodDate(QString::number(m_year) + QStringLiteral("01"), false);
        for (const CStdXmlElement& e : named(m_ledger, QStringLiteral("科目余额及发生额"))) {
            const QString code = e.Field(QStringLiteral("科目编号"));
            if (e.Field(QStringLiteral("会计期间号")).toInt() != 1 || !m_accounts.IsLeaf(code))
                continue;
            int f = 1;
            for (const char* field : {"期初余额方向", "期初金额方向"}) {
                if (e.Has(QString::fromUtf8(field)))
                    f = e.Field(QString::fromUtf8(field)) == QStringLiteral("贷") ? -1 : 1;
            }
            const auto either = [&](const char* a, const char* b, double& value) {
                return amountIn(e, QString::fromUtf8(e.Has(QString::fromUtf8(b)) ? b : a), value);
            };
            double quantity = 0;
            double foreign = 0;
            double amount = 0;
            if (!amountIn(e, QStringLiteral("期初数量"), quantity, kQoQuantityColumn)
                || !either("期初原币金额", "期初原币余额", foreign) || !either("期初本币金额", "期初本币余额", amount)) {
                m_tally.Skip(e.name, ImportBadAmountReason());
                continue;
            }
            if (std::fabs(amount) + std::fabs(quantity) + std::fabs(foreign) < 1e-7)
                continue;
            CCwBill row;
            row.GetStr(CCwBill::ColAccount) = code;
            row.GetLong(CCwBill::ColDirection) = f;
            row.GetDouble(CCwBill::ColAmount) = amount;
            row.GetDouble(CCwBill::ColQuantity) = quantity;
            row.GetDouble(CCwBill::ColForeign) = foreign;
            SetOpeningValues(row, m_year, day);
            readItemCodes(row, e, code);
            if (!InsertOpening(row, m_db, QoLedgerBook1))
                return false;
        }
        return true;
    }

    // The code the one operators rule (WriteConvertedOperators) gives the name when the
    // operators are written after the vouchers: names in the order the lines give them, from 101.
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

    bool importVouchers()
    {
        CQoVoucherWriter writer(m_db, QoLedgerBook1, &m_tally);
        QHash<QString, int> assigned[12];
        int counters[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        int line = 1;
        for (const CStdXmlElement& e : named(m_ledger, QStringLiteral("记账凭证"))) {
            const int period = e.Field(QStringLiteral("会计期间号")).toInt();
            // Only the twelve months of the year have vouchers.
            if (period < 1 || period > 12)
                continue;
            if (e.Field(QStringLiteral("作废标志")).toInt() != 0)
                continue;
            const QString code = e.Field(QStringLiteral("科目编号"));
            if (!m_accounts.Find(code))
                continue;
            const QString type = e.Field(QStringLiteral("记账凭证类型编号"));
            const QString letters = m_typeKeys.value(type, type);
            QString number = e.Field(QStringLiteral("记账凭证编号"));
            QString summary = e.Field(QStringLiteral("记账凭证摘要"));
            const QStringList parts = number.split(u'-');
            if (CountDelimitedFields(number, u'-') == 3 && parts.at(0).toInt() == period && parts.at(1) == type) {
                number = ZeroPadText(parts.at(2), 4);
            } else if (number.size() >= 5) {
                summary = QStringLiteral("(原%1%2)%3").arg(letters, number, summary);
                auto& seen = assigned[period - 1];
                if (!seen.contains(number))
                    seen.insert(number, counters[period - 1]++);
                number = QString::number(seen.value(number));
            }
            double debit[3] = {};
            double credit[3] = {};
            if (!amountIn(e, QStringLiteral("借方数量"), debit[0], kQoQuantityColumn)
                || !amountIn(e, QStringLiteral("借方原币金额"), debit[1]) || !amountIn(e, QStringLiteral("借方本币金额"), debit[2])
                || !amountIn(e, QStringLiteral("贷方数量"), credit[0], kQoQuantityColumn)
                || !amountIn(e, QStringLiteral("贷方原币金额"), credit[1])
                || !amountIn(e, QStringLiteral("贷方本币金额"), credit[2])) {
                m_tally.Skip(e.name, ImportBadAmountReason());
                continue;
            }
            int f = 1;
            const double* taken = debit;
            if (std::fabs(debit[0]) + std::fabs(debit[1]) + std::fabs(debit[2]) < 1e-7) {
                f = -1;
                taken = credit;
            }
            if (std::fabs(taken[0]) + std::fabs(taken[1]) + std::fabs(taken[2]) < 1e-7)
                continue;
            // A voucher's day is one of the year.
            QString day;
            const QString wrongDay = CheckImportDate(e.Field(QStringLiteral("记账凭证日期")), m_year, &day);
            if (!wrongDay.isEmpty()) {
                m_tally.Skip(e.name, wrongDay);
                continue;
            }
            CCwBill row;
            if (!writer.SetNumber(row, letters.trimmed().left(6), ZeroPadText(number, 4)))
                return false;
            const QString month = QString::number(m_year) + ZeroPadText(QString::number(period), 2);
            row.GetStr(CCwBill::ColDate) = day;
            row.GetStr(CCwBill::ColMonth) = month;
            row.GetStr(CCwBill::ColSummary) = summary;
            double attachments = 0;
            amountIn(e, QStringLiteral("附件数"), attachments, {9, 0});
            SetVoucherLineValues(row, code, f, taken[2], taken[0], taken[1], int(attachments), false);
            row.GetStr(CCwBill::ColMaker) = operatorCode(e.Field(QStringLiteral("制单人")));
            row.GetStr(CCwBill::ColReviewer) = operatorCode(e.Field(QStringLiteral("审核人")));
            readItemCodes(row, e, code);
            if (!writer.Insert(row, line++))
                return false;
        }
        return writer.Finish();
    }

    bool importOperators()
    {
        CCwChgOperators written;
        return WriteConvertedOperators(m_db, m_operators, written);
    }

    CQodbs* m_db;
    bool m_gov;
    int m_year;
    QList<CStdXmlElement> m_archive;
    QList<CStdXmlElement> m_ledger;
    QHash<QString, QString> m_typeKeys;
    CQoNewCodes m_codes {m_db};
    QList<Group> m_groups;
    QList<int> m_archives; // positions of the groups that came from the file
    QHash<QString, Reference> m_references;
    QSet<QString> m_accountCodes;
    CQoImportedCodes m_accounts;
    QStringList m_operators;
    CQoImportTally m_tally;
};

} // namespace

QString GetAuditXmlLedgerPath(const QString& archivePath)
{
    const QFileInfo info(archivePath);
    QString base = info.completeBaseName();
    base.replace(QStringLiteral("公共档案"), QStringLiteral("总账"));
    return QDir(info.absolutePath()).filePath(base + QStringLiteral(".xml"));
}

bool ImportStdXml2010(CQodbs* db, int variant, int year, const QString& path, QString* report)
{
    if (!db)
        return false;
    QString told;
    Audit2010Import run(db, variant, year);
    const bool done = run.Run(path, told);
    if (report)
        *report = told;
    return done;
}
