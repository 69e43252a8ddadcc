#pragma once

#include "ledger/tests/VoucherFixture.h"

#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/tests/PrintQString.h"
#include "vouchers/CerMakerDlg.h"

#include <QComboBox>
#include <QLabel>

#include <memory>

// The operator 001, with or without the rights the makers ask for.
class MakerRights : public CVoucherTestServices {
public:
    using CVoucherTestServices::CVoucherTestServices;
    int CheckModuleRight(int module, int right, bool) override
    {
        return module == deniedModule && right == deniedRight ? 0 : 1;
    }
    int deniedModule = -1;
    int deniedRight = -1;
};

// A maker whose data are the lines handed to it.
class ListMaker : public CCerMakerDlg {
public:
    ListMaker(int book, CQodbs* db, QList<CQords> source)
        : CCerMakerDlg(book, nullptr, db), source(std::move(source))
    {
    }
    bool CollectSourceLines() override
    {
        Lines() = source;
        return true;
    }
    QList<CQords> source;
};

// The voucher test data file with the maker's messages recorded and the makers' rights granted.
class MakerTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rights = std::make_unique<MakerRights>(app.get());
        rights->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(rights.get());
        SetQosetServices(rights.get());
        SignInToApplication();
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        SetQoMessageHandler(previousMessage);
        CCerMakerDlg::SetStepHook({});
        VoucherTest::TearDown();
        rights.reset();
    }
    // Dates the dialog, shows it and, when given, types the sequence.
    void prepare(CCerMakerDlg& dlg, const QString& date, const QString& sequence = QString())
    {
        dlg.Header().GetStr(CCwBill::ColDate) = date;
        dlg.show();
        edit(dlg, CCerMakerDlg::IdYear)->setText(date.left(4));
        edit(dlg, CCerMakerDlg::IdMonth)->setText(date.mid(4, 2));
        edit(dlg, CCerMakerDlg::IdDay)->setText(date.mid(6, 2));
        if (!sequence.isEmpty())
            edit(dlg, CCerMakerDlg::IdSequence)->setText(sequence);
    }
    static CQoEdit* edit(CCerMakerDlg& dlg, int id) { return qobject_cast<CQoEdit*>(dlg.Ctrl(id)); }
    // "account direction amount" of each stored line of the book, in line order.
    QStringList storedLines(const QString& table = QStringLiteral("CWBOOK1"))
    {
        QStringList cols[4];
        db.QueryColumns(QStringLiteral("Select KNO,F,MY,RN From %1 Where ye='1' Order By TT,CER,RN").arg(table), cols, 4);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << cols[0].at(i).trimmed() + u' ' + cols[1].at(i) + u' ' + QString::number(cols[2].at(i).toDouble());
        return out;
    }

    std::unique_ptr<MakerRights> rights;
    QoMessageHandler previousMessage;
    QStringList told;
};
