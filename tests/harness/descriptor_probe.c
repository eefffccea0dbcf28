/* Says whether this program was started with descriptor 0 closed: a program
   that an emulator starts may find one of the emulator's own files there. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

int main(void)
{
    puts(fcntl(0, F_GETFD) == -1 && errno == EBADF ? "closed" : "open");
    return 0;
}
