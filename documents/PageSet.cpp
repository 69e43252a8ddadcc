/*
 * Holds, compares, loads and stores print settings: a page row, four fonts and a list of column
 * widths, each kept in its own table by template and printer. A key text carries one or two
 * numbers, the first for the page row and fonts, the second for the widths. SaveAll deletes the
 * stored rows and writes back only what differs from a reference. Loading leaves page values and
 * fonts without a row as they were, so the object must hold those same reference values before
 * LoadAll. Widths behave differently, as their list is emptied before reading.
 */
#include "documents/PageSet.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/InstalledFonts.h"
#include "shell/QoLog.h"

namespace {

// One entry describes a column for both the schema and its help text. The alias and use pointers
// may be null and are tested before conversion; value is the column's default.
struct PageColumn {
    int position;
    const char* field;
    const char* caption;
    int value;
    const char* alias;
    const char* use;
};

// The integer columns of the page row after its keys, in their order.
const PageColumn kPageColumns[] = {
    {CQoPageSet::ColAllPage, "AllPage", "打印所有页吗", 1, nullptr, nullptr},
    {CQoPageSet::ColSelectPage, "SelectPage", "打印时栏分页吗", 0, "MultColPage", "0 不分，1 分"},
    {CQoPageSet::ColMaxPage, "MaxPage", "最大页", 5, nullptr, nullptr},
    {CQoPageSet::ColFromPage, "FromPage", "打印模式", 0, nullptr, "0 PDF，1 专用控件"},
    {CQoPageSet::ColToPage, "ToPage", "一纸两页吗", 0, "TwoPage", "0一纸一页，1一纸两页"},
    {CQoPageSet::ColPageRow, "PageRow", "行间距", 25, nullptr, nullptr},
    {CQoPageSet::ColPrtPageRow, "PrtPageRow", "打印行间距", -1, nullptr, nullptr},
    {CQoPageSet::ColPageWidth, "PageWidth", "打印纸宽", 2970, nullptr, nullptr},
    {CQoPageSet::ColPageLength, "PageLength", "打印纸长", 2100, nullptr, nullptr},
    {CQoPageSet::ColPageLeft, "PageLeft", "打印左边距", 200, nullptr, nullptr},
    {CQoPageSet::ColPageTop, "PageTop", "打印上边距", 200, nullptr, nullptr},
    {CQoPageSet::ColPageRight, "PageRight", "打印右边距", 200, nullptr, nullptr},
    {CQoPageSet::ColPageBottom, "PageBottom", "打印下边距", 200, nullptr, nullptr},
    {CQoPageSet::ColPageCopies, "PageCopies", "纵向走纸吗", 0, nullptr, nullptr},
    {CQoPageSet::ColTopicColor, "TopicColor", "标题字色", 0, nullptr, nullptr},
    {CQoPageSet::ColHeadColor, "HeadColor", "表头字色", 0, nullptr, nullptr},
    {CQoPageSet::ColTextColor, "TextColor", "正文字色", 0, nullptr, nullptr},
    {CQoPageSet::ColTailColor, "TailColor", "表尾字色", 0, nullptr, nullptr},
    {CQoPageSet::ColOutBox, "OutBox", "边框线色", 0, nullptr, nullptr},
    {CQoPageSet::ColFormLine, "FormLine", "内网格线色", 0, nullptr, nullptr},
    {CQoPageSet::ColBackground, "BK", "背景色", 16777215, nullptr, nullptr},
};

// The fields of a font row from column 4 on, in their stored order.
void fontToRow(const QoLogFont& font, CQords& row)
{
    row.GetStr(CQoFont::ColFace) = font.faceName;
    // The order here must match the pointer list in rowToFont and the stored columns, since the 13
    // values go by position into the columns right after the face. Swapping two entries in one
    // place only would exchange those attributes on reading.
    const int values[] = {font.height,     font.width,        font.escapement,    font.orientation, font.weight,
                          font.italic,     font.underline,    font.strikeOut,     font.charSet,     font.outPrecision,
                          font.clipPrecision, font.quality,   font.pitchAndFamily};
    for (int i = 0; i < 13; ++i)
        row.GetLong(CQoFont::ColFace + 1 + i) = values[i];
}

QoLogFont rowToFont(const CQords& row)
{
    QoLogFont font;
    // The face is cut to 31 characters, so a longer stored name does not come back whole.
    font.faceName = row.GetStr(CQoFont::ColFace).left(31);
    int* fields[] = {&font.height,     &font.width,         &font.escapement, &font.orientation, &font.weight,
                     &font.italic,     &font.underline,     &font.strikeOut,  &font.charSet,     &font.outPrecision,
                     &font.clipPrecision, &font.quality,    &font.pitchAndFamily};
    for (int i = 0; i < 13; ++i)
        *fields[i] = row.GetLong(CQoFont::ColFace + 1 + i);
    return font;
}

// The face the header and footer fonts take: the first installed one called 楷体..., looked up
// once per run.
QString kaiFace()
{
    static const QString face = FindInstalledFont(QStringLiteral("楷体"));
    return face;
}

// Compares through two fresh records, so the record's own rules of equality decide and their
// untouched key columns are equal.
bool sameFonts(const QoLogFont& a, const QoLogFont& b)
{
    CQoFont x;
    CQoFont y;
    return x.FromLogFont(a).SameFont(y.FromLogFont(b));
}

} // namespace

// ----------------------------------------------------------------------------- fonts

int CQoFontTable::GetColumns(CQoDbColArray& columns) const
{
    AddKeyColumns(columns);
    columns << Col::Int(QStringLiteral("nOrd"), QStringLiteral("季标识值")).Key().Pos(CQoFont::ColOrd);
    AddPrinterColumn(columns);
    // The face first, then the font's integer fields in their order.
    const qsizetype face = columns.size();
    AddLogFontColumns(columns);
    // AddLogFontColumns appends the font columns itself, so the index noted before the call is the
    // only handle on the face column. Its position has to be ColFace because the integer fields
    // are addressed relative to it.
    columns[face].namedPos = CQoFont::ColFace;
    return int(columns.size());
}

int CQoFontTable::PrinterKeyIndex() const
{
    return CQoFont::ColPrinter;
}

QString CQoFontTable::GetCaption(int) const
{
    return QStringLiteral("字体");
}

QString CQoFontTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    if (column.field == QStringLiteral("nOrd"))
        return QStringLiteral("0 标题，1 表头，2 正文，3 表尾");
    return CQoFormTable::GetColumnUseText(db, nTab, column);
}

// The list position becomes the font's role: the first row is the title font 0, the fourth the
// footer font 3.
void CQoFontTable::NumberRows(QList<CQords>& rows) const
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].GetLong(CQoFont::ColOrd) = int(i);
}

CQoFont::CQoFont() : CQoForm(QoTableClassOf<CQoFontTable>()) { }

// Fills only the font columns and leaves the keys alone; returning the record allows the chained
// comparison in sameFonts.
CQoFont& CQoFont::FromLogFont(const QoLogFont& font)
{
    fontToRow(font, *this);
    return *this;
}

QoLogFont CQoFont::ToLogFont() const
{
    return rowToFont(*this);
}

bool CQoFont::SameFont(const CQoFont& other) const
{
    // Starts at the printer column, so the printer counts in the comparison together with the font
    // fields.
    for (int i = ColPrinter; i < GetValueCount(); ++i) {
        if (!IsValueEqual(other, i))
            return false;
    }
    return true;
}

// ----------------------------------------------------------------------------- widths

int CFieldWidthTable::GetColumns(CQoDbColArray& columns) const
{
    AddKeyColumns(columns);
    AddPrinterColumn(columns);
    columns << Col::Int(QStringLiteral("NFIELD"), QStringLiteral("栏序")).Pos(CFieldWidth::ColField)
            << Col::Int(QStringLiteral("NWIDTH"), QStringLiteral("栏宽")).Pos(CFieldWidth::ColWidth);
    return int(columns.size());
}

int CFieldWidthTable::PrinterKeyIndex() const
{
    return CFieldWidth::ColPrinter;
}

QString CFieldWidthTable::GetCaption(int) const
{
    return QStringLiteral("文档栏宽");
}

// Numbers from 0, as WidthsToRows does, so numbering again during SaveRows leaves those rows
// unchanged.
void CFieldWidthTable::NumberRows(QList<CQords>& rows) const
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].GetLong(CFieldWidth::ColField) = int(i);
}

CFieldWidth::CFieldWidth() : CQoForm(QoTableClassOf<CFieldWidthTable>()) { }

// Takes the widths in the order the rows arrive and does not look at their column numbers, so the
// rows must already be sorted.
void RowsToWidths(const QList<CQords>& rows, QList<int>& widths)
{
    widths.clear();
    for (const CQords& row : rows)
        widths << row.GetLong(CFieldWidth::ColWidth);
}

// Widths 80 and 120 become the rows (0, 80) and (1, 120). The template keys stay unset here and
// are filled in by InsertWithKeys.
void WidthsToRows(const QList<int>& widths, QList<CQords>& rows)
{
    rows.clear();
    for (qsizetype i = 0; i < widths.size(); ++i) {
        CFieldWidth row;
        row.GetLong(CFieldWidth::ColField) = int(i);
        row.GetLong(CFieldWidth::ColWidth) = widths[i];
        rows << row;
    }
}

// ----------------------------------------------------------------------------- page settings

int CQoPageSetTable::GetColumns(CQoDbColArray& columns) const
{
    AddKeyColumns(columns);
    AddPrinterColumn(columns);
    // The schema comes from kPageColumns, so a new page setting needs an entry there with its
    // position, and its default and help text follow from the same entry.
    for (const PageColumn& c : kPageColumns) {
        columns << Col::Int(QString::fromLatin1(c.field), QString::fromUtf8(c.caption))
                       .Default(c.value)
                       .ListWidth(80)
                       .Alias(c.alias ? QString::fromLatin1(c.alias) : QString())
                       .Pos(c.position);
    }
    return int(columns.size());
}

int CQoPageSetTable::PrinterKeyIndex() const
{
    return CQoPageSet::ColPrinter;
}

QString CQoPageSetTable::GetCaption(int) const
{
    return QStringLiteral("页面设置");
}

QString CQoPageSetTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    for (const PageColumn& c : kPageColumns) {
        if (c.use && column.field == QLatin1String(c.field))
            return QString::fromUtf8(c.use);
    }
    return CQoFormTable::GetColumnUseText(db, nTab, column);
}

CQoPageSet::CQoPageSet() : CQoForm(QoTableClassOf<CQoPageSetTable>())
{
    ResetPageSet();
}

// These values are also what SaveAll compares with when it gets no reference. Changing one alters
// which settings are stored and how a template without stored rows looks. The key text is not
// reset.
void CQoPageSet::ResetPageSet()
{
    InitSchema();
    // An untouched font record supplies the common starting values. The body font then changes
    // only its height and keeps the default face.
    const QoLogFont base = CQoFont().ToLogFont();
    for (QoLogFont& font : fonts)
        font = base;
    const QString kai = kaiFace();
    fonts[FontTitle].height = -29;
    fonts[FontTitle].faceName = QStringLiteral("黑体");
    fonts[FontHead].height = -14;
    fonts[FontHead].faceName = kai;
    fonts[FontBody].height = -14;
    fonts[FontTail].height = -14;
    fonts[FontTail].faceName = kai;
    widths.clear();
    colourMode = 0;
}

// Copy handles the record's columns only; the fonts, key text, widths and colour mode are members
// beside it. A new member has to be added here, or copies will lack it.
void CQoPageSet::CopyPageSet(const CQoPageSet& other)
{
    Copy(other);
    for (int i = 0; i < 4; ++i)
        fonts[i] = other.fonts[i];
    keyText = other.keyText;
    widths = other.widths;
    colourMode = other.colourMode;
}

// With the defaults of -1 for the print spacing and 25 for the row spacing this gives 25. A set
// whose print spacing was filled in by loading thus still equals the defaults and needs no row.
int CQoPageSet::EffectiveValue(int column) const
{
    const int value = Value(column);
    return column == ColPrtPageRow && value < 1 ? Value(ColPageRow) : value;
}

bool CQoPageSet::SameRow(const CQoPageSet& other) const
{
    // The keys say where a row is stored, not what it sets; a print spacing below 1 is the
    // screen spacing, as loading makes it.
    for (int i = ColAllPage; i < GetValueCount(); ++i) {
        if (EffectiveValue(i) != other.EffectiveValue(i))
            return false;
    }
    return true;
}

// Compares what is printed: fonts, widths and page values. The key text and colour mode do not
// take part.
bool CQoPageSet::SamePageSet(const CQoPageSet& other) const
{
    for (int i = 0; i < 4; ++i) {
        if (!sameFonts(fonts[i], other.fonts[i]))
            return false;
    }
    return widths == other.widths && SameRow(other);
}

// Converts between the stored and the working paper size when ColPageCopies is 0. The default of
// 2970 by 2100 is stored as 2100 by 2970. Being a plain swap it undoes itself, so it must run
// exactly once in each direction.
void CQoPageSet::exchangeIfLandscape()
{
    if (Value(ColPageCopies) == 0)
        std::swap(GetLong(ColPageWidth), GetLong(ColPageLength));
}

int CQoPageSet::LoadPageSet(CQodbs* db, int nFlag, int number, const QString* printer)
{
    // Reading into a separate record keeps this object's values when no row is found or the query
    // fails.
    CQoPageSet found;
    const int n = found.LoadByKeys(db, nFlag, number, printer);
    if (n > 0)
        Copy(found);
    // Done even without a row, so that after loading the print spacing is the row spacing wherever
    // none of its own was set.
    if (Value(ColPrtPageRow) < 1)
        SetValue(ColPrtPageRow, Value(ColPageRow));
    // Only a row just read has its sizes in stored order. Values kept from before are already in
    // working order, and swapping them would turn the page.
    if (n > 0)
        exchangeIfLandscape();
    return n;
}

// Swaps the sizes for storage and swaps them back whatever the insert returned, so the object
// keeps its working sizes. The insert does leave the given keys in this record.
int CQoPageSet::InsertPageSet(CQodbs* db, int nFlag, int number, const QString* printer)
{
    exchangeIfLandscape();
    const int result = InsertForForm(db, nFlag, number, printer);
    exchangeIfLandscape();
    return result;
}

int CQoPageSet::LoadFont(CQodbs* db, int nFlag, int number, int order, QoLogFont& font, const QString* printer)
{
    CQoFont row;
    const QString where = row.KeyCondition(nFlag, number, printer);
    const QString condition = QStringLiteral("nOrd=%1").arg(order);
    // The key condition may be empty, and the order condition then has to bring its own "Where".
    // The sort clause appended below starts with a space.
    const QString full = where.isEmpty() ? QStringLiteral("Where ") + condition : where + QStringLiteral(" And ") + condition;
    const int n = CQordsSql::Select(row, db, 0, full + row.FormTable().GetOrderBy(0));
    // Without a row the caller's font stays as it was, which is how fonts equal to the reference
    // come back.
    if (n > 0)
        font = row.ToLogFont();
    return n;
}

int CQoPageSet::SaveFont(CQodbs* db, int nFlag, int number, int order, const QoLogFont& font, const QString* printer)
{
    CQoFont row;
    row.FromLogFont(font);
    // A single insert does not pass through NumberRows, so the order must be set here, or the font
    // would not be stored under its role.
    row.GetLong(CQoFont::ColOrd) = order;
    return row.InsertForForm(db, nFlag, number, printer);
}

int CQoPageSet::LoadWidths(CQodbs* db, int nFlag, int number, const QString* printer)
{
    // Cleared before the query, so both a failure and a template without widths leave an empty
    // list rather than old widths.
    widths.clear();
    CFieldWidth reader;
    QList<CQords> rows;
    const int n = reader.LoadRows(db, rows, nFlag, number, printer);
    if (n < 0)
        return n;
    RowsToWidths(rows, widths);
    return n;
}

bool CQoPageSet::SaveWidths(CQodbs* db, int nFlag, int number, const QString* printer)
{
    QList<CQords> rows;
    WidthsToRows(widths, rows);
    CFieldWidth writer;
    return writer.SaveRowsForForm(db, rows, nFlag, number, printer);
}

// Goes on after a failed part, so the other parts are still read, and reports -1 at the end.
// Otherwise the result counts page rows only: 0 can come with fonts and widths that were found.
// Key "7\t3" reads page and fonts under 7 and widths under 3.
int CQoPageSet::LoadAll(CQodbs* db, int nFlag, const QString& key, const QString* printer)
{
    const int first = FirstKeyNumber(key);
    const int n = LoadPageSet(db, nFlag, first, printer);
    bool failed = n < 0;
    for (int order = 0; order < 4; ++order) {
        if (LoadFont(db, nFlag, first, order, fonts[order], printer) < 0)
            failed = true;
    }
    const int m = LoadWidths(db, nFlag, SecondKeyNumber(key), printer);
    keyText = key;
    return m < 0 || failed ? -1 : n;
}

bool CQoPageSet::SaveAll(CQodbs* db, const CQoPageSet* reference, int nFlag, const QString& key,
                         const QString* printer)
{
    // Built on each call as the fallback for a null reference; ref binds to it, so it has to live
    // until the comparisons are done.
    const CQoPageSet defaults;
    const CQoPageSet& ref = reference ? *reference : defaults;
    const int first = FirstKeyNumber(key);
    const int second = SecondKeyNumber(key);

    CQoTransaction trans(db);
    if (!trans)
        return false;
    // All old rows go before anything is written. Parts that now equal the reference get no new
    // row, so a row left behind would bring back the former setting at the next load. Deleting
    // nothing counts as success.
    bool ok = CQoPageSet().DeleteByKeys(db, nFlag, first, printer) >= 0
        && CQoFont().DeleteByKeys(db, nFlag, first, printer) >= 0
        && CFieldWidth().DeleteByKeys(db, nFlag, second, printer) >= 0;
    if (ok) {
        if (!SameRow(ref)) {
            // The insert sets keys and swaps sizes in the record it works on, so a copy is
            // inserted and this object's own record stays unchanged.
            CQoPageSet row;
            row.CopyPageSet(*this);
            ok = row.InsertPageSet(db, nFlag, first, printer) == 1;
        }
    }
    for (int order = 0; ok && order < 4; ++order) {
        // A change to the title font alone writes one font row with order 0; the other three are
        // left out and taken from the reference after the next load.
        if (!sameFonts(fonts[order], ref.fonts[order]))
            ok = SaveFont(db, nFlag, first, order, fonts[order], printer) == 1;
    }
    // The list is written whole or not at all, because the position of a width says which column
    // it belongs to.
    if (ok && widths != ref.widths)
        ok = SaveWidths(db, nFlag, second, printer);
    return ok && trans.Commit();
}

// The settings and their log entry form one change: SaveAll runs its own transaction inside this
// one, and when the log entry cannot be written the function returns without the outer Commit. The
// settings are compared with the given defaults, which therefore have to be in place before the
// next load.
bool SaveDocumentPageSet(CQodbs* db, CQoPageSet& pageSet, const CQoPageSet& defaults, int nFlag, const QString& title)
{
    // The operation log's task of a page setup.
    constexpr int kPageSetupLogTask = 16;
    CQoTransaction trans(db);
    if (!trans || !pageSet.SaveAll(db, &defaults, nFlag, pageSet.keyText))
        return false;
    if (WriteQoLog(db, 0, kPageSetupLogTask, QStringLiteral("设置了“%1”的页面属性").arg(title)) <= 0)
        return false;
    return trans.Commit();
}
