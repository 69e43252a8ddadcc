/*
 * Holds the bill vocabulary in one constant table and answers lookups from it, with switches for
 * what depends on the kind alone or on kind and sub-kind. The list builders fill two parallel
 * lists, codes and captions, in which equal positions belong together. The use-text, caption and
 * code lookups build such a list on each call and search or join it, so a change to a builder
 * reaches them too.
 */
#include "cashier/BillKinds.h"

namespace {

struct BillKindEntry {
    // Captions are raw UTF-8 bytes; whoever reads them decodes with fromUtf8.
    const char* caption;
    // Sub-kinds: caption and short caption, empty where the kind has none.
    QList<std::pair<const char*, const char*>> subKinds;
};

const QList<BillKindEntry>& billKindTable()
{
    // An entry's position is its code, for kinds and sub-kinds alike, so reordering or inserting
    // entries changes the meaning of codes already stored. The number of entries must match
    // kQoBillKindCount: the range checks use the constant before indexing the table.
    static const QList<BillKindEntry> table{
        {"拨款凭证", {{"拨款凭证", "拨款"}, {"信汇凭证", "信汇"}, {"电汇凭证", "电汇"}, {"转账凭证", "转账"}}},
        {"支票", {{"现金支票", "现金"}, {"转账支票", "转账"}}},
        {"收付款单据", {{"收款单据", "收款"}, {"付款单据", "付款"}}},
        {"现金进账单", {}},
        {"转账进账单", {}},
        {"汇款单", {}},
        {"缴款单", {}},
    };
    return table;
}

// Both lists must be equally long. Codes 0 and 1 with 现金 and 转账 give "0现金、1转账"; empty lists give
// an empty string.
QString joinCodesAndCaptions(const QList<int>& codes, const QStringList& captions)
{
    QStringList items;
    for (int i = 0; i < codes.size(); ++i)
        items << QString::number(codes.at(i)) + captions.at(i);
    return items.join(QChar(0x3001));
}

} // namespace

int BuildBillKindList(int kind, QList<int>& codes, QStringList& captions)
{
    codes.clear();
    captions.clear();
    const QList<BillKindEntry>& table = billKindTable();
    if (kind < 0 || kind >= kQoBillKindCount) {
        for (int k = 0; k < table.size(); ++k) {
            codes << k;
            captions << QString::fromUtf8(table.at(k).caption);
        }
    } else {
        const auto& subKinds = table.at(kind).subKinds;
        for (int s = 0; s < subKinds.size(); ++s) {
            codes << s;
            captions << QString::fromUtf8(subKinds.at(s).first);
        }
    }
    return int(codes.size());
}

QString GetBillKindUseText()
{
    QList<int> codes;
    QStringList captions;
    BuildBillKindList(-1, codes, captions);
    return joinCodesAndCaptions(codes, captions);
}

QString GetBillKindCaption(int kind, int subKind)
{
    QList<int> codes;
    QStringList captions;
    // A positive sub-kind the kind lacks gives "" and does not fall back to the main caption: (4,
    // 1) is empty, while (4, 0) and (4, -1) give "转账进账单".
    if (subKind > 0) {
        if (kind < 0 || kind >= kQoBillKindCount)
            return QString();
        BuildBillKindList(kind, codes, captions);
        const int at = int(codes.indexOf(subKind));
        return at >= 0 ? captions.at(at) : QString();
    }
    BuildBillKindList(-1, codes, captions);
    const int at = int(codes.indexOf(kind));
    return at >= 0 ? captions.at(at) : QString();
}

int BuildShortList(int type, QList<int>& codes, QStringList& captions)
{
    codes.clear();
    captions.clear();
    const auto add = [&](int code, const char* caption) {
        codes << code;
        captions << QString::fromUtf8(caption);
    };
    if (type < 0) {
        // Here the codes are not positions: the order is that of display, so code 3 stands at
        // position 2. Translate between row and code through the codes list, never by index.
        add(5, "自用现金账户");
        add(2, "自用银行账户");
        add(3, "公用对方账户");
        add(1, "对方基本账户");
        add(0, "对方一般账户");
        add(4, "临时对方账户");
    } else if (type == 0) {
        const auto& subKinds = billKindTable().at(0).subKinds;
        for (int s = 0; s < subKinds.size(); ++s)
            add(s, subKinds.at(s).second);
    } else if (type == 1 || type == 2) {
        // The type serves directly as the kind's index in the table. Type 1 thus yields 0 现金 and 1
        // 转账, the short captions of the cheque sub-kinds.
        const auto& subKinds = billKindTable().at(type).subKinds;
        for (int s = 0; s < subKinds.size(); ++s)
            add(s, subKinds.at(s).second);
    }
    return int(codes.size());
}

int GetShortListCount(int type)
{
    QList<int> codes;
    QStringList captions;
    return BuildShortList(type, codes, captions);
}

QString GetShortListUseText(int type)
{
    QList<int> codes;
    QStringList captions;
    BuildShortList(type, codes, captions);
    return joinCodesAndCaptions(codes, captions);
}

QString GetShortListCaption(int type, int code)
{
    QList<int> codes;
    QStringList captions;
    BuildShortList(type, codes, captions);
    const int at = int(codes.indexOf(code));
    return at >= 0 ? captions.at(at) : QString();
}

int FindShortListCode(int type, const QString& caption)
{
    QList<int> codes;
    QStringList captions;
    BuildShortList(type, codes, captions);
    // Captions within one list differ, so this reverses GetShortListCaption. Were two equal, the
    // later code could no longer be found.
    const int at = int(captions.indexOf(caption));
    return at >= 0 ? codes.at(at) : -1;
}

QString GetBillPartyCaption(int kind, int subKind)
{
    switch (kind) {
    case 0: return QStringLiteral("收款账户");
    case 1: return QStringLiteral("收款人");
    case 2:
        // A sub-kind that is neither 0 nor 1, such as -1, gets the caption covering both
        // directions.
        if (subKind == 0)
            return QStringLiteral("付款人");
        return subKind == 1 ? QStringLiteral("收款人") : QStringLiteral("付收款人");
    case 3: return QStringLiteral("进账人");
    case 4: return QStringLiteral("付款账户");
    case 5: return QStringLiteral("收款账户");
    case 6: return QStringLiteral("缴款账户");
    default: return QStringLiteral("收款人");
    }
}

QString GetBillAccountCaption(int kind, int subKind)
{
    // Kind 2 mirrors GetBillPartyCaption: when the party pays, the own account receives. Change
    // the two switches together.
    switch (kind) {
    case 2:
        if (subKind == 0)
            return QStringLiteral("收款账户");
        return subKind == 1 ? QStringLiteral("付款账户") : QStringLiteral("收付款账户");
    case 3:
    case 4:
    case 6: return QStringLiteral("收款账户");
    default: return QStringLiteral("付款账户");
    }
}

QString GetBillSummaryCaption(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("摘要");
    case 1:
    case 5: return QStringLiteral("用途");
    case 2: return QStringLiteral("事由");
    default: return QStringLiteral("款项来源");
    }
}

int GetBillPartyFields(int kind)
{
    switch (kind) {
    case 2: return 2;
    case 1:
    case 3: return 3;
    default: return 1;
    }
}

int GetBillDirection(int kind, int subKind)
{
    // Only an exact sub-kind 0 makes kind 2 incoming; with -1 it counts as outgoing, as does an
    // unknown kind.
    if (kind == 3 || kind == 4 || kind == 6 || (kind == 2 && subKind == 0))
        return 1;
    return -1;
}

QList<QoBillTemplate> GetBillTemplates()
{
    // Kinds 1 and 2 have one template per sub-kind, while the four sub-kinds of kind 0 share the
    // entry with -1. A search for the exact pair (0, 2) therefore finds nothing.
    return {
        {0, -1, QStringLiteral("拨")},  {1, 0, QStringLiteral("现支")}, {1, 1, QStringLiteral("转支")},
        {2, 0, QStringLiteral("收")},   {2, 1, QStringLiteral("付")},   {3, -1, QStringLiteral("现进")},
        {4, -1, QStringLiteral("转进")}, {5, -1, QStringLiteral("汇")},  {6, -1, QStringLiteral("缴")},
    };
}
