/*
 * Builds an accounting archive as one PDF in memory. WriteArchivePdf keeps the needed entries, has
 * WriteArchiveEntryPages write the body through the data type of each entry, and then has
 * AddArchiveFrontMatter put cover and contents before it and add the bookmarks. The body must come
 * first, since the contents need the page count of every entry. The shared entry list changes on
 * the way: entries that wrote nothing vanish, chapters are added, and of repeated codes one entry
 * remains.
 */
#include "sysadmin/ArchivePdf.h"

#include "controls/export/PdfWriter.h"
#include "foundation/database/Qodbs.h"
#include "shell/AppSession.h"
#include "shell/QoDataType.h"

#include <algorithm>

namespace {

// A4, 210 by 297 mm, in PDF points of 1/72 inch: 210 / 25.4 * 72 = 595.276.
constexpr float kA4Width = 595.276f, kA4Height = 841.89f;

// Inserts in front of before, or appends when it is null. Repeated inserts before the same page
// keep the order in which the pages were made.
HPDF_Page newA4Page(HPDF_Doc pdf, HPDF_Page before)
{
    HPDF_Page page = before ? HPDF_InsertPage(pdf, before) : HPDF_AddPage(pdf);
    if (page) {
        HPDF_Page_SetWidth(page, kA4Width);
        HPDF_Page_SetHeight(page, kA4Height);
    }
    return page;
}

HPDF_Page pageAt(HPDF_Doc pdf, int index)
{
    return index >= 0 ? HPDF_GetPageByIndex(pdf, HPDF_UINT(index)) : nullptr;
}

HPDF_Destination destinationOf(HPDF_Page page)
{
    HPDF_Destination dst = HPDF_Page_CreateDestination(page);
    if (dst)
        HPDF_Destination_SetXYZ(dst, 0, HPDF_Page_GetHeight(page), 1);
    return dst;
}

void box(HPDF_Page page, int alignment, const QString& text, float left, float bottom, float right, float top)
{
    DrawPdfTextBox(page, alignment, CQoPdfBox{text, left, bottom, right, top, false});
}

void drawCover(HPDF_Doc pdf, HPDF_Page page, const CQoArchiveCover& cover)
{
    // Heights count from the bottom edge of the page, so H - 160 lies 160 points below the top.
    const float W = kA4Width, H = kA4Height, mid = W / 2;
    HPDF_Font song = SelectPdfFont(pdf, 2), hei = SelectPdfFont(pdf, 1);
    HPDF_Page_SetTextLeading(page, 25);
    HPDF_Page_SetFontAndSize(page, song, 25);
    box(page, 2, cover.unitLine, 40, H - 160, W - 40, H - 120);
    HPDF_Page_SetFontAndSize(page, hei, 36);
    box(page, 2, QStringLiteral("%1年会计档案").arg(cover.year), 40, H - 210, W - 40, H - 160);
    HPDF_Page_SetFontAndSize(page, song, 20);
    const struct {
        QString text;
        float left, bottom;
    } lines[] = {
        {QStringLiteral("法定代表人:") + cover.master, mid - 100, H - 440},
        {QStringLiteral("主管:") + cover.manager, mid - 40, H - 480},
        {QStringLiteral("存档时间:") + cover.date.toString(QStringLiteral("yyyy年MM月dd日")), mid - 80, H - 520},
    };
    HPDF_Page_SetLineWidth(page, 1.0f);
    for (const auto& line : lines) {
        box(page, 0, line.text, line.left, line.bottom, W - 40, line.bottom + 40);
        HPDF_Page_MoveTo(page, mid + 10, line.bottom + 15);
        HPDF_Page_LineTo(page, mid + 160, line.bottom + 15);
        HPDF_Page_Stroke(page);
    }
}

} // namespace

int ArchiveEntryDepth(const CQoArchive& entry, const QList<CQoArchive>& entries)
{
    return entry.Parent().isEmpty() ? 1 : 1 + ArchiveEntryLevel(entry.Parent(), entries);
}

int ArchiveContentsLinesPerPage()
{
    // With a height of 841.89 points, 771.89 / 20 gives 38, less one is 37 lines. The last line
    // then ends about 27 points above the bottom edge.
    return int((kA4Height - 70) / 20) - 1;
}

int WriteArchiveEntryPages(CQodbs* db, QList<CQoArchive>& entries, CQoArchiveProgress* progress, CQoPdfDoc& pdf)
{
    CQoSession* app = GetQoSession();
    // The loop head has no step: removing an entry brings the next one to the same index, and a
    // kept entry is passed together with its new chapters.
    for (int i = 0; i < entries.size();) {
        CQoArchive& entry = entries[i];
        entry.GetLong(CQoArchive::ColPageCount) = 0;
        entry.SetFirstPage(i == 0 ? 1 : entries[i - 1].FirstPage() + entries[i - 1].PageCount());
        if (progress && !progress->Show(QStringLiteral("正在导出：") + entry.GetStr(CQoArchive::ColName),
                                        int(entries.size()), i))
            return -1;
        const int module = int(entry.GetLong(CQoArchive::ColModule));
        CQoDataType* type = nullptr;
        if (app) {
            // The first data type with the entry's module id writes its pages. With no session or
            // no match, written is 0 and the entry is dropped below.
            for (CQoDataType* t : app->DataTypes())
                if (t->ModuleId() == module) {
                    type = t;
                    break;
                }
        }
        QList<CQoArchive> chapters;
        const int written = type ? type->GetProvideItemInfo(db, entry, chapters, progress ? progress->Task() : nullptr, pdf) : 0;
        if (written < 0 || pdf.Failed())
            return -1;
        if (written == 0) {
            entries.removeAt(i);
            continue;
        }
        // Inserting may move the list's storage, so the reference entry must not be used from here
        // on.
        for (int c = 0; c < chapters.size(); ++c)
            entries.insert(i + 1 + c, chapters[c]);
        i += 1 + int(chapters.size());
    }
    return int(entries.size());
}

void AddArchiveFrontMatter(CQoPdfDoc& pdf, QList<CQoArchive>& entries, const CQoArchiveCover& cover)
{
    HPDF_Doc doc = pdf.Doc();
    // Of entries with the same chapter number the last one stands.
    QList<CQoArchive> unique;
    // Walks backwards so that the last entry of a code is met first, and prepends to keep the
    // order: codes 1, 2, 1 leave 2 and the later 1, which the sort below then swaps.
    for (int i = int(entries.size()) - 1; i >= 0; --i) {
        const QString code = entries[i].Code();
        if (std::none_of(unique.cbegin(), unique.cend(), [&](const CQoArchive& e) { return e.Code() == code; }))
            unique.prepend(entries[i]);
    }
    entries = unique;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CQoArchive& a, const CQoArchive& b) { return a.Code() < b.Code(); });

    // Every entry's target among the entries' own pages; one whose pages would lie beyond the
    // last page (an entry at the end that wrote none) points to the last page.
    const int bodyPages = pdf.PageCount();
    QList<HPDF_Page> targets;
    // Targets are kept as page handles, taken before anything is inserted, because indexes shift
    // afterwards. Page counts 3, 2 and 0 give first pages 1, 4 and 6; with 5 body pages the last
    // target is capped to page 5.
    int running = 0;
    for (CQoArchive& entry : entries) {
        entry.SetFirstPage(running + 1);
        running += entry.PageCount();
        targets << pageAt(doc, std::min(entry.FirstPage(), bodyPages) - 1);
    }

    HPDF_Page firstBody = pageAt(doc, bodyPages > 0 ? 0 : -1);
    HPDF_Page coverPage = newA4Page(doc, firstBody);
    if (!coverPage)
        return;
    drawCover(doc, coverPage, cover);
    if (entries.isEmpty())
        return;
    // Targets are null when the body has no pages; the cover then stands in, so links and
    // bookmarks have a page to point to.
    for (HPDF_Page& target : targets) {
        if (!target)
            target = coverPage;
    }

    const float W = kA4Width, H = kA4Height;
    const int perPage = ArchiveContentsLinesPerPage();
    // Rounds up: 38 entries at 37 per page make (38 + 36) / 37 = 2 pages.
    const int contentsPages = (int(entries.size()) + perPage - 1) / perPage;
    HPDF_Font song = SelectPdfFont(doc, 2), hei = SelectPdfFont(doc, 1);
    HPDF_Page firstContents = nullptr;
    for (int p = 0; p < contentsPages; ++p) {
        HPDF_Page page = newA4Page(doc, firstBody);
        if (!page)
            return;
        if (!firstContents)
            firstContents = page;
        HPDF_Page_SetFontAndSize(page, hei, 23);
        box(page, 2, QStringLiteral("目录"), 40, H - 50, W - 20, H - 20);
        HPDF_Page_SetFontAndSize(page, song, 13);
        for (int k = 0; k < perPage; ++k) {
            const int n = p * perPage + k;
            if (n >= entries.size())
                break;
            const CQoArchive& entry = entries[n];
            const int depth = ArchiveEntryDepth(entry, entries);
            // Top-level lines start at the margin, depth 2 moves in 20 points and depth 3 moves in
            // 30. The leader width below shrinks by the same amount, so the page numbers stay
            // aligned.
            const float indent = depth > 1 ? 10.0f * float(depth) : 0.0f;
            const float top = H - 75 - 20.0f * float(k), bottom = top - 20;
            const float left = 40 + indent, right = W - 20;
            const QString line = FillWithDotLeader(entry.GetStr(CQoArchive::ColName),
                                                   QString::number(entry.FirstPage()), (W - 60) - 20 - indent, page);
            box(page, 0, line, left, bottom, right, top);
            HPDF_Annotation link = HPDF_Page_CreateLinkAnnot(page, HPDF_Rect{left, bottom, right, top},
                                                             destinationOf(targets[n]));
            if (link)
                HPDF_LinkAnnot_SetBorderStyle(link, 0, 0, 0);
        }
    }

    HPDF_SetPageMode(doc, HPDF_PAGE_MODE_USE_OUTLINE);
    HPDF_Encoder encoder = PdfOutlineEncoder(doc);
    const auto outline = [&](const QString& title, HPDF_Outline parent, HPDF_Page target) {
        HPDF_Outline o = AddPdfOutline(title, doc, parent, encoder);
        if (o)
            HPDF_Outline_SetDestination(o, destinationOf(target));
        return o;
    };
    HPDF_Outline root = AddPdfOutline(QStringLiteral("会计存档"), doc, nullptr, encoder);
    if (!root)
        return;
    HPDF_Outline_SetOpened(root, HPDF_TRUE);
    outline(QStringLiteral("封面"), root, coverPage);
    outline(QStringLiteral("目录"), root, firstContents);
    // The latest bookmark made at each depth: a deeper entry hangs under the one above it.
    QList<HPDF_Outline> latest{root};
    for (int n = 0; n < entries.size(); ++n) {
        const int depth = ArchiveEntryDepth(entries[n], entries);
        // latest[0] is the root. An entry that skips a level hangs under the deepest bookmark
        // there is: depth 3 right after depth 1 goes under that depth 1.
        const HPDF_Outline parent = latest.value(std::min(depth - 1, int(latest.size()) - 1), root);
        HPDF_Outline made = outline(entries[n].GetStr(CQoArchive::ColName), parent, targets[n]);
        latest.resize(std::max<qsizetype>(latest.size(), depth + 1));
        latest[depth] = made;
        // Forgets deeper bookmarks: with depths 1, 2, 1, 3 the last entry hangs under the second
        // 1, not under the earlier 2.
        latest.resize(depth + 1);
    }
}

// entries is a copy, so filtering and renumbering do not reach the caller's list. An empty array
// means failure; the reason goes to progress when there is one.
QByteArray WriteArchivePdf(CQodbs* db, QList<CQoArchive> entries, const CQoArchiveCover& cover,
                           CQoArchiveProgress* progress)
{
    const auto fail = [progress](const QString& why) {
        if (progress)
            progress->Fail(why);
        return QByteArray();
    };
    if (progress && !progress->Show(QStringLiteral("开始存档")))
        return fail(QString());
    entries.removeIf([](const CQoArchive& e) { return e.GetStr(CQoArchive::ColNeed) != QLatin1String("1"); });
    CQoPdfDoc pdf;
    if (!pdf.IsOpen())
        return fail(QStringLiteral("创建pdf失败！"));
    if (WriteArchiveEntryPages(db, entries, progress, pdf) < 0) {
        const QString why = db ? db->GetLastError() : QString();
        return fail(progress && progress->StopRequested() ? QString() : why);
    }
    AddArchiveFrontMatter(pdf, entries, cover);
    QByteArray bytes;
    // AddArchiveFrontMatter returns nothing even when it gives up early, so the document's state
    // is tested before saving.
    if (!pdf.Failed() && HPDF_SaveToStream(pdf.Doc()) == HPDF_OK) {
        HPDF_UINT32 size = HPDF_GetStreamSize(pdf.Doc());
        bytes.resize(qsizetype(size));
        if (HPDF_ReadFromStream(pdf.Doc(), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size) != HPDF_OK &&
            size != HPDF_UINT32(bytes.size()))
            bytes.clear();
    }
    if (bytes.isEmpty() || pdf.Failed())
        return fail(QStringLiteral("创建pdf失败！"));
    return bytes;
}

int ArchiveChoiceIndex(const QString& choices, const QString& text)
{
    // Finds the exact text in a list split at semicolons: "b" in "a;b;c" gives 1, a missing text
    // gives -1.
    return int(choices.split(u';').indexOf(text));
}
