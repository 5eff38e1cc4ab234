// SPDX-License-Identifier: GPL-3.0-or-later
// Times what a user waits for after choosing a photo: loading it into the
// real window's preview. Prints the median of the runs in seconds.
//   quillon_bench_preview PHOTO [RUNS]
#include "mainwindow.h"
#include "qtplatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString photo = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    quillon::QtPlatform platform;
    quillon::MainWindow window(platform);
    window.show();
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.openFile(photo);
        window.findChild<QLabel*>(QStringLiteral("img1"))->repaint();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
        if (window.picture().isNull())
            return 1;
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%.3f\n", seconds[seconds.size() / 2]);
    return 0;
}
