#pragma once

#include "vouchers/tests/VoucherDocFixture.h"

#include "budget/BudgetInstall.h"
#include "budget/CYsZb.h"
#include "budget/CYsZbText.h"
#include "controls/app/CtrlIds.h"
#include "shell/ModuleDataTypes.h"
#include "views/ViewDialogs.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

// A budget module that keeps the budget items, the indicator book and the notice texts.
class CBudgetTestModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(QoModuleBudget, QStringLiteral("预算"), 309); }
    void GetTables(QList<CQoTable>& out) override
    {
        out << CQoTable{QoAccountProject, CQoPrj()} << CQoTable{QoLedgerBook4, CYsZb()} << CQoTable{0, CYsZbText()};
    }
};

// The voucher data file of 2023 (operator 001, months closed up to 2022) with the indicator
// book, the budget items and the notice texts.
class BudgetRecordTest : public VoucherDocTest {
protected:
    void SetUp() override
    {
        InstallBudget();
        SetDataTypeMaker(QoModuleBudget, [] { return static_cast<CQoDataType*>(new CBudgetTestModule); });
        VoucherDocTest::SetUp();
    }
    void TearDown() override
    {
        CQodbs::SetStatementFault(nullptr);
        VoucherDocTest::TearDown();
        SetDataTypeMaker(QoModuleBudget, nullptr);
    }

    // An indicator row of a document of the unit (dated the 15th of the month), made by 001.
    static CYsZb zb(const QString& unit, const QString& month, const QString& number, const QString& item,
                    double amount, const QString& flag = QStringLiteral("0"))
    {
        CYsZb row;
        row.SetUnit(unit);
        row.GetStr(CCwBill::ColDate) = month + QStringLiteral("15");
        row.GetStr(CCwBill::ColMonth) = month;
        row.GetStr(CCwBill::ColDocument) = number;
        row.GetStr(CCwBill::ColAccount) = item;
        row.GetStr(CCwBill::ColFlag) = flag;
        row.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        row.GetDouble(CCwBill::ColAmount) = amount;
        return row;
    }
    static CYsZb& aux(CYsZb& row, int group, const QString& own, const QString& source = QString())
    {
        row.GetStr(CCwBill::ColAux0 + group) = own;
        row.GetStr(CYsZb::ColSourceAux0 + group) = source;
        return row;
    }
    void store(CYsZb row) { ASSERT_EQ(CQordsSql::Insert(row, &db, QoLedgerBook4), 1) << error().toStdString(); }
    // A budget item (type 4) carrying the groups ("E" = group 4) with mode 1.
    void item(const QString& code, const QString& parent, const QString& groups = QString())
    {
        CQoPrj a(code, parent, QStringLiteral("项目") + code, 1, 0, groups, QString());
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountProject), 1) << error().toStdString();
    }
    // Group g's row (code "%02d") of the group kind.
    void group(int g, const QString& name, int kind)
    {
        CQoPrj a(QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0')), QString(), name, 1, 0, QString(), QString());
        a.SetAttribute(1, kind);
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountGroups), 1) << error().toStdString();
    }
    void groupSubject(int g, const QString& code, const QString& parent, const QString& name)
    {
        CQoPrj s(code, parent, name, 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(s, &db, QoAccountSubjects + g), 1) << error().toStdString();
    }
    // "unit DH KNO MY OPR1" of every indicator row, in order.
    QStringList book(const QString& where = QString())
    {
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select HDO,DH,KNO,MY,OPR1 From CWBOOK4 %1 Order By HDO,TT,DH,RN,KNO,MY")
                            .arg(where),
                        cols, 5);
        QStringList rows;
        for (int i = 0; i < cols[0].size(); ++i)
            rows << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(cols[0][i], cols[1][i], cols[2][i], QString::number(cols[3][i].toDouble()), cols[4][i]);
        return rows;
    }
    void signInAs(const QString& operatorCode) { rights->opr.SetCode(operatorCode); }

    // Reads the ledger document's conditions, loads its rows of unit 01 and sets its variables,
    // as its window does on opening.
    template <typename Doc>
    void openOnUnit01(Doc& doc)
    {
        doc.SetDb(&db);
        doc.SetUnit(QStringLiteral("01"));
        doc.InitDefaults();
        EXPECT_TRUE(doc.LoadData());
        doc.FillBody(1);
        doc.DefineVariables();
    }
};

// A condition dialog of a ledger on unit 01, errors shown: a dialog the code under test runs
// is shown and, once prepared, given the test's answer; it returns as the answer leaves it.
template <typename Dlg>
class LedgerDlgTest : public BudgetRecordTest {
protected:
    void answerDialogs()
    {
        db.SetShowErrors(true);
        previousRunner = SetQoDialogRunner([this](QDialog* d) {
            d->show();
            QCoreApplication::processEvents();
            if (auto* dlg = dynamic_cast<Dlg*>(d); dlg && dlg->IsPrepared() && answer)
                answer(*dlg);
            QCoreApplication::processEvents();
            return d->result();
        });
    }
    void TearDown() override
    {
        SetQoDialogRunner(previousRunner);
        BudgetRecordTest::TearDown();
    }
    template <typename W>
    static W* ctrl(QWidget* dlg, int id)
    {
        return qobject_cast<W*>(FindCtrl(dlg, id));
    }

    QString unit = QStringLiteral("01");
    QoDialogRunner previousRunner;
    std::function<void(Dlg&)> answer;
};
