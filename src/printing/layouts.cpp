// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts.h"

namespace quillon {

const Tamanho* layoutByCode(std::uint8_t code) {
    for (const auto& t : Tamanhos)
        if (t.code == code)
            return &t;
    return nullptr;
}

const Tamanho* layoutByName(QStringView name) {
    for (const auto& t : Tamanhos)
        if (t.name() == name) // QStringView == compares code unit by code unit
            return &t;
    return nullptr;
}

} // namespace quillon
