/*
 * Turns a public archive file and the general ledger file beside it into a CQoConvertedBook, then
 * hands the book to WriteBookIntoDataFile. ImportStdXml2010 first puts the data file's chart into
 * the book and then runs Audit2010Reader::Read, whose steps build on one another: groups before
 * accounts, accounts before balances, voucher classes before vouchers. What ties them together is
 * m_groups: a group's place in that list is its number in the item classes, in the accounts'
 * groups and in the item lists of balances and voucher lines. Balance and voucher rows that cannot
 * be read are counted in the tally, while an account without a code ends the import.
 */
#include "exchange/StdXml2010Import.h"

#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportRows.h"
#include "exchange/StdXmlReader.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"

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

// One auxiliary group. Its place in m_groups, not a field, is its number, so removing an entry
// shifts the numbers of those behind it and must be matched in each Reference::pattern.
struct Group {
    QString name;
    QString note;
    QString fileCode; // the archive's code in the file; empty for a group of the data file
    QString rule;
    bool fromFile = false;
    bool rename = false; // a fixed group that takes the archive's name
};

// The groups one account carries, held in two ways: pattern has a '1' or '0' for each place in
// m_groups, and letters has one character for each numbered position in the file, 'A' plus the
// group's number, or a space where the position names no archive of the file.
struct Reference {
    QString pattern;
    QStringList positionNames;
    QString letters;
};

// Reads a pair of audit files into the book. What the data file holds already is read from it
// and kept: its chart (as the book's kept accounts, put there by the caller) and its auxiliary
// groups, after which the file's archives take their numbers. Lines whose amounts or days the
// books cannot hold are counted in the tally and left out; cancelled and empty lines and lines
// outside the twelve months go without a word.
class Audit2010Reader {
public:
    // Keeps references to the book and the tally, so both must outlive the reader. The book must
    // hold the kept chart already, as its codes are taken here, once.
    Audit2010Reader(CQodbs* db, bool gov, CQoConvertedBook& book, CQoImportTally& tally)
        : m_db(db)
        , m_gov(gov)
        , m_book(book)
        , m_tally(tally)
    {
        for (const CQoBookAccount& account : std::as_const(m_book.chart))
            m_chartCodes.insert(account.code);
    }

    // false with why (empty when the data file could not be read: its last error says why).
    bool Read(const QString& path, QString& report, QString& why)
    {
        const QString ledgerPath = GetAuditXmlLedgerPath(path);
        // The ledger beside the archive is a file of the folder, never one a link leads to.
        if (QFileInfo(ledgerPath).isSymLink()) {
            why = QStringLiteral("找不到“%1”").arg(QDir::toNativeSeparators(ledgerPath));
            return false;
        }
        // Both files are loaded whole before the book is touched, so a ledger that cannot be
        // loaded leaves the book as the caller gave it.
        if (!ReadStdXmlFile(path, QStringLiteral("公共档案"), m_archive, why)
            || !ReadStdXmlFile(ledgerPath, QStringLiteral("总账"), m_ledger, why))
            return false;
        readMonths();
        readVoucherClasses();
        readCurrencies();
        readFixedItems();
        // The order counts: readAccounts copies the groups out of patterns that buildGroups has
        // brought to their final length. buildGroups does not set why when its query fails, so the
        // connection's own error stands.
        if (!buildGroups(report) || !readAccounts(why))
            return false;
        readArchiveValues();
        readBalances();
        readVouchers();
        return true;
    }

private:
    QList<CStdXmlElement> named(const QList<CStdXmlElement>& all, const QString& name) const
    {
        QList<CStdXmlElement> out;
        for (const CStdXmlElement& e : all) {
            if (e.name == name)
                out << e;
        }
        return out;
    }
    // The archive's elements come first, so where both files describe one currency or voucher
    // class key, the archive's entry is the one kept.
    QList<CStdXmlElement> bothFiles(const QString& name) const { return named(m_archive, name) + named(m_ledger, name); }

    void readMonths()
    {
        for (const CStdXmlElement& e : named(m_archive, QStringLiteral("会计期间"))) {
            const QStringList fields {QStringLiteral("会计年度"), QStringLiteral("会计期间号"),
                                      QStringLiteral("会计期间起始日期"), QStringLiteral("会计期间结束日期")};
            if (!std::all_of(fields.cbegin(), fields.cend(), [&](const QString& f) { return e.Has(f); }))
                continue;
            const int period = e.Field(fields.at(1)).toInt();
            if (period < 1 || period > 12)
                continue;
            m_book.periods << CQoBookPeriod {e.Field(fields.at(0)), period, e.Field(fields.at(2)), e.Field(fields.at(3))};
        }
    }

    void readVoucherClasses()
    {
        for (const CStdXmlElement& e : bothFiles(QStringLiteral("记账凭证类型"))) {
            const QString name = e.Field(QStringLiteral("记账凭证类型名称"));
            const QString letters = e.Field(QStringLiteral("记账凭证类型简称")).toUpper();
            const QString key = e.Field(QStringLiteral("记账凭证类型编号"));
            if (letters.isEmpty())
                continue;
            // A voucher line may give its class by name, short form or number, so all three lead
            // to the letters. With the name 收款凭证, the short form sk and the number 1, each of
            // 收款凭证, SK and 1 gives SK. The first class to claim a key keeps it.
            for (const QString& k : {name, letters, key}) {
                if (!k.isEmpty() && !m_typeKeys.contains(k))
                    m_typeKeys.insert(k, letters);
            }
            m_book.classLetters << letters;
            m_book.classNames << name;
        }
    }

    void readCurrencies()
    {
        QSet<QString> codes;
        for (const CStdXmlElement& e : bothFiles(QStringLiteral("币种"))) {
            const QString code = e.Field(QStringLiteral("币种编码"));
            const QString name = e.Field(QStringLiteral("币种名称"));
            // The base currency is no foreign currency of the data file.
            if (code.isEmpty() || codes.contains(code) || name == QStringLiteral("人民币"))
                continue;
            codes.insert(code);
            m_book.currencies << CQoBookCurrency {code, name};
        }
    }

    // Finds the group's class or appends one. The reference points into m_book.itemClasses and is
    // good only until the next class is appended, so use it at once.
    CQoBookItemClass& itemClass(int group)
    {
        for (CQoBookItemClass& c : m_book.itemClasses) {
            if (c.group == group)
                return c;
        }
        CQoBookItemClass c;
        c.group = group;
        m_book.itemClasses << c;
        return m_book.itemClasses.last();
    }
    // An item of the group; a code met before in the group keeps its first item.
    void addItem(int group, const QString& code, const QString& name, const QString& note = QString())
    {
        CQoBookItemClass& c = itemClass(group);
        if (code.isEmpty() || c.codes.contains(code))
            return;
        c.codes << code;
        c.names << name;
        c.notes << note;
    }
    void readItems(const QString& element, const QString& codeField, const QString& nameField, int group)
    {
        for (const CStdXmlElement& e : named(m_archive, element))
            addItem(group, e.Field(codeField), e.Field(nameField));
    }
    // Fills groups 0 (departments) and 1 (staff), and for enterprises 2 (suppliers) and 3
    // (customers) as well. The payable and receivable units of administrative files are archives,
    // so their items come through readArchiveValues instead.
    void readFixedItems()
    {
        const QString w = m_gov ? QStringLiteral("内设机构") : QStringLiteral("部门");
        const QString person = m_gov ? QStringLiteral("职") : QStringLiteral("员");
        readItems(m_gov ? QStringLiteral("内设机构") : QStringLiteral("部门档案"), w + QStringLiteral("编码"),
                  w + QStringLiteral("名称"), 0);
        readItems(person + QStringLiteral("工档案"), m_gov ? QStringLiteral("职工编号") : QStringLiteral("员工编码"),
                  person + QStringLiteral("工姓名"), 1);
        if (!m_gov) {
            for (const int g : {2, 3}) {
                const QString x = g == 2 ? QStringLiteral("供应商") : QStringLiteral("客户");
                readItems(x + QStringLiteral("档案"), x + QStringLiteral("编码"), x + QStringLiteral("名称"), g);
            }
        }
    }

    // Settles the group numbers in steps: the data file's groups, the file's archives, the
    // accounts' patterns, then the removal of what is unused or too much. Only after that are the
    // numbers final, so the item classes, m_archives and the letters are made last.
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
            // The first four take fixed names, whatever the data file calls them, because the
            // 辅助项名称 of the accounts is compared with these names below.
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
            // An archive takes over a fixed group once; a second one of the same name finds
            // fromFile set and is appended as a group of its own.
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
            // An account has one element for each group it carries, so its Reference is built up
            // over several rounds. The pattern is filled with '0' to full length before a place in
            // it is set.
            Reference& ref = m_references[account];
            if (ref.pattern.size() < m_groups.size())
                ref.pattern = ref.pattern.leftJustified(int(m_groups.size()), u'0');
            ref.pattern[position] = u'1';
            // The file counts positions from 1: number 3 goes to index 2, and places 0 and 1 hold
            // empty names until their own elements come. The bound of 64 limits how far one number
            // can stretch the list.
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
        // Runs from the back so that a removal does not move a group still to be looked at. Each
        // pattern loses the same place: with group 4 unused, "100001" becomes "10001" and the
        // former group 5 is now 4. prepend puts the names back into list order.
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
        // Of seventeen groups, those at places 15 and 16 would go. The list and the patterns are
        // cut to the same length so that their places still agree.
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

        // The archives of the file and the groups they become: a fixed group renamed, the
        // others new groups with the archive's description.
        QHash<QString, int> codeCount;
        for (const Group& g : std::as_const(m_groups)) {
            if (g.fromFile)
                ++codeCount[g.fileCode];
        }
        for (int i = 0; i < m_groups.size(); ++i) {
            Group& g = m_groups[i];
            if (!g.fromFile)
                continue;
            if (codeCount.value(g.fileCode) < 2)
                g.rule.clear();
            CQoBookItemClass& c = itemClass(i);
            c.name = g.name;
            if (!g.rename)
                c.note = g.note;
            m_archives << i;
        }
        // Only archives of the file get a letter. With the positions 部门 and 课题, and 课题 an archive
        // at group 4, letters becomes a space followed by E, and itemsOf looks up 辅助项2编号 for group
        // 4.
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

    bool readAccounts(QString& why)
    {
        int n = 0;
        for (const CStdXmlElement& e : named(m_ledger, QStringLiteral("会计科目"))) {
            ++n;
            const QString code = e.Field(QStringLiteral("科目编号"));
            // The chart is the frame of every other row: one account it cannot place stops it.
            if (code.isEmpty()) {
                why = QStringLiteral("总账文件中第%1个会计科目没有科目编号，不能导入！").arg(n);
                return false;
            }
            // An account the data file holds, or one met before, stays as it is.
            if (m_chartCodes.contains(code))
                continue;
            m_chartCodes.insert(code);
            CQoBookAccount account;
            account.code = code;
            account.name = e.Field(QStringLiteral("科目名称"));
            account.accountClass = FindAccountClassByName(e.Field(QStringLiteral("科目类型")), QoAccountLedger);
            account.direction = e.Field(QStringLiteral("余额方向")) == QStringLiteral("贷") ? -1 : 1;
            const auto ref = m_references.constFind(code);
            if (ref != m_references.cend()) {
                for (int g = 0; g < ref->pattern.size() && g < kQoAuxGroups; ++g) {
                    if (ref->pattern.at(g) == u'1')
                        account.groups << g;
                }
            }
            m_book.chart << account;
        }
        m_book.accountClassesKept = true;
        QStringList codes(m_chartCodes.cbegin(), m_chartCodes.cend());
        // Sorting puts a code directly before the codes that extend it, so looking at the next one
        // is enough to tell a leaf. Of 1001, 1002 and 100201, the first and last are leaves and
        // 1002 is not.
        codes.sort();
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (i + 1 == codes.size() || !codes.at(i + 1).startsWith(codes.at(i)))
                m_leaves.insert(codes.at(i));
        }
        return true;
    }

    void readArchiveValues()
    {
        for (const CStdXmlElement& e : named(m_archive, QStringLiteral("自定义档案值"))) {
            const QString archive = e.Field(QStringLiteral("档案编码"));
            const QString code = e.Field(QStringLiteral("档案值编码"));
            const QString parent = e.Field(QStringLiteral("档案值父节点"));
            const int level = e.Field(QStringLiteral("档案值级次")).toInt();
            // Several archives may share the file code. The first of them is the fallback, and the
            // first whose rule suits the value takes its place; a value whose archive code belongs
            // to no kept group is left out.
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
            if (chosen >= 0)
                addItem(chosen, code, e.Field(QStringLiteral("档案值名称")), e.Field(QStringLiteral("档案值描述")));
        }
        // Administrative files may list their projects apart.
        if (m_gov && m_groups.size() < kQoAuxGroups) {
            const int group = int(m_groups.size());
            const QList<CStdXmlElement> projects = named(m_archive, QStringLiteral("项目"));
            if (projects.isEmpty())
                return;
            itemClass(group).name = QStringLiteral("项目");
            for (const CStdXmlElement& e : projects)
                addItem(group, e.Field(QStringLiteral("项目编码")), e.Field(QStringLiteral("项目名称")));
            Group g;
            g.name = QStringLiteral("项目");
            m_groups << g;
        }
    }
    // Checks a value's code and parent against the segment lengths of the rule. With rule 2-3-2
    // and level 2, the code must have 2 + 3 = 5 characters and the parent 2, so 01005 under 01
    // fits. On level 1 the parent is not looked at, and a missing level reads as 0 and fits
    // nothing.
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

    // The item codes by group from the element, for an account that carries groups.
    QStringList itemsOf(const CStdXmlElement& e, const QString& account) const
    {
        QStringList items;
        const auto ref = m_references.constFind(account);
        if (ref == m_references.cend())
            return items;
        // Fills gaps with empty codes so that the index stays the group number: an item for group
        // 3 alone gives a list of four.
        const auto set = [&items](int group, const QString& item) {
            while (items.size() <= group)
                items << QString();
            items[group] = item;
        };
        for (int i = 0; i < ref->letters.size(); ++i) {
            const int column = ref->letters.at(i).unicode() - u'A';
            if (ref->letters.at(i) != u' ' && column >= 0 && column < kQoAuxGroups)
                set(column, e.Field(QStringLiteral("辅助项%1编号").arg(i + 1)));
        }
        for (int h = 0; h < ref->pattern.size() && h < kQoAuxGroups; ++h) {
            if (ref->pattern.at(h) == u'1')
                set(h, e.Field(m_groups.at(h).name + QStringLiteral("编号")));
        }
        return items;
    }

    void readBalances()
    {
        for (const CStdXmlElement& e : named(m_ledger, QStringLiteral("科目余额及发生额"))) {
            const QString code = e.Field(QStringLiteral("科目编号"));
            // The opening balance of the year is that of period 1. Only leaf accounts are taken,
            // since a parent's balance already contains those below it and would count them twice.
            if (e.Field(QStringLiteral("会计期间号")).toInt() != 1 || !m_leaves.contains(code))
                continue;
            // Debit unless the file says otherwise. The side may stand in either of two fields; if
            // both are present, 期初金额方向 is read last and decides.
            int f = 1;
            for (const char* field : {"期初余额方向", "期初金额方向"}) {
                if (e.Has(QString::fromUtf8(field)))
                    f = e.Field(QString::fromUtf8(field)) == QStringLiteral("贷") ? -1 : 1;
            }
            const auto either = [&](const char* a, const char* b, double& value) {
                return amountIn(e, QString::fromUtf8(e.Has(QString::fromUtf8(b)) ? b : a), value);
            };
            CQoBookOpening opening;
            double amount = 0;
            if (!amountIn(e, QStringLiteral("期初数量"), opening.quantity, kQoQuantityColumn)
                || !either("期初原币金额", "期初原币余额", opening.foreign) || !either("期初本币金额", "期初本币余额", amount)) {
                m_tally.Skip(e.name, ImportBadAmountReason());
                continue;
            }
            if (std::fabs(amount) + std::fabs(opening.quantity) + std::fabs(opening.foreign) < 1e-7)
                continue;
            // The balance stands on the side the file gives.
            opening.account = code;
            // Credit is -1: a 贷 balance of 500 is kept as side -1 with the amount -500, a debit
            // balance of 500 as side 1 with 500.
            opening.side = f;
            opening.amount = amount * f;
            opening.items = itemsOf(e, code);
            m_book.openings << opening;
        }
    }

    void addOperator(const QString& name)
    {
        if (!name.isEmpty() && !m_book.operators.contains(name))
            m_book.operators << name;
    }

    // Each 记账凭证 element is one line that repeats its voucher's heading. The lines are gathered by
    // month, class and number, so those of one voucher need not follow each other in the file.
    void readVouchers()
    {
        QHash<QString, int> assigned[12];
        int counters[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        m_book.operatorsFromVouchers = true;
        QHash<QString, qsizetype> vouchers; // month, class and number: the voucher's place in the book
        for (const CStdXmlElement& e : named(m_ledger, QStringLiteral("记账凭证"))) {
            const int period = e.Field(QStringLiteral("会计期间号")).toInt();
            // Only the twelve months of the year have vouchers.
            if (period < 1 || period > 12)
                continue;
            if (e.Field(QStringLiteral("作废标志")).toInt() != 0)
                continue;
            const QString type = e.Field(QStringLiteral("记账凭证类型编号"));
            const QString letters = m_typeKeys.value(type, type).trimmed();
            QString number = e.Field(QStringLiteral("记账凭证编号"));
            QString summary = e.Field(QStringLiteral("记账凭证摘要"));
            const QStringList parts = number.split(u'-');
            // A number written as month, class and serial is cut to its last part: 3-记-12 in
            // period 3 with class 记 becomes 12. The class is compared as the line gives it, before
            // its translation to letters.
            if (CountDelimitedFields(number, u'-') == 3 && parts.at(0).toInt() == period && parts.at(1) == type) {
                number = parts.at(2);
            } else if (number.size() >= 5) {
                // A number too long for the book gets the next free one of its month; the
                // summary keeps the file's.
                summary = QStringLiteral("(原%1%2)%3").arg(letters, number, summary);
                // In one month the first long number gets 1, the next different one gets 2, and a
                // further line with the first number gets 1 again, so its lines stay together.
                auto& seen = assigned[period - 1];
                if (!seen.contains(number))
                    seen.insert(number, counters[period - 1]++);
                number = QString::number(seen.value(number));
            }
            QString day;
            // Only noted here. The day is judged after the amounts, so a line without amounts
            // passes quietly even if its day is wrong.
            const QString wrongDay = CheckImportDate(e.Field(QStringLiteral("记账凭证日期")), m_book.year, &day);
            bool numbered = false;
            // Leading zeros vanish, so 0012 and 12 name one voucher. Text that is no whole number
            // leaves numbered false, and the line then has no voucher to go to.
            const qint64 sequence = number.trimmed().toLongLong(&numbered);
            // Finds or opens the line's voucher. Call it only for a line that matters, as the call
            // alone can put a voucher into the book. The heading comes from the line that opens
            // it; later lines add only a missing day.
            const auto voucherOfLine = [&]() -> CQoBookVoucher& {
                const QString key = QStringLiteral("%1\t%2\t%3").arg(period).arg(letters.toUpper()).arg(sequence);
                auto found = vouchers.constFind(key);
                if (found == vouchers.cend()) {
                    CQoBookVoucher voucher;
                    voucher.date = day;
                    voucher.period = period;
                    voucher.letters = letters;
                    voucher.number = sequence;
                    voucher.maker = e.Field(QStringLiteral("制单人"));
                    voucher.reviewer = e.Field(QStringLiteral("审核人"));
                    double attachments = 0;
                    amountIn(e, QStringLiteral("附件数"), attachments, {9, 0});
                    voucher.attachments = int(attachments);
                    // The map holds an index, not a pointer, because appending vouchers may move
                    // the list's contents. The size before the append is the new voucher's place.
                    found = vouchers.insert(key, m_book.vouchers.size());
                    m_book.vouchers << voucher;
                }
                // The voucher's day is the first one of its lines that can be read.
                CQoBookVoucher& into = m_book.vouchers[*found];
                if (into.date.isEmpty())
                    into.date = day;
                return into;
            };
            double debit[3] = {};
            double credit[3] = {};
            if (!amountIn(e, QStringLiteral("借方数量"), debit[0], kQoQuantityColumn)
                || !amountIn(e, QStringLiteral("借方原币金额"), debit[1]) || !amountIn(e, QStringLiteral("借方本币金额"), debit[2])
                || !amountIn(e, QStringLiteral("贷方数量"), credit[0], kQoQuantityColumn)
                || !amountIn(e, QStringLiteral("贷方原币金额"), credit[1])
                || !amountIn(e, QStringLiteral("贷方本币金额"), credit[2])) {
                m_tally.Skip(e.name, ImportBadAmountReason());
                // The voucher it belongs to, where the line tells which, is not written without it.
                if (numbered)
                    voucherOfLine().lines << UnreadableBookLine(e.Field(QStringLiteral("科目编号")), ImportBadAmountReason());
                continue;
            }
            CQoBookLine line;
            // A line counts as debit when one of its three debit figures is not zero, otherwise as
            // credit. fabs lets negative entries count and keeps figures of opposite sign from
            // cancelling out.
            const bool onDebit = std::fabs(debit[0]) + std::fabs(debit[1]) + std::fabs(debit[2]) >= 1e-7;
            const double* taken = onDebit ? debit : credit;
            if (std::fabs(taken[0]) + std::fabs(taken[1]) + std::fabs(taken[2]) < 1e-7)
                continue;
            (onDebit ? line.debit : line.credit) = taken[2];
            line.quantity = taken[0];
            line.foreign = taken[1];
            // A voucher's day is one of the year: a line on another, or on none, stays in the
            // voucher its period, class and number name, which is then not written without it.
            if (!wrongDay.isEmpty()) {
                m_tally.Skip(e.name, wrongDay);
                if (numbered)
                    voucherOfLine().lines << UnreadableBookLine(e.Field(QStringLiteral("科目编号")), wrongDay);
                continue;
            }
            if (!numbered) {
                m_tally.Skip(e.name, ImportUnreadableLineReason());
                continue;
            }
            const QString code = e.Field(QStringLiteral("科目编号"));
            line.account = code;
            line.summary = summary;
            line.items = itemsOf(e, code);

            // The operators are numbered in the order the lines name them.
            CQoBookVoucher& into = voucherOfLine();
            for (const QString& name : {e.Field(QStringLiteral("制单人")), e.Field(QStringLiteral("审核人"))}) {
                addOperator(name);
                into.named << name;
            }
            into.lines << line;
        }
    }

    CQodbs* m_db;
    bool m_gov;
    CQoConvertedBook& m_book;
    CQoImportTally& m_tally;
    QList<CStdXmlElement> m_archive;
    QList<CStdXmlElement> m_ledger;
    QHash<QString, QString> m_typeKeys;
    QList<Group> m_groups;
    QList<int> m_archives; // positions of the groups that came from the file
    QHash<QString, Reference> m_references;
    QSet<QString> m_chartCodes;
    // Codes that no other code in m_chartCodes begins with; kept and newly read accounts are
    // judged together.
    QSet<QString> m_leaves;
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
    CQoConvertedBook book;
    book.year = year;
    // The data file's own chart stays: the file's accounts of its codes are not read.
    if (!KeepDataFileChart(db, book))
        return false;
    CQoImportTally tally;
    QString told;
    QString why;
    Audit2010Reader read(db, variant != 0, book, tally);
    // An empty why means the connection already holds the message, and reporting over it would
    // lose the cause.
    if (!read.Read(path, told, why)) {
        if (!why.isEmpty())
            db->ReportError(why);
        return false;
    }
    if (!WriteBookIntoDataFile(db, book, tally))
        return false;
    // Asked only after the writing, because WriteBookIntoDataFile is given the same tally and may
    // add to it.
    const QString lost = tally.Report();
    if (!lost.isEmpty())
        told += (told.isEmpty() ? QString() : QStringLiteral("\n")) + lost;
    if (report)
        *report = told;
    return true;
}
