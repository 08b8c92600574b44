// presence_lock_holder <folder> <class>: takes the presence lock, says "held" on standard output
// and waits to be killed. It ends by itself after a while, so a failed test leaves nothing behind.
#include <cstdio>
#include <unistd.h>

#include "platform/system/PresenceLock.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    platform::PresenceLock lock;
    if (!lock.Acquire(argv[1], argv[2]).ok)
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    sleep(30);
    return 0;
}
