// Reading a filter must take time in proportion to its length, whatever it holds. Each
// shape is timed at growing lengths (Google Benchmark fits the complexity) beside a
// baseline that only percent-decodes the same query string.
#include "platform/embedded/rest_query.h"

#include <benchmark/benchmark.h>

#include <QUrl>

using namespace veltaro::embedded;

namespace {

// in.(...) with n elements: quoted with reserved characters, quotes inside plain ones.
QByteArray inList(int n)
{
    QStringList items;
    for (int i = 0; i < n; ++i)
        items << (i % 3 == 0   ? QString("\"현장 %1, (동)\"").arg(i)
                  : i % 3 == 1 ? QString("a\"%1").arg(i)
                               : QString::number(i));
    return "name=" + QUrl::toPercentEncoding("in.(" + items.join(',') + ")");
}

// or=(...) nested to the deepest level allowed, its conditions holding long values.
QByteArray deepTree(int n)
{
    const QString value(n / RestQueryParser::kMaxConditions + 1, QChar(u'가'));
    QStringList terms;
    for (int i = 0; i < RestQueryParser::kMaxConditions / 2; ++i)
        terms << "name.eq." + value;
    QString tree = terms.join(',');
    for (int level = 1; level < RestQueryParser::kMaxLogicDepth; ++level)
        tree = (level % 2 ? "and(" : "or(") + tree + ",address.is.null)";
    return "or=" + QUrl::toPercentEncoding("(" + tree + ")");
}

template <QByteArray (*Make)(int)>
void parse(benchmark::State& state)
{
    const QByteArray query = Make(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RestQueryParser::parse(decodeQueryString(query)));
    state.SetComplexityN(query.size());
    state.SetBytesProcessed(state.iterations() * query.size());
}

template <QByteArray (*Make)(int)>
void decodeOnly(benchmark::State& state)
{
    const QByteArray query = Make(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeQueryString(query));
    state.SetComplexityN(query.size());
    state.SetBytesProcessed(state.iterations() * query.size());
}

} // namespace

BENCHMARK(decodeOnly<inList>)->RangeMultiplier(4)->Range(256, 65536)->Complexity();
BENCHMARK(parse<inList>)->RangeMultiplier(4)->Range(256, 65536)->Complexity();
BENCHMARK(decodeOnly<deepTree>)->RangeMultiplier(4)->Range(4096, 1 << 20)->Complexity();
BENCHMARK(parse<deepTree>)->RangeMultiplier(4)->Range(4096, 1 << 20)->Complexity();

BENCHMARK_MAIN();
