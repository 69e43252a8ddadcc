/*
 * Holds the layout, fonts and lines of a printed code card, stores them as tab-separated texts in
 * SysCsTab and fills the lines from the current record. Load lets the record's table set its
 * default layout and then lays the stored rows over it; Save deletes the old rows and inserts new
 * ones in one transaction. The writing and reading functions share nothing but the order of the
 * fields, so each pair must change together. ExpandRowValue turns a line's template into text,
 * GetCodeContent gathers those texts, and RenderCode makes the image. The CQoset methods at the
 * end supply the default layout and select records by code.
 */
#include "codetables/CQoCodeCard.h"

#include "codetables/CQodw.h"
#include "codetables/CQoset.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"

#include <QSet>

#include <utility>

namespace {
constexpr QChar kTab = u'\t';

QString part(const QStringList& parts, int i)
{
    // An index past the end gives an empty text, so a stored text with too few fields can still be
    // read.
    return i < parts.size() ? parts.at(i) : QString();
}

int number(const QStringList& parts, int i)
{
    bool ok = false;
    // A missing part arrives here as an empty text and gives 0. The FromText functions therefore
    // set an absent field to 0 and do not keep its former value.
    const int n = part(parts, i).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// 宋体 at 14, normal weight, GB2312, proportional sans-serif: the program's default font.
QoLogFont defaultCardFont()
{
    QoLogFont font;
    font.height = 14;
    font.weight = 400;
    font.charSet = 134;
    font.pitchAndFamily = 32;
    font.faceName = QStringLiteral("宋体");
    return font;
}

// A column of the list may be named by its alias, caption or field name, in any case.
int findListColumn(const CQoDbColArray& columns, const QString& name)
{
    // The first match wins, so of two columns with the same caption the later one cannot be
    // reached by it.
    for (int i = 0; i < columns.size(); ++i) {
        const CQoDbCol& c = columns.at(i);
        if (c.caption.compare(name, Qt::CaseInsensitive) == 0 || c.MatchesName(name))
            return i;
    }
    return -1;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Rows and fonts as texts

QString CQoCodeRow::Flatten(const QString& text)
{
    QString out = text;
    // Characters are replaced one for one, so the length stays the same and a CR LF pair becomes
    // two blanks.
    for (QChar& ch : out) {
        if (ch == u'\t' || ch == u'\n' || ch == u'\r')
            ch = u' ';
    }
    return out;
}

QString CQoCodeRow::ToText() const
{
    return QStringList{Flatten(name), Flatten(value), QString::number(inCode), QString::number(onCard)}.join(kTab);
}

void CQoCodeRow::FromText(const QString& text)
{
    // Empty parts are kept by split, so an empty name or value does not shift the flags behind it.
    // Parts after the fourth are ignored.
    const QStringList parts = text.split(kTab);
    name = part(parts, 0);
    value = part(parts, 1);
    inCode = number(parts, 2);
    onCard = number(parts, 3);
}

QString LogFontToText(const QoLogFont& f)
{
    QStringList parts;
    // This order is the storage format: LogFontFromText assigns the parts by position, with the
    // face name last at index 13.
    for (const int n : {qAbs(f.height), f.width, f.escapement, f.orientation, f.weight, f.italic, f.underline,
                        f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily})
        parts << QString::number(n);
    parts << CQoCodeRow::Flatten(f.faceName);
    return parts.join(kTab);
}

void LogFontFromText(const QString& text, QoLogFont& f)
{
    const QStringList parts = text.split(kTab);
    // The order must match the list in LogFontToText, and the loop's 13 must match the length of
    // this array.
    int* fields[] = {&f.height,    &f.width,        &f.escapement,    &f.orientation, &f.weight,
                     &f.italic,    &f.underline,    &f.strikeOut,     &f.charSet,     &f.outPrecision,
                     &f.clipPrecision, &f.quality, &f.pitchAndFamily};
    for (int i = 0; i < 13; ++i)
        *fields[i] = number(parts, i);
    f.height = qAbs(f.height);
    // A Windows LOGFONT face name has room for 31 characters and the terminator.
    f.faceName = part(parts, 13).left(31);
}

namespace {
QoCodeCardRunner& codeCardRunner()
{
    // The runner is created on the first call, so it exists even when SetCodeCardRunner is called
    // during static initialisation.
    static QoCodeCardRunner runner;
    return runner;
}
} // namespace

QoCodeCardRunner SetCodeCardRunner(QoCodeCardRunner runner)
{
    // The former runner is returned, so a caller can put it back later.
    return std::exchange(codeCardRunner(), std::move(runner));
}

const QoCodeCardRunner& GetCodeCardRunner()
{
    return codeCardRunner();
}

QString GetCodeKindName(int kind)
{
    return kind != 0 ? QStringLiteral("二维码") : QStringLiteral("条形码");
}

// ---------------------------------------------------------------------------------------------
// The setting

CQoCodeCard::CQoCodeCard()
    : titleFont(defaultCardFont())
    , bodyFont(defaultCardFont())
{
}

CQoCodeCard::CQoCodeCard(int kind_, CQoset* record_, int nTab_, const QString& unit, CQodbs* db_)
    : CQoCodeCard()
{
    // Only the identification is set here. Page, card size and lines stay empty until Load or
    // GetCardLayout fills them.
    db = db_;
    unitCode = unit;
    record = record_;
    nTab = nTab_;
    kind = kind_;
    // GetCardLayout does not touch the code height, so this value survives Load unless a stored
    // layout replaces it.
    if (kind == 0)
        codeHeight = 20;
}

QString CQoCodeCard::GetSettingsKey() const
{
    return record ? record->GetTableName(nTab) : tableName;
}

QString CQoCodeCard::ToText() const
{
    QStringList parts;
    // FromText reads these fields by position, with the caption face at index 5 between the two
    // groups of numbers. The gaps between cards are not among them and are not stored.
    for (const int n : {pageWidth, pageHeight, landscape, cardWidth, cardHeight})
        parts << QString::number(n);
    parts << CQoCodeRow::Flatten(captionFace);
    for (const int n : {codeScale, codeHeight, codeShare, marginLeft, marginTop, marginRight, marginBottom})
        parts << QString::number(n);
    return parts.join(kTab);
}

void CQoCodeCard::FromText(const QString& text)
{
    const QStringList parts = text.split(kTab);
    pageWidth = number(parts, 0);
    pageHeight = number(parts, 1);
    landscape = number(parts, 2);
    cardWidth = number(parts, 3);
    cardHeight = number(parts, 4);
    captionFace = part(parts, 5);
    codeScale = number(parts, 6);
    codeHeight = number(parts, 7);
    codeShare = number(parts, 8);
    marginLeft = number(parts, 9);
    marginTop = number(parts, 10);
    marginRight = number(parts, 11);
    marginBottom = number(parts, 12);
}

int CQoCodeCard::DeleteStored(CQodbs* conn) const
{
    // Exactly this table's rows: a prefix would also take the settings of every table whose
    // name begins with this one's.
    const QString key = GetSettingsKey();
    // Without a table name there is nothing to delete, which counts as 0 rows and not as a
    // failure.
    if (key.isEmpty())
        return 0;
    CSysCsTab rec;
    // The -1 leaves the row number open: Load uses the same condition and expects the numbers 0,
    // 1, 2 and 10 upwards. Save needs them all gone, or lines of a formerly longer card would
    // remain behind the new ones.
    return CQordsSql::Delete(rec, conn, 0, rec.BuildExactWhere(GetGroup(), -1, key, QString(), QString()));
}

bool CQoCodeCard::Save(CQodbs* conn) const
{
    const QString key = GetSettingsKey();
    if (key.isEmpty()) {
        conn->SetErrorText(QStringLiteral("没有指定卡片所属的代码表！"));
        return false;
    }
    // The old rows are deleted before the new ones go in, so each return before Commit relies on
    // the transaction to bring them back.
    CQoTransaction trans(conn);
    if (!trans || DeleteStored(conn) < 0)
        return false;
    CSysCsTab rec;
    // The row number tells Load what a text holds: 0 the layout, 1 the title font, 2 the body
    // font.
    if (!rec.InsertRow(conn, GetGroup(), 0, key, ToText(), QString())
        || !rec.InsertRow(conn, GetGroup(), 1, key, LogFontToText(titleFont), QString())
        || !rec.InsertRow(conn, GetGroup(), 2, key, LogFontToText(bodyFont), QString()))
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        // Lines are numbered from 10 in card order, so the third line is stored as 12. Load skips
        // the numbers 3 to 9.
        if (!rec.InsertRow(conn, GetGroup(), 10 + i, key, rows.at(i).ToText(), QString()))
            return false;
    }
    return trans.Commit();
}

int CQoCodeCard::Load(CQodbs* conn)
{
    rows.clear();
    // The defaults must come first, because the stored rows then overwrite only the parts they
    // hold. Without a record the other fields keep their present values.
    if (record)
        record->GetCardLayout(conn, nTab, kind, *this);
    const QString key = GetSettingsKey();
    if (key.isEmpty())
        return 0;
    CSysCsTab rec;
    QList<CQords> stored;
    // Lines are appended as the rows arrive, so their order on the card, and with it which one is
    // the title, depends on this ordering.
    const QString order = rec.BuildOrderBy(conn->GetKind(), false);
    if (CQordsSql::Select(rec, conn, 0, rec.BuildExactWhere(GetGroup(), -1, key, QString(), QString()) + order,
                          &stored)
        < 0)
        return -1;
    // Any stored row discards the default lines, even if no line is stored. Default sizes and
    // fonts stay until their own row replaces them.
    if (!stored.isEmpty())
        rows.clear();
    for (const CQords& r : std::as_const(stored)) {
        CSysCsTab row;
        row.Copy(r);
        const int csn = row.GetCsN();
        if (csn == 0) {
            FromText(row.GetCsVal());
        } else if (csn == 1) {
            LogFontFromText(row.GetCsVal(), titleFont);
        } else if (csn == 2) {
            LogFontFromText(row.GetCsVal(), bodyFont);
        } else if (csn >= 10) {
            CQoCodeRow line;
            line.FromText(row.GetCsVal());
            rows << line;
        }
    }
    return int(stored.size());
}

// ---------------------------------------------------------------------------------------------
// Page arithmetic

int CQoCodeCard::GetColumnsPerPage() const
{
    // Landscape swaps the sides of the page. With a page of 800 by 400, margins of 50 and a card
    // 700 wide, upright gives (800 - 100) / 700 = 1 column; landscape gives 300 / 700 = 0, which
    // is raised to 1. That minimum keeps GetCardsPerPage, the divisor in GetPageCount, above 0.
    const int w = landscape ? pageHeight : pageWidth;
    return cardWidth > 0 ? qMax(1, (w - marginLeft - marginRight) / cardWidth) : 1;
}

int CQoCodeCard::GetRowsPerPage() const
{
    const int h = landscape ? pageWidth : pageHeight;
    return cardHeight > 0 ? qMax(1, (h - marginTop - marginBottom) / cardHeight) : 1;
}

QString CQoCodeCard::CheckCardSize() const
{
    return cardWidth > 0 && cardHeight > 0 ? QString() : QStringLiteral("“卡片大小”的宽和高都应大于0");
}

// ---------------------------------------------------------------------------------------------
// Contents

QString CQoCodeCard::unitName() const
{
    if (unitCode.isEmpty())
        return GetCurrentUnitName();
    if (db == nullptr)
        return QString();
    CQodw unit;
    CQoShowErrors quiet(db, false);
    // A unit that cannot be loaded gives an empty name, so the card's text is still built without
    // it.
    return unit.LoadByCode(db, unitCode) > 0 ? unit.GetName() : QString();
}

QString CQoCodeCard::ExpandRowValue(int i) const
{
    if (i < 0 || i >= rows.size())
        return QString();
    QString text = rows.at(i).value.trimmed();
    if (text.isEmpty())
        return text;
    // The test avoids looking up the unit for templates that do not mention it. The name goes in
    // before the groups are searched, so brackets within it are treated like those of the
    // template.
    if (text.contains(QLatin1String("#co_name")))
        text.replace(QLatin1String("#co_name"), unitName());
    if (record == nullptr)
        return text;
    CQoDbColArray columns;
    bool columnsLoaded = false;
    // Each group is replaced once: a group that names no column, or that a cell text brings
    // back, stays as text, so the expansion always ends.
    QSet<QString> done;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'[', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        if (close < 0)
            break;
        const QString group = text.mid(open, close - open + 1);
        // The list columns are fetched at the first complete group, so plain texts do without
        // them.
        if (!columnsLoaded) {
            record->GetListColumns(nTab, columns);
            columnsLoaded = true;
        }
        const int c = done.contains(group) ? -1 : findListColumn(columns, group.mid(1, group.size() - 2).trimmed());
        if (c < 0) {
            // The search resumes just after the opening bracket, not after the closing one, so a
            // group inside a failed one is still found. In "[a[Name]" the text "[a[Name]" names no
            // column, and the next pass finds "[Name]".
            from = open + 1;
            continue;
        }
        done.insert(group);
        QString cell;
        record->GetCellText(cell, nTab, columns.at(c).tag, true);
        // Every occurrence of the group is replaced at once. Positions have shifted and the cell
        // text may contain groups of its own, so the search starts again from the beginning.
        text.replace(group, cell);
        from = 0;
    }
    return text;
}

QString CQoCodeCard::GetCodeContent() const
{
    if (record == nullptr)
        return QString();
    if (!IsQr())
        return record->GetCode();
    QStringList lines;
    for (int i = 0; i < rows.size(); ++i) {
        const CQoCodeRow& row = rows.at(i);
        // The title is judged by its template, not its expanded value: a title of "#co_name" stays
        // in even if the unit's name is empty. Other lines are kept with an empty value.
        if (!row.inCode || (i == 0 && row.value.trimmed().isEmpty()))
            continue;
        lines << row.name + kTab + ExpandRowValue(i);
    }
    return lines.join(u'\n');
}

bool CQoCodeCard::RenderCode(CBlob& out, const QString& format) const
{
    // Without a record the content is empty, which cannot be encoded, so the result is false.
    return RenderCodeImage(GetCodeContent(), codeHeight, format, IsQr(), out, codeScale);
}

// ---------------------------------------------------------------------------------------------
// The table's side

bool CQoset::GetCardLayout(CQodbs*, int nTab, int kind, CQoCodeCard& card) const
{
    card.kind = kind;
    card.tableName = GetTableName(nTab);
    // With the usual margins of 50 these sizes hold exactly one card: 800 - 100 = 700 across and
    // 400 - 100 = 300 down. Margins and the code's scale, height and share are left as the card
    // has them.
    card.pageWidth = 800;
    card.pageHeight = 400;
    card.landscape = 0;
    card.cardWidth = 700;
    card.cardHeight = 300;
    card.titleFont.height = 10;
    card.titleFont.faceName = QStringLiteral("黑体");
    card.captionFace = QStringLiteral("楷体");
    card.bodyFont.height = 8;
    card.bodyFont.faceName = QStringLiteral("宋体");
    const bool qr = kind != 0;
    card.rows.clear();
    // The table's term is filled in now, while "#co_name" stays in the template until
    // ExpandRowValue resolves it. Being the first line makes this the title.
    card.rows << CQoCodeRow{QStringLiteral("标题"), QStringLiteral("#co_name") + ReplaceTerms(QStringLiteral("##rds@"), nTab),
                            qr ? 1 : 0, 1};
    CQoDbColArray columns;
    GetListColumns(nTab, columns);
    for (const CQoDbCol& c : std::as_const(columns)) {
        const bool onCard = c.kind == QoKindName || (qr && c.kind == QoKindCode);
        // The template refers to the column by its caption. If a caption changes later, a stored
        // template with the old one stays as plain text unless it matches another name of a
        // column.
        card.rows << CQoCodeRow{c.caption, QStringLiteral("[%1]").arg(c.caption), 1, onCard ? 1 : 0};
    }
    return true;
}

int CQoset::SelectCardRecords(CQodbs* db, int nTab, const QString& unit, const QStringList& codes, QList<CQords>& out)
{
    out.clear();
    const int codeColumn = FindColumnOfKind(QoKindCode, GetColumns());
    // A table without a code column is an error even for an empty list of codes; an empty list
    // alone simply selects nothing.
    if (codeColumn < 0 || codes.isEmpty())
        return codeColumn < 0 ? -1 : 0;
    const QString field = GetColumns().at(codeColumn).field;
    const QString unitCondition = CQordsSql::GetUnitWhereExact(*this, nTab, 0, &unit).trimmed();
    // Long lists go in pieces, each with the unit's condition, so that no other unit's
    // private rows come in and no statement grows without bound.
    constexpr int kChunk = 49;
    // 100 codes make three statements, of 49, 49 and 2 codes. If a later one fails, out still
    // holds the rows of the earlier ones, so only the return value tells whether the result is
    // complete.
    for (qsizetype start = 0; start < codes.size(); start += kChunk) {
        const QString in = MakeInCondition(field, codes.mid(start, kChunk).join(kCodeListSeparator), false);
        QList<CQords> part;
        if (CQordsSql::Select(*this, db, nTab, CombineConditions(1, unitCondition, in, 2), &part) < 0)
            return -1;
        out += part;
    }
    if (codes.size() > kChunk) {
        // The pieces are joined in the order of the codes passed in, so several of them need one
        // common order by code. The sort is stable and keeps rows with equal codes in the order
        // they were read. A single piece stays as the database returned it.
        std::stable_sort(out.begin(), out.end(),
                         [](const CQords& a, const CQords& b) { return a.GetCode() < b.GetCode(); });
    }
    return int(out.size());
}
