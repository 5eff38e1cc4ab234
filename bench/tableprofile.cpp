// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the test suite's printer profile in tables to the path given, for
// bench/colour.py.
#include "smallgamutprofile.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: quillon_bench_tableprofile SAIDA.icc\n");
        return 2;
    }
    return quillon::test::writeSmallGamutPrinter(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
