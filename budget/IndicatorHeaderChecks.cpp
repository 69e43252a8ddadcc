/*
 * Checks the numbers that identify an indicator document and puts them in stored form. One check
 * pads the typed document number; the other tests the formal word and number, first on their own,
 * then against the register of words, then against the stored documents. Both write their results
 * into the caller's data, and neither saves anything itself.
 */
#include "budget/IndicatorHeaderChecks.h"

#include "budget/CYsZb.h"
#include "budget/DocumentWords.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/NumberText.h"

namespace {

bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

bool NormalizeIndicatorNumber(QString& number, QString& message)
{
    QString text = number.trimmed();
    if (text.isEmpty()) {
        message = QStringLiteral("单号不能为空");
        return false;
    }
    if (allDigits(text)) {
        if (!PadLeftWithZeros(text, 5, false)) {
            message = QStringLiteral("单号错误");
            return false;
        }
        number = text;
        return true;
    }
    // The digit test covers what follows the first character and runs before the letter test:
    // "a1x" gets the message about digits, "a12" the one about the capital letter.
    QString digits = text.mid(1);
    if (!allDigits(digits)) {
        message = QStringLiteral("除首位外，单号应该是数字");
        return false;
    }
    const QChar letter = text.at(0);
    if (letter < u'A' || letter > u'Z') {
        message = QStringLiteral("单号的首位应该是一个大写字母");
        return false;
    }
    if (!PadLeftWithZeros(digits, 4, false)) {
        message = QStringLiteral("单号错误");
        return false;
    }
    number = letter + digits;
    return true;
}

int CheckIndicatorFormalNumber(CQodbs* db, CYsZb& header, const CYsZb* saved, int& field)
{
    // Both are references into the header, so clearing or trimming them below changes the caller's
    // header at once.
    QString& word = header.GetStr(CYsZb::ColWord);
    qint32& number = header.GetLong(CYsZb::ColWordNumber);
    if (header.GetStr(CCwBill::ColAccount).startsWith(u'1')) {
        word.clear();
        number = 0;
        return 1;
    }
    const auto refuse = [&](int column, const QString& message) {
        field = column;
        db->SetErrorText(message);
        return 0;
    };
    if (number <= 0)
        return refuse(CYsZb::ColWordNumber, QStringLiteral("文号应该是正数"));
    word = word.trimmed();
    if (word.isEmpty())
        return refuse(CYsZb::ColWord, kNoDocumentWordMessage);
    CSysCsTab register_;
    const int registered =
        db->CountRecords(register_.GetTableName(0), QString(),
                         register_.BuildExactWhere(kQoDocumentWordCs, -1, QString(), word, QString()));
    // A failed count is kept apart from a refusal: the connection's error text stays as the count
    // left it.
    if (registered < 0) {
        field = CYsZb::ColWord;
        return -1;
    }
    if (registered == 0)
        return refuse(CYsZb::ColWord, QStringLiteral("文号字不存在"));
    // This comes after the register test, so an unchanged number still needs a registered word.
    // Without it the count below would find the stored document itself and refuse it.
    if (saved && saved->GetStr(CYsZb::ColWord).trimmed() == word && saved->GetLong(CYsZb::ColWordNumber) == number)
        return 1;
    LedgerSelection sameNumber = CYsZb::DocumentSelection(header.GetUnit(), header.GetStr(CCwBill::ColMonth), QString());
    sameNumber.word = word;
    sameNumber.wordNumber = number;
    const int used = db->CountRecords(header.GetTableName(QoLedgerBook4), QString(),
                                      QStringLiteral("Where ") + BuildLedgerWhere(sameNumber).Inline());
    if (used < 0) {
        field = CYsZb::ColWordNumber;
        return -1;
    }
    if (used > 0)
        return refuse(CYsZb::ColWordNumber, QStringLiteral("文号“%1”已存在").arg(number));
    return 1;
}
