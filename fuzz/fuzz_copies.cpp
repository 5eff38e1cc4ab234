// SPDX-License-Identifier: GPL-3.0-or-later
// Any copies text, in the C and the Brazilian locale: a count or a numbered
// error, never a crash.
#include "printjob.h"
#include "runtimeerror.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QLocale& locale : {QLocale::c(), QLocale(QStringLiteral("pt_BR"))}) {
        try {
            const std::int16_t copies = quillon::convertCopies(text, locale);
            if (copies < 1)
                std::abort(); // a count the spooler would misread got through
        } catch (const quillon::RuntimeError&) {
        }
    }
    return 0;
}
