#include "cashier/BillPrint.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "cashier/BillKinds.h"
#include "cashier/BkBill.h"
#include "cashier/BkPrint.h"
#include "cashier/QBkPrint.h"
#include "cashier/YsBank.h"
#include "cashier/YsMoney.h"
#include "cashier/ZpPrint.h"
#include "controls/app/CommandIds.h"
#include "controls/app/KelApp.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/ChineseCapital.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "shell/SysTab.h"
#include "views/VrlCardDoc.h"
#include "vouchers/CwpzDoc.h"

#include <QPrinter>

#include <memory>

namespace {

QoBillPrinterSetup& printerSetup()
{
    static QoBillPrinterSetup setup;
    return setup;
}

// A bank form sent to the current printer (or where a test's setup sends it).
template <class Form>
class BillFormJob : public Form {
public:
    using Form::Form;

    // Printed without the dialog; true when the printer took the page.
    bool PrintDirect() { return this->Print(QoCmd::PrintDirect) > 0; }

protected:
    void PreparePrinter(QPrinter& printer) override
    {
        Form::PreparePrinter(printer);
        if (printerSetup())
            printerSetup()(printer);
    }
};

// The fund account of the unit and code; a reset record when there is none.
CYsBank fundAccount(CQodbs* db, const QString& unit, const QString& code)
{
    CYsBank account;
    if (code.isEmpty() || account.FindByUnitCode(db, 0, unit, code, 0) != 1)
        account = CYsBank();
    return account;
}

// The four texts of an account, under the prefix "#f" (own) or "#s" (party).
void addAccountVariables(CQoPrint& print, const QString& prefix, const CYsBank& account)
{
    print.AddVariable(prefix + QStringLiteral("hmna"), account.GetStr(CYsBank::ColHolder));
    print.AddVariable(prefix + QStringLiteral("zhho"), account.GetStr(CYsBank::ColAccountNo));
    print.AddVariable(prefix + QStringLiteral("khna"), account.GetStr(CYsBank::ColBranch));
    print.AddVariable(prefix + QStringLiteral("hzna"), account.GetStr(CYsBank::ColAddress));
}

// The money of a cash deposit slip's notes as digits down to the fen, nothing for none.
QString noteDigits(double yuan)
{
    return AmountToDigitText(yuan, false, false);
}

// The note breakdown: per face value its count, money, digits and digits without jiao and fen,
// then the totals of the coins and the jiao notes and the count of all. The fields take the
// values in the order they were added, so these come after the longer names they begin
// ("#sh" of "#shmna", "#nj" of "#nje").
void addNoteVariables(CQoPrint& print, const QString& breakdown)
{
    const QList<int> faces = FillCashDenominations();
    QList<int> counts;
    ParseDenominationCounts(breakdown, counts);
    for (const QChar letter : {u's', u'e', u'n', u'q'}) {
        for (qsizetype i = 0; i < faces.size(); ++i) {
            const int count = counts.value(i);
            const double yuan = count * faces.at(i) / 100.0;
            QString value;
            switch (letter.unicode()) {
            case u's': value = IntToText(count); break;
            case u'e': value = FormatNumberPrefixed(0, 2, 2, false, QString(), yuan); break;
            case u'n': value = noteDigits(yuan); break;
            default:
                // The yuan digits: the jiao and fen places are the form's own.
                value = noteDigits(yuan);
                if (value.size() >= 2)
                    value.chop(2);
                break;
            }
            print.AddVariable(CashNoteVariable(letter, faces.at(i)), value);
        }
    }
    const struct {
        const char16_t* suffix;
        int decade;
    } totals[] = {{u"f", 1}, {u"j", 10}};
    for (const auto& t : totals) {
        const QString suffix = QString::fromUtf16(t.suffix);
        const double yuan = SumDenominationCounts(counts, t.decade, true);
        print.AddVariable(QStringLiteral("#s") + suffix, IntToText(int(SumDenominationCounts(counts, t.decade, false))));
        print.AddVariable(QStringLiteral("#e") + suffix, FormatNumberPrefixed(0, 2, 2, false, QString(), yuan));
        print.AddVariable(QStringLiteral("#n") + suffix, noteDigits(yuan));
    }
    print.AddVariable(QStringLiteral("#sh"), IntToText(int(SumDenominationCounts(counts, 0, false))));
}

// The form's fields to print, loaded before the print: without any the message is shown and no
// blank sheet goes onto the bank's form.
bool loadPrintedFields(CQoPrint& print, CQodbs* db)
{
    QList<CQoPrintData> loaded;
    print.LoadFields(db, print.List(), GetKelApp()->PrinterName(), loaded);
    for (const CQoPrintData& f : std::as_const(loaded))
        if (f.notPrinted == 0)
            print.fields << f;
    if (!print.fields.isEmpty())
        return true;
    QoShowMessage(QStringLiteral("未定义打印字域！"), QoMsgKind::Error);
    return false;
}

// The item lines of a payment-in slip put into the form at the layout's place: the fields with
// an empty code print once, those with a code below "50" hold the layout (01 lines per slip,
// 02 line spacing, 03 the first line's y), the others print once per line. False after a
// message when the slip cannot be printed.
bool layOutItemLines(CZpPrint& print, CQodbs* db, const QString& unit, const QList<CQords>& rows)
{
    QList<CQoPrintData> loaded;
    const int n = print.LoadFields(db, print.List(), GetKelApp()->PrinterName(), loaded);
    if (n <= 0) {
        QoShowMessage(QStringLiteral("未定义打印字域！"), QoMsgKind::Error);
        return false;
    }
    int perSlip = 4;
    int spacing = 60;
    int firstY = 100;
    QList<CQoPrintData> fixed, lineFields;
    for (const CQoPrintData& f : std::as_const(loaded)) {
        if (f.extraText.isEmpty()) {
            if (f.notPrinted == 0)
                fixed << f;
        } else if (f.extraText < QStringLiteral("50")) {
            const int value = StrToInt(f.content);
            switch (StrToInt(f.extraText)) {
            case 1: perSlip = value; break;
            case 2: spacing = value; break;
            case 3: firstY = value; break;
            default: break;
            }
        } else if (f.notPrinted == 0) {
            lineFields << f;
        }
    }
    if (perSlip < 1) {
        QoShowMessage(QStringLiteral("正文每页行数应大于0！"), QoMsgKind::Error);
        return false;
    }
    if (rows.size() > perSlip) {
        QoShowMessage(QStringLiteral("明细项目数最多只能有%1项！").arg(perSlip), QoMsgKind::Error);
        return false;
    }
    print.fields = fixed;
    // A line's variables elsewhere on the form print empty.
    for (const char16_t* name : {u"#xmno", u"#xmna", u"#xmje", u"#xmnje"})
        print.AddVariable(QString::fromUtf16(name), QString());
    int y = firstY;
    for (const CQords& row : rows) {
        int group = 0;
        while (group < kQoAuxGroups - 1 && row.GetStr(CYsMoney::ColAux0 + group).isEmpty())
            ++group;
        const QString code = row.GetStr(CYsMoney::ColAux0 + group);
        if (code.isEmpty())
            group = 0;
        CQoPrj subject;
        QString name;
        if (!code.isEmpty() && subject.FindByUnitCode(db, QoAccountSubjects + group, unit, code, 0) == 1)
            name = subject.GetName();
        const double amount = row.GetDouble(CYsMoney::ColAmount);
        const QList<QPair<QString, QString>> values = {
            {QStringLiteral("#xmno"), code.mid(1)},
            {QStringLiteral("#xmna"), name},
            {QStringLiteral("#xmje"), FormatNumberPrefixed(0, 2, 2, false, QString(), amount)},
            {QStringLiteral("#xmnje"), AmountToDigitText(amount, false, false)},
        };
        for (CQoPrintData f : std::as_const(lineFields)) {
            for (const auto& v : values)
                f.content.replace(v.first, v.second);
            f.y = y;
            print.fields << f;
        }
        y += spacing;
    }
    return true;
}

// The rows of one bill, of its unit exactly, in line order; the bill receives the first row with
// the amount of all. The count, -1 on failure. (The bill book's own loader takes the units below
// too, as its lists do: unit 01 would print the sum of its bill and unit 0101's of that number.)
int loadBill(CQodbs* db, const QoBillFilter& identity, CYsMoney& bill, QList<CQords>& rows)
{
    rows.clear();
    const int n = CQordsSql::Select(bill, db, 0, BuildBillFilter(identity, 1) + QStringLiteral(" Order By RN"), &rows);
    if (n <= 0)
        return n;
    bill.Copy(rows.first());
    for (int i = 1; i < n; ++i)
        bill.GetDouble(CYsMoney::ColAmount) += rows.at(i).GetDouble(CYsMoney::ColAmount);
    return n;
}

// The maker's and the reviewer's codes and names.
void addOperatorVariables(CQoPrint& print, const CYsMoney& bill, CQodbs* db)
{
    const QString maker = bill.GetStr(CYsMoney::ColMaker);
    const QString reviewer = bill.GetStr(CYsMoney::ColReviewer);
    print.AddVariable(QStringLiteral("#czyno"), maker);
    print.AddVariable(QStringLiteral("#fhyno"), reviewer);
    print.AddVariable(QStringLiteral("#czyna"), CCwpzDoc::LookupOperatorName(maker, db));
    print.AddVariable(QStringLiteral("#fhyna"), CCwpzDoc::LookupOperatorName(reviewer, db));
}

} // namespace

QoBillPrinterSetup SetBillPrinterSetup(QoBillPrinterSetup setup)
{
    return std::exchange(printerSetup(), std::move(setup));
}

int BillTemplateKey(const CYsMoney& bill, CQodbs* db)
{
    const int kind = bill.Kind();
    int b = 0;
    if (kind == 2)
        b = bill.SubKind();
    else if (kind == 4)
        b = StrToInt(fundAccount(db, bill.GetUnit(), bill.GetStr(CYsMoney::ColPartyAccount)).GetStr(CYsBank::ColBank));
    else if (kind != 6)
        b = StrToInt(fundAccount(db, bill.GetUnit(), bill.GetStr(CYsMoney::ColOwnAccount)).GetStr(CYsBank::ColBank));
    return CZpPrint::TemplateKey(kind, b);
}

void SetBillPrintVariables(CQoPrint& print, const CYsMoney& bill, CQodbs* db)
{
    const int kind = bill.Kind();
    const QString unit = bill.GetUnit();
    const QString date = bill.GetStr(CYsMoney::ColDate);
    const QString month = date.mid(4, 2);
    print.AddVariable(QStringLiteral("#yy"), date.left(4));
    print.AddVariable(QStringLiteral("#mm"), month);
    print.AddVariable(QStringLiteral("#dd"), date.mid(6, 2));
    print.AddVariable(QStringLiteral("#YY"), YearToCapital(date.left(4)));
    QString capitalMonth = DatePartToCapital(month, false);
    const int monthValue = StrToInt(month);
    if (monthValue >= 3 && monthValue <= 9
        && GetAccountingParameterInt(QoModuleCashier, QoParamBillCapitalMonth, db) == 1)
        capitalMonth.prepend(QStringLiteral("零"));
    print.AddVariable(QStringLiteral("#MM"), capitalMonth);
    print.AddVariable(QStringLiteral("#DD"), DatePartToCapital(date.mid(6, 2), true));
    print.AddVariable(QStringLiteral("#dh"), bill.GetStr(CYsMoney::ColNumber));
    addAccountVariables(print, QStringLiteral("#f"), fundAccount(db, unit, bill.GetStr(CYsMoney::ColOwnAccount)));
    addAccountVariables(print, QStringLiteral("#s"), fundAccount(db, unit, bill.GetStr(CYsMoney::ColPartyAccount)));
    print.AddVariable(QStringLiteral("#sky"), bill.GetStr(CYsMoney::ColPartyName));
    print.AddVariable(QStringLiteral("#yt"), bill.GetStr(CYsMoney::ColSummary));
    // The payment password goes onto the bank's form only; other kinds keep other texts there.
    const bool password = kind == 0 || kind == 1 || kind == 5;
    print.AddVariable(QStringLiteral("#mima"), password ? bill.GetStr(CYsMoney::ColPassword) : QString());
    QString note = bill.GetStr(CYsMoney::ColNote);
    note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    print.AddVariable(QStringLiteral("#allfjxx"), QString(note).replace(u'\n', QStringLiteral("；")));
    for (int i = 1; i <= 3; ++i)
        print.AddVariable(QStringLiteral("#fjxx%1").arg(i), GetDelimitedField(note, i - 1, u'\n'));
    const CQords* identity = GetCurrentDataFile();
    print.AddVariable(QStringLiteral("#zg"), identity ? identity->GetStr(CSysTab::ColMaster) : QString());
    print.AddVariable(QStringLiteral("#kj"), identity ? identity->GetStr(CSysTab::ColManager) : QString());
    addOperatorVariables(print, bill, db);
    const double amount = bill.GetDouble(CYsMoney::ColAmount);
    print.AddVariable(QStringLiteral("#je"), FormatNumberPrefixed(0, 2, 2, true, QStringLiteral("￥"), amount));
    print.AddVariable(QStringLiteral("#JE"), AmountToChineseCapital(amount));
    print.AddVariable(QStringLiteral("#nje"), AmountToDigitText(amount, true, true));
    print.AddVariable(QStringLiteral("#AJE"), AmountToCapitalColumns(amount));
    if (kind == 4) {
        // The deposited bill's kind, count and number, from line 1 on.
        const QString deposited = bill.GetStr(CYsMoney::ColPassword);
        print.AddVariable(QStringLiteral("#pjzl"), GetDelimitedField(deposited, 1, u'\n'));
        print.AddVariable(QStringLiteral("#pjzs"), GetDelimitedField(deposited, 2, u'\n'));
        print.AddVariable(QStringLiteral("#pjhm"), GetDelimitedField(deposited, 3, u'\n'));
    } else if (kind == 3) {
        addNoteVariables(print, bill.GetStr(CYsMoney::ColNotes));
    }
}

namespace {

// The overlay job of a bill as it is stored (of its own unit), its fields and variables filled:
// what the print sends to the printer and the preview shows. Null after a message when the
// bill is gone or its form has no fields.
std::unique_ptr<BillFormJob<CZpPrint>> billOverlayJob(const QoBillFilter& identity, CYsMoney& bill, CQodbs* db)
{
    QList<CQords> rows;
    if (loadBill(db, identity, bill, rows) <= 0)
        return nullptr;
    const int kind = bill.Kind();
    auto print = std::make_unique<BillFormJob<CZpPrint>>(db, kind, BillTemplateKey(bill, db));
    print->outputTitle =
        GetBillKindCaption(kind, bill.SubKind()) + QStringLiteral("№") + bill.GetStr(CYsMoney::ColNumber);
    SetBillPrintVariables(*print, bill, db);
    if (kind == 6 ? !layOutItemLines(*print, db, bill.GetUnit(), rows) : !loadPrintedFields(*print, db))
        return nullptr;
    return print;
}

} // namespace

bool PreviewBillByTemplate(const CYsMoney& given, CQodbs* db)
{
    CYsMoney bill;
    const auto print = billOverlayJob(given.BillIdentity(), bill, db);
    return print && print->Preview() > 0;
}

bool PrintBillByTemplate(const CYsMoney& given, CQodbs* db)
{
    const QoBillFilter identity = given.BillIdentity();
    CYsMoney bill;
    const auto print = billOverlayJob(identity, bill, db);
    if (!print || !print->PrintDirect())
        return false;
    const int kind = bill.Kind();
    return CountBillPrint(db, identity, 50 + 2 * kind,
                      QStringLiteral("套打") + GetBillKindCaption(kind, bill.SubKind()) + QStringLiteral("№")
                          + bill.GetStr(CYsMoney::ColNumber));
}

int AllocationTemplateKey(const CYsMoney& bill, CQodbs* db)
{
    const int method =
        StrToInt(fundAccount(db, bill.GetUnit(), bill.GetStr(CYsMoney::ColPartyAccount)).GetStr(CYsBank::ColMethod));
    return method >= 0 && method <= 3 ? CBkPrint::kFirstList + method : -1;
}

void SetAllocationPrintVariables(CQoPrint& print, const CYsMoney& bill, CQodbs* db)
{
    const QString unit = bill.GetUnit();
    addOperatorVariables(print, bill, db);
    print.AddVariable(QStringLiteral("#dh"), bill.GetStr(CYsMoney::ColNumber));
    const QString date = bill.GetStr(CYsMoney::ColDate);
    print.AddVariable(QStringLiteral("#yy"), date.left(4));
    print.AddVariable(QStringLiteral("#mm"), date.mid(4, 2));
    print.AddVariable(QStringLiteral("#dd"), date.mid(6, 2));
    print.AddVariable(QStringLiteral("#fdwna"), GetCurrentUnitName());
    addAccountVariables(print, QStringLiteral("#f"), fundAccount(db, unit, bill.GetStr(CYsMoney::ColOwnAccount)));
    addAccountVariables(print, QStringLiteral("#s"), fundAccount(db, unit, bill.GetStr(CYsMoney::ColPartyAccount)));
    const double amount = bill.GetDouble(CYsMoney::ColAmount);
    print.AddVariable(QStringLiteral("#dxje"), AmountToChineseCapital(amount));
    print.AddVariable(QStringLiteral("#xxje"), FormatNumberPrefixed(0, 2, 2, false, QString(), amount));
    print.AddVariable(QStringLiteral("#zyao"), bill.GetStr(CYsMoney::ColSummary));
    for (int g = 0; g < kQoAuxGroups; ++g) {
        const QChar letter(u'A' + g);
        const QString code = bill.GetStr(CYsMoney::ColAux0 + g);
        QString name, path;
        if (!code.isEmpty()) {
            CQoPrj subject;
            int exists = 0;
            if (subject.LoadCodePath(db, QoAccountSubjects + g, unit, code, &path, nullptr, &exists) >= 0 && exists)
                name = subject.GetName();
            else
                path.clear();
        }
        print.AddVariable(QStringLiteral("#zkmno_") + letter, code);
        print.AddVariable(QStringLiteral("#zkmna_") + letter, name);
        print.AddVariable(QStringLiteral("#zkmqa_") + letter, path);
    }
    // The budget units of the transfer voucher have no source in the bill: they print empty
    // rather than as their names.
    print.AddVariable(QStringLiteral("#ysdw1"), QString());
    print.AddVariable(QStringLiteral("#sdwna"), QString());
}

bool PrintAllocationBill(const QString& unit, const QString& period, const QString& number, CQodbs* db)
{
    QoBillFilter identity;
    identity.unit = unit;
    identity.exactUnit = true;
    identity.kind = 0;
    identity.period = period.left(4);
    identity.number = number;
    CYsMoney bill;
    QList<CQords> rows;
    if (loadBill(db, identity, bill, rows) <= 0)
        return false;
    const int key = AllocationTemplateKey(bill, db);
    if (key < 0)
        return false;
    BillFormJob<CBkPrint> print(db, key);
    print.outputTitle = GetBillKindCaption(0, bill.SubKind()) + QStringLiteral("№") + number;
    SetAllocationPrintVariables(print, bill, db);
    if (!loadPrintedFields(print, db) || !print.PrintDirect())
        return false;
    return CountBillPrint(db, identity, 0, QString());
}

bool PrintBillPlain(const CYsMoney& given, CQodbs* db)
{
    const QoBillFilter identity = given.BillIdentity();
    CYsMoney bill;
    QList<CQords> rows;
    if (loadBill(db, identity, bill, rows) <= 0)
        return false;
    const int kind = bill.Kind();
    const int subKind = bill.SubKind();
    const QString caption = GetBillKindCaption(kind, subKind);
    const QString number = bill.GetStr(CYsMoney::ColNumber);
    QString unitName = GetCurrentUnitName();
    if (!bill.GetUnit().isEmpty()) {
        CQodw internalUnit;
        unitName = internalUnit.LoadByCode(db, bill.GetUnit()) > 0 ? internalUnit.GetName() : QString();
    }
    const CQords* identityRow = GetCurrentDataFile();
    const double amount = bill.GetDouble(CYsMoney::ColAmount);
    const struct {
        QString text;
        int edges[4]; // left, top, right, bottom on a grid 100 wide and 70 high
        int borders[4];
        int flags, alignment;
    } cells[] = {
        {caption, {40, 0, 60, 10}, {0, 0, 0, 2}, 2, 6},
        {QStringLiteral("№") + number, {70, 0, 100, 10}, {0, 0, 0, 2}, 2, 2},
        {(subKind == 0 ? QStringLiteral("付") : QStringLiteral("收")) + QStringLiteral("款人"),
         {0, 10, 20, 20}, {2, 2, 1, 1}, 0, 6},
        {bill.GetStr(CYsMoney::ColPartyName), {20, 10, 100, 20}, {1, 2, 2, 1}, 2, 0},
        {(subKind == 0 ? QStringLiteral("收") : QStringLiteral("付")) + QStringLiteral("款单位"),
         {0, 20, 20, 30}, {2, 1, 1, 1}, 0, 6},
        {unitName, {20, 20, 100, 30}, {1, 1, 2, 1}, 2, 0},
        {QStringLiteral("事由"), {0, 30, 20, 50}, {2, 1, 1, 1}, 0, 6},
        {bill.GetStr(CYsMoney::ColSummary), {20, 30, 100, 50}, {1, 1, 2, 1}, 2, 0},
        {QStringLiteral("金额(大写)"), {0, 50, 20, 60}, {2, 1, 1, 2}, 0, 6},
        {AmountToChineseCapital(amount), {20, 50, 70, 60}, {1, 1, 1, 2}, 2, 0},
        {QStringLiteral("小写"), {70, 50, 80, 60}, {1, 1, 1, 2}, 0, 6},
        {FormatNumberPrefixed(0, 2, 2, true, QStringLiteral("￥"), amount), {80, 50, 100, 60},
         {1, 1, 2, 2}, 2, 6},
        {QStringLiteral("主管：") + (identityRow ? identityRow->GetStr(CSysTab::ColManager) : QString()),
         {0, 60, 25, 70}, {0, 2, 0, 0}, 2, 0},
        {QStringLiteral("审核：%1").arg(CCwpzDoc::LookupOperatorName(bill.GetStr(CYsMoney::ColReviewer), db)),
         {25, 60, 50, 70}, {0, 2, 0, 0}, 2, 0},
        {QStringLiteral("会计："), {50, 60, 75, 70}, {0, 2, 0, 0}, 0, 0},
        {QStringLiteral("出纳：%1").arg(CCwpzDoc::LookupOperatorName(bill.GetStr(CYsMoney::ColMaker), db)),
         {75, 60, 100, 70}, {0, 2, 0, 0}, 2, 0},
    };
    BillFormJob<CVrlCardPrint> print;
    print.outputTitle = caption + QStringLiteral("№") + number;
    PrepareBillPlainCard(db, kind, subKind, QString(), print.card, print.titleCell);
    for (const auto& c : cells) {
        const QRect rect(c.edges[0], c.edges[1], c.edges[2] - c.edges[0], c.edges[3] - c.edges[1]);
        CVrlCell().AppendTo(print.cells, c.text, c.flags, c.alignment, 0, 2, 2, 1, rect, c.borders[0], c.borders[1],
                            c.borders[2], c.borders[3]);
    }
    if (!print.PrintDirect())
        return false;
    return CountBillPrint(db, identity, 50 + 2 * kind, QStringLiteral("打印") + caption + QStringLiteral("№") + number);
}

void PrepareBillPlainCard(CQodbs* db, int kind, int subKind, const QString& titleText, CVrlCard& card,
                          CVrlCell& title)
{
    card.paperLeft = 200;
    card.paperTop = 100;
    card.paperRight = 200;
    card.paperBottom = 2220;
    card.Prepare(db, GetKelApp()->PrinterName(), 18000 + 100 * kind + subKind, 0, titleText, title);
}

bool PrintFundRequestForm(CQodbs* db, const std::function<void(CQoPrint&)>& addVariables, const QString& title)
{
    BillFormJob<CQBkPrint> print(db, CQBkPrint::kTemplateKey);
    print.outputTitle = title;
    addVariables(print);
    return loadPrintedFields(print, db) && print.PrintDirect();
}

QStringList PrintAllocationBills(CQodbs* db, const QString& unit, const QString& period, const QStringList& numbers)
{
    QStringList printed;
    for (const QString& number : numbers) {
        // A sheet that never left the printer is neither counted nor logged.
        if (!PrintAllocationBill(unit, period, number, db))
            continue;
        printed << number;
        LogAllocationBillPrint(db, number);
    }
    return printed;
}
