#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace common {

// The one place where Qt strings meet the standard ones. Paths are UTF-8 on Linux.
inline QString ToQString(const std::string& text)
{
    return QString::fromStdString(text);
}

inline std::string ToStdString(const QString& text)
{
    return text.toStdString();
}

inline std::filesystem::path ToPath(const QString& text)
{
    return std::filesystem::path(text.toStdString());
}

inline QString PathToQString(const std::filesystem::path& path)
{
    return QString::fromStdString(path.generic_string());
}

} // namespace common
