// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing.h"

#include "sheet.h"

#include <algorithm>
#include <numeric>

namespace quillon {

Sharing share(const Sheet& grid, const QVector<int>& counts) {
    Sharing r;
    // The printed tiles in reading order, as painting indexes.
    QVector<int> places;
    for (int i = 0; i < grid.tiles.size(); ++i)
        if (grid.printed.value(i, true))
            places << i;
    std::sort(places.begin(), places.end(),
              [&](int a, int b) { return grid.numbers.value(a) < grid.numbers.value(b); });
    const int perSheet = int(places.size());
    if (counts.isEmpty() || perSheet == 0)
        return r;

    r.tiles = counts;
    const int counted = std::accumulate(counts.begin(), counts.end(), 0);
    const int sharers = int(std::count(counts.begin(), counts.end(), 0));
    if (sharers > 0) {
        // What the numbered pictures leave of their last sheet, or a sheet of their own.
        const int left = counted % perSheet == 0 ? perSheet : perSheet - counted % perSheet;
        int extra = left % sharers;
        for (int& n : r.tiles)
            if (n == 0) {
                n = left / sharers + (extra > 0 ? 1 : 0);
                extra = std::max(0, extra - 1);
            }
    }
    // In the list's order, one after another.
    QVector<int> sequence;
    for (int p = 0; p < r.tiles.size(); ++p)
        sequence.insert(sequence.size(), r.tiles.at(p), p);
    for (int start = 0; start < sequence.size(); start += perSheet) {
        QVector<int> sheet(grid.tiles.size(), -1);
        for (int k = 0; k < perSheet && start + k < sequence.size(); ++k)
            sheet[places.at(k)] = sequence.at(start + k);
        r.sheets << sheet;
    }
    return r;
}

} // namespace quillon
