// Type to find over a level of 10,000 entries: one keystroke's narrowing (the model alone, and
// with a list view that lays out and paints the result), and the folding a new level costs.
// The target is one frame (16 ms) per keystroke.

#include "browse/FindFilterModel.h"
#include "browse/ItemListModel.h"

#include <QApplication>
#include <QListView>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Labels as a large library shows them: artist names with accents here and there, " - " and a
// subtitle.
std::vector<zd::ItemEntry> level(int entries) {
    static const QStringList first = {
        QStringLiteral("Bj\u00f6rk"),       QStringLiteral("Sigur R\u00f3s"),
        QStringLiteral("Caf\u00e9 Tacvba"), QStringLiteral("Ana Mo\u00fara"),
        QStringLiteral("Mot\u00f6rhead"),   QStringLiteral("The Beatles"),
        QStringLiteral("Nina Simone"),      QStringLiteral("\u00d3lafur Arnalds"),
        QStringLiteral("Miles Davis"),      QStringLiteral("Herbert Gr\u00f6nemeyer")};
    QRandomGenerator random(42);
    std::vector<zd::ItemEntry> out;
    out.reserve(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        zd::ItemEntry e;
        e.label = first[static_cast<qsizetype>(random.bounded(first.size()))] +
                  QStringLiteral(" ") + QString::number(i) + QStringLiteral(" - ") +
                  QString::number(random.bounded(1, 30)) + QStringLiteral(" albums");
        out.push_back(std::move(e));
    }
    return out;
}

// One keystroke: from the text before it to the text after it, the model alone.
void BM_Keystroke(benchmark::State& state, const char* before, const char* after) {
    zd::ItemListModel items;
    items.setEntries(level(static_cast<int>(state.range(0))));
    zd::FindFilterModel filter;
    filter.setSourceModel(&items);
    for (auto _ : state) {
        state.PauseTiming();
        filter.setFindText(QString::fromUtf8(before));
        state.ResumeTiming();
        filter.setFindText(QString::fromUtf8(after));
        benchmark::DoNotOptimize(filter.rowCount());
    }
    state.counters["shown"] = filter.rowCount();
}

// Lets the view do what the change asked of it (its delayed relayout) and paints it.
void settle(QListView& view) {
    QApplication::processEvents();
    view.viewport()->repaint();
}

// The same keystroke with a list view over the model: the view's relayout and a paint.
void BM_KeystrokeShown(benchmark::State& state, const char* before, const char* after) {
    zd::ItemListModel items;
    items.setEntries(level(static_cast<int>(state.range(0))));
    zd::FindFilterModel filter;
    filter.setSourceModel(&items);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&filter);
    view.resize(600, 800);
    view.show();
    settle(view);
    for (auto _ : state) {
        state.PauseTiming();
        filter.setFindText(QString::fromUtf8(before));
        settle(view);
        state.ResumeTiming();
        filter.setFindText(QString::fromUtf8(after));
        settle(view);
    }
    state.counters["shown"] = filter.rowCount();
}

// The first keystroke in a new level: every label is folded, then the rows are narrowed; with
// a list view that lays out and paints the result.
void BM_FirstKeystroke(benchmark::State& state) {
    const auto entries = level(static_cast<int>(state.range(0)));
    zd::ItemListModel items;
    zd::FindFilterModel filter;
    filter.setSourceModel(&items);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&filter);
    view.resize(600, 800);
    view.show();
    settle(view);
    for (auto _ : state) {
        state.PauseTiming();
        items.setEntries(entries);
        settle(view);
        state.ResumeTiming();
        filter.setFindText(QStringLiteral("b"));
        settle(view);
    }
    state.counters["shown"] = filter.rowCount();
}

// A new level with the find model in between (the labels are not folded until a text is
// typed).
void BM_NewLevel(benchmark::State& state) {
    const auto entries = level(static_cast<int>(state.range(0)));
    zd::ItemListModel items;
    zd::FindFilterModel filter;
    filter.setSourceModel(&items);
    for (auto _ : state) {
        items.setEntries(entries);
        benchmark::DoNotOptimize(filter.rowCount());
    }
}

// The same reset without the find model, for the difference folding makes.
void BM_NewLevelWithoutFind(benchmark::State& state) {
    const auto entries = level(static_cast<int>(state.range(0)));
    zd::ItemListModel items;
    for (auto _ : state) {
        items.setEntries(entries);
        benchmark::DoNotOptimize(items.rowCount());
    }
}

BENCHMARK_CAPTURE(BM_Keystroke, first_letter, "", "b")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, third_letter, "bj", "bjo")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, no_match, "bjo", "bjox")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, letter_deleted, "bjo", "bj")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, cleared, "bjo", "")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokeShown, first_letter, "", "b")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokeShown, third_letter, "bj", "bjo")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokeShown, letter_deleted, "bjo", "bj")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeystrokeShown, cleared, "bjo", "")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewLevel)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewLevelWithoutFind)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
