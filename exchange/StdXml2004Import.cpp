#include "exchange/StdXml2004Import.h"

#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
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
#include <QSet>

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

// Reads the ledger's elements into the book; what cannot be read (an amount or a day the books
// cannot hold) is counted in the tally and left out, and what the format leaves aside (parent
// accounts' and item accounts' account-level balances, cancelled and empty lines) goes without
// a word.
class National2004Reader {
public:
    National2004Reader(CQoConvertedBook& book, CQoImportTally* tally)
        : m_book(book)
        , m_tally(tally)
    {
    }

    bool Read(const QString& path, QString& why)
    {
        CStdXmlNode root;
        // The probe has found the ledger in the file; its root may have any name.
        if (!ReadStdXmlTree(path, QString(), root, why))
            return false;
        readAccounts(root);
        readItems(root);
        readOpenings(root);
        readVouchers(root);
        return true;
    }

private:
    void readAccounts(const CStdXmlNode& root)
    {
        for (const CStdXmlNode& e : root.children) {
            if (e.name != QStringLiteral("会计科目"))
                continue;
            const QString code = textOf(e, QStringLiteral("科目编号"));
            if (code.isEmpty() || m_accountGroups.contains(code))
                continue;
            CQoBookAccount account;
            account.code = code;
            account.name = textOf(e, QStringLiteral("科目名称"));
            account.direction = textOf(e, QStringLiteral("余额方向")) == QStringLiteral("借") ? 1 : -1;
            const QString names = textOf(e, QStringLiteral("辅助核算项"));
            for (const QString& name : names.split(u'/', Qt::SkipEmptyParts)) {
                int group = int(m_groupNames.indexOf(name));
                if (group >= 0) {
                    group = (group + 4) % kQoAuxGroups;
                } else if (m_groupNames.size() < kQoAuxGroups) {
                    // Archives take the groups from 04 on; past the eleventh the fixed groups
                    // give way, 00 first.
                    group = (int(m_groupNames.size()) + 4) % kQoAuxGroups;
                    m_groupNames << name;
                    CQoBookItemClass itemClass;
                    itemClass.group = group;
                    itemClass.name = name;
                    m_book.itemClasses << itemClass;
                } else {
                    // A sixteenth archive has no column to be booked in.
                    continue;
                }
                if (!account.groups.contains(group))
                    account.groups << group;
            }
            QStringList numbers;
            for (const int g : std::as_const(account.groups))
                numbers << QString::number(g);
            account.note = numbers.join(u';');
            m_accountGroups.insert(code, account.groups);
            m_directions.insert(code, account.direction);
            m_book.chart << account;
        }
        QStringList codes = m_accountGroups.keys();
        codes.sort();
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (i + 1 == codes.size() || !codes.at(i + 1).startsWith(codes.at(i)))
                m_leaves.insert(codes.at(i));
        }
    }

    void readItems(const CStdXmlNode& root)
    {
        const CStdXmlNode* archive = root.Child(QStringLiteral("辅助核算项档案"));
        const CStdXmlNode* all = archive ? archive->Child(QStringLiteral("档案")) : nullptr;
        if (!all)
            return;
        for (CQoBookItemClass& itemClass : m_book.itemClasses) {
            const CStdXmlNode* items = all->Child(itemClass.name + QStringLiteral("档案"));
            if (!items)
                continue;
            for (const CStdXmlNode& item : items->children) {
                const QString code = textOf(item, QStringLiteral("档案值编码"));
                // An item without a code, or a code met before, is no item of its own.
                if (item.name != itemClass.name || code.isEmpty() || itemClass.codes.contains(code))
                    continue;
                itemClass.codes << code;
                itemClass.names << textOf(item, QStringLiteral("档案值名称"));
            }
        }
    }

    // The items by group from "辅助核算组", by the account's groups in their order.
    static QStringList itemsOf(const QList<int>& groups, const QString& text)
    {
        QStringList items;
        const QStringList parts = text.split(u'/');
        for (int i = 0; i < parts.size() && i < groups.size(); ++i) {
            while (items.size() <= groups.at(i))
                items << QString();
            items[groups.at(i)] = parts.at(i).trimmed();
        }
        return items;
    }

    void readOpenings(const CStdXmlNode& root)
    {
        for (const CStdXmlNode& e : root.children) {
            if (e.name != QStringLiteral("科目余额及发生额"))
                continue;
            const QString code = textOf(e, QStringLiteral("科目编号"));
            if (textOf(e, QStringLiteral("会计月度")).toInt() != 1 || code.isEmpty() || !m_leaves.contains(code))
                continue;
            // Each element's amounts are its own: one it lacks counts as 0.
            double amount = 0;
            CQoBookOpening opening;
            if (!amountOf(e, QStringLiteral("期初余额"), amount)
                || !amountOf(e, QStringLiteral("期初数量"), opening.quantity, kQoQuantityColumn)
                || !amountOf(e, QStringLiteral("期初外币余额"), opening.foreign)) {
                skip(e.name, ImportBadAmountReason());
                continue;
            }
            if (IsEmptyAmount(amount, opening.quantity, opening.foreign))
                continue;
            // An item account's balance counts in its items' rows; its account-level row repeats them.
            const QList<int> groups = m_accountGroups.value(code);
            const QString items = textOf(e, QStringLiteral("辅助核算组"));
            if (!groups.isEmpty()) {
                if (items.isEmpty())
                    continue;
                opening.items = itemsOf(groups, items);
            }
            // The balance stands on the account's side.
            opening.account = code;
            opening.side = m_directions.value(code) == -1 ? -1 : 1;
            opening.amount = amount * opening.side;
            m_book.openings << opening;
        }
    }

    void addOperator(const QString& name)
    {
        if (!name.isEmpty() && !m_book.operators.contains(name))
            m_book.operators << name;
    }

    void readVouchers(const CStdXmlNode& root)
    {
        m_book.operatorsFromVouchers = true;
        QHash<QString, qsizetype> vouchers; // month, class and number: the voucher's place in the book
        CQoDaylessLines dayless(m_book);
        for (const CStdXmlNode& e : root.children) {
            if (e.name != QStringLiteral("记账凭证"))
                continue;
            const QString cancelled = textOf(e, QStringLiteral("作废标志"));
            if (cancelled.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || cancelled.toInt() == 1)
                continue;
            QString date;
            const QString wrongDay = CheckImportDate(textOf(e, QStringLiteral("凭证日期")), m_book.year, &date);
            bool numbered = false;
            const qint64 number = textOf(e, QStringLiteral("凭证编号")).toLongLong(&numbered);
            const QString letters = textOf(e, QStringLiteral("凭证种类")).left(6);
            const auto voucherOfLine = [&]() -> CQoBookVoucher& {
                CQoBookVoucher voucher;
                voucher.date = date;
                voucher.period = date.mid(4, 2).toInt();
                voucher.letters = letters;
                voucher.number = number;
                const QString key = QStringLiteral("%1\t%2\t%3").arg(voucher.period).arg(voucher.letters).arg(number);
                auto found = vouchers.constFind(key);
                if (found == vouchers.cend()) {
                    voucher.maker = textOf(e, QStringLiteral("制单人员"));
                    voucher.reviewer = textOf(e, QStringLiteral("审核人员"));
                    voucher.cashier = textOf(e, QStringLiteral("出纳人员"));
                    voucher.cashierKept = true;
                    voucher.attachments = intOf(e, QStringLiteral("附件数"));
                    found = vouchers.insert(key, m_book.vouchers.size());
                    m_book.vouchers << voucher;
                }
                dayless.Placed(*found);
                return m_book.vouchers[*found];
            };
            // A day that cannot be read gives no month: the line goes with its neighbours of its
            // voucher's class and number. One of another year is another year's voucher.
            const bool dayUnread = wrongDay == ImportBadDateReason() && numbered;
            CQoBookLine line;
            double foreign[2] = {};
            if (!amountOf(e, QStringLiteral("借方金额"), line.debit) || !amountOf(e, QStringLiteral("贷方金额"), line.credit)
                || !amountOf(e, QStringLiteral("借方外币金额"), foreign[0])
                || !amountOf(e, QStringLiteral("贷方外币金额"), foreign[1])
                || !amountOf(e, QStringLiteral("数量"), line.quantity, kQoQuantityColumn)) {
                skip(e.name, ImportBadAmountReason());
                // The voucher it belongs to, where the line tells which, is not written without it.
                if (wrongDay.isEmpty() && numbered)
                    voucherOfLine().lines << UnreadableBookLine(textOf(e, QStringLiteral("科目编号")), ImportBadAmountReason());
                else if (dayUnread)
                    dayless.Add(letters, number, UnreadableBookLine(textOf(e, QStringLiteral("科目编号")), ImportBadAmountReason()));
                continue;
            }
            // A line stands on one side: the debit when it has one.
            if (std::fabs(line.debit) >= .001)
                line.credit = 0;
            else if (std::fabs(line.credit) >= .001)
                line.debit = 0;
            else
                line.debit = line.credit = 0;
            for (const double value : foreign) {
                if (std::fabs(value) >= .001)
                    line.foreign = value;
            }
            if (IsEmptyAmount(line.debit + line.credit, line.quantity, line.foreign))
                continue;
            // A voucher dated outside the year, or on no day at all, is told, not taken.
            if (!wrongDay.isEmpty()) {
                skip(e.name, wrongDay);
                if (dayUnread)
                    dayless.Add(letters, number, UnreadableBookLine(textOf(e, QStringLiteral("科目编号")), wrongDay));
                continue;
            }
            if (!numbered) {
                skip(e.name, ImportUnreadableLineReason());
                continue;
            }
            line.account = textOf(e, QStringLiteral("科目编号"));
            line.summary = textOf(e, QStringLiteral("摘要"));
            line.document = textOf(e, QStringLiteral("票据号"));
            const auto groups = m_accountGroups.constFind(line.account);
            if (groups != m_accountGroups.cend() && !groups->isEmpty())
                line.items = itemsOf(*groups, textOf(e, QStringLiteral("辅助核算组")));

            // The operators are numbered in the order the lines name them.
            CQoBookVoucher& into = voucherOfLine();
            for (const char* field : {"制单人员", "审核人员", "出纳人员"}) {
                const QString name = textOf(e, QString::fromUtf8(field));
                addOperator(name);
                into.named << name;
            }
            into.lines << line;
        }
    }

    void skip(const QString& element, const QString& why)
    {
        if (m_tally)
            m_tally->Skip(element, why);
    }

    CQoConvertedBook& m_book;
    CQoImportTally* m_tally;
    QStringList m_groupNames; // in the order the accounts name them
    QHash<QString, QList<int>> m_accountGroups;
    QHash<QString, int> m_directions;
    QSet<QString> m_leaves;
};

} // namespace

bool ReadStdXml2004(const QString& path, CQoConvertedBook& book, QString& why, CQoImportTally* tally)
{
    National2004Reader reader(book, tally);
    return reader.Read(path, why);
}

bool ImportStdXml2004(CQodbs* db, int year, const QString& path, CQoImportTally* tally)
{
    if (!db)
        return false;
    CQoConvertedBook book;
    book.year = year;
    QString why;
    if (!ReadStdXml2004(path, book, why, tally)) {
        db->ReportError(why);
        return false;
    }
    // The file's chart gives way to the ledger's.
    book.chartReplacesFile = true;
    CQoImportTally ownTally;
    return WriteBookIntoDataFile(db, book, tally ? *tally : ownTally);
}
