// A screen paint and a page-down scroll of the table view over a 100,000-row, 20-column body,
// against the same on 100 rows: only the rows that fit are drawn, so the cost must not grow
// with the body.
#include "bench/BenchRuns.h"
#include "views/tests/FakeTableDoc.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <memory>

namespace {

constexpr int kColumns = 20;

// Even columns hold text and odd ones amounts, in the headings as in the body: column 1 is headed
// 金额1, and its cell in row 3 reads 3.75.
std::unique_ptr<CFakeTableDoc> makeDocument(int rows)
{
    auto doc = std::make_unique<CFakeTableDoc>();
    doc->Form().SetName(QStringLiteral("#co_name明细账"));
    for (int c = 0; c < kColumns; ++c) {
        doc->AddColumn(100 + c + 1, 808, 2, 2, c % 2 ? QStringLiteral("金额%1/NUMBER/RIGHT").arg(c) : QStringLiteral("摘要%1").arg(c));
        doc->AddBlock(c + 1, 1, c + 1, 1, QStringLiteral("第%1栏").arg(c + 1));
    }
    doc->AddField(0, 0, 1010, 0, 0, QStringLiteral("单位"), QStringLiteral("单位：#co_name"));
    doc->AddField(1, 0, 1080, 0, 0, QStringLiteral("页码"), QString());
    doc->DefineTestVariables();
    QList<QStringList> body;
    body.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < kColumns; ++c)
            row << (c % 2 ? QString::number(r * 1.25, 'f', 2) : QStringLiteral("第%1行").arg(r));
        body << row;
    }
    doc->Finish(body);
    return doc;
}

// Built before the timed loop, so filling 100,000 rows is not part of the measurement.
struct Fixture {
    explicit Fixture(int rows) : doc(makeDocument(rows)), view(doc.get(), 8)
    {
        view.resize(1600, 900);
        view.OnInitialUpdate();
        // Taken after the resize so that it covers the whole view; later paints reuse it and time
        // no allocation.
        image = QImage(view.size(), QImage::Format_RGB32);
    }
    // Calls OnDraw directly instead of going through a Qt paint event. The first row is read from
    // the scroll bar on each call, which is how a page-down reaches the drawing.
    void paint()
    {
        QPainter painter(&image);
        QoViewDC dc;
        dc.painter = &painter;
        dc.firstRow = view.verticalScrollBar()->value();
        view.OnDraw(dc);
    }
    // Declared before the view, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the document outlives the view.
    std::unique_ptr<CFakeTableDoc> doc;
    CTestFormView view;
    QImage image;
};

void BM_ScreenPaint(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state)
        f.paint();
}
BENCHMARK(BM_ScreenPaint)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PageDownAndPaint(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    QScrollBar* bar = f.view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        // Past the end it starts again at the top, since setValue would clamp to the maximum and
        // later rounds would no longer scroll. With a maximum of 70 and a page of 30 the values
        // run 30, 60, 0.
        bar->setValue(next > bar->maximum() ? 0 : next);
        f.paint();
    }
}
BENCHMARK(BM_PageDownAndPaint)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin on construction; a platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CBenchRunTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The body's length adds nothing to a paint.
    reporter.PrintRatio("table_view_paint: paint of 100000 rows / of 100", "BM_ScreenPaint/100000", "BM_ScreenPaint/100", 1.5);
    // The names must match the registered ones, function name, slash and argument, so a changed
    // Arg has to be changed here too.
    reporter.PrintRatio("table_view_paint: page-down and paint of 100000 rows / of 100", "BM_PageDownAndPaint/100000",
                        "BM_PageDownAndPaint/100", 1.5);
    benchmark::Shutdown();
    return 0;
}
