/*
 * Loads and saves the five colour entities of a ColorSettingsRecord as six reals a line, turning
 * open, parse and write failures into message-box statuses. Reading fills a copy, so the caller's
 * record is replaced only once every value has been read. Writing skips the values when Open
 * fails, and otherwise lets the writer's Commit result decide the outcome.
 */
#include "common/ColorSettingsFile.h"

#include "common/TextReader.h"
#include "common/TextWriter.h"

namespace common {

namespace {

constexpr const char* kLoadFailed = "Could Not Load Color Settings";
constexpr const char* kSaveFailed = "Could Not Save Color Settings";

} // namespace

Status SettingsOpenFailure(const std::filesystem::path& file, Status opened)
{
    // A missing folder fails every settings file alike; saying so beats one "No such file"
    // per file.
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    // The error_code form keeps exists from throwing. An empty parent (a bare file name) skips the
    // folder check and keeps the reader's own status.
    if (!folder.empty() && !std::filesystem::exists(folder, ec))
        return Status::Fail("Cannot open " + file.string() + ": the settings folder " +
                            folder.string() + " is missing.");
    return opened;
}

bool BackgroundGradientRemoved(const std::optional<bool>& box, const ColorSettingsRecord& colors)
{
    // A set box wins. When it is unset, any nonzero Option means removed, so Option 1.0 gives true
    // and 0.0 gives false.
    return box.value_or(colors.Background.Option != 0.0);
}

std::filesystem::path ColorSettingsPath(const std::string& dataRoot)
{
    // Plain concatenation, so the root must already end in '/': "/data/" gives
    // "/data/settings/cs".
    return std::filesystem::path(dataRoot + "settings/cs");
}

BoxStatus ReadColorSettingsFile(const std::filesystem::path& file, ColorSettingsRecord& colors,
                                MessageIcon icon)
{
    TextReader in;
    if (Status opened = in.Open(file); !opened.ok)
        return BoxStatus::Fail(kLoadFailed, icon, SettingsOpenFailure(file, std::move(opened)));
    // Read into a copy, so a damaged file never leaves half its values behind.
    ColorSettingsRecord loaded = colors;
    try {
        for (ColorEntity* e : loaded.All()) {
            // Six reals an entity, in the order Red, Green, Blue, Alpha, Level, Option; ReadLn
            // then moves on to the next entity's line.
            for (double* v : {&e->Red, &e->Green, &e->Blue, &e->Alpha, &e->Level, &e->Option})
                *v = in.ReadReal();
            in.ReadLn();
        }
    } catch (const TextReadError& e) {
        return BoxStatus::Fail(std::string(kLoadFailed) + ". " + e.what(), icon,
                               Status::Fail(e.what()));
    }
    colors = loaded;
    return BoxStatus::Ok();
}

BoxStatus WriteColorSettingsFile(const std::filesystem::path& file,
                                 const ColorSettingsRecord& colors, MessageIcon icon)
{
    TextWriter out;
    Status written = out.Open(file);
    if (written.ok) {
        for (const ColorEntity* e : colors.All()) {
            out.Scientific23(e->Red).Put(' ').Scientific23(e->Green);
            out.Put(' ').Scientific23(e->Blue).Put(' ');
            out.Scientific23(e->Alpha).Put(' ').Scientific23(e->Level);
            out.Put(' ').Scientific23(e->Option).EndLine();
        }
        written = out.Commit();
    }
    if (!written.ok)
        return BoxStatus::Fail(kSaveFailed, icon, std::move(written));
    return BoxStatus::Ok();
}

} // namespace common
