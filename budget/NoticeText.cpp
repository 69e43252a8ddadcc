/*
 * Writes the Chinese text of an indicator notice and the lines for its copies and issue date. The
 * notice is put together in order: addressee, source document, purpose and total, then the
 * auxiliary items shared by the rows, then a line per row where units or items differ, and last
 * the closing and date. Small helpers turn codes into names and numbers into Chinese. Names are
 * read from the database while composing; a name that cannot be found becomes empty text, not an
 * error.
 */
#include "budget/NoticeText.h"

#include "accounts/CQoPrj.h"
#include "budget/CYsZb.h"
#include "budget/DocumentWords.h"
#include "budget/ZbPageSet.h"
#include "foundation/database/CQoList.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/SmallTextHelpers.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNoticeUnitGroup = 2;
constexpr int kNoticeFirstGroup = 4;

QString rowCode(const CQords& row, int group)
{
    return row.GetStr(CCwBill::ColAux0 + group);
}

// The name of the code in the table of the type for the unit; "" when missing.
QString nameOf(CQodbs* db, int type, const QString& unit, const QString& itemCode)
{
    if (itemCode.isEmpty())
        return QString();
    CQoPrj finder;
    QList<CQords> found;
    if (finder.FindByUnitCode(db, type, unit, itemCode, 0, &found) <= 0)
        return QString();
    return found.first().GetName();
}

// An amount in 万元: at most four decimals, thousands separated.
QString tenThousands(double amount)
{
    QString text;
    FormatNumber(text, 0, 0, 4, false, amount / 10000);
    return text.trimmed();
}

} // namespace

QString ComposeNoticeAddressee(CQodbs* db, const QList<CQords>& rows, const QString& unit)
{
    if (rows.isEmpty())
        return QString();
    const QString first = rowCode(rows.first(), kNoticeUnitGroup);
    // The first row gives the name and the others can only add the suffix: codes 01, 01, 02 give
    // the name of 01 followed by 等单位.
    const bool several =
        std::any_of(rows.cbegin(), rows.cend(), [&](const CQords& row) { return rowCode(row, kNoticeUnitGroup) != first; });
    CQoPrj finder;
    QList<CQords> found;
    if (first.isEmpty() || finder.FindByUnitCode(db, QoAccountSubjects + kNoticeUnitGroup, unit, first, 0, &found) <= 0)
        return QString();
    return found.first().GetName() + (several ? QStringLiteral("等单位") : QString());
}

// Rows without a code are passed over. Codes "", A, A give index 1; A, B give -2; no code at all
// gives -1.
int FindCommonAuxiliaryRow(int group, const QList<CQords>& rows)
{
    int index = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const QString c = rowCode(rows.at(i), group);
        if (c.isEmpty())
            continue;
        if (index < 0)
            index = i;
        else if (c != rowCode(rows.at(index), group))
            return -2;
    }
    return index;
}

QString FormatItemChain(int type, const QString& unit, const QString& itemCode, CQodbs* db)
{
    if (itemCode.isEmpty())
        return QString();
    CQoPrj item;
    QList<CQords> ancestors;
    int exists = 0;
    if (item.LoadCodePath(db, type, unit, itemCode, nullptr, &ancestors, &exists) < 0 || !exists)
        return QString();
    ancestors << item;
    static const QString levels = QStringLiteral("类款项目节叶");
    QStringList parts;
    for (int c = 0; c < ancestors.size(); ++c) {
        const CQords& level = ancestors.at(c);
        // A code starts with its parent's code, so cutting that length leaves the level's own
        // part: code 20101 under 201 gives 01.
        const QString segment = level.GetCode().mid(level.GetParent().size());
        // A level deeper than the sixth has no level word and shows its code part alone.
        parts << QStringLiteral("（%1%2）%3").arg(segment, c < levels.size() ? levels.mid(c, 1) : QString(),
                                                 level.GetName());
    }
    return parts.join(QStringLiteral("、"));
}

QString DayToChinese(int number)
{
    // Round tens are set apart because the digit text would bring a zero after the ten. Below, 25
    // is read digit by digit and gets 十 in between, while 12 swaps its first digit for 十.
    switch (number) {
    case 10: return QStringLiteral("十");
    case 20: return QStringLiteral("二十");
    case 30: return QStringLiteral("三十");
    default: break;
    }
    const QString digits = DigitsToChinese(number);
    if (number > 20)
        return digits.left(1) + QStringLiteral("十") + digits.mid(1);
    if (number > 10)
        return QStringLiteral("十") + digits.mid(1);
    return digits;
}

void CYsZb::ComposeNoticeText(QString& out, CQodbs* db, const QList<CQords>& rows, const QString& modes) const
{
    const QString unit = GetUnit();
    QString text = ComposeNoticeAddressee(db, rows, unit) + QStringLiteral("：\r\n");
    CZbPageSet settings;
    settings.Load(db);

    const QString& source = GetStr(ColSourceDocument);
    if (GetBusinessKind() == QLatin1String("33") && !source.isEmpty()) {
        CYsZb sourceHeader;
        // If the source document cannot be loaded, the clause is left out and the notice goes on.
        if (sourceHeader.LoadDocumentSummary(db, unit, GetStr(ColMonth), source) > 0)
            text += QStringLiteral("根据%1文件，").arg(sourceHeader.FormatDocumentNumber(settings.NumberStyle()));
    }
    const QString& summary = GetStr(ColSummary);
    text += u'现';
    // A summary that is itself 下达 or 分配 stands as the verb; other text gets 下达 in front. Without
    // the special case 下达 would be written twice.
    if (summary.isEmpty())
        text += QStringLiteral("下达指标");
    else if (summary == QStringLiteral("下达") || summary == QStringLiteral("分配"))
        text += summary;
    else
        text += QStringLiteral("下达") + summary;

    double total = 0;
    for (const CQords& row : rows)
        total += row.GetDouble(ColAmount);
    // Rows of 100 and -100 cancel out, and the notice then names no total; the small bound absorbs
    // rounding in the sum.
    if (std::fabs(total) > 1e-7)
        text += tenThousands(total) + QStringLiteral("万元");

    QMap<int, CQoPrj> groups;
    LoadAuxiliaryGroups(db, groups);
    const auto groupName = [&groups](int g) { return groups.contains(g) ? groups.value(g).GetName() : QString(); };
    bool varying[kQoAuxGroups] = {};
    bool anyVarying = false;
    bool firstClause = true;
    for (int g = kNoticeFirstGroup; g < kQoAuxGroups; ++g) {
        if (GetAuxiliaryMode(g, modes) == 0)
            continue;
        // There are three outcomes: one shared code becomes a clause here, differing codes are
        // left to the breakdown, and a group without codes is not mentioned.
        const int r = FindCommonAuxiliaryRow(g, rows);
        if (r == -2) {
            varying[g] = anyVarying = true;
        } else if (r >= 0) {
            text += QStringLiteral("，") + (firstClause ? QStringLiteral("此款") : QString())
                + QStringLiteral("列入%1：%2").arg(groupName(g),
                                                  FormatItemChain(QoAccountSubjects + g, unit, rowCode(rows.at(r), g), db));
            firstClause = false;
        }
    }
    text += u'。';
    const bool unitsDiffer = FindCommonAuxiliaryRow(kNoticeUnitGroup, rows) == -2;
    const bool breakdown = unitsDiffer || anyVarying;
    if (breakdown)
        text += QStringLiteral("其中：");
    text += QStringLiteral("\r\n");

    if (breakdown) {
        for (const CQords& row : rows) {
            if (std::fabs(row.GetDouble(ColAmount)) < 1e-6)
                continue;
            // A line names its unit when the units differ; a shared one would just be repeated on
            // every line.
            QString line = unitsDiffer ? nameOf(db, QoAccountSubjects + kNoticeUnitGroup, unit, rowCode(row, kNoticeUnitGroup))
                                       : QString();
            for (int g = kNoticeFirstGroup; g < kQoAuxGroups; ++g) {
                if (GetAuxiliaryMode(g, modes) == 0 || !varying[g] || rowCode(row, g).isEmpty())
                    continue;
                if (!line.isEmpty())
                    line += u',';
                line += groupName(g) + FormatItemChain(QoAccountSubjects + g, unit, rowCode(row, g), db);
            }
            text += line + tenThousands(row.GetDouble(ColAmount)) + QStringLiteral("万元。\r\n");
        }
    }
    text += QStringLiteral("此款请专款专用，特此通知\r\n");
    if (settings.issuingUnitAtEnd)
        text += GetCurrentUnitName() + QStringLiteral("\r\n");
    const QString& date = GetStr(ColDate);
    // The date is cut into year, month and day by position. The year goes digit by digit, month
    // and day through DayToChinese: a date ending in 1215 ends as 十二月十五日.
    text += DigitsToChinese(date.left(4).toInt()) + u'年' + DayToChinese(date.mid(4, 2).toInt()) + u'月'
        + DayToChinese(date.mid(6, 2).toInt()) + u'日';
    out = IndentParagraphs(text, true);
}

void CYsZb::ComposeIssueLines(QString& out) const
{
    const QString& date = GetStr(ColDate);
    // Converting the parts to numbers drops leading zeros: 20240305 gives 2024年3月5日.
    out = QStringLiteral("抄送：\r\n") + GetCurrentUnitName() + QString(20, u' ')
        + QStringLiteral("%1年%2月%3日印发")
              .arg(StrToInt(date.left(4)))
              .arg(StrToInt(date.mid(4, 2)))
              .arg(StrToInt(date.mid(6, 2)));
}
