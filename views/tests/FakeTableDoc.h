#pragma once

#include "documents/QoDoc.h"
#include "views/ForthView.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStringList>

// A table document without a data file: the test gives its template and rows directly, and the
// arrays the views read are built from them as a loaded document has them.
class CFakeTableDoc : public CQoDoc {
public:
    CFakeTableDoc()
    {
        m_template.SetKeys(501, 1);
        m_template.SetTopNum(1);
        SetReadOnlyFlag(0);
    }

    CQoFormList& Form() { return m_template; }

    void AddColumn(int nType, int nFact, int less, int more, const QString& spec)
    {
        AddFormColumn(m_template.columns, nType, nFact, less, more, spec);
    }
    void AddBlock(int c1, int r1, int c2, int r2, const QString& words)
    {
        CQoFormTopWord block;
        block.Set(c1, r1, c2, r2, words);
        m_template.topWords << block;
    }
    void AddField(int tail, int row, int percent, int use, int editable, const QString& note, const QString& words)
    {
        AddFormHeadNote(m_template.headNotes, tail, row, percent, use, editable, note, words);
    }

    // The arrays of the shown columns, the body and the editable head and foot cells.
    void Finish(const QList<QStringList>& rows, int totalsRows = 0)
    {
        ClearArrays();
        m_shownCount = 0;
        for (qsizetype i = 0; i < m_template.columns.size(); ++i) {
            if (!m_template.columns[i].IsShown())
                continue;
            m_widths << m_template.columns[i].Fact() / 100;
            m_columnMap << int(i);
            ++m_shownCount;
        }
        m_companion = QList<int>(m_shownCount, -1);
        buildColumnArrays();
        for (const QStringList& given : rows) {
            QStringList row(m_shownCount, QString());
            for (qsizetype i = 0; i < given.size() && i < row.size(); ++i)
                row[i] = given[i];
            m_rows << row;
            m_rowFlags << QString(m_shownCount, u'0');
        }
        if (m_rows.isEmpty()) {
            m_rows << QStringList(m_shownCount, QString());
            m_rowFlags << QString(m_shownCount, u'0');
        }
        m_totalsRows = totalsRows;
        for (int side = 0; side < 2; ++side) {
            QList<QList<int>>& maps = side ? m_footMap : m_headMap;
            QList<QStringList>& cells = side ? m_footCells : m_headCells;
            for (int r = 0; r < m_template.HeadNoteRowCount(side); ++r) {
                QList<int> map;
                for (qsizetype i = 0; i < m_template.headNotes.size(); ++i) {
                    const CQoFormHeadNote& f = m_template.headNotes[i];
                    if (f.IsTail() == side && f.Row() == r && f.IsEditable())
                        map << int(i);
                }
                maps << map;
                cells << QStringList(map.size(), QString());
            }
        }
    }

    void SetHeadCell(int side, int row, int index, const QString& text)
    {
        (side ? m_footCells : m_headCells)[row][index] = text;
    }

    // The variables a loaded document defines first, with the values of a small unit.
    void DefineTestVariables()
    {
        ClearVariables();
        SetVariable(QStringLiteral("#co_name"), QStringLiteral("澜启星示范单位"), QStringLiteral("主体名"));
        SetVariable(QStringLiteral("#co_manager"), QStringLiteral("王主管"), QStringLiteral("主管名"));
        SetVariable(QStringLiteral("#cur_opr_name"), QStringLiteral("李会计"), QStringLiteral("当前操作员姓名"));
        SetVariable(QStringLiteral("#yy"), QStringLiteral("2026"), QStringLiteral("当前年"));
        SetVariable(QStringLiteral("#mm"), QStringLiteral("12"), QStringLiteral("当前月"));
        SetVariable(QStringLiteral("#dd"), QStringLiteral("14"), QStringLiteral("当前日"));
        SetVariable(QStringLiteral("#pt"), QString(), QStringLiteral("打印总页数"));
        SetVariable(QStringLiteral("#pp"), QString(), QStringLiteral("打印页码"));
        SetVariable(QStringLiteral("#printstartpage"), QString(), QStringLiteral("人工重置的打印页码"));
        SetVariable(QStringLiteral("#normal_print"), QString(), QStringLiteral("打印专用"));
        SetVariable(QStringLiteral("#print_without_line"), QString(), QStringLiteral("套打专用"));
    }

    int readOnly = 0;
    int IsReadOnly() override { return readOnly; }

    QString command;
    void GetCommandTip(int commandId, int* hide, QString& text) override
    {
        *hide = 0;
        text = commandId == 57603 ? command : QString();
    }
};

// The document's view with the character width fixed, so that measures do not depend on the
// fonts installed.
class CTestFormView : public CForthView {
public:
    explicit CTestFormView(CQoDoc* doc, int charWidth = 0) : CForthView(doc), fixedWidth(charWidth) {}

    void MeasureCharWidths(const QoViewDC& dc) override
    {
        if (fixedWidth <= 0) {
            CForthView::MeasureCharWidths(dc);
            return;
        }
        for (int& w : m_charWidths)
            w = fixedWidth;
        m_metricsValid = true;
    }

    // The texts of the body cells as last drawn, by (row, column).
    void DrawCellText(int row, int column, int end, QoViewDC& dc, const QString& text, const QString& alignment,
                      const QString& area, int yOffset, int mode) override
    {
        if (area == QStringLiteral("TEXT") && alignment != QStringLiteral("PERCENT"))
            drawn[qMakePair(row, column)] = text;
        CForthView::DrawCellText(row, column, end, dc, text, alignment, area, yOffset, mode);
    }

    int fixedWidth;
    QHash<QPair<int, int>, QString> drawn;
};

// Paints a view as the printer would onto a white page image of the given size; a dpi above
// zero is stored in the image so a saved picture keeps its paper size.
inline QImage PrintToImage(CQoFormView& view, const QSize& size, double dpi = 0)
{
    QImage page(size, QImage::Format_RGB32);
    if (dpi > 0) {
        page.setDotsPerMeterX(int(dpi / 0.0254));
        page.setDotsPerMeterY(int(dpi / 0.0254));
    }
    page.fill(Qt::white);
    QPainter painter(&page);
    QoViewDC dc;
    dc.painter = &painter;
    dc.printing = true;
    view.OnDraw(dc);
    return page;
}
