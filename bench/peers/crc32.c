/* Reads a file in 1 MiB blocks and computes zlib's crc32 over it; prints the CRC. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <zlib.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: peer_crc32 FILE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    static unsigned char buffer[1 << 20];
    uLong crc = crc32(0L, Z_NULL, 0);
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        crc = crc32(crc, buffer, (uInt)got);
    close(fd);
    if (got < 0) {
        perror(argv[1]);
        return 1;
    }
    printf("%08lx\n", crc);
    return 0;
}
