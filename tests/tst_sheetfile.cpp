// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet kept in a file: the document written and read back whole, moved
// with its pictures, refused when damaged (by the writer as by the reader),
// and its pictures known again by their content.
#include "fakeplatform.h"
#include "fixtures.h"
#include "layouts.h"
#include "runtimeerror.h"
#include "sheet.h"
#include "sheetfile.h"
#include "sheetplan.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon;

// Registers Background as a Qt metatype so it can be a QTest data column and be read back with
// QFETCH in documentReadBack.
Q_DECLARE_METATYPE(quillon::Background)

namespace {

// Makes the parent folders first, because QImage::save does not create them and callers pass
// nested paths such as "rb/fotos/b\tc.png". The image is one flat colour, and the path is returned
// so a call can both make the file and name it.
QString picture(const QString& path, QSize size, Qt::GlobalColor colour) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "PNG");
    return path;
}

// What reading `text` as a sheet file says is wrong; empty when it reads.
QString whyRefused(const QString& file, const QByteArray& text) {
    // Truncate matters because every refused row writes the same "estragada.json": a shorter text
    // must leave no tail from a longer one written before it.
    QFile out(file);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(text);
    out.close();
    // The document that is read is thrown away; only whether readSheetFile throws matters, and its
    // detail is the message that refused() checks.
    try {
        readSheetFile(file);
    } catch (const RuntimeError& error) {
        return error.detail();
    }
    return {};
}

// Parses the written file as plain JSON, with no SheetDocument in between, so tests can check the
// stored fields and compare two writes field by field. QJsonObject equality ignores key order.
QJsonObject read(const QString& file) {
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(in.readAll()).object();
}

// The document as it reads back: each picture known by its file as it is now.
SheetDocument asRead(SheetDocument document) {
    // Replaces each picture's file record with what identifyFile reports for its path now. The
    // expected value then matches what readSheetFile records when it reads, which readBackEqual
    // and documentReadBack compare against.
    for (int i = 0; i < document.pictureCount(); ++i)
        document.setPictureFile(i, identifyFile(document.picture(i).path));
    return document;
}

// Sets each field an own layout carries (name, paper, borderless, tile size, gap, upright), so the
// own-layout row of readBackEqual takes them all through the file. writerRefusesWhatReaderRefuses
// starts from it and breaks one field.
OwnLayout passport() {
    OwnLayout t;
    t.name = QStringLiteral("Passaporte");
    t.paper = QStringLiteral("10x15");
    t.borderless = true;
    t.widthMm = 35;
    t.heightMm = 45;
    t.gapMm = 1.5;
    t.upright = true;
    return t;
}

} // namespace

// m_dir is shared by every slot and removed with the object, so slots write into their own
// subfolders. changedPictures and reopenedWithAChangedPicture make a fresh QTemporaryDir per row,
// because their rows delete, rewrite or copy the files.
class TestSheetFile : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Every field of the document through the file: the layout, the
    // pictures with their frames, counts and files, the mirror, the marks,
    // the tiles switched off and given by hand. Read back, it is the same
    // document, and it writes the same file again.
    void readBackEqual_data() {
        // The file holds either a table layout by name or an own layout in full (the "both
        // layouts" refused row shows they exclude each other), so both paths are covered.
        QTest::addColumn<bool>("own");
        QTest::newRow("table layout") << false;
        QTest::newRow("own layout") << true;
    }
    void readBackEqual() {
        QFETCH(bool, own);
        // The second picture sits in a subfolder and its name holds a tab, to check JSON escaping
        // and a relative path below the sheet's folder.
        const QString a = picture(m_dir.filePath("rb/a.png"), QSize(300, 200), Qt::red);
        const QString b = picture(m_dir.filePath("rb/fotos/b\tc.png"), QSize(120, 160), Qt::blue);
        SheetDocument document;
        if (own)
            document.chooseOwnLayout(passport());
        else
            document.chooseLayout(*layoutByName(u"3x3"));
        document.addPicture(test::entry(a, QSize(300, 200)));
        // The hand frame is in the picture's pixels: 10 + 150 = 160 and 20 + 100 = 120 lie inside
        // 300 x 200, so the writer accepts it.
        document.setHandFrame(0, QRectF(10, 20, 150, 100));
        document.setCount(0, 3);
        document.addPicture(test::entry(b, QSize(120, 160), FrameMode::Fill));
        document.setFace(1, 2); // the third face of a group photo, for a document's retouch
        document.setMirror(false);
        document.setCutMarks(true);
        // Given out of order as 7, 2, the tiles switched off come back as 2, 7.
        document.setTilesOff({7, 2});
        // giveTile(tile, picture): tile 5 goes to the second picture and tile 9 to the first; they
        // come back as a map from tile to picture.
        document.giveTile(5, 1);
        document.giveTile(9, 0);

        const QString file = m_dir.filePath("rb/cliente.json");
        // The empty list gives the writer no shown pictures; changedSinceRead passes one to have
        // it compared with the file on disk.
        writeSheetFile(document, {}, file);
        const SheetDocument back = readSheetFile(file);
        QCOMPARE(back, asRead(document));
        QCOMPARE(back.tilesOff(), (QVector<int>{2, 7}));
        QCOMPARE(back.tilesByHand(), (QMap<int, int>{{5, 1}, {9, 0}}));
        QCOMPARE(back.picture(0).hand, QRectF(10, 20, 150, 100));
        QCOMPARE(back.picture(1).path, b); // a name the file system allows, tab and all
        QCOMPARE(back.picture(1).face, 2);
        QCOMPARE(back.picture(0).face, -1);
        // The read-back document must write the very same JSON again, so opening a sheet and
        // saving it without change leaves its content as it was.
        const QJsonObject first = read(file);
        writeSheetFile(back, {}, file);
        QCOMPARE(read(file), first);
    }

    // ID photos read back: a document's, its paper kept "automatic" or
    // named, its levelling switched off and a background; and a face
    // framed on a plain background with no document. An automatic paper
    // follows the printer the sheet is opened on: 10 x 15 where it has it,
    // A4 where it has not.
    void documentReadBack_data() {
        QTest::addColumn<QString>("document"); // empty: none
        QTest::addColumn<QString>("paper");    // empty: automatic
        QTest::addColumn<bool>("level");
        QTest::addColumn<Background>("background");
        QTest::addColumn<QString>("onA4Printer"); // the paper laid on a printer with A4 alone
        // uk-35x45 with no paper named keeps the paper automatic; on a printer with A4 alone that
        // becomes A4. Levelling off and a blue background check that both are stored.
        QTest::newRow("a document's photos, automatic paper")
            << "uk-35x45"
            << "" << false << Background::Blue << "A4";
        QTest::newRow("a document's photos on 10x15 asked for")
            << "icao-35x45"
            << "10x15" << true << Background::White << "10x15";
        // No document: onA4Printer is empty, so the printer check is skipped, and the sheet is
        // expected to stay mirrored.
        QTest::newRow("a face on white, no document") << ""
                                                      << "" << true << Background::White << "";
    }
    void documentReadBack() {
        QFETCH(QString, document);
        QFETCH(QString, paper);
        QFETCH(bool, level);
        QFETCH(Background, background);
        QFETCH(QString, onA4Printer);
        const QString a = picture(m_dir.filePath("doc/a.png"), QSize(300, 200), Qt::red);
        SheetDocument sheet;
        if (document.isEmpty())
            sheet.chooseLayout(*layoutByName(u"3x4"));
        else
            sheet.chooseIdDocument(idDocument(document), paper, true);
        sheet.setLevel(level);
        sheet.setBackground(background);
        sheet.addPicture(test::entry(a, QSize(300, 200), FrameMode::Face));
        const QString file = m_dir.filePath("doc/passaporte.json");
        writeSheetFile(sheet, {}, file);
        const SheetDocument back = readSheetFile(file);
        QCOMPARE(back, asRead(sheet));
        // Automatic only with a document and no named paper: the 10x15 row names its paper, and
        // the no-document row has nothing to follow.
        QCOMPARE(back.automaticPaper(), !document.isEmpty() && paper.isEmpty());
        // The mirror is expected off whenever a document is chosen and on for the plain 3x4 face.
        QCOMPARE(back.mirrored(), document.isEmpty());
        if (!onA4Printer.isEmpty()) {
            // An office printer: A4 and nothing of photo paper.
            PrinterGeometry office =
                test::geometryWithMargins(QStringLiteral("P"), 18, 36, 18, 36, false);
            office.papers = {office.a4};
            // ownLayoutOn resolves the paper against the printer: automatic becomes A4 here, while
            // a named 10x15 stays 10x15 even though the printer lacks it.
            QCOMPARE(back.ownLayoutOn(office)->paper, onA4Printer);
            const Sheet laid = layGrid(back, office);
            // noPaper is empty exactly when the laid paper is A4, which this printer has. The
            // 10x15 row must get a message naming the missing paper.
            QVERIFY2(laid.noPaper.isEmpty() == (onA4Printer == QLatin1String("A4")),
                     qPrintable(laid.noPaper));
        }
    }

    // Pictures in the sheet's folder or below go relative, and are found
    // after the folder moves; one outside stays where it is.
    void relativePathsFollowTheFolder() {
        // Written outside "loja", the folder that will hold the sheet file, so its path must stay
        // absolute.
        const QString outside = picture(m_dir.filePath("fora.png"), QSize(40, 30), Qt::green);
        SheetDocument document;
        document.chooseLayout(*layoutByName(u"8x8"));
        for (const QString& name : {QStringLiteral("loja/a.png"), QStringLiteral("loja/sub/b.png")})
            document.addPicture(
                test::entry(picture(m_dir.filePath(name), QSize(40, 30), Qt::red), QSize(40, 30)));
        document.addPicture(test::entry(outside, QSize(40, 30)));
        writeSheetFile(document, {}, m_dir.filePath("loja/folha.json"));
        // Pictures inside the sheet's folder are stored relative to it, "a.png" and "sub/b.png";
        // the outside one is stored as given.
        const QJsonArray written = read(m_dir.filePath("loja/folha.json"))["pictures"].toArray();
        QCOMPARE(written.at(0)["path"].toString(), QStringLiteral("a.png"));
        QCOMPARE(written.at(1)["path"].toString(), QStringLiteral("sub/b.png"));
        QCOMPARE(written.at(2)["path"].toString(), outside);

        // Renaming the folder moves the sheet and its relative pictures together; on reading,
        // relative paths resolve against the sheet file's new folder.
        QVERIFY(QDir(m_dir.path()).rename("loja", "loja-movida"));
        const SheetDocument moved = readSheetFile(m_dir.filePath("loja-movida/folha.json"));
        QCOMPARE(moved.picture(0).path, m_dir.filePath("loja-movida/a.png"));
        QCOMPARE(moved.picture(1).path, m_dir.filePath("loja-movida/sub/b.png"));
        QCOMPARE(moved.picture(2).path, outside);
        // The moved picture still matches its recorded identity, so no problem is reported for it.
        QVERIFY(pictureProblem(moved.picture(0)).isEmpty());
    }

    // A file that is no sheet, or one edited by hand out of bounds, is refused with its reason.
    void refused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        // One complete picture entry; the rows break one field of it at a time by string
        // replacement. Count 0 is accepted here, inside the 0 to 1000 range checked below.
        const QByteArray pic =
            R"({"path": "a.png", "width": 40, "height": 30, "bytes": 10,
                "sha256": "0000000000000000000000000000000000000000000000000000000000000000",
                "modified": "2026-01-02T03:04:05.006Z", "frame": "stretch", "count": 0})";
        // Wraps the fields and pictures in a version-2 root with an empty tilesByHand.
        // Replacements on `base` touch only its own "true" (the mirror) and its own "[]"
        // (tilesOff), never the tilesByHand array added here.
        auto sheet = [&](const QByteArray& fields, const QByteArray& pictures) {
            return "{\"quillonSheet\": 2, " + fields + ", \"tilesByHand\": [], \"pictures\": [" +
                   pictures + "]}";
        };
        const QByteArray base =
            R"("layout": "3x3", "mirror": true, "cutMarks": false, "tilesOff": [])";
        // QByteArray::replace changes its object in place, so each row works on a copy and `pic`
        // stays whole for the rows after it.
        auto withPic = [&](const char* from, const char* to) {
            return sheet(base, QByteArray(pic).replace(from, to));
        };
        const QByteArray own =
            R"("ownLayout": {"name": "P", "paper": "10x15", "borderless": false, "tile": [35, 45],
                "gap": 2, "upright": false}, "mirror": true, "cutMarks": false, "tilesOff": [])";
        // Cut short after the first field, so it does not parse as JSON at all.
        QTest::newRow("not JSON") << QByteArray("{\"quillonSheet\": 2,") << "não é JSON";
        QTest::newRow("another file's JSON") << QByteArray("[1, 2]") << "não é uma folha";
        QTest::newRow("unknown version")
            << QByteArray(sheet(base, pic)).replace("\"quillonSheet\": 2", "\"quillonSheet\": 3")
            << "versão 3";
        // Version 1 has no tilesByHand and no hash (changedPictures' version-1 row removes both),
        // so a sha256 field in a version-1 file is named as wrong.
        QTest::newRow("a hash in a file of version 1")
            << QByteArray(sheet(base, pic))
                   .replace("\"quillonSheet\": 2", "\"quillonSheet\": 1")
                   .replace(", \"tilesByHand\": []", "")
            << "\u201csha256\u201d";
        QTest::newRow("layout that does not exist")
            << sheet(QByteArray(base).replace("3x3", "3x9"), pic) << "\u201c3x9\u201d não existe";
        QTest::newRow("mirror not a boolean")
            << sheet(QByteArray(base).replace("true", "\"sim\""), pic) << "\u201cmirror\u201d";
        // 3x3 has 35 tiles, numbered 1 to 35, so 36 is out of range.
        QTest::newRow("tile beyond the layout's 35")
            << sheet(QByteArray(base).replace("[]", "[36]"), pic) << "de 1 a 35";
        QTest::newRow("tile twice")
            << sheet(QByteArray(base).replace("[]", "[4, 4]"), pic) << "quadro 4 está duas vezes";
        QTest::newRow("misspelt field")
            << sheet(QByteArray(base).replace("cutMarks", "cutMark"), pic) << "\u201ccutMark\u201d";
        // An empty pictures array is refused: a sheet takes 1 to 1000 pictures.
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
        // Face 0 and a face given as a word are both refused with the same message about the
        // picture's face.
        QTest::newRow("face 0")
            << withPic("\"count\": 0", "\"count\": 0, \"face\": 0") << "o rosto da imagem 1";
        QTest::newRow("face a word")
            << withPic("\"count\": 0", "\"count\": 0, \"face\": \"dois\"") << "o rosto da imagem 1";
        // x 10 plus width 40 reaches 50, past the picture's 40 pixels.
        QTest::newRow("hand frame outside the picture")
            << withPic("\"frame\": \"stretch\"", "\"frame\": \"hand\", \"hand\": [10, 0, 40, 30]")
            << "sai da imagem de 40 x 30";
        QTest::newRow("bad date") << withPic("2026-01-02T03:04:05.006Z", "ontem") << "ISO 8601";
        QTest::newRow("bad hash") << withPic("\"0000", "\"zz00") << "64 algarismos";
        QTest::newRow("tile by hand beyond the layout")
            << QByteArray(sheet(base, pic))
                   .replace("\"tilesByHand\": []",
                            "\"tilesByHand\": [{\"tile\": 36, \"picture\": 1}]")
            << "de 1 a 35";
        // Gives tile 3 to picture 2 in a file that lists a single picture.
        QTest::newRow("tile by hand to a picture the sheet lacks")
            << QByteArray(sheet(base, pic))
                   .replace("\"tilesByHand\": []",
                            "\"tilesByHand\": [{\"tile\": 3, \"picture\": 2}]")
            << "cada imagem";
        // A 5 mm tile side is below the 10 to 500 mm range allowed for own tiles.
        QTest::newRow("own tile below 1 cm")
            << sheet(QByteArray(own).replace("[35, 45]", "[5, 45]"), pic) << "de 10 a 500 mm";
        QTest::newRow("own paper unknown")
            << sheet(QByteArray(own).replace("10x15", "A9"), pic) << "\u201cA9\u201d";
        QTest::newRow("own name with a control character")
            << sheet(QByteArray(own).replace("\"P\"", "\"P\\u0007\""), pic)
            << "caractere de controle";
        QTest::newRow("both layouts")
            << sheet(own + R"(, "layout": "3x3")", pic) << "um \u201clayout\u201d ou";
        // An idPhoto block appended after the other fields. With `own` it is a valid base for the
        // rows below; with `base` it is refused, since a document needs an own layout.
        const QByteArray id =
            R"(, "idPhoto": {"document": "us-2x2", "level": true, "background": "white"})";
        QTest::newRow("unknown document")
            << sheet(own + QByteArray(id).replace("us-2x2", "xx-9x9"), pic)
            << "\u201cxx-9x9\u201d não existe";
        QTest::newRow("document on a table's layout")
            << sheet(base + id, pic) << "vai com um \u201cownLayout\u201d";
        QTest::newRow("unknown background")
            << sheet(own + QByteArray(id).replace("white", "pink"), pic) << "keep, white, grey";
        QTest::newRow("level not a boolean")
            << sheet(own + QByteArray(id).replace("true", "1"), pic) << "\u201clevel\u201d";
        // automaticPaper with no document to take a paper from is refused.
        QTest::newRow("automatic paper without a document")
            << sheet(
                   own +
                       R"(, "idPhoto": {"automaticPaper": true, "level": true, "background": "white"})",
                   pic)
            << "vai só com um documento";
    }
    // Every refusal begins with the file's name and a colon, then gives the reason this row
    // expects.
    void refused() {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        const QString file = m_dir.filePath("estragada.json");
        const QString said = whyRefused(file, text);
        QVERIFY2(said.startsWith(QStringLiteral("estragada.json: ")), qPrintable(said));
        QVERIFY2(said.contains(why), qPrintable(said));
    }

    // What the reader refuses is never written: the writer says why, and
    // leaves no file.
    void writerRefusesWhatReaderRefuses_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("why");
        QTest::newRow("own name with a tab") << "name"
                                             << "caractere de controle";
        QTest::newRow("a count beyond a thousand") << "count"
                                                   << "de 0 a 1000";
        QTest::newRow("a frame by hand outside the picture") << "hand"
                                                             << "sai da imagem";
        QTest::newRow("no picture") << "none"
                                    << "de 1 a 1000 imagens";
    }
    void writerRefusesWhatReaderRefuses() {
        QFETCH(QString, change);
        QFETCH(QString, why);
        const QString a = picture(m_dir.filePath("w/a.png"), QSize(40, 30), Qt::red);
        SheetDocument document;
        OwnLayout t = passport();
        if (change == QLatin1String("name"))
            t.name = QStringLiteral("Passa\tporte");
        document.chooseOwnLayout(t);
        // "none" leaves the document with no picture at all, so the writer must refuse it.
        if (change != QLatin1String("none"))
            document.addPicture(test::entry(a, QSize(40, 30)));
        if (change == QLatin1String("count"))
            document.setCount(0, 1001);
        // x 20 plus width 30 reaches 50, past the 40-pixel picture.
        if (change == QLatin1String("hand"))
            document.setHandFrame(0, QRectF(20, 0, 30, 30));
        const QString file = m_dir.filePath("w/folha.json");
        // The writer must throw; QFAIL is reached only if it returns.
        try {
            writeSheetFile(document, {}, file);
            QFAIL("written");
        } catch (const RuntimeError& error) {
            QVERIFY2(error.detail().contains(why), qPrintable(error.detail()));
        }
        // Refused, no file is left behind, not even a partial one.
        QVERIFY(!QFile::exists(file));
    }

    // A picture is known by its size and the hash of its content; its time
    // is only a hint. Gone or changed, it is named; copied elsewhere with
    // its folder, or touched, it is the same picture.
    void changedPictures_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("why");
        // An empty reason means no problem is expected, so both pictureProblem and checkPicture
        // must stay quiet.
        QTest::newRow("as it was") << ""
                                   << "";
        QTest::newRow("deleted") << "delete"
                                 << "não existe mais";
        QTest::newRow("rewritten larger") << "rewrite"
                                          << "mudou desde que a folha foi salva";
        QTest::newRow("same size, other pixels, another time")
            << "repaint"
            << "mudou desde que a folha foi salva";
        QTest::newRow("touched: the same bytes") << "touch"
                                                 << "";
        QTest::newRow("copied with its folder") << "copy"
                                                << "";
        QTest::newRow("read at another size") << "pixels"
                                              << "mudou desde que a folha foi salva";
        QTest::newRow("a sheet of version 1, touched: known by its size") << "version 1"
                                                                          << "";
    }
    void changedPictures() {
        QFETCH(QString, change);
        QFETCH(QString, why);
        // A fresh directory per row, since rows delete, rewrite and copy the files they use.
        QTemporaryDir dir;
        QString path = picture(dir.filePath("job/cliente.png"), QSize(40, 30), Qt::red);
        SheetDocument document;
        document.addPicture(test::entry(path, QSize(40, 30)));
        QString file = dir.filePath("job/folha.json");
        writeSheetFile(document, {}, file);
        // The pixel size the picture is checked at. The "pixels" row changes it to 30 x 40 while
        // the file stays the same.
        QSize read(40, 30);
        // Moves the file's modification time 60 s later, so the rows that keep the same bytes show
        // the time alone never marks a picture as changed.
        auto later = [](const QString& p) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(60),
                                  QFileDevice::FileModificationTime));
        };
        if (change == QLatin1String("delete"))
            QVERIFY(QFile::remove(path));
        // Same colour but 400 x 300, so the file's size and its content differ from what was
        // saved.
        if (change == QLatin1String("rewrite"))
            picture(path, QSize(400, 300), Qt::red);
        // Flips one byte in the middle. XOR with 0x55 always changes the byte, so the size stays
        // the same and the hash differs; the later time is added as well.
        if (change == QLatin1String("repaint")) {
            // One byte else in the middle: the same size, other content.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x55);
            QVERIFY(f.seek(0));
            QCOMPARE(f.write(bytes), qint64(bytes.size()));
            f.close();
            later(path);
        }
        if (change == QLatin1String("touch") || change == QLatin1String("version 1"))
            later(path);
        // Rewrites the saved sheet as version 1: no tilesByHand and no hash. The touched picture
        // must then be known by its size alone, with no problem reported.
        if (change == QLatin1String("version 1")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
            f.close();
            root["quillonSheet"] = 1;
            root.remove("tilesByHand");
            QJsonArray pictures = root["pictures"].toArray();
            QJsonObject p = pictures.at(0).toObject();
            p.remove("sha256");
            pictures[0] = p;
            root["pictures"] = pictures;
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QJsonDocument(root).toJson());
        }
        // Both files are copied side by side. Because the picture path is relative, reading the
        // copied sheet must find the copy, which is why path and file move with it.
        if (change == QLatin1String("copy")) {
            // As cp -r does: the same bytes, new times, another folder.
            QDir().mkpath(dir.filePath("copia"));
            QVERIFY(QFile::copy(path, dir.filePath("copia/cliente.png")));
            QVERIFY(QFile::copy(file, dir.filePath("copia/folha.json")));
            later(dir.filePath("copia/cliente.png"));
            path = dir.filePath("copia/cliente.png");
            file = dir.filePath("copia/folha.json");
        }
        if (change == QLatin1String("pixels"))
            read = QSize(30, 40);
        // The path read back must be where the picture is now; for the copy row that is the copy's
        // path.
        const SheetPicture saved = readSheetFile(file).picture(0);
        QCOMPARE(saved.path, path);
        // Any problem message must also name the picture's path, so the user knows which file it
        // is.
        const QString said = pictureProblem(saved, read);
        QVERIFY2(said.contains(why), qPrintable(said));
        QCOMPARE(said.isEmpty(), why.isEmpty());
        if (!why.isEmpty())
            QVERIFY(said.contains(path));
        // Changed, it is said so: never "Imagem inválida" for a picture that reads.
        try {
            // Only a deleted picture gives FileNotFound; every other change gives PictureChanged,
            // and a picture as it was must not throw.
            checkPicture(saved, read);
            QVERIFY(why.isEmpty());
        } catch (const RuntimeError& error) {
            QCOMPARE(error.code(), change == QLatin1String("delete") ? ErrorCode::FileNotFound
                                                                     : ErrorCode::PictureChanged);
        }
    }

    // Reopened with a picture rewritten since: it comes in as it is now,
    // with its count and the tiles given to it; a frame by hand set in the
    // old picture is framed again, and that is said. One gone is named and
    // left out; one as it was stays as it was.
    void reopenedWithAChangedPicture_data() {
        QTest::addColumn<bool>("byHand");
        QTest::newRow("filled") << false;
        QTest::newRow("framed by hand") << true;
    }
    void reopenedWithAChangedPicture() {
        QFETCH(bool, byHand);
        QTemporaryDir dir;
        const QString kept = picture(dir.filePath("job/cliente.png"), QSize(40, 30), Qt::red);
        const QString same = picture(dir.filePath("job/mesma.png"), QSize(40, 30), Qt::white);
        const QString gone = picture(dir.filePath("job/outra.png"), QSize(40, 30), Qt::blue);
        SheetDocument document;
        document.addPicture(test::entry(kept, QSize(40, 30)));
        document.addPicture(test::entry(same, QSize(40, 30)));
        document.addPicture(test::entry(gone, QSize(40, 30)));
        // Fill, a count of 5 and tile 3 must all survive the reopen. In the byHand row,
        // setHandFrame then sets a frame by hand in the 40 x 30 picture.
        document.setFrame(0, FrameMode::Fill);
        document.setCount(0, 5);
        document.giveTile(3, 0);
        if (byHand)
            document.setHandFrame(0, QRectF(10, 0, 30, 30));
        const QString file = dir.filePath("job/folha.json");
        writeSheetFile(document, {}, file);
        // Rewritten after saving at 400 x 300 in another colour; mesma.png is left alone and
        // outra.png is removed.
        picture(kept, QSize(400, 300), Qt::green);
        QVERIFY(QFile::remove(gone));

        test::FakePlatform platform;
        // Pictures are loaded through the fake platform, and the gone one is left out, so two
        // pictures remain.
        const OpenedSheet opened = openSheet(platform, file);
        QCOMPARE(opened.pictures.size(), 2);
        QCOMPARE(opened.document.pictureCount(), 2);
        const SheetPicture& p = opened.document.picture(0);
        // The changed picture comes in at its new size and keeps its count and its given tile. A
        // hand frame set in the old pixels is dropped and the frame falls back to Fill.
        QCOMPARE(p.size, QSize(400, 300));
        QCOMPARE(p.count, 5);
        QCOMPARE(opened.document.tilesByHand().value(3, -1), 0);
        QCOMPARE(p.frame, FrameMode::Fill);
        QCOMPARE(p.hand, QRectF());
        // One problem for the changed picture and one for the gone one, in that order; the
        // unchanged picture gives none. Only the byHand row also says the picture was framed
        // again.
        QCOMPARE(opened.problems.size(), 2);
        QVERIFY2(opened.problems.at(0).contains(QStringLiteral("mudou desde que a folha foi salva")),
                 qPrintable(opened.problems.at(0)));
        QCOMPARE(opened.problems.at(0).contains(QStringLiteral("enquadrada de novo")), byHand);
        QVERIFY(opened.problems.at(1).contains(QStringLiteral("não existe mais")));
    }

    // A picture changed on disk after it was read is not saved as it is now:
    // the sheet would reopen on another picture than the one shown.
    void changedSinceRead() {
        QTemporaryDir dir;
        const QString path = picture(dir.filePath("a.png"), QSize(40, 30), Qt::red);
        test::FakePlatform platform;
        // Loaded as shown, then overwritten at the same size in another colour, so only the
        // content differs from what is on screen.
        const Picture shown = platform.loadPicture(path);
        picture(path, QSize(40, 30), Qt::green);
        SheetDocument document;
        document.addPicture(test::entry(path, QSize(40, 30)));
        try {
            // Passing the shown picture makes the writer compare it with the file as it is now;
            // they differ, so it throws PictureChanged and writes nothing.
            writeSheetFile(document, {shown}, dir.filePath("folha.json"));
            QFAIL("saved");
        } catch (const RuntimeError& error) {
            QCOMPARE(error.code(), ErrorCode::PictureChanged);
        }
        QVERIFY(!QFile::exists(dir.filePath("folha.json")));
    }
};

QTEST_GUILESS_MAIN(TestSheetFile)
#include "tst_sheetfile.moc"
