/*
 * Hashes, checks and asks for the passwords that guard reading and changing a report. Typed text
 * is folded to one form before it is hashed or compared, and a stored value may be a hash or clear
 * text. CheckPassword picks the password that applies and asks through the installed prompt, so
 * one has to be set before a protected report can open.
 */
#include "reports/model/CQobbPsdCheck.h"

#include "foundation/database/CQoList.h"
#include "foundation/util/QoQuestion.h"
#include "reports/model/CQobb.h"

#include <sodium.h>

namespace {

bool foldReportPassword(const QString& typed, QString& folded)
{
    // Folding comes first because upper-casing can lengthen a text; the length and character tests
    // then judge exactly what is hashed.
    folded = typed.toUpper();
    if (folded.isEmpty() || folded.size() > kBbPasswordMaxLength)
        return false;
    for (QChar c : folded) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

bool sodiumReady()
{
    // sodium_init gives 0 on the first success, 1 when already done and -1 on failure. The static
    // keeps that one answer for the whole run.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString hashFolded(const QString& folded)
{
    if (!sodiumReady())
        return QString();
    const QByteArray bytes = folded.toUtf8();
    const QoPasswordCost cost = GetPasswordHashCost();
    // The text written here carries its own salt and cost, so a later check needs no other stored
    // data.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), cost.operations, cost.memory) != 0)
        return QString();
    return QString::fromLatin1(out);
}

QoBbPasswordPrompt& promptHook()
{
    // A function-local static exists from the first call on, so a prompt can be installed during
    // start-up in whatever order files initialise.
    static QoBbPasswordPrompt prompt;
    return prompt;
}

} // namespace

QString HashReportPassword(const QString& typed)
{
    QString folded;
    return foldReportPassword(typed, folded) ? hashFolded(folded) : QString();
}

bool IsReportPasswordHash(const QString& stored)
{
    // A "$" breaks the password rule, so a valid clear password is not mistaken for a hash.
    return stored.startsWith(QLatin1String("$argon2"));
}

bool VerifyReportPassword(const QString& typed, const QString& stored)
{
    QString folded;
    if (!foldReportPassword(typed, folded))
        return false;
    if (!IsReportPasswordHash(stored)) {
        // The clear form of older data files; anything else there cannot be typed and denies.
        QString clear;
        return foldReportPassword(stored, clear) && clear == folded;
    }
    if (!sodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = folded.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

bool SealReportPassword(QString& stored)
{
    if (stored.isEmpty() || IsReportPasswordHash(stored))
        return true;
    // A clear text outside the rule cannot be typed at the prompt; hashed as it is, it stays
    // unreadable in the file and still unmatched.
    const QString hash = hashFolded(stored.toUpper());
    if (hash.isEmpty())
        return false;
    stored = hash;
    return true;
}

QoBbPasswordPrompt SetReportPasswordPrompt(QoBbPasswordPrompt prompt)
{
    QoBbPasswordPrompt old = std::move(promptHook());
    promptHook() = std::move(prompt);
    return old;
}

bool AskReportPassword(const QString& stored, const QString& request)
{
    const QoBbPasswordPrompt& prompt = promptHook();
    return prompt && prompt(stored, request);
}

QString ReportPasswordLabel(int nNo, const QString& name)
{
    return QStringLiteral("%1(%2)").arg(nNo).arg(name);
}

QString ReportPasswordRequest(const QString& reportLabel, bool readPassword)
{
    if (reportLabel.isEmpty())
        return QString();
    return QStringLiteral("请输入报表“%1”的%2：")
        .arg(reportLabel, readPassword ? QStringLiteral("只读权限密码") : QStringLiteral("修改权限密码"));
}

bool CQobb::CheckPassword(int readOnlyRequest, int* openedReadOnly, const QString& reportLabel,
                          CQoQuestion* question) const
{
    // The operator's consent to read the report when the write password was refused.
    constexpr int kConsentReadOnly = 1;
    const auto askRead = [&] {
        return sReadPsd.isEmpty() || AskReportPassword(sReadPsd, ReportPasswordRequest(reportLabel, true));
    };
    // Set before any prompt, so the caller has a value even when the answer is a refusal.
    if (openedReadOnly)
        *openedReadOnly = readOnlyRequest;
    if (readOnlyRequest != 0)
        return askRead();
    // Reading instead is offered only to a caller that can both show the question and learn that
    // the report opened read-only.
    const bool offer = openedReadOnly && question;
    // The run after the operator's Yes does not ask for the write password again.
    if (!offer || !question->IsGranted(kConsentReadOnly)) {
        if (sWritePsd.isEmpty() || AskReportPassword(sWritePsd, ReportPasswordRequest(reportLabel, false)))
            return true;
        if (offer)
            question->Raise(QStringLiteral("你想以只读方式打开此报表吗？"), kConsentReadOnly, QoMsgYesNoCancel);
        return false;
    }
    *openedReadOnly = 1;
    // Consent replaces the write password only; a read password is still asked for.
    return askRead();
}
