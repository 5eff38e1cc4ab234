// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace quillon {

/** The numbers of the run-time errors that the program raises. */
enum class ErrorCode : int {
    InvalidCall = 5,
    Overflow = 6,
    TypeMismatch = 13,
    FileNotFound = 53,
    PathFileAccess = 75,
    InvalidPropertyValue = 380,
    InvalidPicture = 481,
    PrinterError = 482,
    NoPicture = 1001,
    PictureChanged = 1002,
};

/** The Portuguese description that goes with an error number. */
QString errorDescription(ErrorCode code);

/**
 * An operation that failed: a platform call or a conversion. It carries the
 * number, the description and, where it helps, a detail (a file name, a
 * printer, the spooler's own message). Caught only where the window
 * dispatches an event and in main().
 */
class RuntimeError : public std::exception {
public:
    explicit RuntimeError(ErrorCode code, QString detail = {});

    ErrorCode code() const { return m_code; }
    int number() const { return static_cast<int>(m_code); }
    QString description() const { return errorDescription(m_code); }
    QString detail() const { return m_detail; }
    /** "Erro N: descrição" plus the detail on a line of its own, if any. */
    QString message() const;

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    ErrorCode m_code;
    QString m_detail;
    std::string m_what;
};

} // namespace quillon
