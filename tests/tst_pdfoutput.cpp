// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's PDF, read back with poppler's tools.
#include "fixtures.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon::test;

class TestPdfOutput : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_picture;

private slots:
    void initTestCase() {
        QVERIFY(!quillonExe().isEmpty());
        m_picture = m_dir.filePath(QStringLiteral("quadrantes.png"));
        QVERIFY(quadrants().save(m_picture));
    }

    void onePageWithThePictureOnce() {
        const QString pdf = m_dir.filePath(QStringLiteral("folha.pdf"));
        QString err;
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, m_picture, "--layout", "2x2 Sem Bordas"},
                     nullptr, &err),
                 0);
        QCOMPARE(err.trimmed(), QString());
        QString info;
        run(QStringLiteral("pdfinfo"), {pdf}, &info);
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        QVERIFY(info.contains(QStringLiteral("595 x 842 pts (A4)")));

        QString images;
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &images);
        QSet<QString> objects;
        int placements = 0;
        for (const QString& line : images.split('\n').mid(2)) {
            const QStringList f = line.simplified().split(' ');
            if (f.size() > 11) {
                ++placements;
                objects << f[10];
            }
        }
        QCOMPARE(placements, 140);
        QCOMPARE(objects.size(), 1);
    }

    void tilesAtTheirTwips() {
        const QString pdf = m_dir.filePath(QStringLiteral("3x3.pdf"));
        QCOMPARE(run(quillonExe(), {"--pdf", pdf, m_picture, "--layout", "3x3"}), 0);
        // At 144 dpi a pixel is 10 twips; the drawing area is the whole page.
        const QImage page = rasterise(pdf, 144);
        QCOMPARE(page.size(), QSize(1190, 1684));
        QVERIFY(near(page.pixelColor(54, 100), Qt::white, 10));
        QVERIFY(near(page.pixelColor(60, 100), TopRight, 10));
        QVERIFY(near(page.pixelColor(224, 100), TopLeft, 10));
        QVERIFY(near(page.pixelColor(230, 100), Qt::white, 10));
        // Last tile: x 9639..11340, y 14175..15876.
        QVERIFY(near(page.pixelColor(1000, 1450), TopRight, 10));
        QVERIFY(near(page.pixelColor(1120, 1570), BottomLeft, 10));
        QVERIFY(near(page.pixelColor(1137, 1570), Qt::white, 10));
    }

    void failuresLeaveNoFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing picture") << QStringList{"--layout", "3x3", "nada.png"} << 1
                                         << "Erro 53: Arquivo não encontrado";
        QTest::newRow("unknown layout") << QStringList{"--layout", "3X3", "PICTURE"} << 2
                                        << "tamanho desconhecido";
        QTest::newRow("no layout") << QStringList{"PICTURE"} << 2 << "falta --layout";
        QTest::newRow("unknown option") << QStringList{"--tamanho", "3x3", "PICTURE"} << 2
                                        << "opção desconhecida: tamanho";
        QTest::newRow("value missing") << QStringList{"PICTURE", "--layout"} << 2
                                       << "falta o valor de uma opção";
    }
    void failuresLeaveNoFile() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString pdf = m_dir.filePath(QStringLiteral("falha.pdf"));
        arguments.replaceInStrings(QStringLiteral("PICTURE"), m_picture);
        QString err;
        QCOMPARE(run(quillonExe(), QStringList{"--pdf", pdf} + arguments, nullptr, &err),
                 exitCode);
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_GUILESS_MAIN(TestPdfOutput)
#include "tst_pdfoutput.moc"
