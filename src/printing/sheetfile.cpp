// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetfile.h"

#include "currentsheet.h"
#include "layouts.h"
#include "runtimeerror.h"
#include "sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace quillon {

namespace {

constexpr int Version = 1;
// A sheet of a thousand pictures is a few hundred kilobytes; anything far
// larger is no sheet, and is not read whole into memory.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
// The largest picture side any reader here takes (a 750-megapixel panorama
// is 40000 pixels wide).
constexpr int MaxPictureSide = 100000;
// An own layout has at most 50 x 50 tiles.
constexpr int MaxOwnTiles = 2500;
constexpr int MaxNameLength = 200;

// clang-format off
struct FrameName {
    Enquadramento mode;
    const char* name;
};
constexpr FrameName frameNames[] = {
    {Enquadramento::Esticar,   "stretch"},
    {Enquadramento::Preencher, "fill"},
    {Enquadramento::Rosto,     "face"},
    {Enquadramento::Manual,    "hand"},
};
// clang-format on

const char* frameName(Enquadramento mode) {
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

// Reading one file: every refusal names the file and the field.
class Reader {
public:
    explicit Reader(const QString& file) : m_file(file) {}

    [[noreturn]] void refuse(const QString& why) const {
        throw RuntimeError(ErrorCode::InvalidPropertyValue,
                           QStringLiteral("%1: %2.").arg(QFileInfo(m_file).fileName(), why));
    }

    // Only the fields a sheet has: a misspelt one would otherwise be silently left out.
    void onlyFields(const QJsonObject& object, const QStringList& known, const QString& where) {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!known.contains(it.key()))
                refuse(QStringLiteral("campo desconhecido \u201c%1\u201d%2").arg(it.key(), where));
    }

    QJsonValue field(const QJsonObject& object, const char* name, const QString& where) {
        const QJsonValue value = object.value(QLatin1String(name));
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
        if (!value.isDouble() || !(value.toDouble() >= lo && value.toDouble() <= hi))
            refuse(QStringLiteral("%1 deve ser um número de %2 a %3")
                       .arg(what, QString::number(lo), QString::number(hi)));
        return value.toDouble();
    }

    qint64 whole(const QJsonValue& value, const QString& what, qint64 lo, qint64 hi) {
        const double v = value.isDouble() ? value.toDouble() : std::nan("");
        if (!(v >= double(lo) && v <= double(hi)) || v != std::floor(v))
            refuse(QStringLiteral("%1 deve ser um número inteiro de %2 a %3")
                       .arg(what)
                       .arg(lo)
                       .arg(hi));
        return qint64(v);
    }

    QString text(const QJsonValue& value, const QString& what) {
        if (!value.isString() || value.toString().isEmpty())
            refuse(QStringLiteral("%1 deve ser um texto").arg(what));
        const QString s = value.toString();
        for (const QChar c : s)
            if (c.category() == QChar::Other_Control)
                refuse(QStringLiteral("%1 tem um caractere de controle").arg(what));
        return s;
    }

private:
    QString m_file;
};

TamanhoProprio ownLayout(Reader& r, const QJsonValue& value) {
    if (!value.isObject())
        r.refuse(QStringLiteral("\u201cownLayout\u201d deve ser um objeto"));
    const QJsonObject o = value.toObject();
    const QString where = QStringLiteral(" do tamanho próprio");
    r.onlyFields(o, {"name", "paper", "borderless", "tile", "gap", "upright"}, where);
    TamanhoProprio t;
    t.nome = r.text(r.field(o, "name", where), QStringLiteral("o nome do tamanho"));
    if (t.nome.size() > MaxNameLength)
        r.refuse(QStringLiteral("o nome do tamanho passa de %1 letras").arg(MaxNameLength));
    t.papel = r.text(r.field(o, "paper", where), QStringLiteral("o papel"));
    t.semBordas = r.boolean(o, "borderless", where);
    const QJsonValue tile = r.field(o, "tile", where);
    if (!tile.isArray() || tile.toArray().size() != 2)
        r.refuse(QStringLiteral("\u201ctile\u201d deve ser [largura, altura] em mm"));
    t.larguraMm = r.number(tile.toArray().at(0), QStringLiteral("a largura do quadro"), 0, 1e6);
    t.alturaMm = r.number(tile.toArray().at(1), QStringLiteral("a altura do quadro"), 0, 1e6);
    t.espacoMm = r.number(r.field(o, "gap", where), QStringLiteral("o espaço"), 0, 1e6);
    t.sempreEmPe = r.boolean(o, "upright", where);
    if (const QString why = foraDosLimites(t); !why.isEmpty())
        r.refuse(why);
    return t;
}

FolhaImagem picture(Reader& r, const QJsonValue& value, int n, const QDir& folder) {
    const QString where = QStringLiteral(" da imagem %1").arg(n);
    if (!value.isObject())
        r.refuse(QStringLiteral("a imagem %1 deve ser um objeto").arg(n));
    const QJsonObject o = value.toObject();
    r.onlyFields(o, {"path", "width", "height", "bytes", "modified", "frame", "hand", "count"},
                 where);
    FolhaImagem imagem;
    const QString path = r.text(r.field(o, "path", where), QStringLiteral("o caminho") + where);
    imagem.path = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : folder.filePath(path));
    imagem.size = QSize(int(r.whole(r.field(o, "width", where), QStringLiteral("a largura") + where,
                                    1, MaxPictureSide)),
                        int(r.whole(r.field(o, "height", where), QStringLiteral("a altura") + where,
                                    1, MaxPictureSide)));
    imagem.bytes = r.whole(r.field(o, "bytes", where),
                           QStringLiteral("o tamanho do arquivo") + where, 0, qint64(1) << 52);
    const QString modified =
        r.text(r.field(o, "modified", where), QStringLiteral("a data") + where);
    imagem.modified = QDateTime::fromString(modified, Qt::ISODateWithMs);
    if (!imagem.modified.isValid())
        r.refuse(QStringLiteral("a data%1 não é uma data ISO 8601").arg(where));
    imagem.modified = imagem.modified.toUTC();
    const QString frame =
        r.text(r.field(o, "frame", where), QStringLiteral("o enquadramento") + where);
    bool known = false;
    for (const FrameName& f : frameNames)
        if (frame == QLatin1String(f.name)) {
            imagem.mode = f.mode;
            known = true;
        }
    if (!known)
        r.refuse(
            QStringLiteral("o enquadramento%1 deve ser stretch, fill, face ou hand").arg(where));
    if (imagem.mode == Enquadramento::Manual) {
        const QJsonValue hand = r.field(o, "hand", where);
        const QJsonArray a = hand.toArray();
        if (!hand.isArray() || a.size() != 4)
            r.refuse(
                QStringLiteral("\u201chand\u201d%1 deve ser [x, y, largura, altura]").arg(where));
        const QString what = QStringLiteral("o recorte à mão") + where;
        imagem.hand = QRectF(
            r.number(a.at(0), what, 0, MaxPictureSide), r.number(a.at(1), what, 0, MaxPictureSide),
            r.number(a.at(2), what, 0, MaxPictureSide), r.number(a.at(3), what, 0, MaxPictureSide));
        if (imagem.hand.isEmpty() || !QRectF(QPointF(), QSizeF(imagem.size)).contains(imagem.hand))
            r.refuse(QStringLiteral("o recorte à mão%1 sai da imagem de %2 x %3 pixels")
                         .arg(where)
                         .arg(imagem.size.width())
                         .arg(imagem.size.height()));
    } else if (o.contains(QLatin1String("hand"))) {
        r.refuse(QStringLiteral("\u201chand\u201d%1 vai só com o enquadramento hand").arg(where));
    }
    imagem.count = int(r.whole(r.field(o, "count", where),
                               QStringLiteral("o número de quadros") + where, 0, MaxCountInFile));
    return imagem;
}

} // namespace

FolhaImagem imagemDoArquivo(FolhaImagem imagem, const QString& path) {
    const QFileInfo info(path);
    imagem.path = info.absoluteFilePath();
    imagem.bytes = info.size();
    imagem.modified = info.lastModified().toUTC();
    return imagem;
}

FolhaSalva folhaDe(const CurrentSheet& current) {
    FolhaSalva folha;
    if (current.proprio())
        folha.proprio = current.proprio();
    else
        folha.layout = current.tamanho().nome().toString();
    folha.mirror = current.mirror();
    folha.cutMarks = current.options().cutMarks;
    if (current.documento())
        folha.documento = current.documento()->codigo;
    folha.nivelar = current.nivelar();
    folha.fundo = current.fundo();
    const Sheet sheet = current.sheet();
    const QVector<bool>& printed = current.options().printed;
    for (int i = 0; i < printed.size() && i < sheet.numbers.size(); ++i)
        if (!printed.at(i))
            folha.off << sheet.numbers.at(i);
    std::sort(folha.off.begin(), folha.off.end());
    // Each picture's frame is read with that picture selected, on a copy.
    CurrentSheet each = current;
    for (int i = 0; i < current.pictureCount(); ++i) {
        each.selectPicture(i);
        FolhaImagem imagem = imagemDoArquivo({}, current.picturePath(i));
        imagem.size = current.pictureSize(i);
        imagem.mode = each.frameMode();
        if (imagem.mode == Enquadramento::Manual)
            imagem.hand = each.frame();
        imagem.count = current.count(i);
        folha.pictures << imagem;
    }
    return folha;
}

void gravaFolha(const FolhaSalva& folha, const QString& file) {
    const QDir folder = QFileInfo(file).absoluteDir();
    QJsonObject root;
    root[QLatin1String("quillonSheet")] = Version;
    if (folha.proprio) {
        const TamanhoProprio& t = *folha.proprio;
        root[QLatin1String("ownLayout")] = QJsonObject{{"name", t.nome},
                                                       {"paper", t.papel},
                                                       {"borderless", t.semBordas},
                                                       {"tile", numbers({t.larguraMm, t.alturaMm})},
                                                       {"gap", t.espacoMm},
                                                       {"upright", t.sempreEmPe}};
    } else {
        root[QLatin1String("layout")] = folha.layout;
    }
    root[QLatin1String("mirror")] = folha.mirror;
    root[QLatin1String("cutMarks")] = folha.cutMarks;
    // ID photos: the document, the levelling, the background.
    if (!folha.documento.isEmpty() || folha.fundo != Fundo::Manter) {
        QJsonObject id{{"level", folha.nivelar}, {"background", palavraDoFundo(folha.fundo)}};
        if (!folha.documento.isEmpty())
            id[QLatin1String("document")] = folha.documento;
        root[QLatin1String("idPhoto")] = id;
    }
    QJsonArray off;
    for (int n : folha.off)
        off << n;
    root[QLatin1String("tilesOff")] = off;
    QJsonArray pictures;
    for (const FolhaImagem& imagem : folha.pictures) {
        // A picture with no time is no file: the sheet could never be read back.
        if (!imagem.modified.isValid())
            throw RuntimeError(ErrorCode::FileNotFound,
                               QStringLiteral("A imagem %1 não existe.").arg(imagem.path));
        // Inside the sheet's folder, relative: the folder moves as a whole.
        const QString relative = folder.relativeFilePath(imagem.path);
        const bool inside = !QDir::isAbsolutePath(relative) && relative != QLatin1String("..") &&
                            !relative.startsWith(QLatin1String("../"));
        QJsonObject o{{"path", inside ? relative : QDir::cleanPath(imagem.path)},
                      {"width", imagem.size.width()},
                      {"height", imagem.size.height()},
                      {"bytes", double(imagem.bytes)},
                      {"modified", imagem.modified.toUTC().toString(Qt::ISODateWithMs)},
                      {"frame", QLatin1String(frameName(imagem.mode))},
                      {"count", imagem.count}};
        if (imagem.mode == Enquadramento::Manual)
            o[QLatin1String("hand")] = numbers(
                {imagem.hand.x(), imagem.hand.y(), imagem.hand.width(), imagem.hand.height()});
        pictures << o;
    }
    root[QLatin1String("pictures")] = pictures;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(root).toJson()) < 0 ||
        !out.commit())
        throw RuntimeError(ErrorCode::PathFileAccess,
                           QStringLiteral("%1: %2").arg(file, out.errorString()));
}

FolhaSalva leFolha(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw RuntimeError(ErrorCode::FileNotFound,
                           QStringLiteral("%1: %2").arg(file, in.errorString()));
    Reader r(file);
    if (in.size() > MaxFileBytes)
        r.refuse(QStringLiteral("o arquivo tem mais de %1 MB: não é uma folha")
                     .arg(MaxFileBytes / (1024 * 1024)));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        r.refuse(QStringLiteral("não é JSON (%1, no caractere %2)")
                     .arg(error.errorString())
                     .arg(error.offset));
    if (!document.isObject())
        r.refuse(QStringLiteral("não é uma folha do Quillon"));
    const QJsonObject root = document.object();
    const QString none;
    const QJsonValue version = root.value(QLatin1String("quillonSheet"));
    if (version.isUndefined())
        r.refuse(QStringLiteral("não é uma folha do Quillon"));
    if (version != QJsonValue(Version))
        r.refuse(QStringLiteral("a versão %1 do arquivo não é conhecida (esta lê a %2)")
                     .arg(version.toVariant().toString())
                     .arg(Version));
    r.onlyFields(
        root,
        {"quillonSheet", "layout", "ownLayout", "mirror", "cutMarks", "tilesOff", "pictures",
         "idPhoto"},
        none);

    FolhaSalva folha;
    const bool own = root.contains(QLatin1String("ownLayout"));
    if (own == root.contains(QLatin1String("layout")))
        r.refuse(
            QStringLiteral("a folha deve ter um \u201clayout\u201d ou um \u201cownLayout\u201d"));
    int tiles = MaxOwnTiles;
    if (own) {
        folha.proprio = ownLayout(r, root.value(QLatin1String("ownLayout")));
    } else {
        folha.layout = r.text(root.value(QLatin1String("layout")), QStringLiteral("o tamanho"));
        const Tamanho* tamanho = tamanhoPorNome(folha.layout);
        if (!tamanho)
            r.refuse(QStringLiteral("o tamanho \u201c%1\u201d não existe").arg(folha.layout));
        tiles = tamanho->tiles();
    }
    folha.mirror = r.boolean(root, "mirror", none);
    folha.cutMarks = r.boolean(root, "cutMarks", none);
    if (root.contains(QLatin1String("idPhoto"))) {
        const QJsonValue value = root.value(QLatin1String("idPhoto"));
        if (!value.isObject())
            r.refuse(QStringLiteral("\u201cidPhoto\u201d deve ser um objeto"));
        const QJsonObject id = value.toObject();
        const QString where = QStringLiteral(" em \u201cidPhoto\u201d");
        r.onlyFields(id, {"document", "level", "background"}, where);
        if (id.contains(QLatin1String("document"))) {
            folha.documento = r.text(id.value(QLatin1String("document")), QStringLiteral("o documento"));
            if (!documento(folha.documento))
                r.refuse(QStringLiteral("o documento \u201c%1\u201d não existe")
                             .arg(folha.documento));
            if (!folha.proprio)
                r.refuse(QStringLiteral("o documento \u201c%1\u201d vai com um \u201cownLayout\u201d")
                             .arg(folha.documento));
        }
        folha.nivelar = r.boolean(id, "level", where);
        const auto fundo = leFundo(r.text(id.value(QLatin1String("background")),
                                          QStringLiteral("o fundo")));
        if (!fundo)
            r.refuse(QStringLiteral("o fundo deve ser keep, white, grey ou blue"));
        folha.fundo = *fundo;
    }
    const QJsonValue off = r.field(root, "tilesOff", none);
    if (!off.isArray())
        r.refuse(QStringLiteral("\u201ctilesOff\u201d deve ser uma lista de números de quadros"));
    for (const QJsonValue& n : off.toArray()) {
        const int number = int(r.whole(n, QStringLiteral("cada quadro desligado"), 1, tiles));
        if (folha.off.contains(number))
            r.refuse(
                QStringLiteral("o quadro %1 está duas vezes em \u201ctilesOff\u201d").arg(number));
        folha.off << number;
    }
    std::sort(folha.off.begin(), folha.off.end());
    const QJsonValue pictures = r.field(root, "pictures", none);
    const QJsonArray list = pictures.toArray();
    if (!pictures.isArray() || list.isEmpty() || list.size() > MaxPicturesInFile)
        r.refuse(QStringLiteral("\u201cpictures\u201d deve ser uma lista de 1 a %1 imagens")
                     .arg(MaxPicturesInFile));
    const QDir folder = QFileInfo(file).absoluteDir();
    for (int i = 0; i < list.size(); ++i)
        folha.pictures << picture(r, list.at(i), i + 1, folder);
    return folha;
}

QString problemaDaImagem(const FolhaImagem& imagem, QSize read) {
    const QFileInfo info(imagem.path);
    if (!info.isFile())
        return QStringLiteral("A imagem %1 não existe mais.").arg(imagem.path);
    if (info.size() != imagem.bytes ||
        info.lastModified().toMSecsSinceEpoch() != imagem.modified.toMSecsSinceEpoch() ||
        (read.isValid() && read != imagem.size))
        return QStringLiteral("A imagem %1 mudou desde que a folha foi salva.").arg(imagem.path);
    return {};
}

void aplicaFolha(const FolhaSalva& folha, CurrentSheet& current) {
    if (folha.proprio)
        current.chooseOwn(*folha.proprio);
    else if (const Tamanho* tamanho = tamanhoPorNome(folha.layout))
        current.choose(*tamanho);
    if (const Documento* d = documento(folha.documento); d && folha.proprio)
        current.chooseDocument(d, folha.proprio->papel, folha.proprio->sempreEmPe);
    current.setNivelar(folha.nivelar);
    current.setFundo(folha.fundo);
    current.setMirror(folha.mirror);
    current.setCutMarks(folha.cutMarks);
    while (current.pictureCount() > 0)
        current.removePicture(current.pictureCount() - 1);
    for (int i = 0; i < folha.pictures.size(); ++i) {
        const FolhaImagem& imagem = folha.pictures.at(i);
        current.addPicture(imagem.size, imagem.path);
        current.setCount(i, imagem.count);
        if (imagem.mode == Enquadramento::Manual)
            current.setHandFrame(imagem.hand);
        else
            current.setFrameMode(imagem.mode);
    }
    current.selectPicture(0);
    // An own layout's tiles depend on the printer's paper: those it lacks are no tiles to switch
    // off.
    current.allTiles();
    const Sheet sheet = current.sheet();
    for (int i = 0; i < sheet.numbers.size(); ++i)
        if (folha.off.contains(sheet.numbers.at(i)))
            current.toggleTile(i);
}

} // namespace quillon
