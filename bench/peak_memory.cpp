// Runs a command with its standard streams on /dev/null and prints its exit code (negative for a
// signal) and its own peak resident bytes: "EXIT PEAK".
// Usage: bench_peak_memory PROGRAM [ARGUMENT...]
//
// Linux carries a process's peak resident set over exec into the program it becomes, and a child
// starts as its parent's image: a command started by the Python harness reports at least the
// harness's own largest size. This program is far smaller than anything it measures, so the peak it
// prints is the command's.
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_peak_memory PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        for (int stream = 0; stream < 3; ++stream) {
            dup2(null, stream);
        }
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 1;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::printf("%d %ld\n", code, usage.ru_maxrss * 1024L);
    return 0;
}
