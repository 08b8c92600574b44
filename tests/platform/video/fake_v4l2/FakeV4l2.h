#pragma once

// The controls of the fake capture device that tests preload (FakeV4l2Device.cpp). The library
// takes over one device file: opening it gives a descriptor the library answers for. Tests find
// these functions with dlsym once the library is loaded.
//
// The device: card "Fake Turntable Camera", inputs "Camera" and "Composite" (the composite one
// interlaced). Formats in this order: Motion JPEG 640x480 and 1280x960, NV12 1920x1080 (a
// format the camera code does not read), YUYV 320x240 and 640x480. Frames:
// - YUYV frame n: columns [0, width/4) red (Y 81, U 90, V 240); the others gray with
//   Y = 16 + (row + n) % 220.
// - Motion JPEG frame n, four bands of width/4 columns: red; green in the top half and blue in
//   the bottom half; white; gray of level 40 + 20 * (n % 10). Frames carry no Huffman tables,
//   as most cameras send them.
// A frame is served only while the test allows one; the device waits otherwise.

#include <cstdint>

extern "C" {

struct FakeV4l2Stats {
    int openDescriptors;
    int mappedBuffers;
    int streaming;
    int input;
    uint32_t pixelFormat;
    uint32_t width;
    uint32_t height;
    long served; // frames handed out since the device was reset
};

// Makes `path` the fake device and sets everything back: present, no frame allowed, controls
// at their defaults, every format offered.
using FakeV4l2ResetFunction = void (*)(const char* path);
// Lets `count` more frames through.
using FakeV4l2AllowFramesFunction = void (*)(long count);
// Unplugs the device: every call but close then fails with ENODEV. Waiting on it reports an
// error when `waitFails`, else a frame (which cannot be taken).
using FakeV4l2VanishFunction = void (*)(int waitFails);
// Leaves out (0) or offers (1) YUYV.
using FakeV4l2OfferYuyvFunction = void (*)(int offer);
// Offers YUYV in one stepwise range instead (1): 160x120 to 800x600, widths in steps of 32,
// heights in steps of 8.
using FakeV4l2StepwiseYuyvFunction = void (*)(int stepwise);
// Serves frame `number` (0-based, counted since streaming began) at half the stream's size.
using FakeV4l2WrongSizeAtFunction = void (*)(long number);
using FakeV4l2StatsFunction = FakeV4l2Stats (*)();
// A control's value as the device holds it.
using FakeV4l2ControlValueFunction = int32_t (*)(uint32_t id);
}
