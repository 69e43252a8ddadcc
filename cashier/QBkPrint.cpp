/*
 * Describes the bank form of fund request bills and prints a bill on it. The default fields refer
 * to variables by names beginning with "#", and SetRequestPrintVariables supplies values under the
 * same names, so a name changed in one place must change in the other. An overlay print loads the
 * bill, adds the earlier approved amounts, lets the form printing call back for the variables, and
 * counts the print last, once it has succeeded.
 */
#include "cashier/QBkPrint.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "cashier/BillPrint.h"
#include "cashier/QBkBill.h"
#include "cashier/YsBank.h"
#include "foundation/util/ChineseCapital.h"
#include "foundation/util/NumberText.h"
#include "shell/SysTab.h"
#include "vouchers/CwpzDoc.h"

namespace {

// The lookup's result is not examined, so a code that finds no account does not stop the print.
CYsBank fundAccount(CQodbs* db, const QString& unit, const QString& code)
{
    CYsBank account;
    FindRequestFundAccount(db, unit, code, account);
    return account;
}

// The subject of the auxiliary group with the code, of the unit; a reset record without one.
CQoPrj auxiliarySubject(CQodbs* db, int group, const QString& unit, const QString& code)
{
    CQoPrj subject;
    // A negative group or an empty code never reaches the database. Assigning a new record clears
    // whatever an unsuccessful lookup may have left in it.
    if (group < 0 || code.isEmpty() || subject.FindByUnitCode(db, QoAccountSubjects + group, unit, code, 0) != 1)
        subject = CQoPrj();
    return subject;
}


// One row of the default layout. The content may mix plain text with several variables, as the
// date does with year, month and day.
struct RequestField {
    const char16_t* name;
    const char16_t* content;
    const char16_t* position;
};

// Fields with an empty position are offered for placing only (mark 2 after the three 0x08).
const RequestField kPlaced[] = {
    {u"申请单位", u"#sdwna", u"50 95 16 400 0 0 宋体"},
    {u"申请日期", u"#yy年#mm月#dd日", u"485 95 14 400 0 0 宋体"},
    {u"单号", u"#dh", u"1310 95 14 400 0 0 宋体"},
    {u"项目名称", u"#xmna", u"130 205 17 400 0 0 宋体"},
    {u"资金类型", u"#zjlxna", u"520 205 17 400 0 0 宋体"},
    {u"文号", u"#whna", u"910 205 17 400 0 0 宋体"},
    {u"付款银行账户名", u"#fhmna", u"130 310 17 400 0 0 宋体"},
    {u"付方开户行", u"#fkhna", u"520 310 17 400 0 0 宋体"},
    {u"付方账号", u"#fzhho", u"910 310 17 400 0 0 宋体"},
    {u"收款单位银行账户名", u"#shmna", u"130 410 17 400 0 0 宋体"},
    {u"收方开户行", u"#skhna", u"520 410 17 400 0 0 宋体"},
    {u"收方账号", u"#szhho", u"910 410 17 400 0 0 宋体"},
    {u"资金级次", u"#zjjcna", u"30 710 17 400 0 0 宋体"},
    {u"申请金额(小写不要小数点)\b\b\b600", u"#nje0", u"400 710 17 400 5200 0 宋体"},
    {u"核定金额(小写不要小数点)\b\b\b600", u"#nje1", u"800 710 17 400 5200 0 宋体"},
    {u"累计核定金额(小写不要小数点)\b\b\b600", u"#nje2", u"1200 710 17 400 5200 0 宋体"},
    {u"大写核定金额", u"#JE1", u"200 910 20 400 0 0 宋体"},
    {u"摘要", u"#zyao", u"80 1110 16 400 0 0 宋体"},
    {u"单位主管\b\b\b2", u"#zg", u""},
    {u"会计主管\b\b\b2", u"#kj", u""},
    {u"开单人\b\b\b2", u"#kdna", u""},
    {u"业务审核人", u"#ywshna", u"500 1410 16 400 0 0 宋体"},
    {u"支付核准人", u"#zfshna", u"700 1410 16 400 0 0 宋体"},
    {u"审批领导", u"#spldna", u"900 1410 16 400 0 0 宋体"},
    {u"申请单位电话", u"#sdwtel", u"1100 1510 16 400 0 0 宋体"},
};

} // namespace

// Appends one entry to each of the three parallel lists and returns the number of pages added.
int CQBkPrint::GetDefaultPages(QStringList& lists, QStringList& names, QStringList& numbers)
{
    lists << QString::number(kTemplateKey);
    names << QStringLiteral("拨款申请单");
    numbers << QStringLiteral("1900 1016");
    return 1;
}

// Adds to lists that may already hold entries and returns only the number added: 25 from the table
// and 12 amounts, 37 in all. Names, contents and numbers must grow together, since an entry is
// matched by its index.
int CQBkPrint::GetDefaultFields(int, QStringList& names, QStringList& contents, QStringList& numbers)
{
    const qsizetype before = names.size();
    for (const RequestField& f : kPlaced) {
        names << QString::fromUtf16(f.name);
        contents << QString::fromUtf16(f.content);
        numbers << QString::fromUtf16(f.position);
    }
    // The requested, approved and accumulated approved amounts in each of the four forms.
    const char16_t* prefixes[] = {u"申请", u"核定", u"累计核定"};
    const char16_t* forms[][2] = {{u"金额(小写)", u"#je"},
                                  {u"金额(大写)", u"#JE"},
                                  {u"金额(填空式大写)", u"#AJE"},
                                  {u"金额(小写不要小数点)", u"#nje"}};
    // The index i becomes the variable's suffix: i = 1 with the second form gives the name
    // 核定金额(大写) and the content #JE1. The empty position leaves these fields unplaced, even where
    // the table above already places the same variable.
    for (int i = 0; i < 3; ++i) {
        for (const auto& form : forms) {
            names << QString::fromUtf16(prefixes[i]) + QString::fromUtf16(form[0]) + QStringLiteral("\b\b\b2");
            contents << QString::fromUtf16(form[1]) + QString::number(i);
            numbers << QString();
        }
    }
    return int(names.size() - before);
}

QString CQBkPrint::GetKindCode(QString& code)
{
    code = QStringLiteral("50");
    return code;
}

bool OverlayPrintFundRequest(CQodbs* db, const QString& unit, const QString& period, const QString& number)
{
    CQBkBill bill;
    // Exactly one bill must be found; any other result ends before something is printed.
    if (bill.SelectBill(db, unit, period, number) != 1)
        return false;
    // The sum covers the earlier bills only, so this bill's own amount is added: 300 here and 500
    // before print as 800.
    const double accumulated = bill.GetDouble(CQBkBill::ColApproved) + bill.SumApprovedBefore(db);
    if (!PrintFundRequestForm(
            db, [&](CQoPrint& print) { SetRequestPrintVariables(print, bill, accumulated, db); },
            QStringLiteral("请拨单№%1").arg(number)))
        return false;
    // Reached only after a successful print. Its result is passed on, so false can also mean that
    // the count was not written.
    return CQBkBill::CountOverlayPrint(db, unit, period, number);
}

// Sets the variables from the bill and from lookups in db. The accumulated amount comes from the
// caller, so no summing happens here.
void SetRequestPrintVariables(CQoPrint& print, const CQBkBill& bill, double accumulated, CQodbs* db)
{
    const QString unit = bill.GetUnit();
    const QString date = bill.GetStr(CQBkBill::ColDate);
    print.AddVariable(QStringLiteral("#dh"), bill.GetStr(CQBkBill::ColNumber));
    // The date is cut by position: 20240315 gives 2024, 03 and 15.
    print.AddVariable(QStringLiteral("#yy"), date.left(4));
    print.AddVariable(QStringLiteral("#mm"), date.mid(4, 2));
    print.AddVariable(QStringLiteral("#dd"), date.mid(6, 2));
    // Without a current data file both names are still set, as empty texts.
    const CQords* dataFile = GetCurrentDataFile();
    print.AddVariable(QStringLiteral("#zg"), dataFile ? dataFile->GetStr(CSysTab::ColMaster) : QString());
    print.AddVariable(QStringLiteral("#kj"), dataFile ? dataFile->GetStr(CSysTab::ColManager) : QString());
    // Relies on the maker's column being followed by the three step columns in the order review,
    // payment, leader.
    const char* const signers[] = {"#kdna", "#ywshna", "#zfshna", "#spldna"};
    for (int i = 0; i < 4; ++i)
        print.AddVariable(QString::fromLatin1(signers[i]),
                          CCwpzDoc::LookupOperatorName(bill.GetStr(CQBkBill::ColMaker + i), db));
    const char* const groups[] = {"#xmna", "#zjlxna", "#whna", "#zjjcna"};
    for (int i = 0; i < 4; ++i) {
        // Four consecutive parameters tell which auxiliary group holds each item; a parameter
        // yielding group 3 reads the column ColAux0 + 3. A negative group gives an empty code and
        // so the name of a reset record.
        const int group = GetRequestAuxiliaryGroup(db, QoParamRequestItemGroup + i);
        const QString code = group >= 0 ? bill.GetStr(CQBkBill::ColAux0 + group) : QString();
        print.AddVariable(QString::fromLatin1(groups[i]), auxiliarySubject(db, group, unit, code).GetName());
    }
    // The applicant is fixed to group 2, the column that saving compares with the payee account's
    // owner.
    const CQoPrj applicant = auxiliarySubject(db, 2, unit, bill.GetStr(CQBkBill::ColAux0 + 2));
    print.AddVariable(QStringLiteral("#sdwna"), applicant.GetName());
    print.AddVariable(QStringLiteral("#sdwtel"), applicant.GetStr(CQoPrj::ColTel));
    for (int side = 0; side < 2; ++side) {
        // The prefix completes the names: "#f" with "hmna" is the payer's holder, "#s" with "hmna"
        // the payee's. The "hzna" pair is set although no default field uses it.
        const QString prefix = side == 0 ? QStringLiteral("#f") : QStringLiteral("#s");
        const CYsBank account = fundAccount(db, unit, bill.GetStr(CQBkBill::ColOwnAccount + side));
        print.AddVariable(prefix + QStringLiteral("hmna"), account.GetStr(CYsBank::ColHolder));
        print.AddVariable(prefix + QStringLiteral("zhho"), account.GetStr(CYsBank::ColAccountNo));
        print.AddVariable(prefix + QStringLiteral("khna"), account.GetStr(CYsBank::ColBranch));
        print.AddVariable(prefix + QStringLiteral("hzna"), account.GetStr(CYsBank::ColAddress));
    }
    print.AddVariable(QStringLiteral("#zyao"), bill.GetStr(CQBkBill::ColSummary));
    // The order gives the suffixes 0, 1 and 2 and must match the requested, approved and
    // accumulated prefixes of the default fields.
    const double amounts[] = {bill.GetDouble(CQBkBill::ColRequested), bill.GetDouble(CQBkBill::ColApproved), accumulated};
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i);
        // The names differ by case alone: #je1 is the amount in figures, #JE1 the one in Chinese
        // capitals.
        print.AddVariable(QStringLiteral("#je") + n, FormatNumberPrefixed(0, 2, 2, true, QStringLiteral("￥"), amounts[i]));
        print.AddVariable(QStringLiteral("#JE") + n, AmountToChineseCapital(amounts[i]));
        print.AddVariable(QStringLiteral("#nje") + n, AmountToDigitText(amounts[i], true, true));
        print.AddVariable(QStringLiteral("#AJE") + n, AmountToCapitalColumns(amounts[i]));
    }
}
