// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame.h"
#include "ownlayout.h"

#include <QDateTime>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

#include <optional>

namespace quillon {

class CurrentSheet;

/** One picture of a sheet kept in a file, and how to tell that it has changed since. */
struct FolhaImagem {
    QString path;       ///< absolute once read
    QSize size;         ///< upright pixels when the sheet was saved
    qint64 bytes = 0;   ///< the file's size then
    QDateTime modified; ///< the file's modification time then, to the millisecond
    Enquadramento mode = Enquadramento::Esticar;
    QRectF hand;   ///< a frame by hand, in upright picture pixels; empty for the other modes
    int count = 0; ///< its number of tiles; 0 for an equal share
    bool operator==(const FolhaImagem&) const = default;
};

/**
 * A sheet as a shop keeps it to print again: the layout (a table's by its
 * name, or an own layout's numbers), the pictures in order with their
 * frames and numbers of tiles, the mirror, the tiles switched off and the
 * cut marks. A face frame keeps only its mode: the face is looked for again.
 */
struct FolhaSalva {
    QString layout; ///< the table's layout; empty for an own one
    std::optional<TamanhoProprio> proprio;
    QVector<FolhaImagem> pictures;
    bool mirror = true;
    bool cutMarks = false;
    QVector<int> off; ///< the tiles switched off, by their numbers in reading order, ascending
    QString documento;   ///< the document whose photos these are; empty for none
    bool nivelar = true; ///< a document's eyes levelled
    Fundo fundo = Fundo::Manter;
    bool operator==(const FolhaSalva& o) const {
        return layout == o.layout && pictures == o.pictures && mirror == o.mirror &&
               documento == o.documento && nivelar == o.nivelar && fundo == o.fundo &&
               cutMarks == o.cutMarks && off == o.off &&
               proprio.has_value() == o.proprio.has_value() &&
               (!proprio || codificaTamanho(*proprio) == codificaTamanho(*o.proprio));
    }
};

/** At most this many pictures on a sheet, and tiles for each: a shop's order of a thousand. */
inline constexpr int MaxPicturesInFile = 1000;
inline constexpr int MaxCountInFile = 1000;

/**
 * The sheet `current` as it would be kept; each picture's file size and
 * time are read now, from its file.
 */
FolhaSalva folhaDe(const CurrentSheet& current);

/** `imagem` as read from the file `path`: its path, size and time now. */
FolhaImagem imagemDoArquivo(FolhaImagem imagem, const QString& path);

/**
 * Writes `folha` to `file` as JSON, beside it first and then renamed into
 * place. Pictures in the file's folder or below are written relative to it,
 * so that the folder can be moved; others by their absolute path.
 */
void gravaFolha(const FolhaSalva& folha, const QString& file);

/**
 * Reads a sheet file. Relative paths are taken from the file's folder. A
 * file that is no such sheet (not JSON, a field of the wrong type or out of
 * bounds, an unknown version or layout) raises a RuntimeError saying what
 * is wrong, naming the file.
 */
FolhaSalva leFolha(const QString& file);

/**
 * Why picture `imagem` cannot be printed as it was saved: missing, or
 * changed (another size or time; another pixel size when `read` is given,
 * the size it was read at). Empty when it is as it was.
 */
QString problemaDaImagem(const FolhaImagem& imagem, QSize read = {});

/**
 * Makes `current` the sheet `folha`: its layout, mirror, cut marks, pictures
 * (each of its saved size) with their frames and counts, and the tiles
 * switched off that its sheet has (laid on the printer `current` already
 * has). A face frame is left waiting for the face.
 */
void aplicaFolha(const FolhaSalva& folha, CurrentSheet& current);

} // namespace quillon
