/* Counts the newlines of a file in 64 KiB reads, as wc -l does; prints the count. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: peer_count_lines FILE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    static char buffer[1 << 16];
    unsigned long lines = 0;
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        const char* p = buffer;
        const char* end = buffer + got;
        while ((p = memchr(p, '\n', (size_t)(end - p))) != NULL) {
            ++lines;
            ++p;
        }
    }
    close(fd);
    if (got < 0) {
        perror(argv[1]);
        return 1;
    }
    printf("%lu\n", lines);
    return 0;
}
