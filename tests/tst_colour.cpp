// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through a printer's colour profile: the pictures in the
// printer's own values, their soft proof on the screen, the intents, and
// the profiles that cannot be printed through. Debian's test profiles make
// a wrong conversion plain: one swaps red and green.
#include "colourprofile.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "runtimeerror.h"

#include <QColorSpace>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <lcms2.h>


using namespace quillon;

namespace {

const QString Swapped = QStringLiteral("/usr/share/color/icc/colord/SwappedRedAndGreen.icc");
const QString Cmyk = QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc");
const QString Crayons = QStringLiteral("/usr/share/color/icc/colord/Crayons.icc");

const QColor Red(224, 16, 16);
const QColor Green(16, 224, 16);

struct Ran {
    int code = -1;
    QString err;
};

Ran runQuillon(const QStringList& arguments) {
    QProcess process;
    process.start(test::quillonExe(), arguments);
    Ran ran;
    if (!process.waitForFinished(120000))
        return ran;
    ran.err = QString::fromUtf8(process.readAllStandardError());
    ran.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ran;
}

bool close(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// An RGB device link: RGB, and no printer's.
bool writeLink(const QString& path) {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE h = cmsCreateLinearizationDeviceLink(cmsSigRgbData, curves);
    const bool ok = h && cmsSaveProfileToFile(h, QFile::encodeName(path).constData());
    if (h)
        cmsCloseProfile(h);
    cmsFreeToneCurve(gamma);
    return ok;
}

QImage plain(QColor colour, QSize size = QSize(300, 300)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestColour : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_red, m_redTagged, m_printer, m_link, m_damaged, m_text;

    QString file(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(Swapped) && QFile::exists(Cmyk),
                 "colord-data and libgs-common give the test profiles");
        m_red = file(QStringLiteral("vermelho.png"));
        QVERIFY(plain(Red).save(m_red));
        // Red pixels that mean green: tagged with the profile that swaps them.
        QFile swapped(Swapped);
        QVERIFY(swapped.open(QIODevice::ReadOnly));
        const QByteArray swappedBytes = swapped.readAll();
        QImage tagged = plain(Red);
        tagged.setColorSpace(QColorSpace::fromIccProfile(swappedBytes));
        QVERIFY(tagged.colorSpace().isValid());
        m_redTagged = file(QStringLiteral("vermelho-trocado.png"));
        QVERIFY(tagged.save(m_redTagged));
        m_printer = file(QStringLiteral("impressora.icc"));
        QVERIFY(test::writeSmallGamutPrinter(m_printer));
        m_link = file(QStringLiteral("ligacao.icc"));
        QVERIFY(writeLink(m_link));
        m_damaged = file(QStringLiteral("danificado.icc"));
        QFile damaged(m_damaged);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(swappedBytes.left(300)); // its header whole, its tags cut off
        damaged.close();
        m_text = file(QStringLiteral("texto.icc"));
        QFile text(m_text);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("nada de perfil aqui\n");
    }

    // A profile that cannot be printed through is refused before anything
    // is written, the file named with why.
    void refused_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("why");
        QTest::newRow("CMYK") << Cmyk << "é um perfil CMYK";
        QTest::newRow("device link") << QString() << "não é um perfil de saída";
        QTest::newRow("named colours (Lab)") << Crayons << "é de Lab";
        QTest::newRow("damaged") << QStringLiteral("danificado") << "não é um perfil ICC";
        QTest::newRow("a text file") << QStringLiteral("texto") << "não é um perfil ICC";
        QTest::newRow("missing") << QStringLiteral("/nao/existe.icc") << "não existe";
    }
    void refused() {
        QFETCH(QString, profile);
        QFETCH(QString, why);
        if (profile.isEmpty())
            profile = m_link;
        else if (profile == QLatin1String("danificado"))
            profile = m_damaged;
        else if (profile == QLatin1String("texto"))
            profile = m_text;
        const QString out = file(QStringLiteral("recusado.pdf"));
        const Ran ran = runQuillon({"--pdf", out, m_red, "--layout", "2x2", "--profile", profile});
        QCOMPARE(ran.code, 2);
        QVERIFY2(ran.err.contains(profile) && ran.err.contains(why), qPrintable(ran.err));
        QVERIFY(!QFile::exists(out));
        // The same said by the profile itself, for the window.
        try {
            ColourProfile::open(profile);
            QFAIL("opened");
        } catch (const RuntimeError& error) {
            QVERIFY(error.detail().contains(why));
        }
    }

    // Through the profile that swaps red and green, a red picture prints
    // green (the printer's own values); its soft proof shows it red again.
    // A picture tagged with its own profile is converted from that one.
    void throughAProfile_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QColor>("expected");
        const QStringList swapped{"--profile", Swapped};
        QTest::newRow("PDF, no profile") << "--pdf" << "red" << QStringList() << Red;
        QTest::newRow("PDF, none") << "--pdf" << "red" << QStringList{"--profile", "none"} << Red;
        QTest::newRow("PDF, swapped") << "--pdf" << "red" << swapped << Green;
        QTest::newRow("lab image, no profile") << "--image" << "red" << QStringList() << Red;
        QTest::newRow("lab image, swapped") << "--image" << "red" << swapped << Green;
        QTest::newRow("soft proof, swapped")
            << "--preview" << "red" << (swapped + QStringList{"--soft-proof"}) << Red;
        // Red pixels that mean green, printed through the swap: red values.
        QTest::newRow("tagged picture, swapped") << "--pdf" << "tagged" << swapped << Red;
        QTest::newRow("tagged picture, no profile") << "--pdf" << "tagged" << QStringList() << Green;
    }
    void throughAProfile() {
        QFETCH(QString, mode);
        QFETCH(QString, picture);
        QFETCH(QStringList, options);
        QFETCH(QColor, expected);
        const QString out = file(mode == QLatin1String("--pdf")     ? QStringLiteral("folha.pdf")
                                 : mode == QLatin1String("--image") ? QStringLiteral("folha.png")
                                                                    : QStringLiteral("prova.png"));
        QFile::remove(out);
        const Ran ran = runQuillon(QStringList{mode, out,
                                            picture == QLatin1String("red") ? m_red : m_redTagged,
                                            "--layout", "2x2 Sem Bordas", "--no-mirror"} +
                                options);
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        const QImage page = mode == QLatin1String("--pdf") ? test::rasterise(out, 30) : QImage(out);
        QVERIFY(!page.isNull());
        // The middle of the page is inside a tile of a sheet of 2 x 2 cm tiles.
        const QColor got = page.pixelColor(page.width() / 2 + 3, page.height() / 2 + 3);
        QVERIFY2(close(got, expected, 14), qPrintable(got.name() + " " + expected.name()));
        // A lab's picture says which profile its values are in.
        if (mode == QLatin1String("--image")) {
            QFile profile(Swapped);
            QVERIFY(profile.open(QIODevice::ReadOnly));
            QCOMPARE(page.colorSpace(), options.isEmpty()
                                            ? QColorSpace(QColorSpace::SRgb)
                                            : QColorSpace::fromIccProfile(profile.readAll()));
        }
    }

    // The intents differ on what the printer cannot reach and nowhere
    // else: a grey and a soft skin tone come out the same either way, a
    // strong red not.
    void intents() {
        const ColourProfile printer = ColourProfile::open(m_printer);
        QCOMPARE(printer.description(), QStringLiteral("Impressora de teste, gama pequena"));
        for (const QColor& within : {QColor(128, 128, 128), QColor(200, 170, 150)}) {
            const QColor relative =
                printer.toPrinter(plain(within, {4, 4}), RenderingIntent::Relative).pixelColor(1, 1);
            const QColor perceptual =
                printer.toPrinter(plain(within, {4, 4}), RenderingIntent::Perceptual).pixelColor(1, 1);
            QVERIFY2(close(relative, perceptual, 2),
                     qPrintable(within.name() + ": " + relative.name() + " " + perceptual.name()));
        }
        const QColor strong(230, 20, 20);
        const QColor relative =
            printer.toPrinter(plain(strong, {4, 4}), RenderingIntent::Relative).pixelColor(1, 1);
        const QColor perceptual =
            printer.toPrinter(plain(strong, {4, 4}), RenderingIntent::Perceptual).pixelColor(1, 1);
        // Clipped, the red is the printer's strongest: its full red channel, no green.
        QVERIFY2(relative.red() > 250 && relative.green() < 5, qPrintable(relative.name()));
        QVERIFY2(!close(relative, perceptual, 20),
                 qPrintable(relative.name() + " " + perceptual.name()));

        // --intent reaches the job.
        const QImage strongPicture = plain(strong);
        const QString picture = file(QStringLiteral("forte.png"));
        QVERIFY(strongPicture.save(picture));
        QColor printed[2];
        for (int i = 0; i < 2; ++i) {
            const QString out = file(QStringLiteral("intencao.pdf"));
            const Ran ran = runQuillon({"--pdf", out, picture, "--layout", "2x2 Sem Bordas",
                                     "--profile", m_printer, "--intent",
                                     i == 0 ? "relative" : "perceptual"});
            QVERIFY2(ran.code == 0, qPrintable(ran.err));
            const QImage page = test::rasterise(out, 30);
            printed[i] = page.pixelColor(page.width() / 2 + 3, page.height() / 2 + 3);
        }
        QVERIFY2(close(printed[0], relative, 14), qPrintable(printed[0].name()));
        QVERIFY2(close(printed[1], perceptual, 14), qPrintable(printed[1].name()));
    }

    // The soft proof marks what the printer cannot reach, and shows the rest.
    void gamutMarked() {
        const ColourProfile printer = ColourProfile::open(m_printer);
        const QImage proof = printer.proof(plain(QColor(230, 20, 20), {4, 4}),
                                           RenderingIntent::Relative, OutOfGamutMark);
        QVERIFY2(close(proof.pixelColor(1, 1), OutOfGamutMark, 2),
                 qPrintable(proof.pixelColor(1, 1).name()));
        const QImage within = printer.proof(plain(QColor(128, 128, 128), {4, 4}),
                                            RenderingIntent::Relative, OutOfGamutMark);
        QVERIFY2(close(within.pixelColor(1, 1), QColor(128, 128, 128), 6),
                 qPrintable(within.pixelColor(1, 1).name()));
        // And on the command line.
        const QString out = file(QStringLiteral("alcance.png"));
        const Ran ran = runQuillon({"--preview", out, m_red, "--layout", "2x2 Sem Bordas", "--profile",
                                 m_printer, "--soft-proof", "--gamut"});
        QVERIFY2(ran.code == 0, qPrintable(ran.err));
        const QImage page(out);
        QVERIFY(close(page.pixelColor(page.width() / 2 + 3, page.height() / 2 + 3), OutOfGamutMark, 2));
    }

    // A profile chosen for a printer's paper is kept for it alone; a
    // printer removed takes its profiles with it, said once.
    void keptPerPrinterAndPaper() {
        test::FakePlatform platform;
        PaperGeometry a4, card;
        a4.label = QStringLiteral("A4");
        card.label = QStringLiteral("10 x 15 cm (4 x 6 in)");
        keepProfile(platform, {"foto", card.label, m_printer, RenderingIntent::Perceptual});
        keepProfile(platform, {"foto", a4.label, Swapped, RenderingIntent::Relative});
        keepProfile(platform, {"jato", a4.label, Swapped, RenderingIntent::Relative});
        QCOMPARE(keptProfile(platform, "foto", card)->path, m_printer);
        QCOMPARE(keptProfile(platform, "foto", card)->intent, RenderingIntent::Perceptual);
        QCOMPARE(keptProfile(platform, "foto", a4)->path, Swapped);
        keepProfile(platform, {"foto", a4.label, QString(), RenderingIntent::Relative});
        QVERIFY(!keptProfile(platform, "foto", a4));
        QCOMPARE(keptProfile(platform, "foto", card)->path, m_printer);
        QCOMPARE(forgetProfilesOfGone(platform, {"jato"}),
                 QStringList{"O perfil de cor de foto foi esquecido: a impressora não está mais "
                             "instalada."});
        QVERIFY(!keptProfile(platform, "foto", card));
        QCOMPARE(keptProfile(platform, "jato", a4)->path, Swapped);
        QVERIFY(forgetProfilesOfGone(platform, {"jato"}).isEmpty());
    }
};

QTEST_MAIN(TestColour)
#include "tst_colour.moc"
