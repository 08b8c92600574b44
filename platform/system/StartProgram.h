#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include "common/Status.h"

namespace platform {

// Starts `program` (an absolute path, not looked up in PATH) with `arguments`, directly, without
// a shell: no argument is ever parsed as a command. The program runs in a session of its own, so
// it outlives the caller and its terminal, with the default signal mask. The caller may wait for
// the returned process id or leave it. Fails with the system's reason when the program cannot be
// started (missing, not executable, wrong format).
common::Result<pid_t> StartProgram(const std::filesystem::path& program,
                                   const std::vector<std::string>& arguments = {});

// StartProgram for a program the caller never waits for (a companion program the user asked
// for): a thread of its own waits for it, so it leaves no defunct process behind when it ends
// while the caller runs on.
common::Result<pid_t> StartDetachedProgram(const std::filesystem::path& program,
                                           const std::vector<std::string>& arguments = {});

} // namespace platform
