#pragma once

#include "foundation/database/CQoList.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;
class CQoQuestion;

// The links of accounts to cash-flow items (table "CashFlowPrg"). A link of class 0 marks the
// accounts of cash and cash equivalents; one of class 1 names the item (KNO) that lines of its
// direction (F: 1 debit, -1 credit) on its accounts feed. The accounts are a pattern: PNO the
// beginning of the main code, P0 to P14 the beginnings of the auxiliary codes (empty: any).
// Hide marks an item link of direct treasury payment.
class CCashFlowPrgTable : public CQoList {
public:
    CCashFlowPrgTable()
        : CQoList(QStringLiteral("CCashFlowPrg"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetOrderBy(int nTab) const override;
    int GetTypeNo(int) const override { return 1; }
    // The links are kept with the cash-flow items: the same rights and log task.
    int GetRightNo(int nTab, int op) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

class CCashFlowPrg : public CQords {
public:
    enum { ColClass = 0, ColItem = 1, ColDirection = 2, ColHide = 3, ColAccount = 4, ColAux0 = 5 };

    CCashFlowPrg();
    explicit CCashFlowPrg(const CQords& record);

    int LinkClass() const { return GetStr(ColClass).trimmed().toInt(); }
};

// The link as a ledger pattern: KNO, K0-K14 and F from the link, its class in PN; and back.
CQords MakeBillFromCashFlowLink(const CQords& link);
void SetCashFlowLinkFromBill(CQords& link, const CQords& bill);
// "PNO\Acode..." of the link's accounts.
QString GetCashFlowLinkAccountKey(const CQords& link);
// Splits an account text into PNO and P0-P14, class 0 and direction 1.
void SetCashFlowLinkAccount(CQords& link, const QString& accountText);
// "借", "贷" or "双" for an item link; "" otherwise.
QString GetCashFlowLinkDirectionText(const CQords& link);
// 1 for a text with "借", -1 with "贷", else the sign of its number.
int ParseDirectionText(const QString& text);
// "现金和现金等价物的科目1001" or "111项目的借方科目1002".
QString GetCashFlowLinkText(const CQords& link);
// "现金和现金等价物" for an item record without code, else "KNO(NA)".
QString GetLinkItemLabel(const CQords& item);
QString QuoteInt(int value);

// "Where " and the conditions on the class (negative: any), the item codes (";"-separated),
// the direction (0: any) and the accounts; matchMode 1 compares codes as beginnings. "" when
// nothing is asked.
QString BuildCashFlowLinkCondition(int linkClass, const QString& itemCode, int direction, const QString& accountText,
                                   int matchMode);
QString GetCashFlowLinkKeyCondition(const CQords& link);
// The links of the condition in the table's order into out; the select's result.
int BuildCashFlowLinkWhere(CQodbs* db, QList<CQords>& out, int linkClass = -1, const QString& itemCode = QString(),
                           int direction = 0, const QString& accountText = QString(), int matchMode = 0);

// Whether the link may be stored beside the links (old: the stored link it replaces, or
// null); 0 with the reason in the connection.
int ValidateCashFlowLink(const CQords& link, CQodbs* db, const QList<CQords>& links, const QList<CQords>& items,
                         const CQords* old);
int CheckCashFlowLinkOverlap(const CQords& link, CQodbs* db, const CQords& other, const QList<CQords>& items,
                             const CQords* old);
// Adds (no old link), changes or, with a class below 0, deletes one link and writes its log
// line. No transaction of its own: the caller's keeps a failure from leaving half a change.
// 1, or 0 with the reason in the connection.
int SaveCashFlowLink(CQords& link, CQodbs* db, const CQords* old);

// The check of the stored links: a link with a fault (an unknown class or item, an item with
// sub-items, no account, an account that fails the account check) is offered for deletion
// with its whole group: the question "要清除吗？" is raised and the check returns 0; run
// again with it granted, the group is deleted (one statement). Then every link must pass
// ValidateCashFlowLink against the others (a failure is shown). 1 when sound or the group
// was deleted.
int CheckCashFlowLinks(CQodbs* db, const QList<CQords>& links, const QList<CQords>& items, CQoQuestion& question);
// Loads the cash-flow items and the links and checks them, asking the operator; 0 when they
// cannot be read. Run it outside any transaction: it may ask.
int CheckAllCashFlowLinks(CQodbs* db);

// What the operator is told while no account is assigned to cash and cash equivalents.
inline constexpr const char16_t* kNoCashAccountText = u"请先在“现金流量项目”处指定现金和现金等价物所对应的会计科目！";
// The main codes of the class-0 links, each once, in the links' order; false when they cannot
// be read.
bool ReadCashAccountCodes(CQodbs* db, QStringList& codes);
// The codes of the cash accounts (class-0 links with their auxiliary codes) joined by ";":
// 1, 0 with kNoCashAccountText in the connection when none is assigned, -1 when the links
// cannot be read.
int CollectCashAccountCodes(CQodbs* db, QString& codes);
