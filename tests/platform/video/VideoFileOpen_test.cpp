/*
 * Checks that video files are opened by their extension alone. VideoDemuxerFor maps a file name to
 * an FFmpeg demuxer name, and OpenVideoFile, ReadAviInfo, ReadMjpegFrames and VideoPlayer::Open
 * must refuse a list file that only looks like a clip. OpenWatch reads the kernel's inotify events
 * to show that the real clip such a list names is never touched. The other tests cover a good
 * clip, a colon in the name, a clip under another format's extension, a folder, and refusals whose
 * message names the file and the reason.
 */
#include "platform/video/VideoFileOpen.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/video/MjpegAvi.h"
#include "platform/video/VideoPlayer.h"
#include "tests/platform/video/VideoTestClips.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

struct DemuxerCase {
    const char* file;
    const char* demuxer;
};

class VideoDemuxerFor : public ::testing::TestWithParam<DemuxerCase> {};

TEST_P(VideoDemuxerFor, TheExtensionAloneNamesTheDemuxer)
{
    // The match ignores case and looks only at the last extension, so h.avi.txt and a bare avi map
    // to the empty string.
    EXPECT_EQ(platform::VideoDemuxerFor(GetParam().file), GetParam().demuxer);
}

INSTANTIATE_TEST_SUITE_P(Table, VideoDemuxerFor,
                         ::testing::Values(DemuxerCase{"a.avi", "avi"}, DemuxerCase{"b.AVI", "avi"},
                                           DemuxerCase{"c/d.wmv", "asf"},
                                           DemuxerCase{"e.mpg", "mpeg"},
                                           DemuxerCase{"f.Mov", "mov"}, DemuxerCase{"g.mkv", ""},
                                           DemuxerCase{"h.avi.txt", ""}, DemuxerCase{"avi", ""},
                                           DemuxerCase{"i.ffconcat", ""}));

// Counts the times a file is opened, from the kernel's own record.
class OpenWatch {
public:
    // The watch starts when the object is built, so earlier writes are not counted. IN_ACCESS also
    // catches reads.
    explicit OpenWatch(const fs::path& file)
        : m_descriptor(inotify_init1(IN_NONBLOCK)),
          m_watch(inotify_add_watch(m_descriptor, file.c_str(), IN_OPEN | IN_ACCESS))
    {
        EXPECT_GE(m_watch, 0);
    }
    ~OpenWatch() { close(m_descriptor); }
    int Events() const
    {
        alignas(inotify_event) char buffer[4096];
        int events = 0;
        // Reads until the non-blocking descriptor has nothing left. Each record is a header
        // followed by len bytes of name, so p steps over both.
        for (ssize_t n; (n = read(m_descriptor, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;
                 p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                ++events;
        return events;
    }

private:
    int m_descriptor;
    int m_watch;
};

struct DisguiseCase {
    const char* name;
    const char* file;
    const char* text; // the disguised file; names the real clip "secret.avi"
};

class DisguisedFile : public ::testing::TestWithParam<DisguiseCase> {};

// A playlist or concatenation list named like a clip would, probed, make FFmpeg open the file
// it names (or any URL). Opened by its extension it is simply not a clip.
TEST_P(DisguisedFile, IsRefusedAndTheFileItNamesIsNeverOpened)
{
    TempDir temp;
    videotest::WriteNumberedClip(temp / "secret.avi", 3, 32, 16);
    WriteFileBytes(temp / GetParam().file, GetParam().text);
    // Created after both files are written, so only the checks below can produce events.
    const OpenWatch watch(temp / "secret.avi");
    const fs::path disguised = temp / GetParam().file;

    const Result<platform::OpenedVideoFile> opened = platform::OpenVideoFile(disguised);
    EXPECT_FALSE(opened.status.ok);
    EXPECT_NE(opened.status.message.find(disguised.string()), std::string::npos)
        << opened.status.message;
    EXPECT_FALSE(platform::ReadAviInfo(disguised).status.ok);
    EXPECT_FALSE(platform::ReadMjpegFrames(disguised).status.ok);
    platform::VideoPlayer player;
    EXPECT_FALSE(player.Open(disguised).ok);
    // Zero means no call opened the clip or read from it.
    EXPECT_EQ(watch.Events(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisguisedFile,
    ::testing::Values(
        DisguiseCase{"Concat", "list.avi", "ffconcat version 1.0\nfile 'secret.avi'\n"},
        DisguiseCase{"ConcatAsWmv", "list.wmv", "ffconcat version 1.0\nfile 'secret.avi'\n"},
        DisguiseCase{"Playlist", "play.avi",
                     "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nsecret.avi\n#EXT-X-ENDLIST\n"},
        DisguiseCase{"PlaylistAsMov", "play.mov",
                     "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nsecret.avi\n"}),
    [](const ::testing::TestParamInfo<DisguiseCase>& param) {
        return std::string(param.param.name);
    });

TEST(OpenVideoFile, AClipOpensWithItsVideoStream)
{
    TempDir temp;
    videotest::WriteNumberedClip(temp / "clip.avi", 3, 32, 16);
    const Result<platform::OpenedVideoFile> opened = platform::OpenVideoFile(temp / "clip.avi");
    ASSERT_TRUE(opened.status.ok) << opened.status.message;
    // A successful open hands back the FFmpeg input and the index of its video stream.
    EXPECT_NE(opened.value.input, nullptr);
    EXPECT_EQ(opened.value.videoStream, 0);
}

// A name with a colon is a file, never a protocol prefix.
TEST(OpenVideoFile, ANameWithAColonIsAFile)
{
    TempDir temp;
    videotest::WriteNumberedClip(temp / "take:2.avi", 2, 32, 16);
    const fs::path previous = fs::current_path();
    // The relative name has no directory part, so the colon sits where a protocol prefix would.
    // The working directory is restored before the checks so later tests run where they expect.
    fs::current_path(temp.Path());
    const Result<platform::OpenedVideoFile> opened = platform::OpenVideoFile("take:2.avi");
    fs::current_path(previous);
    EXPECT_TRUE(opened.status.ok) << opened.status.message;
}

// Another format under a clip's extension is not probed into what it really is.
TEST(OpenVideoFile, AClipUnderAnotherFormatsExtensionIsRefused)
{
    TempDir temp;
    videotest::WriteNumberedClip(temp / "clip.avi", 3, 32, 16);
    // The same AVI bytes under .wmv and .mov go to the asf and mov demuxers, which must reject
    // them.
    fs::copy_file(temp / "clip.avi", temp / "clip.wmv");
    fs::copy_file(temp / "clip.avi", temp / "clip.mov");
    EXPECT_FALSE(platform::OpenVideoFile(temp / "clip.wmv").status.ok);
    EXPECT_FALSE(platform::OpenVideoFile(temp / "clip.mov").status.ok);
}

struct RefusalCase {
    const char* name;
    const char* file;
    const char* content; // null: no such file
    const char* messagePart;
};

class OpenVideoFileRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(OpenVideoFileRefusal, FailsNamingTheFileAndWhy)
{
    TempDir temp;
    const fs::path file = temp / GetParam().file;
    // A null content means no file is written, for the Missing case.
    if (GetParam().content != nullptr)
        WriteFileBytes(file, GetParam().content);
    const Result<platform::OpenedVideoFile> opened = platform::OpenVideoFile(file);
    EXPECT_FALSE(opened.status.ok);
    EXPECT_EQ(opened.value.input, nullptr);
    EXPECT_NE(opened.status.message.find(file.string()), std::string::npos)
        << opened.status.message;
    // Besides the path, the message must say why: the file is missing or empty, the extension is
    // not supported, or the demuxer failed.
    EXPECT_NE(opened.status.message.find(GetParam().messagePart), std::string::npos)
        << opened.status.message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenVideoFileRefusal,
    ::testing::Values(RefusalCase{"Missing", "none.avi", nullptr, "no such file"},
                      RefusalCase{"Empty", "empty.avi", "", "empty"},
                      RefusalCase{"OtherExtension", "clip.mkv", "data", "only .avi, .wmv"},
                      RefusalCase{"NoExtension", "clip", "data", "only .avi, .wmv"},
                      RefusalCase{"Garbage", "junk.avi", "RIFF but nothing else", "avi"},
                      RefusalCase{"GarbageWmv", "junk.wmv", "not asf at all", "asf"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) {
        return std::string(param.param.name);
    });

TEST(OpenVideoFile, AFolderIsRefused)
{
    TempDir temp;
    // A directory with a clip's extension is refused too.
    fs::create_directories(temp / "folder.avi");
    EXPECT_FALSE(platform::OpenVideoFile(temp / "folder.avi").status.ok);
}

} // namespace
