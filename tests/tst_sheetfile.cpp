// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet kept in a file: written, read back, moved with its pictures,
// refused when damaged, and its pictures checked for changes.
#include "currentsheet.h"
#include "layouts.h"
#include "runtimeerror.h"
#include "sheet.h"
#include "sheetfile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon;

Q_DECLARE_METATYPE(quillon::Fundo)

namespace {

QString picture(const QString& path, QSize size, Qt::GlobalColor colour) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

// What reading `text` as a sheet file says is wrong; empty when it reads.
QString whyRefused(const QString& file, const QByteArray& text) {
    QFile out(file);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(text);
    out.close();
    try {
        leFolha(file);
    } catch (const RuntimeError& error) {
        return error.detail();
    }
    return {};
}

QJsonObject read(const QString& file) {
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(in.readAll()).object();
}

} // namespace

class TestSheetFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Every field through the real document: made in a CurrentSheet, saved,
    // read back and applied to a fresh one, which saves the same again.
    void readBackEqual_data() {
        QTest::addColumn<bool>("own");
        QTest::newRow("table layout") << false;
        QTest::newRow("own layout") << true;
    }
    void readBackEqual() {
        QFETCH(bool, own);
        const QString a = picture(m_dir.filePath("rb/a.png"), QSize(300, 200), Qt::red);
        const QString b = picture(m_dir.filePath("rb/fotos/b.png"), QSize(120, 160), Qt::blue);
        CurrentSheet current;
        TamanhoProprio t;
        t.nome = QStringLiteral("Passaporte");
        t.papel = QStringLiteral("10x15");
        t.semBordas = true;
        t.larguraMm = 35;
        t.alturaMm = 45;
        t.espacoMm = 1.5;
        t.sempreEmPe = true;
        if (own)
            current.chooseOwn(t);
        else
            current.choose(*tamanhoPorNome(u"3x3"));
        current.addPicture(QSize(300, 200), a);
        current.setHandFrame(QRectF(10, 20, 150, 100));
        current.addPicture(QSize(120, 160), b);
        current.setFrameMode(Enquadramento::Preencher);
        current.setCount(0, 3);
        current.setMirror(false);
        current.setCutMarks(true);
        // Tiles in painting order 1 and 2: their numbers in reading order are the sheet's.
        current.toggleTile(1);
        current.toggleTile(2);
        const Sheet sheet = current.sheet();
        QVector<int> off{sheet.numbers.at(1), sheet.numbers.at(2)};
        std::sort(off.begin(), off.end());

        const QString file = m_dir.filePath("rb/cliente.json");
        const FolhaSalva saved = folhaDe(current);
        gravaFolha(saved, file);
        const FolhaSalva back = leFolha(file);
        QCOMPARE(back.layout, own ? QString() : QStringLiteral("3x3"));
        QCOMPARE(back.proprio.has_value(), own);
        if (own) {
            QCOMPARE(back.proprio->nome, t.nome);
            QCOMPARE(back.proprio->papel, t.papel);
            QCOMPARE(back.proprio->semBordas, true);
            QCOMPARE(back.proprio->quadroMm(), QSizeF(35, 45));
            QCOMPARE(back.proprio->espacoMm, 1.5);
            QCOMPARE(back.proprio->sempreEmPe, true);
        }
        QCOMPARE(back.mirror, false);
        QCOMPARE(back.cutMarks, true);
        QCOMPARE(back.off, off);
        QCOMPARE(back.pictures.size(), 2);
        QCOMPARE(back.pictures.at(0).path, a);
        QCOMPARE(back.pictures.at(0).size, QSize(300, 200));
        QCOMPARE(back.pictures.at(0).bytes, QFileInfo(a).size());
        QCOMPARE(back.pictures.at(0).mode, Enquadramento::Manual);
        QCOMPARE(back.pictures.at(0).hand, QRectF(10, 20, 150, 100));
        QCOMPARE(back.pictures.at(0).count, 3);
        QCOMPARE(back.pictures.at(1).path, b);
        QCOMPARE(back.pictures.at(1).mode, Enquadramento::Preencher);
        QCOMPARE(back.pictures.at(1).count, 0);
        QCOMPARE(back, saved);

        CurrentSheet reopened;
        aplicaFolha(back, reopened);
        QCOMPARE(reopened.options().printed, current.options().printed);
        QCOMPARE(folhaDe(reopened), saved);
    }

    // ID photos read back: a document's (its levelling switched off, a
    // background, its tiles upright on photo paper) and a face framed on a
    // plain background with no document. The reopened sheet is the same
    // sheet again, a document's unmirrored.
    void documentReadBack_data() {
        QTest::addColumn<QString>("document"); // empty: none
        QTest::addColumn<bool>("level");
        QTest::addColumn<Fundo>("background");
        QTest::newRow("a document's photos") << "uk-35x45" << false << Fundo::Azul;
        QTest::newRow("a face on white, no document") << "" << true << Fundo::Branco;
    }
    void documentReadBack() {
        QFETCH(QString, document);
        QFETCH(bool, level);
        QFETCH(Fundo, background);
        const QString a = picture(m_dir.filePath("doc/a.png"), QSize(300, 200), Qt::red);
        CurrentSheet current;
        if (document.isEmpty())
            current.choose(*tamanhoPorNome(u"3x4"));
        else
            current.chooseDocument(documento(document), QStringLiteral("10x15"), true);
        current.setNivelar(level);
        current.setFundo(background);
        current.addPicture(QSize(300, 200), a);
        current.setFrameMode(Enquadramento::Rosto);
        const QString file = m_dir.filePath("doc/passaporte.json");
        const FolhaSalva saved = folhaDe(current);
        gravaFolha(saved, file);
        const FolhaSalva back = leFolha(file);
        QCOMPARE(back.documento, document);
        QCOMPARE(back.nivelar, level);
        QCOMPARE(back.fundo, background);
        CurrentSheet reopened;
        aplicaFolha(back, reopened);
        QCOMPARE(reopened.documento() ? reopened.documento()->codigo : QString(), document);
        QCOMPARE(reopened.nivelar(), level);
        QCOMPARE(reopened.fundo(), background);
        QCOMPARE(reopened.mirror(), document.isEmpty());
        QCOMPARE(reopened.frameMode(), Enquadramento::Rosto);
        // The paper and the upright tiles too.
        QCOMPARE(folhaDe(reopened), saved);
    }

    // Pictures in the sheet's folder or below go relative, and are found
    // after the folder moves; one outside stays where it is.
    void relativePathsFollowTheFolder() {
        const QString outside = picture(m_dir.filePath("fora.png"), QSize(40, 30), Qt::green);
        FolhaSalva folha;
        folha.layout = QStringLiteral("8x8");
        for (const QString& name :
             {QStringLiteral("loja/a.png"), QStringLiteral("loja/sub/b.png")}) {
            FolhaImagem imagem;
            imagem.path = picture(m_dir.filePath(name), QSize(40, 30), Qt::red);
            imagem.size = QSize(40, 30);
            imagem.modified = QFileInfo(imagem.path).lastModified();
            folha.pictures << imagem;
        }
        FolhaImagem far;
        far.path = outside;
        far.size = QSize(40, 30);
        far.modified = QFileInfo(outside).lastModified();
        folha.pictures << far;
        gravaFolha(folha, m_dir.filePath("loja/folha.json"));
        const QJsonArray written = read(m_dir.filePath("loja/folha.json"))["pictures"].toArray();
        QCOMPARE(written.at(0)["path"].toString(), QStringLiteral("a.png"));
        QCOMPARE(written.at(1)["path"].toString(), QStringLiteral("sub/b.png"));
        QCOMPARE(written.at(2)["path"].toString(), outside);

        QVERIFY(QDir(m_dir.path()).rename("loja", "loja-movida"));
        const FolhaSalva moved = leFolha(m_dir.filePath("loja-movida/folha.json"));
        QCOMPARE(moved.pictures.at(0).path, m_dir.filePath("loja-movida/a.png"));
        QCOMPARE(moved.pictures.at(1).path, m_dir.filePath("loja-movida/sub/b.png"));
        QCOMPARE(moved.pictures.at(2).path, outside);
    }

    // A file that is no sheet, or one edited by hand out of bounds, is refused with its reason.
    void refused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        const QByteArray pic =
            R"({"path": "a.png", "width": 40, "height": 30, "bytes": 10,
                "modified": "2026-01-02T03:04:05.006Z", "frame": "stretch", "count": 0})";
        auto sheet = [&](const QByteArray& fields, const QByteArray& pictures) {
            return "{\"quillonSheet\": 1, " + fields + ", \"pictures\": [" + pictures + "]}";
        };
        const QByteArray base =
            R"("layout": "3x3", "mirror": true, "cutMarks": false, "tilesOff": [])";
        auto withPic = [&](const char* from, const char* to) {
            return sheet(base, QByteArray(pic).replace(from, to));
        };
        const QByteArray own =
            R"("ownLayout": {"name": "P", "paper": "10x15", "borderless": false, "tile": [35, 45],
                "gap": 2, "upright": false}, "mirror": true, "cutMarks": false, "tilesOff": [])";
        QTest::newRow("not JSON") << QByteArray("{\"quillonSheet\": 1,") << "não é JSON";
        QTest::newRow("another file's JSON") << QByteArray("[1, 2]") << "não é uma folha";
        QTest::newRow("unknown version")
            << QByteArray(sheet(base, pic)).replace("\"quillonSheet\": 1", "\"quillonSheet\": 2")
            << "versão 2";
        QTest::newRow("layout that does not exist")
            << sheet(QByteArray(base).replace("3x3", "3x9"), pic) << "\u201c3x9\u201d não existe";
        QTest::newRow("mirror not a boolean")
            << sheet(QByteArray(base).replace("true", "\"sim\""), pic) << "\u201cmirror\u201d";
        QTest::newRow("tile beyond the layout's 35")
            << sheet(QByteArray(base).replace("[]", "[36]"), pic) << "de 1 a 35";
        QTest::newRow("tile twice")
            << sheet(QByteArray(base).replace("[]", "[4, 4]"), pic) << "quadro 4 está duas vezes";
        QTest::newRow("misspelt field")
            << sheet(QByteArray(base).replace("cutMarks", "cutMark"), pic) << "\u201ccutMark\u201d";
        QTest::newRow("no pictures") << sheet(base, "") << "de 1 a 1000 imagens";
        QTest::newRow("path not text") << withPic("\"a.png\"", "7") << "o caminho da imagem 1";
        QTest::newRow("width zero")
            << withPic("\"width\": 40", "\"width\": 0") << "a largura da imagem 1";
        QTest::newRow("count a fraction")
            << withPic("\"count\": 0", "\"count\": 2.5") << "número de quadros da imagem 1";
        QTest::newRow("count too many")
            << withPic("\"count\": 0", "\"count\": 1001") << "de 0 a 1000";
        QTest::newRow("unknown frame")
            << withPic("stretch", "zoom") << "stretch, fill, face ou hand";
        QTest::newRow("hand frame outside the picture")
            << withPic("\"frame\": \"stretch\"", "\"frame\": \"hand\", \"hand\": [10, 0, 40, 30]")
            << "sai da imagem de 40 x 30";
        QTest::newRow("bad date") << withPic("2026-01-02T03:04:05.006Z", "ontem") << "ISO 8601";
        QTest::newRow("own tile below 1 cm")
            << sheet(QByteArray(own).replace("[35, 45]", "[5, 45]"), pic) << "de 10 a 500 mm";
        QTest::newRow("own paper unknown")
            << sheet(QByteArray(own).replace("10x15", "A9"), pic) << "\u201cA9\u201d";
        QTest::newRow("both layouts")
            << sheet(own + R"(, "layout": "3x3")", pic) << "um \u201clayout\u201d ou";
        const QByteArray id = R"(, "idPhoto": {"document": "us-2x2", "level": true, "background": "white"})";
        QTest::newRow("unknown document")
            << sheet(own + QByteArray(id).replace("us-2x2", "xx-9x9"), pic)
            << "\u201cxx-9x9\u201d não existe";
        QTest::newRow("document on a table's layout")
            << sheet(base + id, pic) << "vai com um \u201cownLayout\u201d";
        QTest::newRow("unknown background")
            << sheet(own + QByteArray(id).replace("white", "pink"), pic) << "keep, white, grey";
        QTest::newRow("level not a boolean")
            << sheet(own + QByteArray(id).replace("true", "1"), pic) << "\u201clevel\u201d";
    }
    void refused() {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        const QString file = m_dir.filePath("estragada.json");
        const QString said = whyRefused(file, text);
        QVERIFY2(said.startsWith(QStringLiteral("estragada.json: ")), qPrintable(said));
        QVERIFY2(said.contains(why), qPrintable(said));
    }

    // A picture gone, or changed since (its size, its time, its pixels), is named.
    void changedPictures_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("why");
        QTest::newRow("as it was") << ""
                                   << "";
        QTest::newRow("deleted") << "delete"
                                 << "não existe mais";
        QTest::newRow("rewritten larger") << "rewrite"
                                          << "mudou";
        QTest::newRow("touched") << "touch"
                                 << "mudou";
        QTest::newRow("read at another size") << "pixels"
                                              << "mudou";
    }
    void changedPictures() {
        QFETCH(QString, change);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = picture(dir.filePath("cliente.png"), QSize(40, 30), Qt::red);
        CurrentSheet current;
        current.addPicture(QSize(40, 30), path);
        gravaFolha(folhaDe(current), dir.filePath("folha.json"));
        QSize read(40, 30);
        if (change == QLatin1String("delete"))
            QVERIFY(QFile::remove(path));
        if (change == QLatin1String("rewrite"))
            picture(path, QSize(400, 300), Qt::red);
        if (change == QLatin1String("touch")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(60),
                                     QFileDevice::FileModificationTime));
        }
        if (change == QLatin1String("pixels"))
            read = QSize(30, 40);
        const FolhaImagem imagem = leFolha(dir.filePath("folha.json")).pictures.first();
        const QString said = problemaDaImagem(imagem, read);
        QVERIFY2(said.contains(why), qPrintable(said));
        QCOMPARE(said.isEmpty(), why.isEmpty());
        if (!why.isEmpty())
            QVERIFY(said.contains(path));
    }
};

QTEST_GUILESS_MAIN(TestSheetFile)
#include "tst_sheetfile.moc"
