/*
 * Builds the card of one fund request bill as a flat list of text cells, row by row from top 0 to
 * bottom 150. BuildRequestCard first looks up the names it needs, then appends the cells through
 * Cells, with rectangles, borders and print flags fixed in the calls. The order of the appends
 * matters outside as well: CQBkBillFrmView finds a caption by its text and counts on from it to
 * the value cells, so a cell added, dropped or moved shifts the entry controls too. The bill
 * itself is only read.
 */
#include "cashier/QBkBillCard.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "cashier/QBkBill.h"
#include "cashier/YsBank.h"
#include "foundation/util/ChineseCapital.h"
#include "foundation/util/NumberText.h"
#include "shell/ModuleIds.h"
#include "vouchers/CwpzDoc.h"

namespace {

using namespace QoRequestCard;

constexpr int kLeft = 0;
constexpr int kRight = 2;
constexpr int kCentre = 6;

// Appends to the caller's list, so the cells keep the order of the calls. The rectangle is given
// by its edges, and the borders in the order left, top, right, bottom.
struct Cells {
    QList<CVrlCell>& out;
    void add(const QString& text, int l, int t, int r, int b, std::initializer_list<int> borders, int align, int flags)
    {
        // All four borders are read by index, so the list must hold four values. Edges 175, 0,
        // 520, 10 become a rectangle at 175, 0 that is 345 wide and 10 high.
        const int* e = borders.begin();
        CVrlCell().AppendTo(out, text, flags, align, 0, 2, 2, 1, QRect(l, t, r - l, b - t), e[0], e[1], e[2], e[3]);
    }
};

// The name of one auxiliary subject, or an empty text when the group is left out, the code is
// empty or not exactly one subject is found. In those cases tel keeps what the caller put there.
QString subjectName(CQodbs* db, int group, const QString& unit, const QString& code, QString* tel = nullptr)
{
    CQoPrj subject;
    if (group < 0 || code.isEmpty() || subject.FindByUnitCode(db, QoAccountSubjects + group, unit, code, 0) != 1)
        return QString();
    if (tel)
        *tel = subject.GetStr(CQoPrj::ColTel);
    return subject.GetName();
}

QString amountText(double value)
{
    return FormatNumberPrefixed(0, 2, 2, false, QString(), value);
}

} // namespace

void BuildRequestCard(CQodbs* db, const CQBkBill& bill, double earlierApproved, QList<CVrlCell>& cells)
{
    cells.clear();
    Cells c{cells};
    const QString unit = bill.GetUnit();
    QString tel;
    const QString applicant = subjectName(db, 2, unit, bill.GetStr(CQBkBill::ColAux0 + 2), &tel);
    QString groups[4];
    for (int i = 0; i < 4; ++i) {
        // The parameter counts from 1 and the groups it can name start at 4: value 1 gives group
        // 4, whose code stands in column 8 + 4 = 12. Zero, or a value past the last group, leaves
        // the cell empty.
        const int v = GetAccountingParameterInt(QoModuleCashier, QoParamRequestItemGroup + i, db);
        const int group = v >= 1 && v + 3 < kQoAuxGroups ? v + 3 : -1;
        groups[i] = group < 0 ? QString() : subjectName(db, group, unit, bill.GetStr(CQBkBill::ColAux0 + group));
    }
    const QString date = bill.GetStr(CQBkBill::ColDate);
    const double approved = bill.GetDouble(CQBkBill::ColApproved);

    // The label is as wide as the caption column below it: narrower, the card squeezes its
    // letters to fit. The overlay form places the applicant by its own field, not by this cell.
    c.add(QStringLiteral("申请单位："), 0, 0, 175, 10, {0, 0, 0, 0}, kCentre, kDrawn);
    c.add(applicant, 175, 0, 520, 10, {0, 0, 0, 2}, kLeft, kDrawn);
    // The date is cut by position: "20240315" shows 2024, 03 and 15. The three date edits lie over
    // this cell, which is why it is not drawn on screen.
    c.add(QStringLiteral("%1年 %2月 %3日").arg(date.left(4), date.mid(4, 2), date.mid(6)), 520, 0, 1250, 10,
          {0, 0, 0, 2}, kLeft, kUnderControl);
    c.add(QStringLiteral("№"), 1250, 0, 1310, 10, {0, 0, 0, 2}, kCentre, kCaption);
    c.add(bill.GetStr(CQBkBill::ColNumber), 1310, 0, 1580, 10, {0, 0, 0, 2}, kLeft, kUnderControl);
    const char16_t* captions[] = {u"项目名称", u"资金类型", u"文  号"};
    for (int i = 0; i < 3; ++i) {
        const int x = 525 * i;
        c.add(QString::fromUtf16(captions[i]), x, 10, x + 175, 20, {i == 0 ? 2 : 1, 2, 1, 1}, kCentre, kCaption);
        // The third value runs on to the card's edge at 1580, since 1050 + 525 would stop at 1575.
        c.add(groups[i], x + 175, 10, i == 2 ? 1580 : x + 525, 20, {1, 2, i == 2 ? 2 : 1, 1}, kLeft, kDrawn);
    }
    for (int side = 0; side < 2; ++side) {
        const CYsBank account = [&] {
            CYsBank a;
            // Side 0 reads the paying account and side 1 the receiving one from the next column.
            // An account that is not found leaves its three value cells empty, but the cells are
            // still added.
            const QString code = bill.GetStr(CQBkBill::ColOwnAccount + side);
            if (code.isEmpty() || a.FindByUnitCode(db, 0, unit, code, 0) != 1)
                a = CYsBank();
            return a;
        }();
        const int top = 20 + 10 * side;
        // The joined captions "付款单位" and "收款单位" are the texts the form searches for to place its
        // two account combos.
        c.add((side == 0 ? QStringLiteral("付") : QStringLiteral("收")) + QStringLiteral("款单位"), 0, top, 175, top + 10,
              {2, 1, 1, 1}, kCentre, kCaption);
        c.add(account.GetStr(CYsBank::ColHolder), 175, top, 525, top + 10, {1, 1, 1, 1}, kLeft, kUnderControl);
        c.add(QStringLiteral("开户银行"), 525, top, 700, top + 10, {1, 1, 1, 1}, kCentre, kCaption);
        c.add(account.GetStr(CYsBank::ColBranch), 700, top, 1050, top + 10, {1, 1, 1, 1}, kLeft, kDrawn);
        c.add(QStringLiteral("账  号"), 1050, top, 1225, top + 10, {1, 1, 1, 1}, kCentre, kCaption);
        c.add(account.GetStr(CYsBank::ColAccountNo), 1225, top, 1580, top + 10, {1, 1, 2, 1}, kLeft, kDrawn);
    }
    c.add(QStringLiteral("级次"), 0, 40, 175, 50, {2, 1, 1, 1}, kCentre, kCaption);
    c.add(QStringLiteral("本次申请拨款"), 175, 40, 643, 50, {1, 1, 1, 1}, kCentre, kCaption);
    c.add(QStringLiteral("本次核定拨款"), 643, 40, 1111, 50, {1, 1, 1, 1}, kCentre, kCaption);
    c.add(QStringLiteral("累计核定拨款额"), 1111, 40, 1580, 50, {1, 1, 2, 1}, kCentre, kCaption);
    c.add(groups[3], 0, 50, 175, 60, {2, 1, 1, 1}, kCentre, kDrawn);
    c.add(amountText(bill.GetDouble(CQBkBill::ColRequested)), 175, 50, 643, 60, {1, 1, 1, 1}, kRight, kUnderControl);
    c.add(amountText(approved), 643, 50, 1111, 60, {1, 1, 1, 1}, kRight, kUnderControl);
    // With 3000 approved now and 12000 on earlier bills this cell shows 15000; earlierApproved
    // must therefore not contain this bill.
    c.add(amountText(approved + earlierApproved), 1111, 50, 1580, 60, {1, 1, 2, 1}, kRight, kDrawn);
    c.add(QStringLiteral("本次核定拨款（大写）：") + AmountToChineseCapital(approved), 0, 60, 1580, 70, {2, 1, 2, 1}, kLeft,
          kDrawn);
    c.add(QStringLiteral("项目情况："), 0, 70, 175, 80, {2, 1, 1, 0}, kCentre, kCaption);
    c.add(bill.GetStr(CQBkBill::ColSummary), 175, 70, 1580, 80, {1, 0, 2, 1}, kLeft, kUnderControl);
    const char16_t* opinions[] = {u"下级财政意见", u"下级政府意见", u"主管部门意见", u"财政局审核意见"};
    for (int i = 0; i < 4; ++i)
        c.add(QString::fromUtf16(opinions[i]), 225 * i, 80, i == 3 ? 1580 : 225 * (i + 1), 90,
              {i == 0 ? 2 : 1, 1, i == 3 ? 2 : 1, 1}, kCentre, kCaption);

    // The opinion grid: a header row, then four open rows of which the last holds the signers.
    const auto column = [&](int j, int top, int topBorder, const QString& text) {
        c.add(text, 225 * j, top, j == 6 ? 1580 : 225 * (j + 1), top + 10, {j == 0 ? 2 : 1, topBorder, j == 6 ? 2 : 1, 0},
              kCentre, kCaption);
    };
    const char16_t* headers[] = {u"", u"", u"", u"业务科室意见：", u"国库科室意见：", u"分管副局长意见：", u"局领导意见："};
    for (int j = 0; j < 7; ++j)
        column(j, 90, 1, QString::fromUtf16(headers[j]));
    const char16_t* signs[] = {u"审核：", u"核准：", u"审批："};
    for (int top = 100; top < 140; top += 10) {
        for (int j = 0; j < 7; ++j) {
            QString text;
            if (top == 130 && j >= 3) {
                // Columns 3 to 5 take the signers of steps 1 to 3 from bill columns 28 to 30.
                // Column 6 has no stored signer, so it repeats the last caption with a blank line
                // to sign on.
                const QString code = j < 6 ? bill.GetStr(CQBkBill::ColStep1 + j - 3) : QString();
                text = QString::fromUtf16(signs[qMin(j - 3, 2)])
                    + (code.isEmpty() ? QStringLiteral("______") : CCwpzDoc::LookupOperatorName(code, db));
            }
            column(j, top, 0, text);
        }
    }
    c.add(QStringLiteral("本单一式四份，申请单位留一份，下级财政留一份，国库和业务科室各留一份。"), 0, 140, 1000, 150,
          {0, 2, 0, 0}, kLeft, kCaption);
    c.add(QStringLiteral("申请单位电话：") + tel, 1000, 140, 1580, 150, {0, 2, 0, 0}, kLeft, kDrawn);
}
