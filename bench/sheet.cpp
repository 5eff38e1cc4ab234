// SPDX-License-Identifier: GPL-3.0-or-later
// Times redrawing the sheet view with a photo loaded: a layout chosen in the
// real window, then the miniature and the large "Folha" window repainted.
// Prints one Markdown row per layout, medians of the runs in milliseconds.
//   quillon_bench_sheet PHOTO [RUNS]
#include "mainwindow.h"
#include "qtplatform.h"
#include "sheetview.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString photo = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    quillon::QtPlatform platform;
    quillon::MainWindow window(platform);
    window.show();
    window.openFile(photo);
    if (window.picture().isNull())
        return 1;
    auto* layouts = window.findChild<QComboBox*>(QStringLiteral("cboTam"));
    auto* miniature = window.findChild<quillon::SheetView*>(QStringLiteral("sheetView"));
    emit miniature->clicked();
    quillon::SheetWindow* large = window.sheetWindow();
    large->resize(700, 990);
    QApplication::processEvents();

    std::printf("| layout | choose + repaint miniature ms | repaint large window ms |\n");
    std::printf("|---|---|---|\n");
    for (const char* name : {"3x3", "2x2 Sem Bordas", "8x8"}) {
        std::vector<double> small, big;
        for (int i = 0; i < runs; ++i) {
            // Another layout first, so that every run redraws its tiles anew.
            layouts->setCurrentIndex(layouts->findText(i % 2 ? "Plaqueta" : "Cart\u00e3o"));
            emit layouts->activated(layouts->currentIndex());
            miniature->repaint();
            large->view()->repaint();
            QElapsedTimer timer;
            timer.start();
            layouts->setCurrentIndex(layouts->findText(QString::fromUtf8(name)));
            emit layouts->activated(layouts->currentIndex());
            miniature->repaint();
            small.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            large->view()->repaint();
            big.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("| %s | %.1f | %.1f |\n", name, median(small), median(big));
    }
    return 0;
}
