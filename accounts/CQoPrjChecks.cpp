/*
 * Checks account codes typed by an operator and leaves a readable message in the database object.
 * CheckAccount tests a single code; CheckAccountEntry splits a composite text, checks the main
 * account through it, then tests each auxiliary code against the modes of the loaded account. The
 * checked record ends up holding the rejoined codes and the joined names, so it is changed even
 * when the entry is refused.
 */
#include "accounts/CQoPrj.h"

#include "foundation/database/Qodbs.h"

// A negative wildcards adds none, 0 adds * and ?, and a positive value adds the SQL pair % and _.
// The group letters come with the backslash.
QString GetAccountInputFormat(QString& out, bool backslash, int wildcards, bool semicolon)
{
    out = QStringLiteral("STRING 0123456789");
    if (backslash) {
        out += u'\\';
        for (int g = 0; g < kQoAuxGroups; ++g)
            out += QChar(u'A' + g);
    }
    if (wildcards >= 0)
        out += wildcards == 0 ? QStringLiteral("*?") : QStringLiteral("%_");
    if (semicolon)
        out += u';';
    return out;
}

// A null code or unit means the record's own. Result 1 and negative results are passed back at
// once; for the others the last error is read, given the caption of the type and stored again.
int CQoPrj::CheckAccount(CQodbs* db, int nTab, const QString* code, const QString* unit, int loadMode)
{
    const QString c = code ? *code : GetCode();
    const QString u = unit ? *unit : GetUnit();
    const int result = CheckCode(db, nTab, u, c, QString(), loadMode);
    if (result == 1 || result < 0)
        return result;
    const CQoColumnError error = MakeKindError(nTab, GetCaption(nTab) + db->GetLastError(), QoKindCode);
    db->SetErrorText(error.text);
    db->SetErrorField(error.field);
    return result;
}

bool CQoPrj::CheckAccountEntry(CQodbs* db, int nTab, bool checkAuxiliaries, bool leafRequired, int auxLoadMode,
                               const QString& composite, const QString& unit)
{
    QString account = composite;
    QStringList codes;
    SplitAccountCodes(account, codes);
    // Pads to one entry per group so that codes.at(g) below stays in range.
    while (codes.size() < kQoAuxGroups)
        codes << QString();
    const int r = CheckAccount(db, nTab, &account, &unit, 1);
    if (account.isEmpty())
        InitSchema();
    GetCodeData() = JoinAccountCodes(codes, account, QString());
    // The message is taken now because the subject checks below use the same database object and
    // can replace its last error.
    QString message = db->GetLastError();
    bool valid = r == 1 || (r == 2 && !leafRequired);
    if (!checkAuxiliaries) {
        for (const QString& code : std::as_const(codes)) {
            if (!code.isEmpty()) {
                valid = false;
                message = account + QStringLiteral("不能带辅助科目");
                break;
            }
        }
    } else {
        bool failed = false;
        // The account's own name, before the subjects' names are added to it.
        const QString accountName = GetName();
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const QString& code = codes.at(g);
            int rg = 0;
            QString groupMessage;
            if (GetAuxiliaryModeAt(g) != 0) {
                CQoPrj subject;
                rg = subject.CheckAccount(db, QoAccountSubjects + g, &code, &unit, auxLoadMode);
                const QString group = subject.GetCaptionFor(db, QoAccountSubjects + g);
                // A subject left out is named as the operator knows it: which account wants
                // which group.
                groupMessage = code.isEmpty()
                    ? QStringLiteral("科目“%1 %2”要按%3核算，请选择%3！").arg(GetCode(), accountName, group)
                    : QStringLiteral("“%1”中%2辅助科目%3，%4").arg(GetCode(), group, code, db->GetLastError());
                if (!code.isEmpty()) {
                    // The name gathers the subjects in group order: the name alone, code and name
                    // when auxLoadMode is 0, or the group letter and code when the check gave 0.
                    QString& name = GetNameData();
                    if (!name.isEmpty())
                        name += QStringLiteral("//");
                    if (rg != 0)
                        name += auxLoadMode != 0 ? subject.GetName()
                                                 : QStringLiteral("%1 %2").arg(subject.GetCode(), subject.GetName());
                    else
                        name += QChar(u'A' + g) + code;
                }
            } else if (!code.isEmpty()) {
                groupMessage = QStringLiteral("“%1”不能带%2%3！").arg(GetCode(), GetCaption(QoAccountSubjects + g), code);
                QString& name = GetNameData();
                if (!name.isEmpty())
                    name += QStringLiteral("//");
                name += QChar(u'A' + g) + code;
            } else {
                continue;
            }
            // With leafRequired, just result 1 passes. Without it, a subject left out or result 2
            // passes too. A code in a group the account does not use keeps rg at 0 and is refused
            // either way.
            const bool accepted = rg == 1 || (!leafRequired && (code.isEmpty() || rg == 2));
            if (!accepted) {
                valid = false;
                // The first failing group decides the message and replaces the one about the main
                // account; later failures leave it alone.
                if (!failed)
                    message = groupMessage;
                failed = true;
            }
        }
    }
    // The error text and field are set for a valid entry as well, so callers must go by the
    // returned value.
    const CQoColumnError error = MakeKindError(nTab, message, QoKindCode);
    db->SetErrorText(error.text);
    db->SetErrorField(error.field);
    return valid;
}
