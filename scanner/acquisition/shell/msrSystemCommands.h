#pragma once

namespace common {
class MessageSink;
}

namespace scanner {

struct ScanResults;

// The answer the main window gives to the window system's command to close it.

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
CloseAnswer AskToCloseScanner(const ScanResults& results, common::MessageSink& messages);

} // namespace scanner
