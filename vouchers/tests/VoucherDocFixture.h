/*
 * Sets up voucher documents and views over the test database, so that a test can save, reopen and
 * edit vouchers as the window does. SetUp builds on the base fixture's database, installs services
 * that answer as operator 001 and starts capturing messages. The helpers then take a document
 * through defaults, loading, filling the body and the after-load step, in that order. A view is
 * laid over such a document afterwards, and the place of its field is left in the fixture for the
 * test to use.
 */
#pragma once

#include "ledger/tests/VoucherFixture.h"

#include "foundation/util/QoQuestion.h"
#include "foundation/util/tests/MessageCapture.h"
#include "views/ViewListBox.h"
#include "vouchers/CwpzDoc.h"
#include "vouchers/CwpzView.h"
#include "vouchers/VoucherConditions.h"

#include <gtest/gtest.h>

#include <memory>

// The operator 001 with every right of the accounting books.
class GrantingServices : public CVoucherTestServices {
public:
    using CVoucherTestServices::CVoucherTestServices;
    int CheckModuleRight(int, int, bool) override { return granted; }
    int granted = 1;
};

class VoucherDocTest : public VoucherTest, public MessageCapture {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that call, so without this
        // check the code below would go on without a usable database.
        if (HasFatalFailure() || IsSkipped())
            return;
        rights = std::make_unique<GrantingServices>(app.get());
        rights->opr.SetCode(QStringLiteral("001"));
        // Both operators get rows, named 操作员001 and 操作员002, so a test can switch rights->opr to
        // 002 and review what 001 made.
        for (const char* code : {"001", "002"}) {
            COpr o;
            o.SetCode(QString::fromLatin1(code));
            o.SetName(QStringLiteral("操作员") + QString::fromLatin1(code));
            ASSERT_EQ(CQordsSql::Insert(o, &db, 0), 1) << db.GetLastError().toStdString();
        }
        SetQoListServices(rights.get());
        SetQosetServices(rights.get());
        captureMessages();
    }
    void TearDown() override
    {
        releaseMessages();
        VoucherTest::TearDown();
        // Released last, because the services installed in SetUp still point to this object while
        // the base tears down.
        rights.reset();
    }
    // A new voucher as the window opens it, dated as the conditions say.
    std::unique_ptr<CCwpzDoc> newVoucher(const QStringList& conditions = {})
    {
        auto doc = std::make_unique<CCwpzDoc>();
        doc->SetDb(&db);
        doc->SetModuleNumber(1);
        doc->SetDocKey(101);
        doc->Conditions() = conditions;
        // Without conditions, a first InitDefaults fills the list, whose next date is then fixed
        // to 20230415 so that results don't depend on the current day; the InitDefaults below
        // works from the changed list.
        if (conditions.isEmpty()) {
            doc->InitDefaults();
            QoVoucherConditions dated = QoVoucherConditions::FromList(doc->Conditions());
            dated.nextDate = QStringLiteral("20230415");
            doc->Conditions() = dated.ToList();
        }
        doc->InitDefaults();
        doc->SetOpenMode(0);
        EXPECT_TRUE(doc->LoadData());
        doc->FillBody(0);
        doc->AfterLoad();
        return doc;
    }
    // An existing voucher opened by its key.
    std::unique_ptr<CCwpzDoc> open(const QString& key)
    {
        auto doc = std::make_unique<CCwpzDoc>();
        doc->SetDb(&db);
        doc->SetModuleNumber(1);
        doc->SetDocKey(101);
        doc->InitDefaults();
        // The list holds nothing but the key, such as 202304_J0001.
        EXPECT_EQ(doc->ApplyConditions({key}), 1) << key.toStdString();
        EXPECT_TRUE(doc->LoadData());
        doc->FillBody(1);
        doc->AfterLoad();
        return doc;
    }
    // A new voucher in the entry mode.
    std::unique_ptr<CCwpzDoc> newVoucherInMode(int mode)
    {
        // A throwaway document supplies the default list, in which only the date and mode change.
        CCwpzDoc defaults;
        defaults.SetDb(&db);
        defaults.InitDefaults();
        QoVoucherConditions conditions = QoVoucherConditions::FromList(defaults.Conditions());
        conditions.nextDate = QStringLiteral("20230415");
        conditions.entryMode = QString::number(mode);
        return newVoucher(conditions.ToList());
    }
    // The view of the voucher, laid out, with the cursor on the header or footer field.
    std::unique_ptr<CCwpzView> viewOn(CCwpzDoc* doc, const QString& field)
    {
        auto view = std::make_unique<CCwpzView>(doc);
        view->resize(900, 600);
        view->OnInitialUpdate();
        int side = 0, row = 0, position = 0;
        EXPECT_TRUE(doc->FindHeadFootField(field, side, row, position)) << field.toStdString();
        // Each call overwrites these three, so they describe the latest view only.
        fieldArea = side ? QStringLiteral("FOOT") : QStringLiteral("HEAD");
        fieldRow = row;
        fieldPosition = position;
        view->SetCurrentCell(row, position, 0, fieldArea);
        return view;
    }
    QStringList listItems(CCwpzView& view)
    {
        QStringList items;
        for (int i = 0; i < view.ValueListBox()->count(); ++i)
            items << view.ValueListBox()->item(i)->text();
        return items;
    }
    QString fieldArea;
    int fieldRow = 0;
    int fieldPosition = 0;
    // Sorted by text, not by the order of writing.
    QStringList logNotes() { return column(QStringLiteral("Select sNote From QoLog Order By sNote")); }

    std::unique_ptr<GrantingServices> rights;
};
