/*
 * Keeps a setting's raw bytes beside their file-name decoding and returns the raw bytes while the
 * text is unchanged.
 */
#include "setup/StoredText.h"

#include <QFile>

namespace quillory::setup {

StoredText::StoredText(std::string bytes)
    : bytes_(std::move(bytes)), shown_(QFile::decodeName(QByteArray::fromStdString(bytes_))) {}

std::string StoredText::bytesFor(const QString& text) const {
    if (text == shown_)
        return bytes_;
    return QFile::encodeName(text).toStdString();
}

} // namespace quillory::setup
