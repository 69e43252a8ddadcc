// A screen paint and a page-down of the report view over a 900 × 60 report, against the same on
// a 20 × 10 one and on a 45 × 20 one that just fills the window: only the cells in the window are
// visited, so past a full window the cost must not grow with the report.
#include "bench/BenchRuns.h"
#include "reports/document/CQobbView.h"
#include "reports/model/RichCellText.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

namespace {

struct Fixture {
    Fixture(int rows, int cols) : view(&state)
    {
        CQobb& t = state.Table();
        t.nRowNum = rows;
        t.nColNum = cols;
        const QString bold = QString(kRichEsc) + QChar(u'G');
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const QString master = c == 0 ? bold + QStringLiteral("第%1行项目").arg(r + 1) : QString();
                t.cellTexts << master + kBbPartSeparator + kBbPartSeparator + kBbPartSeparator
                                   + QString::number(r * 10.25 + c, 'f', 2);
            }
        }
        t.colWidths = QList<quint32>(cols, 250);
        t.rowHeights = QList<quint32>(rows, 60);
        t.lineStyles = QList<QoBbPair>((rows + 1) * (cols + 1), QoBbPair{1, 1});
        t.lineColors = QList<QoBbColorPair>((rows + 1) * (cols + 1), QoBbColorPair{0, 0});
        t.bkColors = QList<quint32>(rows * cols, 0xFFFFFF);
        t.aligns = QList<QoBbPair>(rows * cols, QoBbPair{1, 0});
        t.blockStarts = QList<QoBbPair>(rows * cols);
        t.blockEnds = QList<QoBbPair>(rows * cols);
        t.numFormats = QList<QoBbPair>(rows * cols, QoBbPair{2, 2});
        state.editMode = 3;
        view.resize(1600, 900);
        view.RedrawAll(true);
        image = QImage(view.viewport()->size(), QImage::Format_RGB32);
    }
    void paint() { view.viewport()->render(&image); }
    CQobbDocState state;
    CQobbView view;
    QImage image;
};

void BM_ReportPaint(benchmark::State& bench)
{
    Fixture f(int(bench.range(0)), int(bench.range(1)));
    for (auto _ : bench)
        f.paint();
}
BENCHMARK(BM_ReportPaint)->Args({20, 10})->Args({45, 20})->Args({900, 60})->Unit(benchmark::kMillisecond);

void BM_ReportPageDownAndPaint(benchmark::State& bench)
{
    Fixture f(int(bench.range(0)), int(bench.range(1)));
    for (auto _ : bench) {
        const int before = f.view.FirstRow();
        f.view.PageDown();
        if (f.view.FirstRow() == before)
            f.view.ScrollTo(0, 0);
        f.paint();
    }
}
BENCHMARK(BM_ReportPageDownAndPaint)->Args({20, 10})->Args({45, 20})->Args({900, 60})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CBenchRunTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Past a full window the report's size adds nothing.
    reporter.PrintRatio("report_view_paint: paint of 900x60 / of 45x20", "BM_ReportPaint/900/60", "BM_ReportPaint/45/20", 1.5);
    reporter.PrintRatio("report_view_paint: page-down and paint of 900x60 / of 45x20", "BM_ReportPageDownAndPaint/900/60",
                        "BM_ReportPageDownAndPaint/45/20", 1.5);
    benchmark::Shutdown();
    return 0;
}
