// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sheetdocument.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quillon {

class Picture;
class Platform;

/** At most this many pictures on a sheet, and tiles for each: a shop's order of a thousand. */
inline constexpr int MaxPicturesInFile = 1000;
inline constexpr int MaxCountInFile = 1000;
/** The face chosen in a picture is one of at most this many (a crowd's photo). */
inline constexpr int MaxFacesInFile = 1000;

/**
 * The picture file at `path` as it is now: its size, its content's hash and
 * its time. Throws FileNotFound when it cannot be read.
 */
PictureFile identifyFile(const QString& path);

/**
 * Writes `document` to `file` as JSON, beside it first and then renamed into
 * place: the sheet as a shop keeps it to print again. Every picture is
 * written with its file as it is now (`loaded`, by index, are the pictures
 * as they were read: a file changed since is refused, not kept as it is
 * now). Pictures in the file's folder or below are written relative to it,
 * so that the folder can be moved; others by their absolute path. Whatever
 * readSheetFile() would refuse is refused here, before anything is written.
 */
void writeSheetFile(const SheetDocument& document, const QVector<Picture>& loaded,
                    const QString& file);

/**
 * Reads a sheet file into the document it keeps, each picture with its
 * file as it was saved. Relative paths are taken from the file's folder. A
 * file that is no such sheet (not JSON, a field of the wrong type or out of
 * bounds, an unknown version or layout) raises a RuntimeError saying what
 * is wrong, naming the file.
 */
SheetDocument readSheetFile(const QString& file);

/**
 * Why picture `picture` of a saved sheet cannot be printed as it was saved:
 * gone, or changed (another size or content; another pixel size when
 * `read` is given, the size it was read at). Its time is only a hint: a
 * file of the same size and time is not read again; one with another time
 * is known by its content. Empty when it is as it was.
 */
QString pictureProblem(const SheetPicture& picture, QSize read = {});

/**
 * Throws the error of pictureProblem(), if any: FileNotFound for a picture
 * gone, PictureChanged for one that changed.
 */
void checkPicture(const SheetPicture& picture, QSize read = {});

/**
 * A saved sheet opened in the window: its document with the pictures that
 * are as they were saved, those pictures read, and each one gone or
 * changed named in `problems` (and left out).
 */
struct OpenedSheet {
    SheetDocument document;
    QVector<Picture> pictures;
    QStringList problems;
};
/** Reads `file` and its pictures. Throws as readSheetFile() does. */
OpenedSheet openSheet(Platform& platform, const QString& file);

} // namespace quillon
