/*
 * Builds one XML document from a unit's accounting year in memory and saves it under a name made
 * from the unit's name. A single exporter object holds the run: it writes the ledger header, then
 * the item archives, the accounts, the balances of month 1 and the voucher lines. The order is
 * fixed, since the archives and accounts passes fill the group names, item rows and account rows
 * that the later passes look codes up in. Fields are gathered per table element and written with
 * their field codes. A pass that fails ends the run before anything is saved.
 */
#include "exchange/StdXml2004Export.h"

#include "exchange/StdXmlLedgerRows.h"
#include "exchange/StdXmlWriter.h"

#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CharWidth.h"
#include "ledger/CCwBill.h"

#include <QDir>
#include <QMap>

#include <array>
#include <cmath>

namespace {

// The standard names no namespace of its own; the file carries this one and readers ignore it.
const QString kNational2004Base = QStringLiteral("urn:gb-t-19581-2004/");

// The same attribute carries table codes such as "t002" and field codes such as "012"; both go
// through here, so they cannot drift apart in form.
QList<QPair<QString, QString>> loc(const QString& id)
{
    return {{QStringLiteral("gssm:locID"), id}};
}

// The fields of a table element, each with its field code.
struct CodedFields {
    QList<std::array<QString, 3>> fields; // name, code, value

    // The code is copied into a QString at once, so the caller may pass a pointer into a
    // short-lived buffer, as writeBalances does with its computed codes.
    void add(const QString& name, const char* code, const QString& value) { fields.append({name, QString::fromLatin1(code), value}); }
    // Fields come out in the order they were added, so the order of the add calls is the order in
    // the file.
    void write(CStdXmlWriter& xml, const QString& element, const char* table) const
    {
        xml.Open(element, loc(QString::fromLatin1(table)));
        for (const auto& f : fields)
            xml.Field(f[0], f[2], loc(f[1]));
        xml.Close();
    }
};

// An object serves one run. Its members start empty and are filled by the passes; a second Run
// would find its groups already in m_groupNames and leave their archives out. The connection is
// borrowed, not owned.
class National2004Export {
public:
    National2004Export(CQodbs* db, int year, const QString& unit)
        : m_db(db)
        , m_year(year)
        , m_unit(unit)
    {
    }

    // False means no complete file was written. Only the message of a failed save is reported
    // here; a failing pass just hands its false on.
    bool Run(const QString& path)
    {
        CStdXmlWriter xml;
        xml.StartRoot(QStringLiteral("会计核算软件数据"),
                      {{QStringLiteral("xmlns:gssm"), kNational2004Base + QStringLiteral("gssm")},
                       {QStringLiteral("xmlns:user"), kNational2004Base + QStringLiteral("user")},
                       {QStringLiteral("xmlns"), kNational2004Base + QStringLiteral("gssm")},
                       {QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")},
                       {QStringLiteral("xsi:schemaLocation"), kNational2004Base + QStringLiteral("gssm gssm.xsd")},
                       {QStringLiteral("gssm:locID"), QStringLiteral("t000")}});
        const QString name = GetCurrentUnitName();
        CodedFields ledger;
        ledger.add(QStringLiteral("电子账簿编号"), "001", QStringLiteral("1"));
        ledger.add(QStringLiteral("电子账簿名称"), "002", name);
        ledger.add(QStringLiteral("会计核算单位"), "003", name);
        ledger.add(QStringLiteral("组织机构代码"), "004", QStringLiteral("1234567"));
        ledger.add(QStringLiteral("单位性质"), "005", QStringLiteral("未定义"));
        ledger.add(QStringLiteral("行业"), "006", QStringLiteral("未定义"));
        ledger.add(QStringLiteral("开发单位"), "007", QStringLiteral("澜启星软件公司"));
        ledger.add(QStringLiteral("版本号"), "008", GetXmlVersionText());
        ledger.add(QStringLiteral("年度"), "009", QString::number(m_year));
        ledger.add(QStringLiteral("本位币"), "010", QString());
        ledger.add(QStringLiteral("科目结构"), "011", QString());
        ledger.write(xml, QStringLiteral("电子账簿"), "t001");
        // The short circuit keeps the order the passes depend on: writeAccounts needs m_groupNames
        // from writeArchives, and writeBalances and writeVouchers need m_accounts and m_items.
        // Moving one ahead would give empty names or skip rows whose account is not found.
        if (!writeArchives(xml) || !writeAccounts(xml) || !writeBalances(xml) || !writeVouchers(xml))
            return false;
        QString why;
        if (!xml.Save(path, &why)) {
            m_db->ReportError(why);
            return false;
        }
        return true;
    }

private:
    bool writeArchives(CStdXmlWriter& xml)
    {
        CQoPrj reader;
        QList<CQords> groups;
        // Only a negative answer is a failure. With no groups at all the archive elements are
        // still opened and closed, just without content.
        if (reader.FindByUnitCode(m_db, QoAccountGroups, QString(), QString(), 1, &groups) < 0)
            return false;
        xml.Open(QStringLiteral("辅助核算项档案"), loc(QStringLiteral("t003")));
        xml.Open(QStringLiteral("user:档案"));
        for (const CQords& row : std::as_const(groups)) {
            // Only the ledger's fifteen item columns have archives.
            const QString code = row.GetCode().trimmed();
            const int group = AuxiliaryGroupNumber(code);
            // The first row of a group number wins; a later row with the same number is passed
            // over, so a group's items are loaded and written once.
            if (group < 0 || m_groupNames.contains(group))
                continue;
            const QString groupName = CQoPrj(row).GetName().trimmed();
            // The name is kept by group number because writeAccounts lists an account's groups by
            // it.
            m_groupNames.insert(group, groupName);
            // The items are loaded into the member and not a local, since itemCodes later turns
            // the stored codes of balances and voucher lines into the codes written here.
            CStdCodeRows& items = m_items[size_t(group)];
            if (!items.LoadLevels(m_db, QoAccountSubjects + group, m_unit))
                return false;
            xml.Open(QStringLiteral("user:%1档案").arg(groupName));
            // rows and notes run in parallel: notes.at(i) is the code given out for rows.at(i).
            for (int i = 0; i < items.rows.size(); ++i) {
                const CQoPrj item(items.rows.at(i));
                xml.Open(QStringLiteral("user:") + groupName);
                xml.Field(QStringLiteral("user:档案值编码"), items.notes.at(i));
                xml.Field(QStringLiteral("user:档案值名称"), ToFullWidthQuotes(item.GetName()));
                xml.Field(QStringLiteral("user:档案值描述"), QString());
                xml.Field(QStringLiteral("user:档案值父节点"), item.GetParent());
                // Levels are stored from 0 and written from 1, so a stored 0 goes out as 1;
                // writeAccounts does the same.
                xml.Field(QStringLiteral("user:档案值级次"), QString::number(item.GetLong(CQoPrj::ColLevel) + 1));
                xml.Field(QStringLiteral("user:档案编码"), code);
                xml.Close();
            }
            xml.Close();
        }
        // These two close the elements opened ahead of the loop; the loop has closed its own.
        xml.Close();
        xml.Close();
        return true;
    }

    // Loads the chart into m_accounts, which the balance and voucher passes use to find an account
    // by its stored code and to write its code from notes.
    bool writeAccounts(CStdXmlWriter& xml)
    {
        if (!m_accounts.LoadLevels(m_db, QoAccountLedger, m_unit))
            return false;
        for (int i = 0; i < m_accounts.rows.size(); ++i) {
            const CQoPrj account(m_accounts.rows.at(i));
            QStringList groups;
            for (int w = 0; w < kQoAuxGroups; ++w) {
                // A group without an archive still adds an empty name, so the places between the
                // slashes hold: groups 0, 2 and 5 with no archive for 2 give "A//C". itemCodes
                // keeps its places by the same test and the same order.
                if (account.GetAuxiliaryModeAt(w) != 0)
                    groups << ToFullWidthQuotes(m_groupNames.value(w));
            }
            CodedFields f;
            f.add(QStringLiteral("科目编号"), "012", m_accounts.notes.at(i));
            f.add(QStringLiteral("科目名称"), "013", account.GetName());
            f.add(QStringLiteral("科目级次"), "014", QString::number(account.GetLong(CQoPrj::ColLevel) + 1));
            f.add(QStringLiteral("辅助核算标志"), "015",
                  account.CountAuxiliaryGroups() > 0 ? QStringLiteral("true") : QStringLiteral("false"));
            f.add(QStringLiteral("辅助核算项"), "016", groups.join(u'/'));
            f.add(QStringLiteral("科目类型"), "017", account.GetAttributeName(QoAccountLedger, 1));
            f.add(QStringLiteral("计量单位"), "018", account.GetStr(CQoPrj::ColQuantityUnit).trimmed());
            // A direction of 0 counts as the credit side here, as a negative one does.
            f.add(QStringLiteral("余额方向"), "019",
                  account.GetLong(CQoPrj::ColDirection) >= 1 ? QStringLiteral("借") : QStringLiteral("贷"));
            f.write(xml, QStringLiteral("会计科目"), "t002");
        }
        return true;
    }

    // Attribute 7 marks an account kept in a foreign currency; the others are given the home
    // currency.
    QString currencyOf(const CQoPrj& account) const
    {
        return account.GetAttribute(7) ? account.GetStr(CQoPrj::ColCurrency).trimmed() : QStringLiteral("人民币");
    }
    // The standard codes of the items of the account's groups joined with "/".
    QString itemCodes(const CQoPrj& account, const QStringList& codes) const
    {
        QString text;
        // A flag and not a test for empty text: with groups 0 and 3 and an item X in group 3 alone
        // the result must be "/X", and the first place would be lost if an empty text meant no
        // separator.
        bool first = true;
        for (int g = 0; g < kQoAuxGroups; ++g) {
            if (account.GetAuxiliaryModeAt(g) == 0)
                continue;
            if (!first)
                text += u'/';
            first = false;
            text += m_items[size_t(g)].Note(codes.value(g));
        }
        return text;
    }

    bool writeBalances(CStdXmlWriter& xml)
    {
        // A combination is the account code at index 0 followed by one item code per group, empty
        // where the group has none.
        QList<QStringList> combos;
        if (!QueryBalanceCombinations(m_db, m_unit, m_year, combos))
            return false;
        // Every account with items gets its account-level row ahead of its item rows.
        QList<QStringList> rows;
        for (int r = 0; r < combos.size(); ++r) {
            const QStringList& combo = combos.at(r);
            const bool anyItem = std::any_of(combo.cbegin() + 1, combo.cend(), [](const QString& k) { return !k.isEmpty(); });
            // Only the first row of an account is looked at, so the rows of one account must stand
            // together. Rows 1122+c1 and 1122+c2 become 1122, 1122+c1, 1122+c2. If the first row
            // names no item it is itself the account-level row and none is added.
            if (anyItem && (r == 0 || combos.at(r - 1).first() != combo.first())) {
                QStringList total(1 + kQoAuxGroups);
                total[0] = combo.first();
                rows << total;
            }
            rows << combo;
        }
        for (const QStringList& row : std::as_const(rows)) {
            const int index = m_accounts.IndexOf(row.first());
            if (index < 0)
                continue;
            const CQoPrj account(m_accounts.rows.at(index));
            const QStringList codes = row.mid(1);
            // The added account-level row has only empty codes, so it is false there and the query
            // below gets no item filter.
            const bool itemLevel = account.CountAuxiliaryGroups() > 0
                                   && std::any_of(codes.cbegin(), codes.cend(), [](const QString& k) { return !k.isEmpty(); });
            CStdMonthOne month;
            // The account-level row sums every item of the account.
            if (!QueryMonthOne(m_db, m_unit, m_year, row.first(), itemLevel ? &codes : nullptr, month))
                return false;
            // The opening alone decides whether a row is written; the movements of the month are
            // not looked at.
            if (std::all_of(month.opening.cbegin(), month.opening.cend(), [](double v) { return std::fabs(v) <= 1e-6; }))
                continue;
            const CStdTriple closing = month.Closing();
            // Quantity, foreign amount, amount.
            const auto sign = [](const CStdTriple& v) { return v[2] < -0.001 || v[0] < -1e-7 || v[1] < -0.001 ? -1 : 1; };
            // One sign serves quantity, foreign amount and amount together, -1 as soon as one of
            // them is below its tolerance. An opening of amount -500 and quantity -10 is written
            // as 500 and 10.
            const int openingSign = sign(month.opening);
            const int closingSign = sign(closing);
            const bool foreign = account.GetAttribute(7) != 0;
            CodedFields f;
            f.add(QStringLiteral("科目编号"), "012", m_accounts.notes.at(index));
            f.add(QStringLiteral("币种"), "020", currencyOf(account));
            f.add(QStringLiteral("辅助核算组"), "021", itemLevel ? itemCodes(account, codes) : QString());
            static const char* const words[] = {"期初", "借方", "贷方", "期末"};
            const std::array<const CStdTriple*, 4> values {&month.opening, &month.debit, &month.credit, &closing};
            // Four stages of three values each. k = 5 gives stage 1 and kind 2, the debit movement
            // in foreign currency, named 借方外币发生额. The name parts are chosen by k because
            // quantities take a different ending from amounts.
            for (int k = 0; k < 12; ++k) {
                const int stage = k / 3;
                const int kind = k % 3; // amount, quantity, foreign amount
                QString name = QString::fromUtf8(words[stage]);
                if (k == 4 || k == 7)
                    name += QStringLiteral("发生");
                name += kind == 1 ? QStringLiteral("数量") : kind == 2 ? QStringLiteral("外币") : QString();
                if (k == 0 || k == 2 || k == 9 || k == 11)
                    name += QStringLiteral("余额");
                else if (k == 3 || k == 5 || k == 6 || k == 8)
                    name += QStringLiteral("发生额");
                const CStdTriple& v = *values[size_t(stage)];
                // The triple is stored as quantity, foreign amount, amount, while the fields run
                // amount, quantity, foreign amount. An account without foreign currency repeats
                // its amount in the foreign field. Movements keep their sign; only opening and
                // closing are multiplied.
                double value = kind == 0 ? v[2] : kind == 1 ? v[0] : (foreign ? v[1] : v[2]);
                if (stage == 0)
                    value *= openingSign;
                else if (stage == 3)
                    value *= closingSign;
                // The codes run on with k, from "022" for the opening amount to "033" for the
                // closing foreign amount; a change in the order of the loop would shift them
                // against the names.
                const QByteArray code = QByteArray::number(22 + k).rightJustified(3, '0');
                f.add(name, code.constData(), FormatXmlNumber(value));
            }
            f.add(QStringLiteral("会计月度"), "034", QStringLiteral("1"));
            f.write(xml, QStringLiteral("科目余额及发生额"), "t004");
        }
        return true;
    }

    bool writeVouchers(CStdXmlWriter& xml)
    {
        CStdOperatorNames names(m_db);
        // The callback returns nothing and so cannot stop the walk. A line whose account is not in
        // the chart is left out, and the line numbers of the others stay as the walk gives them.
        return ForEachVoucherLine(m_db, m_unit, m_year, [&](int, const QString& cer, const CQords& line, int position) {
            const int index = m_accounts.IndexOf(line.GetStr(CCwBill::ColAccount).trimmed());
            if (index < 0)
                return;
            const CQoPrj account(m_accounts.rows.at(index));
            QStringList codes;
            for (int j = 0; j < kQoAuxGroups; ++j)
                codes << line.GetStr(CCwBill::ColAux0 + j).trimmed();
            const bool itemLevel = account.CountAuxiliaryGroups() > 0
                                   && std::any_of(codes.cbegin(), codes.cend(), [](const QString& k) { return !k.isEmpty(); });
            const bool quantities = account.GetAttribute(6) != 0;
            const bool foreign = account.GetAttribute(7) != 0;
            // Above 0 is debit, below 0 credit; the amount goes to that side and the other gets 0.
            const int f = int(line.GetLong(CCwBill::ColDirection));
            const double amount = line.GetDouble(CCwBill::ColAmount);
            // Without foreign currency the original is the amount itself, so the rate below comes
            // out as 1; with amount 700 and foreign amount 100 it is 7.
            const double original = foreign ? line.GetDouble(CCwBill::ColForeign) : amount;
            const double quantity = quantities ? line.GetDouble(CCwBill::ColQuantity) : 0;
            const QString reviewer = line.GetStr(CCwBill::ColReviewer).trimmed();
            // An empty bill, there for its methods that take the voucher number apart.
            const CCwBill bill;
            CodedFields v;
            v.add(QStringLiteral("凭证日期"), "035", line.GetStr(CCwBill::ColDate).trimmed());
            v.add(QStringLiteral("凭证种类"), "036", bill.GetVoucherClassLetters(cer));
            // The conversion to a number drops leading zeros: "0012" is written as 12.
            v.add(QStringLiteral("凭证编号"), "037", QString::number(bill.GetVoucherSequence(cer).toInt()));
            v.add(QStringLiteral("行号"), "038", QString::number(position));
            v.add(QStringLiteral("摘要"), "039", line.GetStr(CCwBill::ColSummary));
            v.add(QStringLiteral("科目编号"), "012", m_accounts.notes.at(index));
            v.add(QStringLiteral("借方金额"), "040", FormatXmlNumber(f > 0 ? amount : 0));
            v.add(QStringLiteral("贷方金额"), "041", FormatXmlNumber(f < 0 ? amount : 0));
            v.add(QStringLiteral("币种"), "020", currencyOf(account));
            v.add(QStringLiteral("借方外币金额"), "042", FormatXmlNumber(f > 0 ? original : 0));
            v.add(QStringLiteral("贷方外币金额"), "043", FormatXmlNumber(f < 0 ? original : 0));
            v.add(QStringLiteral("汇率"), "044", FormatXmlNumber(std::fabs(original) > 1e-7 ? amount / original : 0));
            v.add(QStringLiteral("数量"), "045", FormatXmlNumber(quantity));
            // An account without quantities has quantity 0 from above, and the test then gives a
            // price of 0 instead of a division by zero; the rate is guarded alike.
            v.add(QStringLiteral("单价"), "046", FormatXmlNumber(std::fabs(quantity) > 1e-7 ? amount / quantity : 0));
            v.add(QStringLiteral("辅助核算组"), "021", itemLevel ? itemCodes(account, codes) : QString());
            v.add(QStringLiteral("结算方式"), "047", QString());
            v.add(QStringLiteral("票据类型"), "048", QString());
            v.add(QStringLiteral("票据号"), "049", QString());
            v.add(QStringLiteral("附件数"), "051", QString::number(line.GetLong(CCwBill::ColAttachments)));
            v.add(QStringLiteral("制单人员"), "052", names.Name(line.GetStr(CCwBill::ColMaker).trimmed()));
            // The one stored reviewer fills both the reviewing and the posting person, and his
            // presence also sets the posted flag.
            v.add(QStringLiteral("审核人员"), "053", names.Name(reviewer));
            v.add(QStringLiteral("记账人员"), "054", names.Name(reviewer));
            v.add(QStringLiteral("出纳人员"), "055", names.Name(line.GetStr(CCwBill::ColCashier).trimmed()));
            v.add(QStringLiteral("记账标志"), "056", reviewer.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"));
            v.add(QStringLiteral("作废标志"), "057", QStringLiteral("false"));
            v.write(xml, QStringLiteral("记账凭证"), "t005");
        });
    }

    CQodbs* m_db;
    int m_year;
    QString m_unit;
    // Group number to name, and at the same time the record of which groups have been written.
    QMap<int, QString> m_groupNames;
    // Indexed by group number, as the item columns of a voucher line are.
    std::array<CStdCodeRows, kQoAuxGroups> m_items;
    CStdCodeRows m_accounts;
};

} // namespace

// The unit's own name is used if one can be found, else the current unit's. The "2004" is a fixed
// part of the name and not the year exported, so two years written into one folder share one path.
QString GetStdXml2004FileName(CQodbs* db, const QString& unit)
{
    QString name;
    if (!unit.isEmpty())
        GetUnitName(name, db, unit);
    if (name.trimmed().isEmpty())
        name = GetCurrentUnitName();
    // The unit's name never leads the file outside the folder chosen.
    name = ToFullWidthChars(name.trimmed(), QStringLiteral("/\\:?*\"<>|"));
    // A name of dots alone would pass the replacement above, which does not touch dots.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return name + QStringLiteral("2004.xml");
}

bool ExportStdXml2004(CQodbs* db, int year, const QString& unit, const QString& folder)
{
    // Without a connection there is nowhere to leave a message, so the answer is a bare false.
    if (!db)
        return false;
    National2004Export run(db, year, unit);
    return run.Run(QDir(folder).filePath(GetStdXml2004FileName(db, unit)));
}
