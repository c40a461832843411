#pragma once

#include <QString>
#include <string>

namespace quillory::setup {

// A stored setting shown in an edit. The stored bytes come back unchanged as long as the edit
// shows what it was given, so a path that is not valid in the local encoding survives an Apply
// byte for byte; an edited text is encoded as file names are.
class StoredText {
public:
    StoredText() = default;
    explicit StoredText(std::string bytes);

    const QString& shown() const { return shown_; }
    std::string bytesFor(const QString& text) const;

private:
    std::string bytes_;
    QString shown_;
};

} // namespace quillory::setup
