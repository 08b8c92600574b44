#pragma once

// libjpeg's fatal errors, turned into a jump back to the caller with the library's message. Only
// for the units that link libjpeg; the header holds everything, so common itself does not.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace common {

// The library reports fatal errors through a callback that must not return. It jumps back to the
// setjmp in the routine that called the library; such routines keep only trivially destructible
// locals between the setjmp and the library calls, so the jump skips no destructor.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] inline void OnJpegError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings about slightly damaged data are not worth a word: the picture still decodes.
inline void IgnoreJpegMessage(j_common_ptr) {}

// Makes `manager` the library's error handler: fatal errors jump to manager.jump, warnings are
// dropped. Set cinfo.err = &manager.pub and call setjmp(manager.jump) before the library.
inline void InstallErrorManager(JpegErrorManager& manager)
{
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = OnJpegError;
    manager.pub.output_message = IgnoreJpegMessage;
    manager.message[0] = '\0';
}

} // namespace common
