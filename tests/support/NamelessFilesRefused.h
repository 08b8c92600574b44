#pragma once

// A process that meets every folder as on a file system that cannot make files without a name
// (FAT, many network shares, some FUSE file systems): open() with O_TMPFILE fails with
// EOPNOTSUPP, as such a file system answers. For a child process of a test only: it cannot be
// undone.
#include <cerrno>
#include <cstddef>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// Refuses O_TMPFILE to this process and all its threads from now on. False when the system does
// not allow it (the caller skips).
inline bool RefuseNamelessFiles()
{
#if defined(__x86_64__) && defined(__O_TMPFILE)
    // The low half of a system call's argument, where the open flags lie (little-endian).
    constexpr auto argument = [](int index) {
        return static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * index);
    };
    constexpr unsigned kNameless = __O_TMPFILE;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 3, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(2)), // openat(folder, path, flags, mode)
        BPF_STMT(BPF_JMP | BPF_JA, 1),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(1)), // open(path, flags, mode)
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kNameless),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNameless, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
#else
    return false;
#endif
}
