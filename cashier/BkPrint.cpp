/*
 * Supplies the default paper and field layout for four bank form templates. Each default field is
 * a triple of name, content and position, kept in fixed tables and copied into three parallel
 * string lists owned by the caller. GetDefaultPages hands out the template keys, and
 * GetDefaultFields takes such a key and appends the matching fields. Only the first form also
 * reads the database, to offer extra fields for the auxiliary groups found there.
 */
#include "cashier/BkPrint.h"

#include "accounts/CQoPrj.h"

#include <QMap>

namespace {

// One default field. The name labels it, the content mixes fixed text with # placeholders, and the
// position is a space-separated string ending in the font name. The strings are UTF-16 literals,
// so the tables need no construction at start-up.
struct AllocationField {
    const char16_t* name;
    const char16_t* content;
    const char16_t* position;
};

// The allocation voucher; the per-group fields go before "科目".
const AllocationField kAllocation[] = {
    {u"单据类别", u"预算", u"420 0 22 400 0 0 宋体"},
    {u"开单人", u"开单：#czyna", u"15 95 16 400 0 0 宋体"},
    {u"拨款日期", u"#yy年#mm月#dd日", u"485 95 14 400 0 0 宋体"},
    {u"单号", u"#dh", u"1310 95 14 400 0 0 宋体"},
    {u"付款单位名", u"#fhmna", u"210 205 17 400 0 0 宋体"},
    {u"付方账号", u"#fzhho", u"210 310 17 400 0 0 宋体"},
    {u"付方开户行", u"#fkhna", u"210 410 17 400 0 0 宋体"},
    {u"收款单位名", u"#shmna", u"1000 210 17 400 0 0 宋体"},
    {u"收方账号", u"#szhho", u"1000 310 17 400 0 0 宋体"},
    {u"收方开户行", u"#skhna", u"1000 410 17 400 0 0 宋体"},
    {u"大写金额", u"#dxje", u"210 505 20 400 0 0 宋体"},
    {u"小写金额", u"#xxje", u"1145 505 17 400 0 0 宋体"},
    {u"摘要", u"#zyao", u"80 605 16 400 0 0 宋体"},
};

// Mail and telegraphic remittance share their fields.
const AllocationField kRemittance[] = {
    {u"付款行名", u"#fkhna", u"360 40 18 400 0 0 宋体"},
    {u"开单人", u"开单：#czyna", u"15 150 14 400 0 0 宋体"},
    {u"时间", u"#yy年#mm月#dd日", u"485 150 14 400 0 0 宋体"},
    {u"单号", u"#dh", u"1310 150 14 400 0 0 宋体"},
    {u"汇款单位名", u"#fhmna", u"210 235 17 400 0 0 宋体"},
    {u"汇款账号", u"#fzhho", u"210 340 17 400 0 0 宋体"},
    {u"汇方开户行址", u"#fhzna", u"210 440 15 400 0 100 宋体"},
    {u"汇方开户行", u"#fkhna", u"580 440 15 400 0 100 宋体"},
    {u"收款单位名", u"#shmna", u"1000 240 17 400 0 0 宋体"},
    {u"收方账号", u"#szhho", u"1000 340 17 400 0 0 宋体"},
    {u"收方开户行址", u"#shzna", u"1000 440 15 400 0 100 宋体"},
    {u"收方开户行", u"#skhna", u"1370 440 15 400 0 100 宋体"},
    {u"大写金额", u"#dxje", u"210 535 22 400 0 0 宋体"},
    {u"小写金额", u"#xxje", u"1145 535 17 400 0 0 宋体"},
    {u"摘要", u"#zyao", u"180 635 16 400 0 0 宋体"},
};

// The contents hold only the figures and spaces of the date, without the 年, 月 and 日 that the other
// two tables write out.
const AllocationField kTransfer[] = {
    {u"日期", u"#yy     #mm     #dd", u"470 190 14 400 0 0 宋体"},
    {u"单号", u"#dh", u"1510 110 14 400 0 0 宋体"},
    {u"付款单位名", u"#fhmna", u"420 250 17 400 0 0 宋体"},
    {u"付方账号", u"#fzhho", u"420 310 17 400 0 0 宋体"},
    {u"付方开户行", u"#fkhna", u"420 380 17 400 0 0 宋体"},
    {u"收款单位名", u"#shmna", u"1155 250 17 400 0 0 宋体"},
    {u"收方账号", u"#szhho", u"1000 310 17 400 0 0 宋体"},
    {u"收方开户行", u"#skhna", u"1000 380 17 400 0 0 宋体"},
    {u"大写金额", u"#dxje", u"360 475 20 400 0 0 宋体"},
    {u"小写金额", u"#xxje", u"1280 480 17 400 0 0 宋体"},
    {u"一级预算单位", u"#ysdw1", u"420 545 14 400 0 0 宋体"},
    {u"基层预算单位", u"#sdwna", u"420 1280 14 400 0 0 宋体"},
    {u"摘要", u"#zyao", u"200 610 16 400 0 0 宋体"},
};

// The array is taken by reference so that its length N is deduced; a table can grow without a
// count to update. Each pass adds one entry to all three lists, which keeps index i of each list
// on the same field.
template <size_t N>
void appendFields(const AllocationField (&fields)[N], QStringList& names, QStringList& contents, QStringList& numbers)
{
    for (const AllocationField& f : fields) {
        names << QString::fromUtf16(f.name);
        contents << QString::fromUtf16(f.content);
        numbers << QString::fromUtf16(f.position);
    }
}

} // namespace

int CBkPrint::GetDefaultPages(QStringList& lists, QStringList& names, QStringList& numbers)
{
    const char16_t* captions[] = {u"拨款单", u"信汇单", u"电汇单", u"转账单"};
    for (int i = 0; i < 4; ++i) {
        // The key follows from the caption's index: 0 gives 9601 and 3 gives 9604. The order of
        // captions must therefore match the cases in GetDefaultFields.
        lists << QString::number(kFirstList + i);
        names << QString::fromUtf16(captions[i]);
        numbers << QStringLiteral("1900 1016");
    }
    return 4;
}

int CBkPrint::GetDefaultFields(int list, QStringList& names, QStringList& contents, QStringList& numbers)
{
    // The caller's lists may already hold entries, so the result is the growth of names and not
    // its final size.
    const qsizetype before = names.size();
    switch (list) {
    case kFirstList: {
        appendFields(kAllocation, names, contents, numbers);
        // Offered for placing only (mark 2): the group's subject of the bill line.
        QMap<int, CQoPrj> groups;
        // Without a connection the map stays empty and the form gets its fixed fields only.
        if (m_db)
            LoadAuxiliaryGroups(m_db, groups);
        const QString offered = QStringLiteral("\b\b\b2");
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            // The group key becomes a letter, 0 giving A and 4 giving E, so group 4 is offered as
            // #zkmno_E, #zkmna_E and #zkmqa_E. The map iterates by ascending key, which fixes the
            // order of the offers.
            const QChar letter(u'A' + it.key());
            const QString group = it.value().GetName();
            names << group + QStringLiteral("代码") + offered << group + QStringLiteral("名称") + offered
                  << group + QStringLiteral("全名") + offered;
            contents << QStringLiteral("#zkmno_") + letter << QStringLiteral("#zkmna_") + letter
                     << QStringLiteral("#zkmqa_") + letter;
            // Offered fields have no position yet, but the empty strings must be added to keep the
            // three lists aligned.
            numbers << QString() << QString() << QString();
        }
        names << QStringLiteral("科目");
        contents << QStringLiteral("(#zkmno_E)#zkmna_E");
        numbers << QStringLiteral("870 600 16 400 0 0 宋体");
        break;
    }
    case kFirstList + 1:
    case kFirstList + 2: appendFields(kRemittance, names, contents, numbers); break;
    case kFirstList + 3: appendFields(kTransfer, names, contents, numbers); break;
    default: break;
    }
    // For 9601 with two groups this is 13 fixed fields, 6 offered ones and 科目, so 20. An unknown
    // list adds nothing and gives 0.
    return int(names.size() - before);
}

QString CBkPrint::GetKindCode(QString& code)
{
    code = QStringLiteral("29");
    return code;
}
