/* Preloaded into the test host and everything it starts: in the framework's
   web-view helper process, and only there, it copies every byte the helper
   reads from the host's pipe and writes to it into two files in the folder
   named by QUILLARENT_WIRE_LOG (in-<pid>.bin, out-<pid>.bin). The helper is
   the process whose arguments hold "--juce-gtkwebkitfork-child", followed by
   the descriptor it reads and the one it writes. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int pipeIn = -1, pipeOut = -1, logIn = -1, logOut = -1;
static ssize_t (*realRead) (int, void*, size_t);
static ssize_t (*realWrite) (int, const void*, size_t);

/* Other libraries' constructors may read or write before this one runs. */
static void resolve (void)
{
    if (realRead == NULL)
        realRead = (ssize_t (*) (int, void*, size_t)) dlsym (RTLD_NEXT, "read");

    if (realWrite == NULL)
        realWrite = (ssize_t (*) (int, const void*, size_t)) dlsym (RTLD_NEXT, "write");
}

static int openLog (const char* folder, const char* name)
{
    char path[4096];
    snprintf (path, sizeof path, "%s/%s-%d.bin", folder, name, (int) getpid());
    return open (path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
}

static void copyTo (int log, const void* data, ssize_t size)
{
    const char* p = (const char*) data;

    while (size > 0)
    {
        const ssize_t done = realWrite (log, p, (size_t) size);

        if (done <= 0)
            return;

        p += done;
        size -= done;
    }
}

__attribute__ ((constructor)) static void start (void)
{
    resolve();

    const char* folder = getenv ("QUILLARENT_WIRE_LOG");
    int cmdline = open ("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);

    if (folder == NULL || cmdline < 0)
        return;

    char args[8192];
    const ssize_t size = realRead (cmdline, args, sizeof args - 1);
    close (cmdline);

    if (size <= 0)
        return;

    args[size] = '\0';

    for (const char* arg = args; arg < args + size; arg += strlen (arg) + 1)
    {
        if (strcmp (arg, "--juce-gtkwebkitfork-child") != 0)
            continue;

        const char* in = arg + strlen (arg) + 1;
        const char* out = in < args + size ? in + strlen (in) + 1 : args + size;

        if (out >= args + size)
            return;

        pipeIn = atoi (in);
        pipeOut = atoi (out);
        logIn = openLog (folder, "in");
        logOut = openLog (folder, "out");
        return;
    }
}

ssize_t read (int fd, void* buffer, size_t size)
{
    resolve();
    const ssize_t got = realRead (fd, buffer, size);

    if (fd == pipeIn && got > 0 && logIn >= 0)
        copyTo (logIn, buffer, got);

    return got;
}

ssize_t write (int fd, const void* buffer, size_t size)
{
    resolve();
    const ssize_t done = realWrite (fd, buffer, size);

    if (fd == pipeOut && done > 0 && logOut >= 0)
        copyTo (logOut, buffer, done);

    return done;
}
