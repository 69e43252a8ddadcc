/*
 * Holds an account set in memory as table definitions with their rows, and hands them to the Jet
 * writer in one go. The constructor fills the settings row, and account, balance and line append
 * to three of the tables; rows of the others are appended directly. A row is a plain list matched
 * to its columns by position, so each list must follow the column order of its table. The helpers
 * check nothing, which lets a test store stray periods, unbalanced vouchers or repeated codes.
 * Changes count only if made before Write.
 */
#pragma once

#include "tests/support/JetWriter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// A 金蝶KIS account set as an Access file, table by table, for the converter's tests and its
// benchmark. Rows are added through the helpers; Write makes the file.
struct KisBook {
    // The constructor adds the single row. Its year is the base for the period numbers of the
    // other tables: with 2021, period 13 is January 2022 and period 15 is March 2022.
    JetTable pref{QStringLiteral("GLPref"),
                  {{QStringLiteral("FCompany"), JetType::Text}, {QStringLiteral("FCurrYear"), JetType::Long}},
                  {}};
    JetTable users{QStringLiteral("SysUsers"), {{QStringLiteral("FUser"), JetType::Text}}, {}};
    JetTable classes{QStringLiteral("GLCls"),
                     {{QStringLiteral("FClsID"), JetType::Long}, {QStringLiteral("FClsName"), JetType::Text}},
                     {}};
    // Tests copy and alter rows by index, with the item code at 1 and the name at 2, so moving a
    // column breaks them.
    JetTable items{QStringLiteral("GLObj"),
                   {{QStringLiteral("FClsID"), JetType::Long},
                    {QStringLiteral("FObjID"), JetType::Text},
                    {QStringLiteral("FObjName"), JetType::Text},
                    {QStringLiteral("FLevel"), JetType::Long}},
                   {}};
    JetTable accounts{QStringLiteral("GLAcct"),
                      {{QStringLiteral("FAcctID"), JetType::Text},
                       {QStringLiteral("FAcctName"), JetType::Text},
                       {QStringLiteral("FDC"), JetType::Text},
                       {QStringLiteral("FUnit"), JetType::Text},
                       {QStringLiteral("FQtyAux"), JetType::Long},
                       {QStringLiteral("FClsID"), JetType::Long}},
                      {}};
    JetTable balances{QStringLiteral("GLBal"),
                      {{QStringLiteral("FAcctID"), JetType::Text},
                       {QStringLiteral("FClsID"), JetType::Long},
                       {QStringLiteral("FObjID"), JetType::Text},
                       {QStringLiteral("FPeriod"), JetType::Long},
                       {QStringLiteral("FCyID"), JetType::Text},
                       {QStringLiteral("FBegBal"), JetType::Money}},
                      {}};
    // Opening quantities have no helper. Here the period comes first, unlike in the balance table,
    // where it follows the item.
    JetTable quantities{QStringLiteral("GLQtyBal"),
                        {{QStringLiteral("FPeriod"), JetType::Long},
                         {QStringLiteral("FAcctID"), JetType::Text},
                         {QStringLiteral("FClsID"), JetType::Long},
                         {QStringLiteral("FObjID"), JetType::Text},
                         {QStringLiteral("FBegQty"), JetType::Double}},
                        {}};
    JetTable groups{QStringLiteral("GLVchGroup"), {{QStringLiteral("FGroup"), JetType::Text}}, {}};
    // Each row is one voucher line that repeats its voucher's header fields. Tests overwrite the
    // attachment count at index 4 and the entry number at index 8, so new columns belong after
    // those.
    JetTable lines{QStringLiteral("GlVch"),
                   {{QStringLiteral("FPeriod"), JetType::Long},
                    {QStringLiteral("FNum"), JetType::Long},
                    {QStringLiteral("FGroup"), JetType::Text},
                    {QStringLiteral("FDate"), JetType::Date},
                    {QStringLiteral("FAttachment"), JetType::Long},
                    {QStringLiteral("FPreparer"), JetType::Text},
                    {QStringLiteral("FPoster"), JetType::Text},
                    {QStringLiteral("FExp"), JetType::Text},
                    {QStringLiteral("FEntryID"), JetType::Long},
                    {QStringLiteral("FAcctID"), JetType::Text},
                    {QStringLiteral("FClsID"), JetType::Long},
                    {QStringLiteral("FObjID"), JetType::Text},
                    {QStringLiteral("FDebit"), JetType::Money},
                    {QStringLiteral("FCredit"), JetType::Money},
                    {QStringLiteral("FQty"), JetType::Double},
                    {QStringLiteral("FFcyAmt"), JetType::Money}},
                   {}};
    JetTable bankOpenings{QStringLiteral("TRBankJnlBal"),
                          {{QStringLiteral("FAcctID"), JetType::Text},
                           {QStringLiteral("FBegBal"), JetType::Money},
                           {QStringLiteral("FPeriod"), JetType::Long},
                           {QStringLiteral("FCyID"), JetType::Text}},
                          {}};
    JetTable journal{QStringLiteral("TRBankJnl"),
                     {{QStringLiteral("FPeriod"), JetType::Long},
                      {QStringLiteral("FNum"), JetType::Long},
                      {QStringLiteral("FDate"), JetType::Date},
                      {QStringLiteral("FDebit"), JetType::Money},
                      {QStringLiteral("FCredit"), JetType::Money},
                      {QStringLiteral("FAcctID"), JetType::Text},
                      {QStringLiteral("FGroup"), JetType::Text},
                      {QStringLiteral("FExp"), JetType::Text},
                      {QStringLiteral("FHandler"), JetType::Text}},
                     {}};
    // When false, Write leaves the user table out of the file altogether, whatever rows it holds,
    // and the converter has to gather operators from the names on the vouchers.
    bool withUsers = true;

    KisBook(const QString& company, int firstYear) { pref.rows << QVariantList{company, firstYear}; }

    // The side is stored as given, and case matters: the conversion tests expect "C" to give a
    // credit account but "c" a debit one. Without a class the column stays null rather than 0.
    void account(const QString& code, const QString& name, const QString& side, const QVariant& cls = QVariant(),
                 int quantities = 0, const QString& unit = QString())
    {
        // Unit, quantity flag and class go in here in the reverse of their parameter order, to
        // match the columns.
        accounts.rows << QVariantList{code, name, side, unit, quantities, cls};
    }
    void balance(int period, const QString& code, double amount, int cls = 0, const QString& item = QString(),
                 const QString& currency = QStringLiteral("RMB"))
    {
        // Period and amount move behind the item and the currency, as the columns demand.
        balances.rows << QVariantList{code, cls, item, period, currency, amount};
    }
    // One line of a voucher; a credit line gives a negative amount.
    void line(int period, int number, const QString& group, const QDate& date, const QString& account, double amount,
              const QString& summary = QString(), int cls = 0, const QString& item = QString(), double quantity = 0,
              const QString& preparer = QStringLiteral("李四"), const QString& poster = QStringLiteral("张三"))
    {
        // The entry number counts lines over the whole table, not per voucher, so it rises in the
        // order of the calls; a first line gets 1. An amount of -200 is stored as debit 0 and
        // credit 200, and 0 leaves both sides 0. A quantity of 0 becomes null. Every line starts
        // with one attachment.
        lines.rows << QVariantList{period,
                                   number,
                                   group,
                                   date,
                                   1,
                                   preparer,
                                   poster,
                                   summary,
                                   int(lines.rows.size()) + 1,
                                   account,
                                   cls,
                                   item,
                                   amount > 0 ? amount : 0.0,
                                   amount < 0 ? -amount : 0.0,
                                   quantity == 0 ? QVariant() : QVariant(quantity),
                                   0.0};
    }

    bool Write(const QString& path, QString* error = nullptr) const
    {
        // A table added to the struct reaches the file only if it is listed here too.
        QList<JetTable> tables{pref, classes, items, accounts, balances, quantities, groups, lines, bankOpenings, journal};
        if (withUsers)
            tables << users;
        return WriteJetFile(path, tables, 4, error);
    }
};
