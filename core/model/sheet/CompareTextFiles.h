#pragma once

#include "core/types/TextCodec.h"

#include <QString>

#include <stdexcept>

namespace kovira {

class TextFileError : public std::runtime_error {
public:
    explicit TextFileError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// 1 when both files have the same number of lines and each line equals the line of the
// same number in the other, without regard to case; else -1. Lines end with LF or CRLF; a
// last line break does not start another line (so one extra empty line does count).
// A missing or unreadable file throws TextFileError.
int CompareTextFiles(const QString &fileName1, const QString &fileName2, Codepage codepage = Codepage::Utf8);

} // namespace kovira
