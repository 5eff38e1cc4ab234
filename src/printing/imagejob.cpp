// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagejob.h"

#include "imagefile.h"
#include "platform.h"
#include "printjob.h"

namespace quillon {

QStringList salvaComoImagem(Platform& platform, CurrentSheet current,
                            const std::function<Picture(int)>& picture, const QString& path,
                            int dpi) {
    if (!imageFileFormat(path))
        throw RuntimeError(
            ErrorCode::InvalidPropertyValue,
            QStringLiteral("%1: o nome deve terminar em .jpg, .png ou .tif.").arg(path));
    if (dpi < MinImageDpi || dpi > MaxImageDpi)
        throw RuntimeError(ErrorCode::InvalidPropertyValue,
                           QStringLiteral("A resolução deve ser de %1 a %2 dpi (foi %3).")
                               .arg(MinImageDpi)
                               .arg(MaxImageDpi)
                               .arg(dpi));
    // A file's page, as --pdf writes it: the lab's printer is not ours to ask.
    current.setGeometry(QString(), wholePageA4());
    // One file a sheet: "folha-1.jpg", "folha-2.jpg", ... when there are several.
    const QVector<Sheet> folhas = current.sheets();
    QStringList files;
    for (int f = 0; f < folhas.size(); ++f) {
        const Sheet& sheet = folhas.at(f);
        const QString file = sheetImagePath(path, f + 1, int(folhas.size()));
        platform.setImageOutput(file, dpi, sheet.papel);
        PrintState state;
        try {
            imprime(platform, state, QStringLiteral("1"), QVector<Sheet>{sheet}, picture);
        } catch (const RuntimeError&) {
            // Refused before it began: the file asked for is not the next print job's.
            platform.killDoc();
            throw;
        }
        files << file;
    }
    return files;
}

} // namespace quillon
