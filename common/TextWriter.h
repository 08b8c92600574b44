#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/AtomicFile.h"
#include "common/Status.h"

namespace common {

// Writes a text file: CR LF line ends, no byte-order mark, numbers in the suite's locale-free
// forms. The text is buffered and goes to an AtomicFile, so the target is replaced only by
// Commit() after every write, the flush and the close succeeded; the first failure is kept
// and reported there.
class TextWriter {
public:
    Status Open(const std::filesystem::path& target);

    TextWriter& Put(std::string_view text);
    TextWriter& Put(char c);
    TextWriter& Int(int64_t value);
    TextWriter& General8(double value);
    TextWriter& General15(double value);
    TextWriter& Scientific23(double value);
    TextWriter& EndLine();

    // Writes what is buffered and replaces the target; reports the first failure of any step.
    Status Commit();

    // Drops everything written and leaves the target as it was.
    void Discard();

    const std::filesystem::path& Target() const { return m_file.Target(); }

private:
    // Hands what is buffered to the file.
    void Flush();
    void FlushIfFull();

    AtomicFile m_file;
    std::string m_buffer;
};

} // namespace common
