/*
 * Turns account records into display text: the columns of a list, the text of its cells, and a
 * multi-line description of one account. Columns are identified by number, either a field of the
 * record or a number from 1000 up for a computed text, and GetListColumns and GetCellText must
 * agree on these numbers. GetCellText returns false for a column it does not decide, and its
 * callers then fall back to CQoset::GetCellText. Balance lists use the same records with some text
 * fields holding amounts instead of their usual content.
 */
#include "accounts/CQoPrj.h"

#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"

#include <cmath>

namespace {


// Types whose rows keep no quantity unit or currency of their own.
bool keepsNoUnits(int nTab)
{
    return nTab == QoAccountProject || nTab == QoAccountBudget ||
           (nTab >= QoAccountSubjects && nTab <= QoAccountSubjects + 3);
}

CQoDbCol display(int number, const QString& caption, int width, int alignment)
{
    CQoDbCol column = CQoDbCol::InitDisplayColumn(QChar(), caption, width, alignment, true);
    // The tag carries the column number that the switch in GetCellText works with, including the
    // computed ones from 1000 up.
    column.tag = number;
    return column;
}

double numberOf(const QString& text)
{
    // Amounts may arrive as formatted text: "1,200.50" is read as 1200.5. Text that is no number
    // gives 0, which ratio treats as a missing divisor.
    QString plain = text.trimmed();
    plain.remove(u',');
    return plain.toDouble();
}

QString letterOf(const QString& digits)
{
    // "02" gives C. Text that is no number converts to 0 and so gives A.
    return QString(QChar(u'A' + digits.trimmed().toInt()));
}

} // namespace

int CQoPrj::GetListColumns(int nTab, CQoDbColArray& columns) const
{
    return GetListColumns(nTab, columns, false);
}

// Builds the columns in display order. With balances set the list stops after the amount columns,
// and only ledger and cashier accounts get direction, quantity, price, foreign amount and rate in
// front of the amount.
int CQoPrj::GetListColumns(int nTab, CQoDbColArray& columns, bool balances) const
{
    columns.clear();
    columns << display(ColCode, ReplaceTerms(QStringLiteral("##code@"), nTab), 80, 0)
            << display(ColName, ReplaceTerms(QStringLiteral("##name@"), nTab), 160, 0);
    const bool books = nTab == QoAccountLedger || nTab == QoAccountCashier;
    const bool account = IsAccountType(nTab);
    if (balances) {
        if (books)
            columns << display(ColDirection, QStringLiteral("方向"), 45, 2) << display(1000, QStringLiteral("数量"), 60, 1)
                    << display(1003, QStringLiteral("单价"), 80, 1) << display(1001, QStringLiteral("外币"), 60, 1)
                    << display(1004, QStringLiteral("汇率"), 80, 1);
        columns << display(1002, QStringLiteral("金额"), 120, 1);
        return int(columns.size());
    }
    if (nTab == QoAccountGroups)
        columns << display(2084, QStringLiteral("标识符"), 100, 2);
    columns << display(ColReportCode, QStringLiteral("报出科目"), 80, 0);
    if (CountAccountClasses(nTab) > 0)
        columns << display(ColAttributes, QStringLiteral("类别"), 60, 0);
    if (account)
        columns << display(ColDirection, QStringLiteral("方向"), 45, 2);
    if (books)
        columns << display(2081, QStringLiteral("账页"), 60, 2);
    if (!keepsNoUnits(nTab))
        columns << display(ColQuantityUnit, QStringLiteral("单位"), 40, 0) << display(ColCurrency, QStringLiteral("外币"), 40, 0);
    if (account)
        columns << display(ColAuxModes, QStringLiteral("辅助核算项"), 200, 0);
    // For these types the ColTel field holds the code of the linked ledger account; for the
    // subject types further down the same field is a telephone number.
    if (account && IsLinkedToAccounting(nTab))
        columns << display(ColTel, GetLinkColumnTitle(nTab) + QStringLiteral("科目"), 120, 0);
    if (nTab == QoAccountBudget)
        columns << display(ColAddress, QStringLiteral("指标来源科目"), 120, 0);
    if (nTab == QoAccountLedger)
        columns << display(2080, QStringLiteral("数据接口"), 70, 0);
    if (account)
        columns << display(2082, QStringLiteral("其他属性"), 120, 0);
    const bool people = nTab == QoAccountSubjects || nTab == QoAccountSubjects + 2 || nTab == QoAccountSubjects + 3;
    if (people)
        columns << display(ColManager, QStringLiteral("负责人"), 100, 0) << display(ColTel, QStringLiteral("电话"), 120, 0);
    if (nTab == QoAccountSubjects) {
        CQoDbCol operators = display(ColOperators, QStringLiteral("授权操作员"), 160, 0);
        // The kind marks the cell content as a list of operators rather than plain text.
        operators.kind = QoKindOperators;
        columns << operators;
    }
    if (nTab == QoAccountSubjects + 2 || nTab == QoAccountSubjects + 3)
        columns << display(ColCredit, QStringLiteral("信用额度"), 100, 0) << display(ColAddress, QStringLiteral("地址"), 160, 0);
    columns << display(ColNote, QStringLiteral("备注"), 200, 0);
    return int(columns.size());
}

bool CQoPrj::GetCellText(QString& out, int nTab, int column, bool display) const
{
    // No group rows are passed, so the auxiliary modes column is left to the base class here;
    // lists take the other path, which supplies the groups.
    return GetCellText(out, GetQoDb(), nTab, column, nullptr) || CQoset::GetCellText(out, nTab, column, display);
}

void CQoPrj::GetListCellTexts(CQodbs* db, int nTab, const QList<CQords>& rows, const QList<int>& columns,
                              QList<QStringList>& texts)
{
    // The groups are read once for the whole list; a list whose groups cannot be read shows
    // their numbers.
    QList<CQords> groups;
    QMap<int, CQoPrj> defined;
    if (db && IsAccountType(nTab) && LoadAuxiliaryGroups(db, defined)) {
        for (const CQoPrj& group : std::as_const(defined))
            groups << group;
    }
    // The callback receives just a column number and reads the fields of this object, not a row
    // passed to it.
    CollectListCellTexts(rows, columns, texts, [&](int column) {
        QString text;
        if (!GetCellText(text, db, nTab, column, &groups))
            CQoset::GetCellText(text, nTab, column, true);
        return text;
    });
}

// Returns true when the text is decided here, and that includes a deliberately empty one, such as
// the unit of an account without quantity accounting. False leaves the column to the base class.
bool CQoPrj::GetCellText(QString& out, CQodbs* db, int nTab, int column, const QList<CQords>* groups) const
{
    out.clear();
    const bool quantities = GetAttribute(6) != 0;
    const bool foreign = GetAttribute(7) != 0;
    const QString& nu = GetStr(ColQuantityUnit);
    const QString& wb = GetStr(ColCurrency);
    // The price or rate of a balance row: empty without a divisor.
    const auto ratio = [&](const QString& amount, const QString& divisor) {
        const double q = numberOf(divisor);
        // A divisor this close to zero would give a meaningless or infinite price. An amount of
        // "1,200.00" over a quantity of "48" gives 25.
        if (std::fabs(q) < 1e-7)
            return QString();
        return FormatNumberPrefixed(0, 2, 6, false, QString(), numberOf(amount) / q).trimmed();
    };
    switch (column) {
    case ColDirection: {
        const int f = GetInt(ColDirection);
        out = f > 0 ? QStringLiteral("借") : f < 0 ? QStringLiteral("贷") : QStringLiteral("平");
        return true;
    }
    case ColAttributes: out = GetAttributeName(nTab, 1); return true;
    case ColQuantityUnit:
        // The unit shows only while attribute 6 is on; if it is on without a unit, the cell says
        // that the unit is undecided.
        if (quantities)
            out = nu.isEmpty() ? QStringLiteral("未定") : nu;
        return true;
    case ColCurrency:
        if (foreign) {
            if (wb.isEmpty()) {
                out = QStringLiteral("未定");
            } else {
                QString name;
                // Until the currency table exists the code stands for itself.
                if (db && db->TableOrColumnExists(QStringLiteral("Wbt")) == 1)
                    db->QueryText(QStringLiteral("Select Count(*),Min(NA) From Wbt Where KNO=") + QuoteText(wb), name);
                out = name.trimmed().isEmpty() ? wb : name.trimmed();
            }
        }
        return true;
    case ColAuxModes:
        if (!groups)
            return false;
        out = GetAuxiliaryGroupNames(*groups);
        return true;
    case ColReportCode:
        // A group's report code is another group's number, so it is shown as that group's letter.
        if (nTab == QoAccountGroups && !GetStr(ColReportCode).isEmpty()) {
            out = letterOf(GetStr(ColReportCode));
            return true;
        }
        return false;
    case ColCredit: out = FormatIntPrefixed(GetInt(ColCredit), 0, QString()); return true;
    // Notes can have several lines; a cell shows the first.
    case ColNote: out = GetStr(ColNote).section(u'\n', 0, 0); return true;
    // In a balance row ColAddress holds the quantity, ColReportCode the foreign amount and ColNote
    // the amount. Quantity and price stay empty unless the account keeps quantities and has a
    // unit; the foreign amount and rate likewise need a currency.
    case 1000:
        if (quantities && !nu.isEmpty())
            out = GetStr(ColAddress);
        return true;
    case 1001:
        if (foreign && !wb.isEmpty())
            out = GetStr(ColReportCode);
        return true;
    case 1002: out = GetStr(ColNote); return true;
    case 1003:
        if (quantities && !nu.isEmpty())
            out = ratio(GetStr(ColNote), GetStr(ColAddress));
        return true;
    case 1004:
        if (foreign && !wb.isEmpty())
            out = ratio(GetStr(ColNote), GetStr(ColReportCode));
        return true;
    case 2080:
        out = (GetAttribute(0) ? GetAttributeName(nTab, 0) : QString()) + (GetAttribute(9) ? GetAttributeName(nTab, 9) : QString());
        return true;
    case 2081:
        out = GetAttributeName(nTab, 10);
        // The letter of the group spread over the columns follows the format's name: columns "02"
        // adds a C.
        if (!GetStr(ColColumns).isEmpty())
            out += letterOf(GetStr(ColColumns));
        return true;
    case 2082:
        if (GetAttribute(3) == 1)
            out = QStringLiteral("保留历年账簿记录");
        return true;
    case 2083: out = GetInt(1) != 0 ? QStringLiteral("√") : QStringLiteral("　"); return true;
    case 2084: out = letterOf(GetCode()); return true;
    default: return false;
    }
}

// Describes one account as lines of caption and text. An empty code, or one that CheckAccountEntry
// does not accept, gives an empty string. The check has to run first because everything after it
// reads this object's fields.
QString CQoPrj::FormatAsText(CQodbs* db, int nTab, const QString& unit, const QString& composite,
                             const QList<CQords>* groups)
{
    if (composite.isEmpty())
        return QString();
    if (!CheckAccountEntry(db, nTab, true, false, 1, composite, unit))
        return QString();
    const bool carries = CountAuxiliaryGroups() > 0;
    // With auxiliary groups the name has several parts joined by "//"; each further part goes on
    // an indented line of its own.
    if (carries)
        GetNameData().replace(QStringLiteral("//"), QStringLiteral("\n      "));
    QList<CQords> loaded;
    const QList<CQords>* rows = groups;
    if (!rows && carries) {
        LoadAuxiliaryGroupList(db, nTab, loaded, 0);
        // rows points at the local list, which therefore lives outside this block until the lines
        // are built.
        rows = &loaded;
    }
    // Without groups the null pointer makes GetCellText hand the auxiliary column to the base
    // class.
    if (!carries)
        rows = nullptr;
    struct Item {
        const char* caption;
        int column;
    };
    QList<Item> items{{"代码", ColCode}, {"名称", ColName}};
    const bool account = IsAccountType(nTab);
    if (account) {
        if (CountAccountClasses(nTab) > 0)
            items << Item{"类别", ColAttributes};
        items << Item{"方向", ColDirection};
        if (nTab == QoAccountLedger || nTab == QoAccountCashier)
            items << Item{"账页", 2081};
    }
    if (!keepsNoUnits(nTab))
        items << Item{"单位", ColQuantityUnit} << Item{"外币", ColCurrency};
    if (account) {
        items << Item{"辅助核算项", ColAuxModes};
        if (nTab == QoAccountLedger)
            items << Item{"报出科目", ColReportCode} << Item{"数据接口", 2080};
        items << Item{"其他属性", 2082};
    }
    items << Item{"备注", ColNote};
    QStringList lines;
    for (const Item& item : std::as_const(items)) {
        QString text;
        if (!GetCellText(text, db, nTab, item.column, rows))
            CQoset::GetCellText(text, nTab, item.column, true);
        // Fields without text get no line, so the description holds only what is set.
        if (!text.isEmpty())
            lines << QString::fromUtf8(item.caption) + QStringLiteral("：") + text;
    }
    return lines.join(u'\n');
}
