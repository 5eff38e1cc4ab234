// SPDX-License-Identifier: GPL-3.0-or-later
#include "printjob.h"

#include "layouts.h"
#include "platform.h"

#include <cmath>
#include <limits>

namespace quillon {

std::int16_t converteCopias(const QString& texto, const QLocale& locale) {
    bool ok = false;
    const double valor = locale.toDouble(texto.trimmed(), &ok);
    if (!ok || std::isnan(valor))
        throw RuntimeError(
            ErrorCode::TypeMismatch,
            QStringLiteral("O número de cópias \u201c%1\u201d não é um número.").arg(texto));
    // The default rounding mode rounds to nearest, ties to even: 2.5 -> 2, 3.5 -> 4.
    const double inteiro = std::nearbyint(valor);
    if (!(inteiro >= std::numeric_limits<std::int16_t>::min() &&
          inteiro <= std::numeric_limits<std::int16_t>::max()))
        throw RuntimeError(
            ErrorCode::Overflow,
            QStringLiteral("O número de cópias \u201c%1\u201d é grande demais.").arg(texto));
    const auto copias = static_cast<std::int16_t>(inteiro);
    if (copias < 1)
        throw RuntimeError(
            ErrorCode::InvalidPropertyValue,
            QStringLiteral("O número de cópias deve ser pelo menos 1 (foi %1).").arg(copias));
    return copias;
}

Sheet imprime(Platform& platform, PrintState& state, const QString& copiasTexto,
             const std::function<Picture()>& picture, const QLocale& locale) {
    state.Copias = converteCopias(copiasTexto, locale);
    if (picture().isNull())
        throw RuntimeError(ErrorCode::NoPicture,
                           QStringLiteral("Carregue uma imagem antes de imprimir."));
    const Tamanho* tamanho = tamanhoPorCodigo(state.Tipo);
    if (!tamanho)
        throw RuntimeError(ErrorCode::InvalidCall,
                           QStringLiteral("Tamanho desconhecido: %1.").arg(state.Tipo));
    const Sheet sheet = montaFolha(*tamanho, platform.outputGeometry());
    platform.setCopies(state.Copias);
    platform.setPaperSize(PaperSizeA4);
    platform.setPaper(sheet.paper);
    platform.print();
    ImprimeFolha(sheet, platform, state.walker, picture);
    return sheet;
}

} // namespace quillon
