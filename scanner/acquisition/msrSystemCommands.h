#pragma once

namespace common {
class MessageSink;
}

namespace scanner {

struct ScannerState;

// The answers the main window gives to the window system's commands: closing the window and
// starting the screen saver.

// What the window does after the close prompts.
enum class CloseAnswer {
    Close,       // close the window (the frame store is offered for clearing first)
    Stay,        // keep it open
    SaveScan,    // save the scan result first; the window stays open
    SaveTexture, // save the texture result first; the window stays open
};

// The close prompts. With a result that waits to be saved: "Unsaved Scan Data Present. Save Scan
// Data?" (Yes, No, Cancel); Yes saves the scan when it is the unsaved one, else the texture, and
// keeps the window open, so the next close asks again while anything is still unsaved; No closes;
// Cancel stays. Without one: " Close Harbelt Pelmora 3D Scanner?" (Yes, No).
CloseAnswer AskToCloseScanner(const ScannerState& state, common::MessageSink& messages);

// The screen saver may not start while a session stores frames: true when the request is to be
// refused.
bool RefuseScreenSaver(const ScannerState& state);

} // namespace scanner
