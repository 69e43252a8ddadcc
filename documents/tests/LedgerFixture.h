#pragma once

#include "documents/DocTemplate.h"
#include "documents/tests/DocTestFixture.h"
#include "documents/tests/TestDocument.h"

#include <QCoreApplication>
#include <QEvent>

// The test ledger's module registered on a fresh data file of each engine, the administrator
// logged in; no document template is left over from another test.
class LedgerDbTest : public DocDbTest {
protected:
    void SetUp() override
    {
        ClearDocTemplates();
        CTestLedgerDoc::steps.clear();
        CTestLedgerDoc::queryRows.clear();
        CTestLedgerDoc::acceptConditions = 1;
        CTestLedgerDoc::askAnswer = 1;
        DocDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setOperator(QStringLiteral("101"));
        module = new CTestLedgerModule;
        module->Register();
        module->RebuildTree();
    }

    void TearDown() override
    {
        flushDeletes();
        DocDbTest::TearDown();
        ClearDocTemplates();
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CQoOpenRequest ledgerItem() const
    {
        const CQoOpenRequest* item = FindEntry(CTestLedgerModule::kLedgerKey, 0);
        return item ? *item : CQoOpenRequest();
    }

    // Opens the ledger from its tree item (not shown); the document or null.
    CTestLedgerDoc* open(int mode, const QList<QStringList>& queried = {})
    {
        CTestLedgerDoc::queryRows = queried;
        CQoDocTemplate* t = FindTemplate(CTestLedgerModule::kLedgerKey);
        return t ? qobject_cast<CTestLedgerDoc*>(t->OpenForRequest(ledgerItem(), mode, false, nullptr)) : nullptr;
    }

    // Discards a document without closing it (nothing is remembered).
    static void drop(CVrlDoc* doc)
    {
        for (QWidget* frame : doc->Frames())
            delete frame;
        delete doc;
    }

    void close(CVrlDoc* doc)
    {
        doc->OnCloseDocument();
        flushDeletes();
    }

    // The operation log as "task|text", oldest first.
    QStringList logLines() { return rows(QStringLiteral("QoLog"), QStringLiteral("nTaskID,sNote"), QStringLiteral("Order By sT")); }

    CTestLedgerModule* module = nullptr;
};
