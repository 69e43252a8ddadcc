/*
 * Carries the chart-wide work on accounts: importing rows from a sheet, loading an account with
 * its path, changing many accounts at once, and setting directions and classes over whole code
 * ranges. GetExportColumns and InsertImportedRow are a pair: the first tags each sheet column with
 * its target, the second switches on those tags. The bulk functions lean on account codes being
 * hierarchical, so a code prefix stands for an account with everything below it. ModifyAccounts
 * and AlignSubAccountDirections open a transaction themselves; ApplyFirstLevelDirections and the
 * class functions do not, and just report failure to their caller.
 */
#include "accounts/CCwPrj.h"

#include "accounts/AccountingHooks.h"
#include "codetables/CQodw.h"
#include "codetables/CQosetSql.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/QoDataType.h"

#include <cmath>

namespace {

CQoDbCol sheetColumn(const QString& caption, int target, const QString& hint = QString(), bool optional = true)
{
    // The database name stays empty because the column describes a sheet heading. The tag holds
    // the target, either a record column or one of the QoSheet amounts, and is what
    // InsertImportedRow switches on.
    CQoDbCol column(QString(), caption, QoTypeVarWChar);
    column.tag = target;
    column.width = -1;
    column.optional = optional;
    // The hint lists the accepted values in the import dialog's introduction.
    column.expression = hint;
    return column;
}

QString invalid(const CQoDbCol& column, const QString& text)
{
    return QStringLiteral("%1“%2”无效！").arg(column.caption, text);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The account sheet

int CCwPrj::GetExportColumns(CQodbs* db, int nTab, CQoDbColArray& out, int)
{
    out.clear();
    out << sheetColumn(GetTerm(QStringLiteral("##code@"), nTab), ColCode)
        << sheetColumn(GetTerm(QStringLiteral("##name@"), nTab), ColName, QString(), false)
        << sheetColumn(QStringLiteral("报出科目"), ColReportCode);
    QList<int> codes;
    QStringList names;
    // The class column appears only for charts that have class names. Its hint lists numbers and
    // then names, as the import takes either: classes 1 and 2 named A and B give "1、2、A、B".
    if (ListAttributeValues(nTab, 1, codes, names) > 0) {
        QStringList texts;
        for (const int code : std::as_const(codes))
            texts << QString::number(code);
        out << sheetColumn(QStringLiteral("类别"), ColAttributes,
                           texts.join(QStringLiteral("、")) + QStringLiteral("、") + names.join(QStringLiteral("、")));
    }
    if (IsAccountType(nTab))
        out << sheetColumn(QStringLiteral("方向"), ColDirection, QStringLiteral("借、贷或1、 - 1"));
    // Which extra columns exist depends on the chart: quantity unit and currency for ledger-like
    // charts, contact data for some subject charts. Charts matching no branch, such as
    // QoAccountSubjects + 1, get none of them.
    if (nTab == QoAccountLedger || nTab == QoAccountCashier || nTab == QoAccountGroups ||
        nTab >= QoAccountSubjects + 4) {
        out << sheetColumn(QStringLiteral("数量单位"), ColQuantityUnit) << sheetColumn(QStringLiteral("外币币种"), ColCurrency);
    } else if (nTab == QoAccountSubjects) {
        out << sheetColumn(QStringLiteral("负责人"), ColManager) << sheetColumn(QStringLiteral("电话"), ColTel);
    } else if (nTab == QoAccountSubjects + 2 || nTab == QoAccountSubjects + 3) {
        out << sheetColumn(QStringLiteral("负责人"), ColManager) << sheetColumn(QStringLiteral("电话"), ColTel)
            << sheetColumn(QStringLiteral("住址"), ColAddress);
    }
    if (IsLinkedToAccounting(nTab)) {
        // For linked charts the ColTel column holds the code of the linked account, and for the
        // budget ColAddress holds that of the source account, whatever their names suggest.
        out << sheetColumn(GetLinkColumnTitle(nTab) + QStringLiteral("科目"), ColTel, QStringLiteral("使用科目代码"));
        if (nTab == QoAccountBudget)
            out << sheetColumn(QStringLiteral("指标来源科目"), ColAddress, QStringLiteral("使用科目代码"));
    }
    out << sheetColumn(QStringLiteral("备注"), ColNote);
    // Amount columns are offered only while they can still be opening balances: the chart has
    // balances, the unit is a leaf, the right is there, the books are in their start year and no
    // month is closed.
    if (SetClass().HasBalances(nTab) && CheckLeafUnit(GetUnit(), db) && SetClass().CheckRight(nTab, u'Y', false) &&
        GetCurrentYear() == GetStartYear() && GetClosedMonth() < 1) {
        const bool amountsOnly = nTab == QoAccountProject || nTab == QoAccountBudget ||
                                 (nTab >= QoAccountSubjects && nTab <= QoAccountSubjects + 3);
        if (!amountsOnly)
            out << sheetColumn(QStringLiteral("数量"), QoSheetQuantity) << sheetColumn(QStringLiteral("外币"), QoSheetForeign);
        out << sheetColumn(QStringLiteral("金额"), QoSheetAmount);
    }
    return int(out.size());
}

// Converts the cells of one sheet row into this record, inserts it and then passes on its opening
// balance. A cell that can't be read stops the row with an error text on the connection before
// anything is written. Amounts are kept in local variables because they aren't columns of the
// account.
int CCwPrj::InsertImportedRow(CQodbs* db, int nTab, CQoImportSheet& sheet, const QString&, const QString&, int)
{
    double amount = 0;
    double quantity = 0;
    double foreign = 0;
    for (const CQoDbCol& column : std::as_const(sheet.columns)) {
        const QString text = sheet.CellText(column).trimmed();
        switch (column.tag) {
        case ColDirection:
            // An empty direction counts as debit, so a sheet may leave it out.
            if (text.isEmpty() || text == QStringLiteral("借")) {
                SetInt(ColDirection, 1);
            } else if (text == QStringLiteral("贷")) {
                SetInt(ColDirection, -1);
            } else if (IsNumberText(text, -1, -1)) {
                // Only the sign matters, with a small tolerance around zero: "0" and "1" become 1,
                // "-1" and "-5" become -1.
                SetInt(ColDirection, text.toDouble() > -0.0000001 ? 1 : -1);
            } else {
                db->SetErrorText(invalid(column, text));
                return 0;
            }
            break;
        case ColAttributes: {
            // The class goes to its position; the cell never stays in the attribute text.
            GetStr(ColAttributes).clear();
            int accountClass = 0;
            // Only an unsigned whole number is taken as a class number; other text is looked up as
            // a name. The class fills a single digit of the attributes, so "12" is refused, as is
            // a digit without a class name. An empty cell gives class 0.
            if (!text.isEmpty() && IsNumberText(text, -1, 0) && !text.startsWith(u'-') && !text.startsWith(u'+')) {
                accountClass = text.toInt();
                if (accountClass > 9 || GetAttributeName(nTab, 1, accountClass).isEmpty()) {
                    db->SetErrorText(invalid(column, text));
                    return 0;
                }
            } else if (!text.isEmpty()) {
                accountClass = FindAccountClassByName(text, nTab);
            }
            SetAttribute(1, accountClass);
            break;
        }
        case ColQuantityUnit:
            if (!text.isEmpty()) {
                // A unit in the sheet also switches on attribute 6, which is tested below before a
                // quantity is saved. Attribute 7 does the same for the currency and the foreign
                // amount.
                SetAttribute(6, 1);
                GetStr(ColQuantityUnit) = text.left(GetColumnWidth(ColQuantityUnit));
            }
            break;
        case ColCurrency:
            if (!text.isEmpty()) {
                SetAttribute(7, 1);
                GetStr(ColCurrency) = text.left(GetColumnWidth(ColCurrency));
            }
            break;
        case QoSheetQuantity:
        case QoSheetForeign:
        case QoSheetAmount: {
            QString number = text;
            // Thousands separators are dropped first, so "1,234.50" is read as 1234.50. The error
            // message still quotes the cell as typed.
            number.remove(u',');
            if (!number.isEmpty() && (!IsNumberText(number, -1, -1) || number == QLatin1String("-") ||
                                      number == QLatin1String("+") || number == QLatin1String("."))) {
                db->SetErrorText(invalid(column, text));
                return 0;
            }
            const double value = number.isEmpty() ? 0.0 : number.toDouble();
            (column.tag == QoSheetQuantity ? quantity : column.tag == QoSheetForeign ? foreign : amount) = value;
            break;
        }
        // Code, name, remark and other plain columns need no conversion here; they stay as the
        // record holds them.
        default: break;
        }
    }
    // The account goes in before its balance, because the calls below identify it by unit and
    // code.
    if (!InsertQuiet(db, nTab))
        return 0;
    const auto zero = [](double v) { return std::fabs(v) < 1e-7; };
    if (zero(amount) && zero(quantity) && zero(foreign))
        return 1;
    if (nTab == QoAccountLedger || nTab == QoAccountCashier) {
        // An account with attribute 0 set or with auxiliary groups gets no opening balance from
        // the sheet. That is not an error: the account itself has been imported.
        if (GetAttribute(0) != 0 || CountAuxiliaryGroups() > 0)
            return 1;
        if (!GetAttribute(6))
            quantity = 0;
        if (!GetAttribute(7))
            foreign = 0;
        // Checked again because the two lines above may have cleared the only value: quantity 5 on
        // an account without attribute 6 leaves nothing to save.
        if (zero(amount) && zero(quantity) && zero(foreign))
            return 1;
        return GetLedgerServices().SaveOpeningBalance(db, nTab, GetUnit(), GetCode(), GetInt(ColDirection), amount,
                                                      quantity, foreign)
                   ? 1
                   : 0;
    }
    // The balances of payable and receivable units belong to the module that keeps them.
    if (nTab == QoAccountSubjects + 2 || nTab == QoAccountSubjects + 3)
        return GetLedgerServices().NotifyOpeningBalanceChange(nTab, GetInt(ColDirection), GetUnit(), GetCode(), QString(),
                                                              amount)
                   ? 1
                   : 0;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The account with its path

int CCwPrj::LoadAccountPath(CQodbs* db, int nTab, const QString& unit, const QString& code, bool buildPath,
                            int* ancestors)
{
    // The result describes the account's place in the tree: 0 for not found or a failed query, 1
    // for an account without sub-accounts, 2 for one direct child, 3 for several. The optional
    // ancestors count stays 0 unless the account is found.
    if (ancestors)
        *ancestors = 0;
    if (code.isEmpty()) {
        InitSchema();
        SetInt(ColDirection, 1);
        return 0;
    }
    QList<CQords> rows;
    // One query fetches the ancestors, the account and all its descendants. Sorted by code, a
    // prefix comes before the longer codes that start with it, so the rows arrive in exactly that
    // order.
    const QString where = QStringLiteral("Where (") + MakeLikeCondition(QStringLiteral("KNO"), code) + QStringLiteral(" Or ") +
                          QosetPrefixesCondition(QStringLiteral("KNO"), code, true) + u')' + CQordsSql::GetUnitWhereExact(*this, nTab, 2, &unit) +
                          QStringLiteral(" Order By KNO");
    CQoPrj finder;
    if (CQordsSql::Select(finder, db, nTab, where, &rows) < 0)
        return 0;
    // From here a miss leaves an otherwise fresh record that still carries the requested code. A
    // failed query has returned earlier and leaves the record as it was.
    InitSchema();
    SetCode(code);
    if (rows.isEmpty()) {
        SetInt(ColDirection, 1);
        return 0;
    }
    QStringList path;
    int own = -1;
    for (int i = 0; i < rows.size(); ++i) {
        path << rows.at(i).GetName();
        if (rows.at(i).GetCode() == code) {
            own = i;
            break;
        }
    }
    if (own < 0) {
        SetCode(code);
        return 0;
    }
    // Rows before the account are its ancestors, so its index is their number: with 1002, 100201
    // and 10020101 loaded, 10020101 sits at index 2.
    if (ancestors)
        *ancestors = own;
    Copy(rows.at(own));
    // The name is replaced by the joined path, such as "A/B/C". A record loaded this way is for
    // showing; saving it would store the path as the account's name.
    if (buildPath)
        SetName(path.join(u'/'));
    if (own + 1 >= rows.size())
        return 1;
    // The row right after the account is its first direct child, and siblings are recognised by
    // equal code length. After 1002 the rows 100201, 10020101, 100202 bring length 6 back and give
    // 3; without 100202 the result is 2.
    const qsizetype childLength = rows.at(own + 1).GetCode().size();
    for (int i = own + 2; i < rows.size(); ++i) {
        if (rows.at(i).GetCode().size() == childLength)
            return 3;
    }
    return 2;
}

// ---------------------------------------------------------------------------------------------
// Directions

int ModifyAccounts(CQodbs* db, int nTab, const QString& unit, const QStringList& codes, const QoAccountsChange& change)
{
    // The accounts and the log line form one transaction. Each early return leaves before Commit,
    // so one missing account stops the whole batch.
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // The log line goes through the list class of the first account, as the chart writes it.
    CCwPrj first;
    bool atFirst = true;
    for (const QString& code : codes) {
        CCwPrj account;
        const int found = account.FindByUnitCode(db, nTab, unit, code, 0);
        if (found < 0)
            return 0;
        if (found == 0) {
            db->SetErrorText(QStringLiteral("科目%1不存在").arg(code));
            return 0;
        }
        if (atFirst)
            first = account;
        atFirst = false;
        // The untouched copy must be taken before the changes below, as ModifyQuiet needs the
        // former state beside the new one.
        CCwPrj old(account);
        // Each part of the change has its own value for "leave as is": 0 for the direction, a
        // negative number for an attribute, 2 for an auxiliary mode and "?" for the texts. An
        // empty text is a real change and clears the column.
        if (change.direction != 0)
            account.GetLong(CQoPrj::ColDirection) = change.direction;
        for (int p = 0; p < change.attributes.size(); ++p) {
            if (change.attributes.at(p) >= 0)
                account.SetAttribute(p, change.attributes.at(p));
        }
        for (int g = 0; g < change.auxModes.size() && g < kQoAuxGroups; ++g) {
            if (change.auxModes.at(g) != 2)
                account.SetAuxiliaryMode(g, change.auxModes.at(g));
        }
        if (change.quantityUnit != QLatin1String("?"))
            account.GetStr(CQoPrj::ColQuantityUnit) = change.quantityUnit;
        if (change.currency != QLatin1String("?"))
            account.GetStr(CQoPrj::ColCurrency) = change.currency;
        if (change.columns != QLatin1String("?"))
            account.GetStr(CQoPrj::ColColumns) = change.columns;
        if (account.ModifyQuiet(db, nTab, old) <= 0)
            return 0;
    }
    if (!QoListClassOf(first).WriteLog(db, nTab, u'W', QStringLiteral("成批修改%1的科目属性").arg(codes.join(u';'))))
        return 0;
    return trans.Commit() ? 1 : 0;
}

// Gives the accounts below each first-level account that account's direction, within its unit.
// Returns the number of accounts changed, or -1 as soon as a statement fails; updates already run
// are then left to the caller's transaction.
int ApplyFirstLevelDirections(CQodbs* db, int nTab)
{
    QList<CQords> firsts;
    CQoPrj finder;
    if (CQordsSql::Select(finder, db, nTab, QStringLiteral("Where FNO=''"), &firsts) < 0)
        return -1;
    int changed = 0;
    for (const CQords& row : std::as_const(firsts)) {
        const CQoPrj a(row);
        const int f = a.GetInt(CQoPrj::ColDirection);
        const QString unit = a.GetUnit();
        // F<>%2 keeps accounts that already agree out of the count: under 1001 with direction 1,
        // 100101 at -1 is changed and counted, 100102 at 1 is not. The last three texts go in
        // through one arg call, so a percent sign inside them isn't taken for a placeholder.
        const QString sql = QStringLiteral("Update %1 Set F=%2 Where F<>%2 And KNO<>%3 And %4%5")
                                .arg(a.GetTableName(nTab))
                                .arg(f)
                                .arg(QuoteText(a.GetCode()), MakeLikeCondition(QStringLiteral("KNO"), a.GetCode()),
                                     CQordsSql::GetUnitWhereLike(a, nTab, 2, &unit));
        if (!db->Execute(sql))
            return -1;
        changed += db->GetRowsAffected();
    }
    return changed;
}

int AlignSubAccountDirections(CQodbs* db, int nTab, CQoQuestion& question, int& changed)
{
    changed = 0;
    // Works in two calls. Without consent it only raises the question and returns 0, so 0 can also
    // mean that an answer is pending; once consent is granted, the repeated call does the work.
    if (!question.IsGranted(kAlignDirectionsConsent)) {
        const bool units = db->CountRecords(CQodw().GetTableName(1), QString(), QString()) > 0;
        question.Raise(QStringLiteral("真的要将") + (units ? QStringLiteral("所有单位的") : QString())
                           + QStringLiteral("全部明细科目的方向和它的一级科目方向保持一致吗？"),
                       kAlignDirectionsConsent);
        return 0;
    }
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    const int n = ApplyFirstLevelDirections(db, nTab);
    if (n < 0 || !trans.Commit())
        return 0;
    // Set only after the commit, so a failed run still reports 0 changed accounts.
    changed = n;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Classes of an imported chart

int SetAccountClassByPrefix(CQodbs* db, int accountClass, const QString& prefix, int direction)
{
    // The class is the second character of LB. The statement keeps the first character, puts the
    // class in and appends the rest from the third on: "1050" with class 3 becomes "1350". The
    // added '0' supplies a first character when LB is empty, giving "03". The class must be a
    // single digit, or the later attributes would shift.
    QString sql = QStringLiteral("Update %1 Set LB=\a+(\bLeft(LB\a+\b'0',1)\a+\b'%2'\a+\b\aMid\b(LB,3,20)\a+)\b")
                      .arg(CQoPrj().GetTableName(QoAccountLedger))
                      .arg(accountClass);
    // Direction 0 leaves F alone. The condition names only the code prefix, so the update reaches
    // the matching accounts of every unit in the ledger table.
    if (direction != 0)
        sql += QStringLiteral(",F=%1").arg(direction);
    sql += QStringLiteral(" Where ") + MakeLikeCondition(QStringLiteral("KNO"), prefix);
    return db->Execute(sql) ? 1 : 0;
}

// Each row's code serves as a prefix, so its sub-accounts get the class too. An empty list
// succeeds without doing anything.
int SetAccountClassOfRows(CQodbs* db, const QList<CQords>& rows, int accountClass, int direction)
{
    for (const CQords& row : rows) {
        if (!SetAccountClassByPrefix(db, accountClass, row.GetCode(), direction))
            return 0;
    }
    return 1;
}

// Recognises the kind of chart by telltale names of first-level accounts, then gives classes to
// whole ranges by their first digit. The order matters: broad updates come first and narrower ones
// then correct single accounts within them. Without setDirections both sides are 0 and only the
// classes change. Returns 0 when a query or update fails, otherwise 1, even if little was
// recognised.
int FindStandardAccounts(CQodbs* db, bool setDirections)
{
    const int credit = setDirections ? -1 : 0;
    const int debit = setDirections ? 1 : 0;
    CQoPrj finder;
    QList<CQords> rows;
    // The first-level accounts the condition finds; -1 on a failed query.
    const auto find = [&](const QString& condition) {
        rows.clear();
        return CQordsSql::Select(finder, db, QoAccountLedger, QStringLiteral("Where FNO='' And ") + condition + QStringLiteral(" Order By KNO"),
                                 &rows);
    };
    // Reads the first row, so it may be called only after a find that returned more than 0. It
    // yields one digit: "4001" gives "4".
    const auto prefix = [&] { return rows.first().GetCode().left(1); };
    const auto like = [](const char* word) { return QStringLiteral("NA Like '\a*\b%1\a*\b'").arg(QString::fromUtf8(word)); };

    // Codes compare as text, so KNO<'2' covers those starting with 1. These accounts reduce
    // assets: they stay in class 0 but stand on the credit side.
    int n = find(QStringLiteral("KNO<'2' And (NA='累计折旧' Or NA='累计摊销' Or ") + like("准备") + QStringLiteral(" Or ") +
                 like("进销差价") + u')');
    if (n < 0 || (n > 0 && !SetAccountClassOfRows(db, rows, 0, credit)))
        return 0;
    if (!SetAccountClassByPrefix(db, 1, QStringLiteral("2"), credit))
        return 0;
    // Capital or profit accounts mark a business chart, which is finished inside the next block.
    // If the first hit is 4001, everything under 4 becomes class 3.
    n = find(QStringLiteral("KNO>'2' And (NA='股本' Or ") + like("资本") + QStringLiteral(" Or ") + like("股本") +
             QStringLiteral(" Or NA='盈余公积' Or NA='本年利润' Or NA='利润分配')"));
    if (n < 0)
        return 0;
    if (n > 0) {
        if (!SetAccountClassByPrefix(db, 3, prefix(), credit))
            return 0;
        n = find(QStringLiteral("KNO>'2' And (NA Like '\a*\b生产\a*\b成本\a*\b' Or NA='制造费用')"));
        if (n < 0 || (n > 0 && !SetAccountClassByPrefix(db, 4, prefix(), debit)))
            return 0;
        n = find(QStringLiteral("KNO>'3' And (") + like("收入") + QStringLiteral(" Or ") + like("管理费用") + u')');
        if (n <= 0)
            return n < 0 ? 0 : 1;
        const QString income = prefix();
        // The whole digit is first set to debit, and the income accounts found next are turned
        // back to credit. Swapped, this update would overwrite their direction.
        if (!SetAccountClassByPrefix(db, 5, income, debit))
            return 0;
        n = find(QStringLiteral("\aMid\b(KNO,1,1)=") + QuoteText(income) + QStringLiteral(" And (") + like("收入") +
                 QStringLiteral(" Or ") + like("收益") + u')');
        if (n < 0 || (n > 0 && !SetAccountClassOfRows(db, rows, 5, credit)))
            return 0;
        return 1;
    }
    n = find(QStringLiteral("KNO>'2' And (NA In ('资金结存','累计盈余') Or ") + like("预算收入") + u')');
    if (n < 0)
        return 0;
    struct Step {
        QString condition;
        int accountClass;
        int direction;
    };
    QList<Step> steps;
    // More than three hits select the six-step government scheme with its separate budget classes;
    // fewer select the simpler three-step one.
    if (n > 3) {
        steps = {{QStringLiteral("KNO>'2' And (NA In ('累计盈余','专用基金') Or ") + like("本期盈余") + u')', 3, credit},
                 {QStringLiteral("KNO>'2' And NA In ('财政拨款收入','事业收入','上级补助收入')"), 5, credit},
                 {QStringLiteral("KNO>'2' And NA In ('业务活动费用','单位管理费用','经营费用')"), 6, debit},
                 {QStringLiteral("KNO>'2' And ") + like("预算收入"), 7, credit},
                 {QStringLiteral("KNO>'2' And NA In ('行政支出','事业支出','教育支出')"), 8, debit},
                 {QStringLiteral("KNO>'2' And NA In ('资金结存','财政拨款结转','财政拨款结余')"), 9, credit}};
    } else {
        steps = {{QStringLiteral("KNO>'2' And (") + like("基金") + QStringLiteral(" Or ") + like("结余") + u')', 3, credit},
                 {QStringLiteral("KNO>'3' And (") + like("拨入") + QStringLiteral(" Or ") + like("收入") + QStringLiteral(" Or ") +
                      like("附属单位缴款") + u')',
                  5, credit},
                 {QStringLiteral("KNO>'3' And (") + like("拨出") + QStringLiteral(" Or ") + like("支出") + u')', 6, debit}};
    }
    // A step without a match is passed over. Otherwise the first match decides for its whole
    // digit: 资金结存 at 8001 puts everything under 8 into class 9.
    for (const Step& step : std::as_const(steps)) {
        n = find(step.condition);
        if (n < 0 || (n > 0 && !SetAccountClassByPrefix(db, step.accountClass, prefix(), step.direction)))
            return 0;
    }
    // 资金结存 keeps the debit side of the government chart although its budget-balance
    // neighbours are credit accounts.
    if (steps.size() == 6) {
        if (find(QStringLiteral("NA='资金结存'")) < 0)
            return 0;
        if (setDirections) {
            for (const CQords& row : std::as_const(rows)) {
                // Runs after the steps because the last one has just set this digit to credit.
                // Only F is corrected, for the account and its sub-accounts; the class stays 9.
                if (!db->Execute(QStringLiteral("Update %1 Set F=1 Where ").arg(finder.GetTableName(QoAccountLedger)) +
                                 MakeLikeCondition(QStringLiteral("KNO"), row.GetCode())))
                    return 0;
            }
        }
    }
    return 1;
}

int MapAccountTypeToIndex(int nTab)
{
    switch (nTab) {
    case QoAccountCashier: return 1;
    case QoAccountProject: return 5;
    case QoAccountBudget: return 6;
    // The charts not named above, the ledger among them, share index 0, so 0 doesn't signal an
    // unknown chart.
    default: return 0;
    }
}
