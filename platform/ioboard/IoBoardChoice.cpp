/*
 * Decides which board the scanner talks to from the program's arguments and environment values.
 * ParseId reads one hexadecimal half, ParseBoardId splits the pair at its colon, and CreateIoBoard
 * keeps the default ids when the pair is malformed.
 */
#include "platform/ioboard/IoBoardChoice.h"

#include <algorithm>
#include <charconv>

#include "platform/ioboard/HidrawIoBoard.h"
#include "platform/ioboard/SimulatedIoBoard.h"

using namespace common;

namespace platform {

namespace {

constexpr std::size_t kMaxIdDigits = 4;

bool ParseId(std::string_view text, uint16_t& value)
{
    // Four digits at most keep the value within 16 bits, so the cast below never truncates.
    if (text.empty() || text.size() > kMaxIdDigits)
        return false;
    unsigned parsed = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed, 16);
    // Requiring ptr to reach the end rejects trailing text: "0x12" stops at the x and fails.
    if (ec != std::errc() || ptr != end)
        return false;
    value = static_cast<uint16_t>(parsed);
    return true;
}

} // namespace

bool SimulatedRigRequested(const std::vector<std::string>& arguments, const char* variableValue)
{
    if (std::find(arguments.begin(), arguments.end(), kSimulatedRigOption) != arguments.end())
        return true;
    // Any other value asks for simulation, so "no" does too.
    return variableValue != nullptr && std::string_view(variableValue) != "" &&
           std::string_view(variableValue) != "0";
}

Status ParseBoardId(std::string_view text, uint16_t& vendor, uint16_t& product)
{
    const std::size_t colon = text.find(':');
    uint16_t v = 0;
    uint16_t p = 0;
    // Only the first colon splits, so "1:2:3" fails because its product half "2:3" is not
    // hexadecimal.
    if (colon == std::string_view::npos || !ParseId(text.substr(0, colon), v) ||
        !ParseId(text.substr(colon + 1), p))
        return Status::Fail(std::string(kBoardIdVariable) +
                            " must read VVVV:PPPP in hexadecimal, not \"" + std::string(text) +
                            "\".");
    vendor = v;
    product = p;
    return Status::Ok();
}

std::unique_ptr<IoBoard> CreateIoBoard(bool simulated, const char* boardIdValue, Warnings* warnings)
{
    if (simulated)
        return std::make_unique<SimulatedIoBoard>();
    HidrawIoBoardOptions options;
    if (boardIdValue != nullptr) {
        // A failed parse has left the default ids in options, so the board is still created;
        // without a warnings list the sentence is dropped.
        if (Status parsed = ParseBoardId(boardIdValue, options.vendorId, options.productId);
            !parsed.ok && warnings != nullptr)
            warnings->push_back(parsed.message);
    }
    return std::make_unique<HidrawIoBoard>(options);
}

} // namespace platform
