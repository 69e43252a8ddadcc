#pragma once

#include "cashflow/tests/CashFlowCoreFixture.h"
#include "codetables/CQodw.h"
#include "foundation/util/MessageSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

// The module rights as the test grants or refuses them; a refusal shown names the right. Base:
// the voucher services' answers on either kind of list services (VoucherCoreFixture.h).
template <class Base>
class ConsolidationServicesOf : public Base {
public:
    using Base::Base;
    int CheckModuleRight(int, int right, bool show) override
    {
        if (refused.contains(right)) {
            if (show)
                QoShowMessage(QStringLiteral("您没有“会计账务”模块的权限%1！").arg(right), QoMsgKind::Error);
            return 0;
        }
        return 1;
    }
    QList<int> refused;
};

// Puts such services, made of the arguments, in place of the fixture's; the fixture keeps owning
// them.
template <class Services, class... Args>
ConsolidationServicesOf<Services>* InstallConsolidationServices(std::unique_ptr<Services>& services, Args&&... args)
{
    auto granted = std::make_unique<ConsolidationServicesOf<Services>>(std::forward<Args>(args)...);
    granted->opr.SetCode(QStringLiteral("001"));
    ConsolidationServicesOf<Services>* rights = granted.get();
    services = std::move(granted);
    SetQoListServices(services.get());
    SetQosetServices(services.get());
    return rights;
}

// The cash-flow data file of Base (CashFlowCoreTest, or CashFlowTest made by the product) with
// the rights of ConsolidationServicesOf on its list services (Services, the type of its
// `services`), the external units 01 (甲公司), 0101 (its branch) and 02 (乙公司), and on
// storeYear() the vouchers of 2023 marked as internal transactions with them: openings, March,
// April and May lines on 1001 and one April line on 2001.
template <class Base, class Services>
class ConsolidationBooksOf : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        // The product's list services are made on its application object.
        if constexpr (requires { this->app; })
            rights = InstallConsolidationServices(this->services, this->app.get());
        else
            rights = InstallConsolidationServices(this->services);
        external(QStringLiteral("01"), QStringLiteral("甲公司"));
        external(QStringLiteral("0101"), QStringLiteral("甲公司分部"));
        external(QStringLiteral("02"), QStringLiteral("乙公司"));
    }
    void external(const QString& code, const QString& name)
    {
        CQodw u;
        u.SetCode(code);
        u.SetName(name);
        u.GetStr(CQodw::ColShortName) = name;
        u.GetLong(CQodw::ColLevel) = code.size() / 2;
        ASSERT_EQ(CQordsSql::Insert(u, &this->db, 1), 1) << this->db.GetLastError().toStdString();
    }
    // A reviewed line (unless reviewed is false) of the month; ye "0" makes it an opening.
    void post(const QString& month, const QString& number, const QString& account, int f, double amount,
              const QString& hb, bool reviewed = true, const QString& ye = QStringLiteral("1"), int kind = QoLedgerBook1)
    {
        CCwBill r = this->line(QString(), month, number, account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColRelatedUnit) = hb;
        r.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        r.GetStr(CCwBill::ColReviewer) = reviewed ? QStringLiteral("002") : QString();
        r.GetLong(CCwBill::ColLine) = ++lines;
        this->insert(r, kind);
    }
    void storeYear()
    {
        post("202301", "", "1001", 1, 1000, "", true, "0");
        post("202301", "", "1001", 1, 300, "01", true, "0");
        post("202301", "", "1001", -1, 50, "01", true, "0");
        post("202303", "J0001", "1001", 1, 200, "");
        post("202303", "J0002", "1001", 1, 70, "0101");
        post("202304", "J0003", "1001", 1, 100, "");
        post("202304", "J0004", "1001", -1, 40, "01");
        post("202304", "J0005", "1001", 1, 25, "02");
        post("202304", "J0006", "1001", 1, 500, "01", false);
        post("202304", "J0007", "2001", -1, 100, "01");
        post("202305", "J0008", "1001", 1, 999, "01");
    }

    int lines = 0;
    ConsolidationServicesOf<Services>* rights = nullptr;
};
