#pragma once

#include "ledger/tests/VoucherCoreFixture.h"

#include "foundation/util/tests/AnsweredQuestions.h"

#include "foundation/util/MessageSink.h"
#include "shell/QoDataType.h"
#include "vouchers/links/ToZw.h"

// A module's business rows as the test module declares them: unit, department, project,
// period, amount and the voucher that took the row.
class CLinkBizTable : public CQoList {
public:
    CLinkBizTable()
        : CQoList(QStringLiteral("CLinkBiz"))
    {
    }
    bool HasUnitColumn() const override { return true; }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoList::GetColumns(columns);
        columns << Col::Int(QStringLiteral("RN"), QStringLiteral("序号")).Key()
                << Col::Text(QStringLiteral("DEP"), QStringLiteral("部门"), 30)
                << Col::Text(QStringLiteral("PRJ"), QStringLiteral("项目"), 30)
                << Col::Text(QStringLiteral("TT"), QStringLiteral("期间"), 6)
                << Col::Money(QStringLiteral("MY"), QStringLiteral("金额"))
                << Col::Text(QStringLiteral("CER"), QStringLiteral("凭证"), 30);
        return int(columns.size());
    }
};

// The one module of the tests that declares link kinds: kind 1 "测试连接" with the elements
// 部门 (table 1000) and 项目 (table 1001), generating opening balances (attribute 0, value 1)
// from LinkBiz, and kind 2 "标记连接" of the same elements that only sets attribute 9.
class LinkTestModule : public CQoDataType {
public:
    static constexpr int kModule = 7;
    static constexpr int kKind = 1;
    void RegisterTemplates() override { SetIdentity(kModule, QStringLiteral("测试模块"), 0); }
    void GetTables(QList<CQoTable>& out) override
    {
        out << CQoTable{0, CQords(QoTableClassOf<CLinkBizTable>())};
    }
    static constexpr int kOtherKind = 2;
    void GetLinkKinds(int, QList<int>& ids) override { ids << kKind << kOtherKind; }
    int GetLinkKind(int kindId, CToZwKind& kind) override
    {
        if (kindId != kKind && kindId != kOtherKind)
            return 0;
        kind.Reset();
        kind.id = kindId;
        kind.name = kindId == kKind ? QStringLiteral("测试连接") : QStringLiteral("标记连接");
        const CQoTableClass* accounts = &QoTableClassOf<CQoPrjTable>();
        kind.elements[0].name = QStringLiteral("部门");
        kind.elements[0].recordClass = accounts;
        kind.elements[0].tableType = QoAccountSubjects;
        kind.elements[0].businessColumn = QStringLiteral("DEP");
        kind.elements[1].name = QStringLiteral("项目");
        kind.elements[1].recordClass = accounts;
        kind.elements[1].tableType = QoAccountSubjects + 1;
        kind.elements[1].businessColumn = QStringLiteral("PRJ");
        // The other kind only marks its accounts (attribute 9).
        kind.attributePosition = kindId == kKind ? 0 : 9;
        kind.attributeValue = 1;
        kind.businessTable = QStringLiteral("LinkBiz");
        kind.amountExpression = QStringLiteral("MY");
        kind.periodColumn = QStringLiteral("TT");
        kind.voucherColumn = QStringLiteral("CER");
        return 1;
    }
};

// The voucher test data file (start year 2023) of the base (VoucherCoreTest, made by the core
// modules, or VoucherTest, by the product) with the link table, the test module and its
// business table; units 01 and 02, departments 01, 0101, 02 and 9_ and projects A and B; 1221
// carries departments (group A), 1122 staff (group B, taken here from the projects), 2202
// payable units (group C, which no element supplies).
template <class Base>
class LinkTestOf : public Base {
protected:
    using Base::db;

    void SetUp() override
    {
        InstallAccountingLinks();
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        (new LinkTestModule)->Register();
        ASSERT_TRUE(this->session->CheckTables(&db)) << db.GetLastError().toStdString();
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        this->unit(QStringLiteral("01"), QStringLiteral("一分厂"));
        this->unit(QStringLiteral("02"), QStringLiteral("二分厂"));
        for (const char* code : {"01", "0101", "02", "9_"})
            department(QString::fromLatin1(code));
        this->subject(1, QStringLiteral("A"));
        this->subject(1, QStringLiteral("B"));
        this->account(QStringLiteral("1221"), QString(), 1, 0, QStringLiteral("A"));
        this->account(QStringLiteral("2202"), QString(), -1, 1, QStringLiteral("C"));
        previousAsk = SetQoQuestionHandler([this](const QString& text, int) {
            asked << text;
            return answer;
        });
    }
    void TearDown() override
    {
        if (previousAsk)
            SetQoQuestionHandler(previousAsk);
        Base::TearDown();
    }
    // The link table and the test module's table come with the template of the base's tables.
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*this->session, this->templateName() + QStringLiteral("_links"));
    }

    void department(const QString& code)
    {
        CQoPrj s(code, QString(), QStringLiteral("部门") + code, 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(s, &db, QoAccountSubjects), 1) << db.GetLastError().toStdString();
    }
    CToZwKind testKind()
    {
        CToZwKind k;
        LinkTestModule().GetLinkKind(LinkTestModule::kKind, k);
        return k;
    }
    // The kind holding a link of the unit: the element values (";" allowed) and account text.
    CToZwKind linkOf(const QString& unitCode, const QString& dep, const QString& prj, const QString& accountText)
    {
        CToZwKind k = testKind();
        k.link.SetUnit(unitCode);
        k.link.GetStr(CToZw::ColValue0) = dep;
        k.link.GetStr(CToZw::ColValue0 + 1) = prj;
        CCwBill row;
        row.SetAccountCodes(accountText);
        for (int c = CToZw::ColAccount; c < CToZw::ColAux0 + kQoAuxGroups; ++c)
            k.link.GetStr(c) = row.GetStr(c);
        k.elements[0].active = dep.isEmpty() ? 0 : 1;
        k.elements[1].active = prj.isEmpty() ? 0 : 1;
        return k;
    }
    // The link saved as the window saves it, each question the save leaves answered with
    // `answer` and its text kept in `asked`, without the message hooks; 0 also after a No.
    int save(const CToZwKind& k)
    {
        CQoShowErrors quiet(&db, false);
        return RunAnswering(answer, asked, [&](CQoQuestion& question) { return SaveLinkInTransaction(&db, k, question); });
    }
    // A link stored as it is, without checks.
    void storeLink(const QString& unitCode, const QString& dep, const QString& prj, const QString& accountText,
                   int kindId = LinkTestModule::kKind)
    {
        CToZw l = linkOf(unitCode, dep, prj, accountText).link;
        l.GetLong(CToZw::ColKind) = kindId;
        ASSERT_EQ(CQordsSql::Insert(l, &db, 0), 1) << db.GetLastError().toStdString();
    }
    void biz(int rn, const QString& unitCode, const QString& dep, const QString& prj, const QString& period,
             double amount, const QString& voucher = QString())
    {
        CQords row(QoTableClassOf<CLinkBizTable>());
        row.SetUnit(unitCode);
        row.GetLong(1) = rn;
        row.GetStr(2) = dep;
        row.GetStr(3) = prj;
        row.GetStr(4) = period;
        row.GetDouble(5) = amount;
        row.GetStr(6) = voucher;
        ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << db.GetLastError().toStdString();
    }
    // "unit dep prj account" of every stored link, in the table's order.
    QStringList links()
    {
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select HDO,KNO0,KNO1,ZNO,Z1 From ToZw Order By HDO,KNO0,KNO1"), cols, 5);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1|%2|%3|%4%5")
                       .arg(cols[0].at(i).trimmed(), cols[1].at(i).trimmed(), cols[2].at(i).trimmed(),
                            cols[3].at(i).trimmed(),
                            cols[4].at(i).trimmed().isEmpty() ? QString() : QStringLiteral("\\B") + cols[4].at(i).trimmed());
        return out;
    }
    // "unit account dep amount" of every opening row of the book.
    QStringList openings()
    {
        QStringList cols[4];
        db.QueryColumns(QStringLiteral("Select HDO,KNO,K0,F*MY From CWBOOK1 Where ye='0' Order By HDO,KNO,K0"), cols, 4);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(cols[0].at(i).trimmed(), cols[1].at(i).trimmed(), cols[2].at(i).trimmed())
                       .arg(cols[3].at(i).toDouble());
        return out;
    }
    QStringList logLines()
    {
        QStringList out;
        db.QueryColumns(QStringLiteral("Select sNote From QoLog Where sNote Like '%连接%'"), &out, 1);
        return out;
    }
    int attributeOf(const QString& code)
    {
        CQoPrj a;
        QList<CQords> rows;
        if (a.FindByUnitCode(&db, QoAccountLedger, QString(), code, 0, &rows) <= 0)
            return -1;
        return CQoPrj(rows.first()).GetAttribute(0);
    }

    QoQuestionHandler previousAsk;
    QStringList asked;
    int answer = QoAnswerNo;
};

// The link cases without windows.
using LinkTest = LinkTestOf<VoucherCoreTest>;
