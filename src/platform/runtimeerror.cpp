// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtimeerror.h"

namespace quillon {

namespace {

// Pairs each error code with its Portuguese description; errorDescription searches the table
// below.
struct ErrorText {
    ErrorCode code;
    const char* description;
};

// clang-format off
constexpr ErrorText errorTexts[] = {
    {ErrorCode::InvalidCall,          "Chamada de procedimento ou argumento inválido"},
    {ErrorCode::Overflow,             "Estouro"},
    {ErrorCode::TypeMismatch,         "Tipos incompatíveis"},
    {ErrorCode::FileNotFound,         "Arquivo não encontrado"},
    {ErrorCode::PathFileAccess,       "Erro de acesso a caminho/arquivo"},
    {ErrorCode::InvalidPropertyValue, "Valor de propriedade inválido"},
    {ErrorCode::InvalidPicture,       "Imagem inválida"},
    {ErrorCode::PrinterError,         "Erro de impressora"},
    {ErrorCode::NoPicture,            "Nenhuma imagem carregada"},
    {ErrorCode::PictureChanged,       "Imagem alterada"},
};
// clang-format on

} // namespace

QString errorDescription(ErrorCode code) {
    for (const auto& e : errorTexts)
        if (e.code == code)
            return QString::fromUtf8(e.description);
    // A code missing from the table gets this generic text rather than an empty string.
    return QStringLiteral("Erro desconhecido");
}

// The m_what initializer calls message() after m_code and m_detail are set, since members
// initialize in declaration order; what() returns a pointer into this cached copy.
RuntimeError::RuntimeError(ErrorCode code, QString detail)
    : m_code(code), m_detail(std::move(detail)), m_what(message().toStdString()) {
}

QString RuntimeError::message() const {
    // Example: ErrorCode::Overflow with no detail gives "Erro 6: Estouro".
    QString text = QStringLiteral("Erro %1: %2").arg(number()).arg(description());
    if (!m_detail.isEmpty())
        text += QLatin1Char('\n') + m_detail;
    return text;
}

} // namespace quillon
