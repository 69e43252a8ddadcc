#include "foundation/database/CQoList.h"

#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/SqlConditions.h"

#include <sodium.h>

int CQoList::GetRightNo(int, int op) const
{
    switch (op) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 10:
    case 11:
    case 12:
    case 13:
        return -1;
    case 20:
        return 512;
    case 21:
        return 318;
    default:
        return 0;
    }
}

int CQoList::CheckRight(int nTab, QChar op, bool showMessage) const
{
    const int kind = op == u'W' ? 1 : op == u'Y' ? 2 : op == u'F' ? 3 : 0;
    return GetQoListServices().CheckModuleRight(GetTypeNo(nTab), GetRightNo(nTab, kind), showMessage);
}

bool CQoList::WriteLog(CQodbs* db, int nTab, QChar op, const QString& text) const
{
    const int code = op == u'F' ? 13 : op == u'W' ? 11 : op == u'Y' ? 12 : 10;
    return GetQoListServices().WriteQoLog(db, GetTypeNo(nTab), GetRightNo(nTab, code), text);
}

bool CQoList::AllowsEmptyCode(int) const
{
    return false;
}

bool CQoList::ChecksTable(int, const QString&) const
{
    return true;
}

// ----------------------------------------------------------------------------- passwords

namespace {

const QChar kPlainMarker(8);

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool FoldPassword(const QString& typed, QString& folded)
{
    folded = typed.toUpper();
    if (folded.size() > kQoPasswordMaxLength)
        return false;
    for (QChar c : folded) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

QString HashPassword(const QString& typed)
{
    QString folded;
    if (!FoldPassword(typed, folded) || !sodiumReady())
        return QString();
    const QByteArray bytes = folded.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& typed, const QString& stored, bool* needsRehash)
{
    if (needsRehash)
        *needsRehash = false;
    QString folded;
    if (!FoldPassword(typed, folded))
        return false;
    if (stored.startsWith(kPlainMarker)) {
        // The old plain form: the password as typed behind its marker.
        const bool ok = stored.mid(1).toUpper() == folded;
        if (ok && needsRehash)
            *needsRehash = true;
        return ok;
    }
    if (!stored.startsWith(QLatin1String("$argon2")) || !sodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = folded.toUtf8();
    if (crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) != 0)
        return false;
    if (needsRehash)
        *needsRehash = crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                      crypto_pwhash_MEMLIMIT_INTERACTIVE)
            != 0;
    return true;
}

bool UpdatePassword(const CQords& record, CQodbs* db, const QString& code, const QString& stored)
{
    if (db == nullptr)
        return false;
    const QString table = record.GetTableName(0);
    const QString password = record.GetFieldNameByKind(QoKindPassword);
    const QString key = record.GetFieldNameByKind(QoKindCode);
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(password) || !IsSqlIdentifier(key)
        || record.FindColumnByKind(QoKindPassword) < 0 || record.FindColumnByKind(QoKindCode) < 0)
        return false;
    const QString sql = QStringLiteral("Update %1 Set %2=%3 Where %4=%5")
                            .arg(table, password, QuoteText(stored), key, QuoteText(code));
    return db->ExecuteSecret(sql) && db->GetRowsAffected() == 1;
}

bool UpdateEncodedPassword(const CQords& record, CQodbs* db, const QString& code, const QString& password)
{
    const QString stored = HashPassword(password);
    if (stored.isEmpty())
        return false;
    return UpdatePassword(record, db, code, stored);
}
