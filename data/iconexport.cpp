// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: writes the program's icon as PNG files for the icon theme.
//   quillon_iconexport SIDE OUT.png [SIDE OUT.png ...]
#include "artwork.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; i += 2) {
        const int side = QString::fromLocal8Bit(argv[i]).toInt();
        if (side <= 0 ||
            !quillon::artwork::iconImage(side).save(QString::fromLocal8Bit(argv[i + 1]))) {
            std::fprintf(stderr, "quillon_iconexport: could not write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
