// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts.h"

namespace quillon {

const Tamanho* tamanhoPorCodigo(std::uint8_t codigo) {
    for (const auto& t : Tamanhos)
        if (t.codigo == codigo)
            return &t;
    return nullptr;
}

const Tamanho* tamanhoPorNome(QStringView nome) {
    for (const auto& t : Tamanhos)
        if (t.nome() == nome) // QStringView == compares code unit by code unit
            return &t;
    return nullptr;
}

} // namespace quillon
