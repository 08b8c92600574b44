/*
 * Checks the exact bytes the raw scan writers leave on disk, and the wording of the
 * incomplete-scan message. Each test fills a RawScanHeaderFields, writes the header and any points
 * through one TextWriter, commits, then compares the whole file read back.
 */
#include "common/RawScanFormat.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace common;

namespace {

TEST(RawScanFormat, WritesTheHeaderAndDataLinesByteForByte)
{
    TempDir dir;
    TextWriter out;
    ASSERT_TRUE(out.Open(dir / "slm").ok);
    RawScanHeaderFields header;
    header.ImageHeight = 480;
    header.ImageWidth = 640;
    header.CameraAngle = 30;
    header.CenterMark = 320;
    header.FrameCount = 360;
    header.PointCount = 2;
    header.SourceName = "Unknown Video Device";
    WriteRawScanHeader(out, header);
    // The real is written as given, 312.45679, and a whole number such as 87 gets no decimal
    // point.
    WriteRawScanPoint(out, 312.45679, 17, 4);
    WriteRawScanPoint(out, 87, 18, 4);
    ASSERT_TRUE(out.Commit().ok);
    EXPECT_EQ(ReadFileBytes(dir / "slm"),
              "2 480 640 0 30 320 360 2 Unknown Video Device\r\n312.45679 17 4\r\n87 18 4\r\n");
}

TEST(RawScanFormat, AnEmptyNameLeavesTheHeaderEndingInABlank)
{
    TempDir dir;
    TextWriter out;
    ASSERT_TRUE(out.Open(dir / "slm").ok);
    // PointCount and SourceName are left unset here, so the header shows 0 points and an empty
    // name.
    RawScanHeaderFields header;
    header.ImageHeight = 640;
    header.ImageWidth = 480;
    header.CameraAngle = 1;
    header.CenterMark = 240;
    header.FrameCount = 100;
    WriteRawScanHeader(out, header);
    ASSERT_TRUE(out.Commit().ok);
    // The blank before the name is still written, so the line ends in "0 " before the CRLF.
    EXPECT_EQ(ReadFileBytes(dir / "slm"), "2 640 480 0 1 240 100 0 \r\n");
}

TEST(IncompleteScanText, NamesThePointsReadAndDeclared)
{
    EXPECT_EQ(IncompleteScanText(1234, 5000), "Scan File Incomplete: 1234 of 5000 Points Read");
}

} // namespace
