// exclusive_lock_holder <file>: tries to take the exclusive lock on the file, says "held" or
// "busy" on standard output, and waits to be killed. It ends by itself after a while, so a failed
// test leaves nothing behind.
#include <cstdio>
#include <unistd.h>

#include "platform/system/ExclusiveLock.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    platform::ExclusiveLock lock;
    const common::Result<bool> taken = lock.TryAcquire(argv[1]);
    if (!taken.status.ok)
        return 1;
    std::printf(taken.value ? "held\n" : "busy\n");
    std::fflush(stdout);
    sleep(30);
    return 0;
}
