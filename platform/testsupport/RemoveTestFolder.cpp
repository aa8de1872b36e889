// varnel_remove_test_folder FOLDER: removes the folder a test run worked in, whatever its tests
// left in it. A test that made a file or folder immutable clears the attribute on every way out
// of its process but one: a SIGKILL, which is how CTest ends a test past its time limit. What it
// left immutable (or append-only) refuses `rm -rf`, even root's, so the attribute goes first; a
// folder a test left without its owner's rights gets them back. Needs neither chattr nor lsattr.
// Exit status 0 once the folder is gone (or was never there).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The attributes that keep a file or folder from being removed or emptied.
constexpr int kKeeping = FS_IMMUTABLE_FL | FS_APPEND_FL;

void clearKeepingFlags(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & kKeeping) != 0) {
        flags &= ~kKeeping;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            std::fprintf(stderr, "varnel_remove_test_folder: %s stays immutable: %s\n", path.c_str(),
                         std::strerror(errno));
    }
    ::close(fd);
}

// Links are left as they are: removing one never touches what it points to.
void release(const std::string &path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
        return;
    clearKeepingFlags(path);
    if (!S_ISDIR(st.st_mode))
        return;
    // After the attribute: an immutable folder refuses a change of its rights too.
    if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid())
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
    DIR *dir = ::opendir(path.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        release(path + '/' + entry->d_name);
    }
    ::closedir(dir);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: varnel_remove_test_folder FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    release(folder);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0) {
        std::fprintf(stderr, "varnel_remove_test_folder: %s not removed: %s\n", folder.c_str(),
                     error ? error.message().c_str() : "it is still there");
        return 1;
    }
    return 0;
}
