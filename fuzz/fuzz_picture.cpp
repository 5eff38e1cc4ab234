// SPDX-License-Identifier: GPL-3.0-or-later
// Any file's bytes as a picture: a picture or a numbered error, never a crash
// or a hang; a loaded picture also decodes for a tile.
#include "pictureloader.h"
#include "runtimeerror.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image plugins are found through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const quillon::Picture picture = quillon::pictureFromData(bytes, QStringLiteral("fuzz"));
        if (picture.isNull() || picture.preview().isNull())
            std::abort(); // a load that "succeeded" without a picture
        picture.image(QSize(64, 48));
    } catch (const quillon::RuntimeError&) {
    }
    return 0;
}
