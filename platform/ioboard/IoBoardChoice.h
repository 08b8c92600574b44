#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Status.h"
#include "platform/ioboard/IoBoard.h"

namespace platform {

// The scanner runs its rig without hardware (the simulated board and the simulated parallel
// port) when it is started with this option or with this environment variable set to anything
// but "" or "0".
inline constexpr const char* kSimulatedRigOption = "--simulated-rig";
inline constexpr const char* kSimulatedRigVariable = "PELMORA_SIMULATED_RIG";

// The USB ids of the I/O board, as "VVVV:PPPP" in hexadecimal ("0DE7:01A5"); without it the
// scanner looks for kDefaultBoardVendorId:kDefaultBoardProductId.
inline constexpr const char* kBoardIdVariable = "PELMORA_IOBOARD_ID";

// True when `arguments` (the program's arguments after its name) hold kSimulatedRigOption, or
// `variableValue` (the value of kSimulatedRigVariable, null when unset) asks for simulation.
bool SimulatedRigRequested(const std::vector<std::string>& arguments, const char* variableValue);

// Reads "VVVV:PPPP" (hexadecimal, 1 to 4 digits each) into `vendor` and `product` (out).
// Fails with a sentence naming the variable for any other text; the outputs are then unchanged.
common::Status ParseBoardId(std::string_view text, uint16_t& vendor, uint16_t& product);

// The board the scanner talks to: the simulated board when `simulated`, else the hidraw board
// with the ids from `boardIdValue` (the value of kBoardIdVariable, null when unset). A malformed
// id keeps the default ids and adds a sentence to `warnings` (may be null).
std::unique_ptr<IoBoard> CreateIoBoard(bool simulated, const char* boardIdValue,
                                       common::Warnings* warnings = nullptr);

} // namespace platform
