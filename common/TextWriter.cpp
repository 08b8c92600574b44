#include "common/TextWriter.h"

#include "common/NumberFormat.h"

namespace common {

namespace {
// Large enough that write() calls cost little next to formatting, small enough to stay in cache.
constexpr std::size_t kFlushSize = 256 * 1024;
} // namespace

Status TextWriter::Open(const std::filesystem::path& target)
{
    m_buffer.clear();
    m_buffer.reserve(kFlushSize + 256);
    return m_file.Open(target);
}

void TextWriter::Flush()
{
    if (!m_buffer.empty()) {
        m_file.Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
}

void TextWriter::FlushIfFull()
{
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

TextWriter& TextWriter::Put(std::string_view text)
{
    if (m_buffer.size() + text.size() >= kFlushSize)
        Flush();
    // A large piece (the exports hand over megabytes of formatted text at once) goes to the file
    // as it is: copying it into the buffer first would cost as much again.
    if (text.size() >= kFlushSize)
        m_file.Write(text.data(), text.size());
    else
        m_buffer.append(text);
    return *this;
}

TextWriter& TextWriter::Put(char c)
{
    m_buffer.push_back(c);
    FlushIfFull();
    return *this;
}

TextWriter& TextWriter::Int(int64_t value)
{
    char buf[kMaxNumberText];
    return Put(std::string_view(buf, FormatIntTo(buf, value)));
}

TextWriter& TextWriter::General8(double value)
{
    char buf[kMaxNumberText];
    return Put(std::string_view(buf, FormatGeneral8To(buf, value)));
}

TextWriter& TextWriter::General15(double value)
{
    char buf[kMaxNumberText];
    return Put(std::string_view(buf, FormatGeneral15To(buf, value)));
}

TextWriter& TextWriter::Scientific23(double value)
{
    char buf[kMaxNumberText];
    return Put(std::string_view(buf, FormatScientific23To(buf, value)));
}

TextWriter& TextWriter::EndLine()
{
    return Put("\r\n");
}

Status TextWriter::Commit()
{
    Flush();
    return m_file.Commit();
}

void TextWriter::Discard()
{
    m_buffer.clear();
    m_file.Discard();
}

} // namespace common
