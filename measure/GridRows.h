// measure/GridRows.h
#pragma once
#include <cstddef>
#include <vector>

namespace quib {

// Row editing of the grid windows' pop-up menus, on the rows of a table of fixed length: a free
// row at Row (the last row's cells leave the table), or Row taken out (an empty row at the end).
// Nothing for a row outside the table.
template <class TRow>
void InsertGridRow(std::vector<TRow>& rows, size_t row) {
    if (row >= rows.size()) return;
    for (size_t r = rows.size() - 1; r > row; --r) rows[r] = rows[r - 1];
    rows[row] = {};
}

template <class TRow>
void DeleteGridRow(std::vector<TRow>& rows, size_t row) {
    if (row >= rows.size()) return;
    for (size_t r = row; r + 1 < rows.size(); ++r) rows[r] = rows[r + 1];
    rows.back() = {};
}

}  // namespace quib
