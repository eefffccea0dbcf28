/* Plain-C reference for roundtrip: three 16-byte blocks through a pipe and back. */
#include <stdio.h>
#include <unistd.h>

int main(void)
{
    static const char msgs[3][16] = {"Hello, World! ", "How do you do?", "I am a  stream"};
    int p[2];
    if (pipe(p) < 0) {
        perror("Pipe call");
        return 1;
    }
    for (int i = 0; i < 3; ++i)
        if (write(p[1], msgs[i], 16) != 16)
            return 1;
    char inbuf[16];
    for (int i = 0; i < 3; ++i) {
        if (read(p[0], inbuf, 16) != 16)
            return 1;
        puts(inbuf);
    }
    return fflush(stdout) != 0;
}
