// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetfile.h"

#include "layouts.h"
#include "platform.h"
#include "runtimeerror.h"
#include "sheet.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace quillon {

namespace {

// 2 knows each picture by a hash of its content, and keeps the tiles given by
// hand and an ID document's automatic paper; 1 is still read.
constexpr int Version = 2;
// A sheet of a thousand pictures is a few hundred kilobytes; anything far
// larger is no sheet, and is not read whole into memory.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
// The largest picture side any reader here takes (a 750-megapixel panorama
// is 40000 pixels wide).
constexpr int MaxPictureSide = 100000;
// An own layout has at most 50 x 50 tiles.
constexpr int MaxOwnTiles = 2500;
// Counted in UTF-16 code units, as QString::size gives them, on reading and writing alike.
constexpr int MaxNameLength = 200;

// clang-format off
struct FrameName {
    FrameMode mode;
    const char* name;
};
// These are the words the file uses for each frame mode. Reading matches them exactly, so "Fill"
// or "manual" are refused.
constexpr FrameName frameNames[] = {
    {FrameMode::Stretch,   "stretch"},
    {FrameMode::Fill, "fill"},
    {FrameMode::Face,     "face"},
    {FrameMode::Manual,    "hand"},
};
// clang-format on

const char* frameName(FrameMode mode) {
    // A mode missing from the table is written as "stretch".
    for (const FrameName& f : frameNames)
        if (f.mode == mode)
            return f.name;
    return "stretch";
}

QJsonArray numbers(std::initializer_list<double> values) {
    QJsonArray array;
    for (double v : values)
        array << v;
    return array;
}

// What a text of the sheet may hold, read or written alike. A name the user
// types (a layout's, a paper's) is one line of letters; a picture's path is
// whatever the file system allowed its name to be.
enum class Text { Name, Path };
QString textProblem(const QString& s, const QString& what, Text kind) {
    // An empty text is refused for both kinds. A name refuses any Unicode control character, such
    // as a tab or a line break, while a path refuses only NUL; so "a\tb" passes as a path but not
    // as a name.
    if (s.isEmpty())
        return QStringLiteral("%1 deve ser um texto").arg(what);
    for (const QChar c : s)
        if (kind == Text::Name ? c.category() == QChar::Other_Control : c.unicode() == 0)
            return QStringLiteral("%1 tem um caractere de controle").arg(what);
    return {};
}

// Reading one file: every refusal names the file and the field.
class Reader {
public:
    explicit Reader(const QString& file) : m_file(file) {}

    // Throwing stops reading at the first problem. The message starts with the file's name without
    // its folder.
    [[noreturn]] void refuse(const QString& why) const {
        throw RuntimeError(ErrorCode::InvalidPropertyValue,
                           QStringLiteral("%1: %2.").arg(QFileInfo(m_file).fileName(), why));
    }

    // Only the fields a sheet has: a misspelt one would otherwise be silently left out.
    void onlyFields(const QJsonObject& object, const QStringList& known, const QString& where) {
        // Every key must be listed, so a field that only a later version writes is refused too.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!known.contains(it.key()))
                refuse(QStringLiteral("campo desconhecido \u201c%1\u201d%2").arg(it.key(), where));
    }

    QJsonValue field(const QJsonObject& object, const char* name, const QString& where) {
        const QJsonValue value = object.value(QLatin1String(name));
        // Only a missing key counts as missing. A JSON null is present and fails the type check
        // that follows.
        if (value.isUndefined())
            refuse(
                QStringLiteral("falta o campo \u201c%1\u201d%2").arg(QLatin1String(name), where));
        return value;
    }

    bool boolean(const QJsonObject& object, const char* name, const QString& where) {
        const QJsonValue value = field(object, name, where);
        if (!value.isBool())
            refuse(QStringLiteral("\u201c%1\u201d%2 deve ser true ou false")
                       .arg(QLatin1String(name), where));
        return value.toBool();
    }

    double number(const QJsonValue& value, const QString& what, double lo, double hi) {
        // The bounds are inclusive. JSON integers arrive as doubles, so 3 passes as a number.
        if (!value.isDouble() || !(value.toDouble() >= lo && value.toDouble() <= hi))
            refuse(QStringLiteral("%1 deve ser um número de %2 a %3")
                       .arg(what, QString::number(lo), QString::number(hi)));
        return value.toDouble();
    }

    qint64 whole(const QJsonValue& value, const QString& what, qint64 lo, qint64 hi) {
        // A non-number becomes NaN, which fails every comparison, so it is refused along with 2.5
        // (not whole) and values out of range. Bounds up to 2^52 stay exact in a double.
        const double v = value.isDouble() ? value.toDouble() : std::nan("");
        if (!(v >= double(lo) && v <= double(hi)) || v != std::floor(v))
            refuse(QStringLiteral("%1 deve ser um número inteiro de %2 a %3")
                       .arg(what)
                       .arg(lo)
                       .arg(hi));
        return qint64(v);
    }

    QString text(const QJsonValue& value, const QString& what, Text kind = Text::Name) {
        if (!value.isString())
            refuse(QStringLiteral("%1 deve ser um texto").arg(what));
        // The type is checked first; textProblem then applies the same rules the writer checks.
        if (const QString why = textProblem(value.toString(), what, kind); !why.isEmpty())
            refuse(why);
        return value.toString();
    }

private:
    QString m_file;
};

OwnLayout ownLayout(Reader& r, const QJsonValue& value) {
    if (!value.isObject())
        r.refuse(QStringLiteral("\u201cownLayout\u201d deve ser um objeto"));
    const QJsonObject o = value.toObject();
    const QString where = QStringLiteral(" do tamanho próprio");
    // All six fields are required; none has a default.
    r.onlyFields(o, {"name", "paper", "borderless", "tile", "gap", "upright"}, where);
    OwnLayout t;
    t.name = r.text(r.field(o, "name", where), QStringLiteral("o nome do tamanho"));
    if (t.name.size() > MaxNameLength)
        r.refuse(QStringLiteral("o nome do tamanho passa de %1 letras").arg(MaxNameLength));
    t.paper = r.text(r.field(o, "paper", where), QStringLiteral("o papel"));
    t.borderless = r.boolean(o, "borderless", where);
    const QJsonValue tile = r.field(o, "tile", where);
    if (!tile.isArray() || tile.toArray().size() != 2)
        r.refuse(QStringLiteral("\u201ctile\u201d deve ser [largura, altura] em mm"));
    // The 0 to 1e6 range keeps the numbers finite; outOfBounds then applies the own layout's
    // limits.
    t.widthMm = r.number(tile.toArray().at(0), QStringLiteral("a largura do quadro"), 0, 1e6);
    t.heightMm = r.number(tile.toArray().at(1), QStringLiteral("a altura do quadro"), 0, 1e6);
    t.gapMm = r.number(r.field(o, "gap", where), QStringLiteral("o espaço"), 0, 1e6);
    t.upright = r.boolean(o, "upright", where);
    if (const QString why = outOfBounds(t); !why.isEmpty())
        r.refuse(why);
    return t;
}

SheetPicture picture(Reader& r, const QJsonValue& value, int n, const QDir& folder, int version) {
    const QString where = QStringLiteral(" da imagem %1").arg(n);
    if (!value.isObject())
        r.refuse(QStringLiteral("a imagem %1 deve ser um objeto").arg(n));
    const QJsonObject o = value.toObject();
    // sha256 is allowed, and then required, only from version 2. A version 1 sheet knows its
    // pictures by size and time.
    QStringList fields{"path",  "width", "height", "bytes", "modified",
                       "frame", "hand",  "count",  "face"};
    if (version >= 2)
        fields << QStringLiteral("sha256");
    r.onlyFields(o, fields, where);
    SheetPicture p;
    const QString path =
        r.text(r.field(o, "path", where), QStringLiteral("o caminho") + where, Text::Path);
    // A relative path is taken from the sheet's folder and then cleaned. For example, "a/../b.jpg"
    // becomes "b.jpg" inside that folder.
    p.path = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : folder.filePath(path));
    p.size = QSize(int(r.whole(r.field(o, "width", where), QStringLiteral("a largura") + where, 1,
                               MaxPictureSide)),
                   int(r.whole(r.field(o, "height", where), QStringLiteral("a altura") + where, 1,
                               MaxPictureSide)));
    // Up to 2^52 bytes, which a double holds exactly.
    p.file.bytes = r.whole(r.field(o, "bytes", where),
                           QStringLiteral("o tamanho do arquivo") + where, 0, qint64(1) << 52);
    const QString modified =
        r.text(r.field(o, "modified", where), QStringLiteral("a data") + where);
    p.file.modified = QDateTime::fromString(modified, Qt::ISODateWithMs);
    if (!p.file.modified.isValid())
        r.refuse(QStringLiteral("a data%1 não é uma data ISO 8601").arg(where));
    // The time is turned into UTC, so PictureFile comparisons do not depend on the offset written.
    p.file.modified = p.file.modified.toUTC();
    if (version >= 2) {
        p.file.sha256 =
            r.text(r.field(o, "sha256", where), QStringLiteral("o sha256") + where).toLatin1();
        // Only lowercase is accepted, as QByteArray::toHex writes it; an uppercase hash is
        // refused.
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        if (!hex.match(QString::fromLatin1(p.file.sha256)).hasMatch())
            r.refuse(QStringLiteral("o sha256%1 deve ter 64 algarismos hexadecimais").arg(where));
    }
    const QString frame =
        r.text(r.field(o, "frame", where), QStringLiteral("o enquadramento") + where);
    bool known = false;
    // The words are distinct, so at most one matches without a break.
    for (const FrameName& f : frameNames)
        if (frame == QLatin1String(f.name)) {
            p.frame = f.mode;
            known = true;
        }
    if (!known)
        r.refuse(
            QStringLiteral("o enquadramento%1 deve ser stretch, fill, face ou hand").arg(where));
    // "hand" is required with the hand frame and refused with any other. Each value is only
    // range-checked here; sheetProblem later checks that the rectangle lies inside the picture.
    if (p.frame == FrameMode::Manual) {
        const QJsonValue hand = r.field(o, "hand", where);
        const QJsonArray a = hand.toArray();
        if (!hand.isArray() || a.size() != 4)
            r.refuse(
                QStringLiteral("\u201chand\u201d%1 deve ser [x, y, largura, altura]").arg(where));
        const QString what = QStringLiteral("o recorte à mão") + where;
        p.hand = QRectF(
            r.number(a.at(0), what, 0, MaxPictureSide), r.number(a.at(1), what, 0, MaxPictureSide),
            r.number(a.at(2), what, 0, MaxPictureSide), r.number(a.at(3), what, 0, MaxPictureSide));
    } else if (o.contains(QLatin1String("hand"))) {
        r.refuse(QStringLiteral("\u201chand\u201d%1 vai só com o enquadramento hand").arg(where));
    }
    p.count = int(r.whole(r.field(o, "count", where), QStringLiteral("o número de quadros") + where,
                          0, MaxCountInFile));
    // The face chosen among several, numbered from the picture's left from
    // 1; none: the one the program frames of itself.
    if (o.contains(QLatin1String("face")))
        p.face = int(r.whole(o.value(QLatin1String("face")), QStringLiteral("o rosto") + where, 1,
                             MaxFacesInFile)) -
                 1;
    return p;
}

// The largest tile number a sheet of this layout can have: the table's
// layout's tiles, or the most an own layout fits on any printer's paper.
int mostTiles(const SheetDocument& document) {
    // An own layout is not laid on a paper here, so its bound is the fixed most rather than what
    // actually fits.
    return document.ownLayout() ? MaxOwnTiles : document.layout().tiles();
}

// What a sheet may hold, read or written alike, so that a sheet that is
// written is one that can be read back.
QString sheetProblem(const SheetDocument& document) {
    // The same checks run before writing and after reading, so a written sheet reads back.
    if (const auto& own = document.ownLayout()) {
        for (const auto& [text, what] : {std::pair{own->name, QStringLiteral("o nome do tamanho")},
                                         std::pair{own->paper, QStringLiteral("o papel")}})
            if (const QString why = textProblem(text, what, Text::Name); !why.isEmpty())
                return why;
        if (own->name.size() > MaxNameLength)
            return QStringLiteral("o nome do tamanho passa de %1 letras").arg(MaxNameLength);
        if (const QString why = outOfBounds(*own); !why.isEmpty())
            return why;
    }
    if (document.pictureCount() < 1 || document.pictureCount() > MaxPicturesInFile)
        return QStringLiteral("uma folha tem de 1 a %1 imagens").arg(MaxPicturesInFile);
    for (int i = 0; i < document.pictureCount(); ++i) {
        const SheetPicture& p = document.picture(i);
        const QString where = QStringLiteral(" da imagem %1").arg(i + 1);
        if (const QString why =
                textProblem(p.path, QStringLiteral("o caminho") + where, Text::Path);
            !why.isEmpty())
            return why;
        if (p.size.width() < 1 || p.size.height() < 1 || p.size.width() > MaxPictureSide ||
            p.size.height() > MaxPictureSide)
            return QStringLiteral("a imagem %1 deve ter de 1 a %2 pixels de cada lado")
                .arg(i + 1)
                .arg(MaxPictureSide);
        // Negative counts cannot reach here, because the document clamps them to 0.
        if (p.count > MaxCountInFile)
            return QStringLiteral("o número de quadros%1 deve ser um número inteiro de 0 a %2")
                .arg(where)
                .arg(MaxCountInFile);
        // The file writes face + 1 and reads it back bounded by MaxFacesInFile, so the stored face
        // must stay below that bound.
        if (p.face >= MaxFacesInFile)
            return QStringLiteral("o rosto%1 deve ser um número inteiro de 1 a %2")
                .arg(where)
                .arg(MaxFacesInFile);
        // An empty rectangle, or one reaching past the picture's pixels, is refused.
        if (p.frame == FrameMode::Manual &&
            (p.hand.isEmpty() || !QRectF(QPointF(), QSizeF(p.size)).contains(p.hand)))
            return QStringLiteral("o recorte à mão%1 sai da imagem de %2 x %3 pixels")
                .arg(where)
                .arg(p.size.width())
                .arg(p.size.height());
    }
    const int most = mostTiles(document);
    // The document already keeps numbers below 1 out; only the upper bound is checked.
    for (int n : document.tilesOff())
        if (n > most)
            return QStringLiteral("cada quadro desligado deve ser um número inteiro de 1 a %1")
                .arg(most);
    const QMap<int, int>& byHand = document.tilesByHand();
    // A tile may hold a picture only if its number fits the layout and the picture index is below
    // the picture count.
    for (auto it = byHand.cbegin(); it != byHand.cend(); ++it)
        if (it.key() > most || it.value() >= document.pictureCount())
            return QStringLiteral("o quadro %1 dado à mão não está na folha ou não tem imagem")
                .arg(it.key());
    return {};
}

QByteArray sha256Of(QIODevice& device) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The device is read to its end. A read failure gives an empty result, which identifyFile
    // turns into an error and pictureProblem counts as changed; the hex is lowercase, as the
    // reader accepts.
    if (!hash.addData(&device))
        return {};
    return hash.result().toHex();
}

} // namespace

PictureFile identifyFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened is reported as not found; one that opens but cannot be read
    // fully is reported as an access error.
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(ErrorCode::FileNotFound,
                           QStringLiteral("A imagem %1 não existe.").arg(path));
    PictureFile f;
    f.bytes = file.size();
    f.modified = QFileInfo(file).lastModified().toUTC();
    f.sha256 = sha256Of(file);
    if (f.sha256.isEmpty())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(path, file.errorString()));
    return f;
}

void writeSheetFile(const SheetDocument& document, const QVector<Picture>& loaded,
                    const QString& file) {
    // Validation comes first, so nothing is hashed or written for a sheet that could not be read
    // back.
    if (const QString why = sheetProblem(document); !why.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPropertyValue,
                           QStringLiteral("%1: %2.").arg(QFileInfo(file).fileName(), why));
    const QDir folder = QFileInfo(file).absoluteDir();
    QJsonObject root;
    root[QLatin1String("quillonSheet")] = Version;
    if (const auto& t = document.ownLayout()) {
        root[QLatin1String("ownLayout")] = QJsonObject{{"name", t->name},
                                                       {"paper", t->paper},
                                                       {"borderless", t->borderless},
                                                       {"tile", numbers({t->widthMm, t->heightMm})},
                                                       {"gap", t->gapMm},
                                                       {"upright", t->upright}};
    } else {
        root[QLatin1String("layout")] = document.layout().name().toString();
    }
    // The user's choice is saved rather than mirrored(), so the choice comes back once a read
    // sheet leaves its ID document.
    root[QLatin1String("mirror")] = document.mirrorChoice();
    root[QLatin1String("cutMarks")] = document.cutMarks();
    // ID photos: the document and its paper, the levelling, the background.
    if (document.idDocument() || document.background() != Background::Keep) {
        // "document" and "automaticPaper" are written only with a document, matching what the
        // reader accepts.
        QJsonObject id{{"level", document.level()},
                       {"background", backgroundWord(document.background())}};
        if (const IdDocument* d = document.idDocument()) {
            id[QLatin1String("document")] = d->code;
            id[QLatin1String("automaticPaper")] = document.automaticPaper();
        }
        root[QLatin1String("idPhoto")] = id;
    }
    QJsonArray off;
    for (int n : document.tilesOff())
        off << n;
    root[QLatin1String("tilesOff")] = off;
    QJsonArray byHand;
    const QMap<int, int>& given = document.tilesByHand();
    // Pictures are numbered from 1 in the file.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        byHand << QJsonObject{{"tile", it.key()}, {"picture", it.value() + 1}};
    root[QLatin1String("tilesByHand")] = byHand;
    QJsonArray pictures;
    for (int i = 0; i < document.pictureCount(); ++i) {
        const SheetPicture& p = document.picture(i);
        // As the file is now, which must be the picture as it was read.
        const PictureFile now = identifyFile(p.path);
        // A missing entry in `loaded` gives an empty encoding and skips the check. Otherwise the
        // bytes read earlier must match the file now in length and hash, so the saved hash
        // describes what the sheet showed.
        const QByteArray read = loaded.value(i).encoded();
        if (!read.isEmpty() &&
            (read.size() != now.bytes ||
             QCryptographicHash::hash(read, QCryptographicHash::Sha256).toHex() != now.sha256))
            throw RuntimeError(ErrorCode::PictureChanged,
                               QStringLiteral("A imagem %1 mudou desde que foi carregada: "
                                              "carregue-a de novo antes de salvar a folha.")
                                   .arg(p.path));
        // Inside the sheet's folder, relative: the folder moves as a whole.
        const QString relative = folder.relativeFilePath(p.path);
        // relativeFilePath gives an absolute path, for another drive, or a path starting with ".."
        // for a file outside the folder. A name like "..x" inside the folder still counts as
        // inside.
        const bool inside = !QDir::isAbsolutePath(relative) && relative != QLatin1String("..") &&
                            !relative.startsWith(QLatin1String("../"));
        QJsonObject o{{"path", inside ? relative : QDir::cleanPath(p.path)},
                      {"width", p.size.width()},
                      {"height", p.size.height()},
                      {"bytes", double(now.bytes)},
                      {"sha256", QString::fromLatin1(now.sha256)},
                      {"modified", now.modified.toUTC().toString(Qt::ISODateWithMs)},
                      {"frame", QLatin1String(frameName(p.frame))},
                      {"count", p.count}};
        if (p.frame == FrameMode::Manual)
            o[QLatin1String("hand")] =
                numbers({p.hand.x(), p.hand.y(), p.hand.width(), p.hand.height()});
        if (p.face >= 0)
            o[QLatin1String("face")] = p.face + 1;
        pictures << o;
    }
    root[QLatin1String("pictures")] = pictures;
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier sheet
    // file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(root).toJson()) < 0 ||
        !out.commit())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(file, out.errorString()));
}

SheetDocument readSheetFile(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw RuntimeError(ErrorCode::FileNotFound,
                           QStringLiteral("%1: %2").arg(file, in.errorString()));
    Reader r(file);
    // The size is checked before readAll, so an oversized file is not loaded into memory.
    if (in.size() > MaxFileBytes)
        r.refuse(QStringLiteral("o arquivo tem mais de %1 MB: não é uma folha")
                     .arg(MaxFileBytes / (1024 * 1024)));
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(in.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        r.refuse(QStringLiteral("não é JSON (%1, no caractere %2)")
                     .arg(error.errorString())
                     .arg(error.offset));
    if (!json.isObject())
        r.refuse(QStringLiteral("não é uma folha do Quillon"));
    const QJsonObject root = json.object();
    const QString none;
    const QJsonValue versionValue = root.value(QLatin1String("quillonSheet"));
    if (versionValue.isUndefined())
        r.refuse(QStringLiteral("não é uma folha do Quillon"));
    // Only versions 1 and 2 are read; any other value, a non-number included, is refused with its
    // value shown.
    if (versionValue != QJsonValue(1) && versionValue != QJsonValue(Version))
        r.refuse(QStringLiteral("a versão %1 do arquivo não é conhecida (esta lê até a %2)")
                     .arg(versionValue.toVariant().toString())
                     .arg(Version));
    const int version = versionValue.toInt();
    QStringList fields{"quillonSheet", "layout",   "ownLayout", "mirror",
                       "cutMarks",     "tilesOff", "pictures",  "idPhoto"};
    // In version 1 the tilesByHand field is unknown and is refused.
    if (version >= 2)
        fields << QStringLiteral("tilesByHand");
    r.onlyFields(root, fields, none);

    SheetDocument document;
    const bool own = root.contains(QLatin1String("ownLayout"));
    // Exactly one of the two must be present; both or neither is refused.
    if (own == root.contains(QLatin1String("layout")))
        r.refuse(
            QStringLiteral("a folha deve ter um \u201clayout\u201d ou um \u201cownLayout\u201d"));
    // Kept so that an ID document can take its paper, upright and gap from it.
    std::optional<OwnLayout> savedLayout;
    if (own) {
        savedLayout = ownLayout(r, root.value(QLatin1String("ownLayout")));
        // The layout is chosen before anything else: the tile bounds from mostTiles depend on it,
        // and an ID document needs the own layout.
        document.chooseOwnLayout(*savedLayout);
    } else {
        const QString name =
            r.text(root.value(QLatin1String("layout")), QStringLiteral("o tamanho"));
        const Tamanho* layout = layoutByName(name);
        if (!layout)
            r.refuse(QStringLiteral("o tamanho \u201c%1\u201d não existe").arg(name));
        document.chooseLayout(*layout);
    }
    document.setMirror(r.boolean(root, "mirror", none));
    document.setCutMarks(r.boolean(root, "cutMarks", none));
    if (root.contains(QLatin1String("idPhoto"))) {
        const QJsonValue value = root.value(QLatin1String("idPhoto"));
        if (!value.isObject())
            r.refuse(QStringLiteral("\u201cidPhoto\u201d deve ser um objeto"));
        const QJsonObject id = value.toObject();
        const QString where = QStringLiteral(" em \u201cidPhoto\u201d");
        QStringList idFields{"document", "level", "background"};
        if (version >= 2)
            idFields << QStringLiteral("automaticPaper");
        r.onlyFields(id, idFields, where);
        if (id.contains(QLatin1String("document"))) {
            const QString code =
                r.text(id.value(QLatin1String("document")), QStringLiteral("o documento"));
            const IdDocument* d = idDocument(code);
            if (!d)
                r.refuse(QStringLiteral("o documento \u201c%1\u201d não existe").arg(code));
            // A document's photos are an own layout, so a sheet with a table layout cannot name
            // one.
            if (!savedLayout)
                r.refuse(
                    QStringLiteral("o documento \u201c%1\u201d vai com um \u201cownLayout\u201d")
                        .arg(code));
            // A version 1 file has no automaticPaper, so the saved paper is kept. The document
            // rebuilds the rest of the own layout from its code.
            const bool automatic = id.contains(QLatin1String("automaticPaper")) &&
                                   r.boolean(id, "automaticPaper", where);
            document.chooseIdDocument(d, automatic ? QString() : savedLayout->paper,
                                      savedLayout->upright, savedLayout->gapMm);
        } else if (id.contains(QLatin1String("automaticPaper"))) {
            r.refuse(
                QStringLiteral("\u201cautomaticPaper\u201d%1 vai só com um documento").arg(where));
        }
        document.setLevel(r.boolean(id, "level", where));
        const auto background = readBackground(
            r.text(id.value(QLatin1String("background")), QStringLiteral("o fundo")));
        if (!background)
            r.refuse(QStringLiteral("o fundo deve ser keep, white, grey ou blue"));
        document.setBackground(*background);
    }
    // Computed only after the layout and ID document are set.
    const int most = mostTiles(document);
    const QJsonValue off = r.field(root, "tilesOff", none);
    if (!off.isArray())
        r.refuse(QStringLiteral("\u201ctilesOff\u201d deve ser uma lista de números de quadros"));
    QVector<int> tilesOff;
    for (const QJsonValue& n : off.toArray()) {
        const int number = int(r.whole(n, QStringLiteral("cada quadro desligado"), 1, most));
        // Repeats are refused here, though setTilesOff would drop them silently.
        if (tilesOff.contains(number))
            r.refuse(
                QStringLiteral("o quadro %1 está duas vezes em \u201ctilesOff\u201d").arg(number));
        tilesOff << number;
    }
    document.setTilesOff(tilesOff);
    const QJsonValue pictures = r.field(root, "pictures", none);
    const QJsonArray list = pictures.toArray();
    if (!pictures.isArray() || list.isEmpty() || list.size() > MaxPicturesInFile)
        r.refuse(QStringLiteral("\u201cpictures\u201d deve ser uma lista de 1 a %1 imagens")
                     .arg(MaxPicturesInFile));
    const QDir folder = QFileInfo(file).absoluteDir();
    for (int i = 0; i < list.size(); ++i) {
        const SheetPicture p = picture(r, list.at(i), i + 1, folder, version);
        // setHandFrame keeps the saved rectangle exactly, without fitting it to the tile's shape
        // as setFrame would.
        const int index = document.addPicture(p);
        // As saved, whatever the document would give a new picture.
        if (p.frame == FrameMode::Manual)
            document.setHandFrame(index, p.hand);
        else
            document.setFrame(index, p.frame);
    }
    if (version >= 2) {
        // Read after the pictures, since each entry's picture must lie between 1 and the number of
        // pictures read.
        const QJsonValue byHand = r.field(root, "tilesByHand", none);
        if (!byHand.isArray())
            r.refuse(QStringLiteral("\u201ctilesByHand\u201d deve ser uma lista"));
        QMap<int, int> given;
        const QString where = QStringLiteral(" em \u201ctilesByHand\u201d");
        for (const QJsonValue& v : byHand.toArray()) {
            if (!v.isObject())
                r.refuse(QStringLiteral("cada quadro%1 deve ser um objeto").arg(where));
            const QJsonObject o = v.toObject();
            r.onlyFields(o, {"tile", "picture"}, where);
            const int tile = int(
                r.whole(r.field(o, "tile", where), QStringLiteral("cada quadro") + where, 1, most));
            const int which =
                int(r.whole(r.field(o, "picture", where), QStringLiteral("cada imagem") + where, 1,
                            document.pictureCount()));
            if (given.contains(tile))
                r.refuse(QStringLiteral("o quadro %1 está duas vezes%2").arg(tile).arg(where));
            // Stored 0-based; setTilesByHand then applies the entries through giveTile.
            given.insert(tile, which - 1);
        }
        document.setTilesByHand(given);
    }
    // This catches what the field-by-field checks cannot, such as a frame by hand outside its
    // picture.
    if (const QString why = sheetProblem(document); !why.isEmpty())
        r.refuse(why);
    return document;
}

QString pictureProblem(const SheetPicture& picture, QSize read) {
    const QFileInfo info(picture.path);
    if (!info.isFile())
        return QStringLiteral("A imagem %1 não existe mais.").arg(picture.path);
    const QString changed =
        QStringLiteral("A imagem %1 mudou desde que a folha foi salva.").arg(picture.path);
    // The cheap checks come first: a known byte count that differs, or a read size unlike the
    // saved one, means the file changed. An invalid `read` skips the size test.
    if ((picture.file.bytes >= 0 && info.size() != picture.file.bytes) ||
        (read.isValid() && read != picture.size))
        return changed;
    // Of the same size and time, the same file: not read again. One copied
    // elsewhere has a new time and is known by its content; a sheet saved
    // before contents were hashed knows its pictures by their size.
    if (picture.file.sha256.isEmpty() ||
        (picture.file.modified.isValid() &&
         info.lastModified().toMSecsSinceEpoch() == picture.file.modified.toMSecsSinceEpoch()))
        return {};
    // The file is read only for a sheet with a hash whose picture's time differs. The same content
    // under a new time still passes.
    QFile file(picture.path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("A imagem %1 não pode ser lida: %2.")
            .arg(picture.path, file.errorString());
    return sha256Of(file) == picture.file.sha256 ? QString() : changed;
}

void checkPicture(const SheetPicture& picture, QSize read) {
    const QString why = pictureProblem(picture, read);
    if (why.isEmpty())
        return;
    // The error code tells a vanished file from a changed one.
    throw RuntimeError(QFileInfo(picture.path).isFile() ? ErrorCode::PictureChanged
                                                        : ErrorCode::FileNotFound,
                       why);
}

OpenedSheet openSheet(Platform& platform, const QString& file) {
    OpenedSheet opened;
    // Errors in the sheet file itself propagate; only problems with its pictures are collected.
    opened.document = readSheetFile(file);
    QVector<int> gone;
    for (int i = 0; i < opened.document.pictureCount(); ++i) {
        // A copy, since replacePicture below changes the entry while its old frame and face are
        // still needed.
        const SheetPicture p = opened.document.picture(i);
        // A missing or unreadable picture is noted and removed afterwards rather than thrown, so
        // the rest of the sheet opens.
        if (!QFileInfo(p.path).isFile()) {
            opened.problems << QStringLiteral("A imagem %1 não existe mais.").arg(p.path);
            gone << i;
            continue;
        }
        try {
            const Picture picture = platform.loadPicture(p.path);
            if (const QString why = pictureProblem(p, picture.size()); !why.isEmpty()) {
                // Another picture under the same name: it comes in as it is
                // now, with everything else the sheet said of it (its count,
                // its tiles, how it is framed); a frame by hand or a face
                // chosen in the old picture would be somewhere else in it.
                const bool redone = p.frame == FrameMode::Manual || p.face >= 0;
                opened.document.replacePicture(i, p.path, picture.size());
                opened.problems << why + (redone ? QStringLiteral(" Ela entra como está agora, "
                                                                  "enquadrada de novo.")
                                                 : QStringLiteral(" Ela entra como está agora."));
            }
            // Appended only for pictures that stay, so opened.pictures lines up with the
            // document's pictures once the gone ones are removed.
            opened.pictures << picture;
        } catch (const RuntimeError& error) {
            opened.problems
                << QStringLiteral("A imagem %1 não pode ser lida: %2").arg(p.path, error.detail());
            gone << i;
        }
    }
    // Pictures are removed from the highest index down, so the indices still to remove stay valid;
    // removePicture also renumbers the tiles given by hand.
    for (auto it = gone.crbegin(); it != gone.crend(); ++it)
        opened.document.removePicture(*it);
    return opened;
}

} // namespace quillon
