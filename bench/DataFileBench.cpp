// Reading a 100,000-point two-port Touchstone file in the layout the program writes (RI and DB
// forms): the parse into the reader's own arrays, and the whole load into the data spaces and
// the two-port buffer of a sweep that already has that many points. Must stay under 30 ms.
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "files/DataFileReader.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/SweepState.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <string>

using namespace quib;

namespace {

constexpr int Points = 100000;

// The two-port layout: the frequency left-aligned in 12 characters, then eight "%11.7f"
// numbers; a smooth filter-like response so the DB numbers look like real ones.
std::string TwoPortFile(bool db) {
    std::string s = "! ListType=Lin\r\n!!benchmark file\r\n# MHZ S " + std::string(db ? "DB" : "RI") + " R 50\r\n";
    s.reserve(size_t(Points) * 110);
    for (int i = 0; i < Points; ++i) {
        const double f = 1 + 0.01 * i;
        const double ph = std::fmod(7.3 * i, 360.0) - 180;
        double v[8];
        for (int k = 0; k < 4; ++k) {
            const double mag = 0.05 + 0.9 * std::fabs(std::sin(0.0001 * i + k));
            if (db) {
                v[2 * k] = 20 * std::log10(mag);
                v[2 * k + 1] = ph;
            } else {
                v[2 * k] = mag * std::cos(ph * 3.14159265358979 / 180);
                v[2 * k + 1] = mag * std::sin(ph * 3.14159265358979 / 180);
            }
        }
        s += FormatFixedLeft(" ", f);
        for (int k = 0; k < 8; ++k) {
            s += Format("%11.7f", {v[k]});
            if (k < 7) s += ' ';
        }
        s += "\r\n";
    }
    return s;
}

const std::string& FileName(bool db) {
    static QTemporaryDir dir(QDir::tempPath() + "/quib-bench-XXXXXX");
    static std::string names[2];
    std::string& name = names[db ? 1 : 0];
    if (name.empty()) {
        name = dir.path().toStdString() + (db ? "/db.s2p" : "/ri.s2p");
        std::ofstream(name, std::ios::binary) << TwoPortFile(db);
    }
    return name;
}

void Parse(benchmark::State& state, bool db) {
    const std::string& name = FileName(db);
    for (auto _ : state) {
        TTouchstoneData data;
        if (ReadTouchstoneFile(name, 2, 1048576, data) != TTouchstoneResult::Read || data.Rows != Points)
            state.SkipWithError("file not read");
        benchmark::DoNotOptimize(data.Values.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
}

void Load(benchmark::State& state, bool db) {
    const std::string& name = FileName(db);
    App.InstrumentType = -2;  // an instrument library: up to 1,048,576 points
    App.StartingUp = true;
    Sweep.NumPoints = Points;
    AllocatePointArrays();
    for (auto _ : state) {
        std::string fileName = name;
        if (!ReadDataFile(2, 0, fileName) || Sweep.NumPoints != Points) state.SkipWithError("file not loaded");
        benchmark::DoNotOptimize(Sweep.DataSpaces.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Points);
}

void BM_ParseS2PRI(benchmark::State& state) { Parse(state, false); }
void BM_ParseS2PDB(benchmark::State& state) { Parse(state, true); }
void BM_LoadS2PRI(benchmark::State& state) { Load(state, false); }
void BM_LoadS2PDB(benchmark::State& state) { Load(state, true); }
BENCHMARK(BM_ParseS2PRI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseS2PDB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadS2PRI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadS2PDB)->Unit(benchmark::kMillisecond);

}  // namespace
