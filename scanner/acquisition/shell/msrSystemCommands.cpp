/*
 * Turns the close prompts into one CloseAnswer. It asks about unsaved data or asks for a plain
 * confirmation, depending on the scan results.
 */
#include "scanner/acquisition/shell/msrSystemCommands.h"

#include "common/MessageSink.h"
#include "scanner/acquisition/msrScannerState.h"

using namespace common;

namespace scanner {

CloseAnswer AskToCloseScanner(const ScanResults& results, MessageSink& messages)
{
    const bool unsavedScan = UnsavedScanResult(results);
    if (unsavedScan || UnsavedTextureResult(results)) {
        switch (messages.AskYesNoCancel("Unsaved Scan Data Present. Save Scan Data?")) {
        case MessageAnswer::Yes:
            // When both results are unsaved, the scan is saved first and the texture is asked
            // about on the next close.
            return unsavedScan ? CloseAnswer::SaveScan : CloseAnswer::SaveTexture;
        case MessageAnswer::No:
            return CloseAnswer::Close;
        case MessageAnswer::Cancel:
            return CloseAnswer::Stay;
        }
        // Any answer outside the three listed keeps the window open.
        return CloseAnswer::Stay;
    }
    return messages.AskYesNo(" Close Harbelt Pelmora 3D Scanner?") == MessageAnswer::Yes
               ? CloseAnswer::Close
               : CloseAnswer::Stay;
}

} // namespace scanner
