#ifndef NETNAMESPACE_H
#define NETNAMESPACE_H

// Test programs that use fixed ports or fixed System V IPC keys call enterOwnNamespaces() first
// thing in main: the program runs itself again in network and IPC namespaces of its own
// (`unshare -rni`) with the loopback interface up, so it never meets another test run, another
// engineer's run or a running demo. Programs it starts inherit the namespaces.

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

inline bool bringLoopbackUp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq req;
    std::memset(&req, 0, sizeof req);
    std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(fd, SIOCGIFFLAGS, &req) == 0;
    req.ifr_flags |= IFF_UP;
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &req) == 0;
    close(fd);
    return ok;
}

inline void enterOwnNamespaces(int argc, char** argv)
{
    if (std::getenv("MOULDMON_TEST_OWN_NAMESPACES")) {
        if (!bringLoopbackUp()) {
            std::fprintf(stderr, "cannot bring the loopback interface up\n");
            std::exit(1);
        }
        return;
    }
    setenv("MOULDMON_TEST_OWN_NAMESPACES", "1", 1);
    static char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::perror("readlink /proc/self/exe");
        std::exit(1);
    }
    self[n] = 0;
    std::vector<char*> args = {const_cast<char*>("unshare"), const_cast<char*>("-rni"), const_cast<char*>("--"), self};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("unshare", args.data());
    std::perror("unshare");
    std::exit(1);
}

#endif // NETNAMESPACE_H
