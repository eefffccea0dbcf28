// roundtrip: an anonymous pipe used inside one process. Three fixed-size
// messages go into the write end, then come back out of the read end one block
// at a time, in the order they went in. All 48 bytes fit in the pipe at once, so
// no write waits for a reader.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "console.h"

namespace {

// Each message is one 16-byte block: fourteen characters, then zero fill. The
// space that ends the first and the two spaces in the third are the output this
// program keeps.
const char msg1[16] = "Hello, World! ";
const char msg2[16] = "How do you do?";
const char msg3[16] = "I am a  stream";

} // namespace

int main()
{
    int p[2];
    if (pipe(p) < 0) {
        // "Pipe call", not the program's name: the failure line this program keeps.
        perror("Pipe call");
        return 1;
    }
    // A new descriptor takes the lowest free number, so with stdout closed one
    // end of the pipe would become stdout, and the lines would go into the pipe
    // instead of failing to be written. Each end moves above the standard ones.
    for (int &end : p) {
        if (end > STDERR_FILENO)
            continue;
        int moved = fcntl(end, F_DUPFD, STDERR_FILENO + 1);
        if (moved < 0) {
            perror("Pipe call");
            return 1;
        }
        close(end);
        end = moved;
    }

    // A write of up to PIPE_BUF bytes to a pipe is whole or fails.
    const char *const messages[3] = {msg1, msg2, msg3};
    for (const char *msg : messages) {
        if (write(p[1], msg, 16) != 16) {
            perror("Pipe write");
            return 1;
        }
    }

    char inbuf[16];
    for (int i = 0; i < 3; ++i) {
        // A pipe may hand a block over in pieces; only a whole block is printed.
        ssize_t got = 0;
        while (got < 16) {
            ssize_t part = read(p[0], inbuf + got, static_cast<size_t>(16 - got));
            if (part < 0) {
                perror("Pipe read");
                return 1;
            }
            if (part == 0) {
                fprintf(stderr, "Pipe read: the pipe ended inside a block\n");
                return 1;
            }
            got += part;
        }
        puts(inbuf);
    }
    return finish("roundtrip", 0);
}
