// tools/FitRows.h
#pragma once
#include "core/StringUtils.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// The row commands of the Optimizer page on the texts of its rows, without widgets: the window
// reads its rows into these records, runs a command and writes them back. Rows count from 1
// (entry 0 is unused); a row is occupied when its alias holds more than blanks and tabs, and
// rows only move into rows that are not occupied.

struct TSubRow {
    std::string Alias;
    std::string Text = "1";
};
struct TVarRow {
    std::string Alias;
    std::string Value;  // the field texts as they stand
    std::string Step;
    bool Optimize = false;
};
// The reset rows: a sub-expression "1"; a variable 0 with step 1, not optimised.
TSubRow ResetSubRow();
TVarRow ResetVarRow();
inline TSubRow ResetRow(const TSubRow*) { return ResetSubRow(); }
inline TVarRow ResetRow(const TVarRow*) { return ResetVarRow(); }

template <class TRow>
bool Occupied(const TRow& row) {
    return !RemoveBlanks(row.Alias).empty();
}

// What "cut" remembers: the row's contents and its number (0: nothing cut).
template <class TRow>
struct TRowBuffer {
    TRow Row;
    int32_t Source = 0;
};

// The commands; Rows has Last + 1 entries. A command whose condition fails changes nothing and
// answers False.
template <class TRow>
class TRowCommands {
public:
    explicit TRowCommands(std::vector<TRow>& rows) : Rows(rows), Last(int32_t(rows.size()) - 1) {}

    // Every row one up (row 1 must be free); the last row is reset.
    bool AllUp() {
        if (Last < 1 || Occupied(Rows[1])) return false;
        std::move(Rows.begin() + 2, Rows.end(), Rows.begin() + 1);
        Rows[size_t(Last)] = Reset();
        return true;
    }
    // Every row one down (the last row must be free); row 1 is reset.
    bool AllDown() {
        if (Last < 1 || Occupied(Rows[size_t(Last)])) return false;
        std::move_backward(Rows.begin() + 1, Rows.end() - 1, Rows.end());
        Rows[1] = Reset();
        return true;
    }
    bool Up(int32_t k) {
        if (k <= 1 || k > Last || Occupied(Rows[size_t(k - 1)])) return false;
        Rows[size_t(k - 1)] = Rows[size_t(k)];
        Rows[size_t(k)] = Reset();
        return true;
    }
    bool Down(int32_t k) {
        if (k < 1 || k >= Last || Occupied(Rows[size_t(k + 1)])) return false;
        Rows[size_t(k + 1)] = Rows[size_t(k)];
        Rows[size_t(k)] = Reset();
        return true;
    }
    // Rows k..Last-1 one down, row k reset (the last row must be free).
    bool Insert(int32_t k) {
        if (k < 1 || k >= Last || Occupied(Rows[size_t(Last)])) return false;
        std::move_backward(Rows.begin() + k, Rows.end() - 1, Rows.end());
        Rows[size_t(k)] = Reset();
        return true;
    }
    // Rows k+1..Last one up, the last row reset.
    bool Delete(int32_t k) {
        if (k < 1 || k > Last) return false;
        std::move(Rows.begin() + k + 1, Rows.end(), Rows.begin() + k);
        Rows[size_t(Last)] = Reset();
        return true;
    }
    // Remembers row k; the row itself stays.
    bool Cut(int32_t k, TRowBuffer<TRow>& buffer) const {
        if (k < 1 || k > Last) return false;
        buffer.Row = Rows[size_t(k)];
        buffer.Source = k;
        return true;
    }
    // Moves the remembered row into row k when it is free: its source row is reset and row k
    // becomes the source, so a second paste moves the same entry on. Pasting onto the source
    // itself would only reset it, and does nothing.
    bool Paste(int32_t k, TRowBuffer<TRow>& buffer) {
        if (k < 1 || k > Last || buffer.Source < 1 || buffer.Source > Last || k == buffer.Source ||
            Occupied(Rows[size_t(k)]))
            return false;
        Rows[size_t(k)] = buffer.Row;
        Rows[size_t(buffer.Source)] = Reset();
        buffer.Source = k;
        return true;
    }
    bool Clear(int32_t k) {
        if (k < 1 || k > Last) return false;
        Rows[size_t(k)] = Reset();
        return true;
    }

private:
    static TRow Reset() { return ResetRow(static_cast<const TRow*>(nullptr)); }
    std::vector<TRow>& Rows;
    int32_t Last;
};

}  // namespace quib
