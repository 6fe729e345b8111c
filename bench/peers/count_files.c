/* Lists the regular files under a folder, recursively, as find -type f does (the entry
 * types from readdir, lstat only where the file system gives none), keeping every full path
 * in memory as a file collection does; prints the count and the seconds the walk took. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

/* The paths kept so far: g_count of them, in an array with room for g_capacity. Keep adds to it,
   and main frees the copies before the array. */
static char** g_paths;
static size_t g_count, g_capacity;

static int Keep(const char* path, size_t length)
{
    /* Grows by doubling: 1024, 2048, 4096. The result goes to grown first, so after a failure
       g_paths still owns the old array. */
    if (g_count == g_capacity) {
        const size_t capacity = g_capacity ? 2 * g_capacity : 1024;
        char** grown = realloc(g_paths, capacity * sizeof *grown);
        if (!grown)
            return 0;
        g_paths = grown;
        g_capacity = capacity;
    }
    char* copy = malloc(length + 1);
    if (!copy)
        return 0;
    memcpy(copy, path, length + 1);
    g_paths[g_count++] = copy;
    return 1;
}

/* The whole recursion shares one 4096-byte path buffer; length is where this folder's name ends in
   it. An error sets *failed and the walk goes on, so the count covers what could be read. */
static unsigned long Walk(char* path, size_t length, int* failed)
{
    DIR* dir = opendir(path);
    if (!dir) {
        perror(path);
        *failed = 1;
        return 0;
    }
    unsigned long files = 0;
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        const size_t name = strlen(e->d_name);
        /* Room for the slash and the closing zero: with length 4000, a name of 94 bytes just fits
           and one of 95 is skipped. */
        if (length + 1 + name + 1 > 4096) {
            *failed = 1;
            continue;
        }
        path[length] = '/';
        memcpy(path + length + 1, e->d_name, name + 1);
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            /* lstat does not follow links, so a link is neither counted nor entered. */
            if (lstat(path, &st) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_REG) {
            if (Keep(path, length + 1 + name))
                ++files;
            else
                *failed = 1;
        }
        else if (type == DT_DIR)
            files += Walk(path, length + 1 + name, failed);
        path[length] = '\0';
    }
    closedir(dir);
    return files;
}

int main(int argc, char** argv)
{
    if (argc != 2 || strlen(argv[1]) >= 4096) {
        fprintf(stderr, "usage: peer_count_files DIR\n");
        return 2;
    }
    char path[4096];
    strcpy(path, argv[1]);
    int failed = 0;
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const unsigned long files = Walk(path, strlen(path), &failed);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    /* The nanosecond difference may be negative: from 5.9 s to 7.1 s it is 2 - 0.8 = 1.2. */
    printf("%lu %.6f\n", files, (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9);
    for (size_t i = 0; i < g_count; ++i)
        free(g_paths[i]);
    free(g_paths);
    return failed;
}
