/*
 * Turns the text of an account edit into an account record, or lets the operator choose one in
 * dialogs. Both ways split the composite text into an account code and a list of subject codes,
 * settle the account first, and join the parts again. Picking into an edit chains the two: the
 * chosen text is put into the edit, and the lookup then reads it back from there to fill the name
 * and the record.
 */
#include "accounts/AccountLookup.h"

#include "accounts/CCwPrj.h"
#include "accounts/CCwPrjDlg.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <QLineEdit>
#include <QVariant>

int LookupAccountFromEdit(const QString& unit, CQodbs* db, int nTab, QLineEdit* edit, QWidget* name, CQords* out,
                          bool tell)
{
    if (!edit || !db)
        return 0;
    QString code = edit->text().trimmed();
    QStringList codes;
    SplitAccountCodes(code, codes);
    if (code.isEmpty())
        return 0;
    CCwPrj account;
    // Cleared first, so that a text found after the check belongs to this check and not to an
    // earlier statement.
    db->SetErrorText(QString());
    const int answer = account.CheckCode(db, nTab, unit, code);
    if (answer < 0)
        return -1;
    if (answer != 1) {
        const QString text = db->GetLastError();
        if (tell && !text.isEmpty())
            QoShowMessage(text, QoMsgKind::Error);
    }
    // An unknown code starts over with a blank record, so nothing the check may have loaded
    // reaches the name control or out.
    if (answer == 0)
        account = CCwPrj();
    else if (answer >= 1)
        account.FindByUnitCode(db, nTab, unit, code, 0);
    if (account.CountAuxiliaryGroups() == 0)
        codes = QStringList();
    // The composite replaces the record's plain code before it is copied to out. For an unknown
    // code the typed one is kept, since the blank record has none to offer.
    account.SetCode(JoinAccountCodes(codes, answer == 0 ? code : account.GetCode(), QString()));
    // Setting the property by name works for a label and a line edit alike, without knowing the
    // widget's class.
    if (name)
        name->setProperty("text", account.GetName());
    if (out)
        *out = account;
    return answer == 0 ? 0 : (answer == 1 ? 1 : 2);
}

int PickAccount(const QString& unit, CQodbs* db, int nTab, int pickerMode, bool withAuxiliaries, QString& composite,
                int side, QWidget* parent)
{
    QString code = composite;
    QStringList codes;
    SplitAccountCodes(code, codes);
    // Padded to one entry per group, so that the loop below can index by group number.
    while (codes.size() < kQoAuxGroups)
        codes << QString();
    CCwPrjDlg dlg(db, pickerMode, nTab, parent, code);
    dlg.SetUnitCode(unit);
    dlg.SetSideFilter(side);
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    code = dlg.Record().GetCode();
    CQoPrj account;
    const bool found = account.FindByUnitCode(db, nTab, unit, code, 0) > 0;
    if (withAuxiliaries && (pickerMode == 1 || pickerMode == 2) && found && account.CountAuxiliaryGroups() > 0) {
        for (int g = 0; g < kQoAuxGroups; ++g) {
            // A group the account does not carry loses its old subject but keeps its empty place,
            // so the later subjects stay with their own groups.
            if (account.GetAuxiliaryModeAt(g) == 0) {
                codes[g].clear();
                continue;
            }
            CCwPrjDlg subject(db, pickerMode, QoAccountSubjects + g, parent, codes.at(g));
            subject.SetUnitCode(unit);
            // Cancelling a subject abandons the whole choice; composite is assigned at the end, so
            // the caller's text is still the old one.
            if (subject.exec() != QDialog::Accepted)
                return 0;
            codes[g] = subject.Record().GetCode();
        }
    } else {
        codes = QStringList();
    }
    composite = JoinAccountCodes(codes, code, QString());
    return 1;
}

int PickAccountIntoEdit(const QString& unit, CQodbs* db, int nTab, int pickerMode, bool withAuxiliaries,
                        QLineEdit* edit, QWidget* name, CQords* out, int side)
{
    if (!edit)
        return 0;
    // The first word is enough to start from: "1001 Cash" gives "1001".
    QString composite = edit->text().trimmed().section(u' ', 0, 0);
    if (!PickAccount(unit, db, nTab, pickerMode, withAuxiliaries, composite, side, edit->window()))
        return 0;
    edit->setText(composite);
    int result = 1;
    // The edit must already hold the new text, because the lookup reads it from there. Without
    // this call out is not filled and the result stays 1.
    if (pickerMode > 0 && name)
        result = LookupAccountFromEdit(unit, db, nTab, edit, name, out);
    edit->setFocus();
    return result;
}
