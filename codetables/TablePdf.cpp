/*
 * Turns the rows of a coded table into text cells and draws them as a ruled list on landscape PDF
 * pages. ExportTablePdf settles the columns first, reads the rows, lets GetListCellTexts produce
 * the texts, then drops blank columns and replaces unit codes by short names before it draws. From
 * then on the column list and each row of texts are kept in step by index. The record itself
 * serves as the work area for formatting, and its own values are put back afterwards.
 */
#include "codetables/CQoArchive.h"
#include "codetables/CQodw.h"
#include "codetables/CQoset.h"
#include "controls/export/PdfWriter.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"

namespace {

constexpr float kPageWidth = 841.89f, kPageHeight = 595.276f;

// Takes the edges in reading order and passes them on as left, bottom, right, top. PDF coordinates
// grow upwards, so top is the larger number.
void Box(HPDF_Page page, int alignment, const QString& text, float left, float top, float right, float bottom)
{
    DrawPdfTextBox(page, alignment, {text, left, bottom, right, top, false});
}

} // namespace

void CQoset::CollectListCellTexts(const QList<CQords>& rows, const QList<int>& columns, QList<QStringList>& texts,
                                  const std::function<QString(int column)>& cellText)
{
    // The cell callback reads the current record, so each row is copied into it in turn. Without
    // this saved copy the caller's record would end up holding the last row.
    const CQords saved(*this);
    for (const CQords& row : rows) {
        Copy(row);
        QStringList cells;
        for (const int column : columns)
            cells << cellText(column);
        // Rows are appended and texts is not cleared, so the caller passes an empty list.
        texts << cells;
    }
    Copy(saved);
}

void CQoset::GetListCellTexts(CQodbs*, int nTab, const QList<CQords>& rows, const QList<int>& columns,
                              QList<QStringList>& texts)
{
    CollectListCellTexts(rows, columns, texts, [&](int column) {
        QString text;
        GetCellText(text, nTab, column, true);
        return text;
    });
}

int CQoset::ExportTablePdf(CQodbs* db, int nTab, const QString& unit, const QList<CQords>*, CQoArchive& entry,
                           CQoPdfDoc& pdf)
{
    CQoDbColArray columns;
    if (GetListColumns(nTab, columns) < 0)
        return 0;
    columns.erase(std::remove_if(columns.begin(), columns.end(),
                                 [](const CQoDbCol& c) { return c.kind == QoKindOperators; }),
                  columns.end());
    // The tags read below as column indexes are taken from this renumbered copy.
    CQoDbColArray all = GetColumns();
    RenumberColumns(all);
    const CQoDbCol codeColumn = GetColumnByKind(QoKindCode);
    int unitIndex = -1;
    QString unitField;
    for (const CQoDbCol& c : std::as_const(all))
        if (c.kind == QoKindUnit) {
            unitIndex = c.tag;
            unitField = c.field;
        }
    // A summary unit (or the whole data file) lists the rows of every unit under it.
    const bool listUnits = UsesUnit(nTab) && unitIndex >= 0 && !CheckLeafUnit(unit, db);
    // Runs parallel to columns only until the texts are read; the later removal of blank columns
    // does not touch it.
    QList<int> sources; // the value each column shows; the unit column of the listing is marked
    for (const CQoDbCol& c : std::as_const(columns))
        sources << c.tag;
    if (listUnits) {
        int after = -1;
        for (int i = 0; i < columns.size() && after < 0; ++i)
            if (columns[i].kind == QoKindCode || columns[i].field == codeColumn.field)
                after = i;
        CQoDbCol unitColumn = CQoDbCol::InitDisplayColumn(QChar(), QStringLiteral("单位"), 120, 0, false);
        unitColumn.kind = QoKindNormal;
        // Without a code column in the list, after stays -1 and the unit column goes to the front.
        columns.insert(after + 1, unitColumn);
        sources.insert(after + 1, unitIndex);
    }

    QString where = CQordsSql::GetUnitWhereLike(*this, nTab, 1, &unit);
    where += QStringLiteral(" Order By ") + codeColumn.field;
    // Code comes first in the order, so the rows of different units with the same code stand
    // together.
    if (listUnits)
        where += QLatin1Char(',') + unitField;
    QList<CQords> rows;
    if (CQordsSql::Select(*this, db, nTab, where, &rows) < 0)
        return 0;

    QList<QStringList> texts;
    GetListCellTexts(db, nTab, rows, sources, texts);

    // Optional columns empty in every row go, but never the unit, code and name.
    for (int c = int(columns.size()) - 1; c >= 0; --c) {
        const int kind = columns[c].kind;
        if (kind == QoKindUnit || kind == QoKindCode || kind == QoKindName || !columns[c].optional)
            continue;
        bool empty = true;
        for (const QStringList& cells : std::as_const(texts))
            if (!cells[c].isEmpty())
                empty = false;
        if (!empty)
            continue;
        columns.removeAt(c);
        for (QStringList& cells : texts)
            cells.removeAt(c);
    }

    if (listUnits) {
        QList<CQords> units;
        CQodw unitRecord;
        if (unitRecord.FindRecord(db, 0, true, QString(), QString(), 1, &units) < 0)
            return 0;
        // Found again by caption and empty field, because removed columns may have moved it since
        // it was inserted.
        int unitColumn = -1;
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].caption == QStringLiteral("单位") && columns[c].field.isEmpty())
                unitColumn = c;
        for (QStringList& cells : texts) {
            if (unitColumn < 0 || cells[unitColumn].isEmpty())
                continue;
            for (const CQords& u : std::as_const(units))
                if (u.GetStr(CQodw::ColCode) == cells[unitColumn]) {
                    // A code that matches no unit stays in the cell as it is.
                    cells[unitColumn] = u.GetStr(CQodw::ColShortName);
                    break;
                }
        }
    }

    const QString title = GetCaptionFor(db, nTab);
    // An empty table counts as success and adds no page to the entry.
    if (texts.isEmpty() || !pdf.IsOpen())
        return 1;

    HPDF_Font titleFont = SelectPdfFont(pdf.Doc(), 1), textFont = SelectPdfFont(pdf.Doc(), 2);
    const float W = kPageWidth, H = kPageHeight;
    const float D = W - 60, U = H - 70;
    // The frame is 525.276 high, which gives 26 lines of 20; one is the caption line, leaving 25
    // rows a page.
    const int u = int(U / 20);
    const int perPage = u - 1;
    QList<float> lefts, widths;
    double total = 0;
    QList<int> shown;
    // Columns without a list width are skipped. lefts, widths and shown share one index, which is
    // not the index into columns.
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].listWidth > 0) {
            shown << c;
            total += columns[c].listWidth;
        }
    float x = 40;
    for (int c : std::as_const(shown)) {
        lefts << x;
        // Widths are shares of the 781.89 available: list widths 100 and 300 become about 195.47
        // and 586.42, starting at 40 and 235.47.
        widths << float(columns[c].listWidth / total * D);
        x += widths.last();
    }
    // Rounds up: 51 rows at 25 a page give (51 + 24) / 25 = 3 pages.
    const int pages = (int(texts.size()) + perPage - 1) / perPage;
    int drawn = 0;
    for (int p = 0; p < pages && !pdf.Failed(); ++p) {
        HPDF_Page page = HPDF_AddPage(pdf.Doc());
        HPDF_Page_SetHeight(page, H);
        HPDF_Page_SetWidth(page, W);
        ++drawn;
        HPDF_Page_SetFontAndSize(page, titleFont, 23);
        Box(page, 2, title, 40, H - 20, W - 20, H - 50);
        HPDF_Page_SetLineWidth(page, 2);
        HPDF_Page_Rectangle(page, 40, 20, D, U);
        // The frame is stroked before the line width changes, since a path is painted with the
        // width in force at the stroke.
        HPDF_Page_Stroke(page);
        HPDF_Page_SetLineWidth(page, 1);
        // The 26 lines run from y 545.276 down to 45.276; the lower edge of the frame closes the
        // last row.
        for (int l = 0; l < u; ++l) {
            HPDF_Page_MoveTo(page, 40, H - 50 - 20 * float(l));
            HPDF_Page_LineTo(page, W - 20, H - 50 - 20 * float(l));
        }
        // Only the borders between columns are drawn here, as the frame already gives the outer
        // edges.
        for (int i = 0; i + 1 < lefts.size(); ++i) {
            HPDF_Page_MoveTo(page, lefts[i] + widths[i], 20);
            HPDF_Page_LineTo(page, lefts[i] + widths[i], H - 50);
        }
        HPDF_Page_Stroke(page);
        HPDF_Page_SetFontAndSize(page, textFont, 13);
        for (int i = 0; i < shown.size(); ++i)
            Box(page, 2, columns[shown[i]].caption, lefts[i], H - 55, lefts[i] + widths[i], H - 75);
        for (int j = 0; j < perPage; ++j) {
            const int row = p * perPage + j;
            if (row >= texts.size())
                break;
            for (int i = 0; i < shown.size(); ++i) {
                const int a = columns[shown[i]].alignment;
                // Alignments below 0 are drawn as 0 and those above 1 as 2. Text boxes sit 5 below
                // their ruled line.
                Box(page, a <= 0 ? 0 : a == 1 ? 1 : 2, texts[row][shown[i]], lefts[i], H - 75 - 20 * float(j),
                    lefts[i] + widths[i], H - 95 - 20 * float(j));
            }
        }
        Box(page, 1, QStringLiteral("第%1页").arg(pdf.PageCount()), W - 100, 15, W - 20, -5);
    }
    // Counts the pages begun, which are fewer than planned when the document failed midway.
    entry.AddPages(drawn);
    return 1;
}
