/* Counts the regular files under a folder, recursively, as find -type f does (the entry
 * types from readdir, lstat only where the file system gives none); prints the count. */
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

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
        if (length + 1 + name + 1 > 4096) {
            *failed = 1;
            continue;
        }
        path[length] = '/';
        memcpy(path + length + 1, e->d_name, name + 1);
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (lstat(path, &st) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_REG)
            ++files;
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
    const unsigned long files = Walk(path, strlen(path), &failed);
    printf("%lu\n", files);
    return failed;
}
