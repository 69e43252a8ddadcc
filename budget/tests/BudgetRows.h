#pragma once

#include "accounts/CQoPrj.h"
#include "budget/CYsZb.h"
#include "budget/DocumentWords.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"

#include <gtest/gtest.h>

// The indicator rows, budget items and auxiliary groups a case writes, over a fixture of
// either kind (the product's voucher data file or the indicator tables alone) that has db and
// error().
template <typename Base>
class BudgetRows : public Base {
protected:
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
    void store(CYsZb row)
    {
        ASSERT_EQ(CQordsSql::Insert(row, &this->db, QoLedgerBook4), 1) << this->error().toStdString();
    }
    // A budget item (type 4) carrying the groups ("E" = group 4) with mode 1.
    void item(const QString& code, const QString& parent, const QString& groups = QString())
    {
        CQoPrj a(code, parent, QStringLiteral("项目") + code, 1, 0, groups, QString());
        ASSERT_EQ(CQordsSql::Insert(a, &this->db, QoAccountProject), 1) << this->error().toStdString();
    }
    // Group g's row (code "%02d") of the group kind.
    void group(int g, const QString& name, int kind)
    {
        CQoPrj a(QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0')), QString(), name, 1, 0, QString(), QString());
        a.SetAttribute(1, kind);
        ASSERT_EQ(CQordsSql::Insert(a, &this->db, QoAccountGroups), 1) << this->error().toStdString();
    }
    void groupSubject(int g, const QString& code, const QString& parent, const QString& name)
    {
        CQoPrj s(code, parent, name, 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(s, &this->db, QoAccountSubjects + g), 1) << this->error().toStdString();
    }
    // Group I (支出功能, an account group) with 201 教育 and 202 卫生, the items 22 and 32 carrying
    // it and the document word 财预: what the indicator documents' save cases are laid out on.
    void expenditureItems()
    {
        group(8, QStringLiteral("支出功能"), 5);
        groupSubject(8, QStringLiteral("201"), QString(), QStringLiteral("教育"));
        groupSubject(8, QStringLiteral("202"), QString(), QStringLiteral("卫生"));
        item(QStringLiteral("22"), QString(), QStringLiteral("I"));
        item(QStringLiteral("32"), QString(), QStringLiteral("I"));
        ASSERT_TRUE(SaveDocumentWord(&this->db, QStringLiteral("财预"), QString())) << this->error().toStdString();
    }
    // "unit DH KNO MY OPR1" of every indicator row, in order.
    QStringList book(const QString& where = QString())
    {
        QStringList cols[5];
        this->db.QueryColumns(QStringLiteral("Select HDO,DH,KNO,MY,OPR1 From CWBOOK4 %1 Order By HDO,TT,DH,RN,KNO,MY")
                                  .arg(where),
                              cols, 5);
        QStringList rows;
        for (int i = 0; i < cols[0].size(); ++i)
            rows << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(cols[0][i], cols[1][i], cols[2][i], QString::number(cols[3][i].toDouble()), cols[4][i]);
        return rows;
    }
    // The data file's start and current year.
    static void useYear(int year)
    {
        QoDataFileHooks hooks;
        hooks.startYear = [year] { return year; };
        hooks.currentYear = [year] { return year; };
        SetQoDataFileHooks(hooks);
    }
    // The registered document-number words, sorted.
    QStringList words()
    {
        QStringList out;
        EXPECT_GE(LoadDocumentWords(&this->db, out), 0) << this->error().toStdString();
        out.sort();
        return out;
    }
    // The operation log as "task|text", sorted: lines written within one second have no order.
    QStringList logLines()
    {
        QStringList cols[2];
        this->db.QueryColumns(QStringLiteral("Select nTaskID,sNote From QoLog"), cols, 2);
        QStringList out;
        for (qsizetype i = 0; i < cols[0].size(); ++i)
            out << cols[0][i] + u'|' + cols[1][i];
        return sorted(out);
    }
    static QStringList sorted(QStringList texts)
    {
        texts.sort();
        return texts;
    }
};
