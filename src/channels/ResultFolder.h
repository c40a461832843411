#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quillory {

namespace platform {
class StagedFile;
}

// The folder the laboratory's software watches. A file shows there under its final name only
// once it is complete and on disk (see platform::StagedFile). Failures throw quillory::Error
// with the text the log keeps: "Unable to write <name>: <reason>".
class ResultFolder {
public:
    explicit ResultFolder(std::string folder);
    ~ResultFolder();
    ResultFolder(const ResultFolder&) = delete;
    ResultFolder& operator=(const ResultFolder&) = delete;

    // Writes one whole file, replacing any file of that name.
    void writeFile(const std::string& name, std::string_view content);
    // Makes the names of the files written since durable; throws with the reason alone.
    void syncNames() const;
    // Makes the data of the files closed unsynced (Pending::close(false)) durable; throws with the
    // reason alone.
    void syncData() const;

    // A file written in pieces; it appears when commit() succeeds and is removed otherwise.
    class Pending {
    public:
        Pending(const std::string& folder, std::string name);
        ~Pending();
        void write(std::string_view bytes);
        void commit();
        // commit() in steps, for a group under one syncData() (see platform::StagedFile).
        void close(bool syncData);
        void publish();
        const std::string& name() const { return name_; }

    private:
        [[noreturn]] void fail(const std::exception& e) const;
        std::string name_;
        std::unique_ptr<platform::StagedFile> file_;
    };
    std::unique_ptr<Pending> startFile(const std::string& name) const;

    // Temporary files of writers that were killed: removed once a day old.
    void removeLeftovers() const;

private:
    std::string folder_;
};

} // namespace quillory
