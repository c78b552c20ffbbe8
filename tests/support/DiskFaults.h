// tests/support/DiskFaults.h — a data folder whose disk a test can fill, free, and make read-only.
//
// As root the folder is a small tmpfs of its own: Fill() writes a filler file until the disk
// says it is full, ReadOnly() remounts it read-only. Elsewhere (no mount allowed) a file-size
// limit of the process stands in for the full disk (every write that would grow a file past
// the current end fails with EFBIG, SIGXFSZ ignored) and permissions for the read-only folder.
// The destructor undoes everything it did. A test may ask for the file-size limit even as root,
// so the way other machines make a full disk is proven here too.
#pragma once

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

// How Fill() makes the disk full: a small tmpfs where the machine allows a mount, else a limit.
enum class FullDiskKind { TmpfsWhereAllowed, FileSizeLimit };

class DiskFaults {
public:
    explicit DiskFaults(std::size_t tmpfsBytes = std::size_t{4} << 20,
                        FullDiskKind kind = FullDiskKind::TmpfsWhereAllowed) {
        root_ = temp_.Path() / "disk";
        std::filesystem::create_directories(root_);
        if (kind == FullDiskKind::TmpfsWhereAllowed && ::geteuid() == 0) {
            const std::string options = "size=" + std::to_string(tmpfsBytes) + ",mode=0755";
            mounted_ = ::mount("tmpfs", root_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        }
    }
    ~DiskFaults() {
        Free();
        Writable();
        if (mounted_) ::umount2(root_.c_str(), MNT_DETACH);
    }
    DiskFaults(const DiskFaults&) = delete;
    DiskFaults& operator=(const DiskFaults&) = delete;

    const std::filesystem::path& Path() const { return root_; }
    // How a full disk is made here, for messages.
    const char* Kind() const { return mounted_ ? "a full tmpfs" : "a file-size limit"; }

    bool Fill() {
        if (!mounted_) return LimitFileSizes();
        if (filled_) return true;
        filled_ = true;
        std::FILE* filler = std::fopen((root_ / "filler").c_str(), "wb");
        if (!filler) return false;
        std::vector<char> block(64 << 10, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        // The last partial pages too, so not even a small write fits.
        while (std::fwrite(block.data(), 1, 1, filler) == 1 && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
        return true;
    }

    // The file-size limit on its own, wherever the folder lives: no file of the process may grow.
    bool LimitFileSizes() {
        if (limited_) return true;
        limited_ = true;
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &oldLimit_);
        rlimit tight = oldLimit_;
        tight.rlim_cur = 0;
        return ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }

    void Free() {
        if (filled_) {
            filled_ = false;
            std::error_code ec;
            std::filesystem::remove(root_ / "filler", ec);
        }
        if (limited_) {
            limited_ = false;
            ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
            std::signal(SIGXFSZ, oldSignal_);
        }
    }

    // False when the folder could not be made read-only here (root without a mount ignores
    // permissions); the caller skips then.
    bool ReadOnly() {
        if (!readOnly_) {
            readOnly_ = true;
            if (mounted_) {
                ::mount("tmpfs", root_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr);
            } else {
                ::chmod(root_.c_str(), 0555);
            }
        }
        const std::filesystem::path probe = root_ / "probe";
        std::FILE* made = std::fopen(probe.c_str(), "wb");
        if (!made) return true;
        std::fclose(made);
        std::filesystem::remove(probe);
        return false;
    }

    void Writable() {
        if (!readOnly_) return;
        readOnly_ = false;
        if (mounted_) {
            ::mount("tmpfs", root_.c_str(), "tmpfs", MS_REMOUNT, nullptr);
        } else {
            ::chmod(root_.c_str(), 0755);
        }
    }

private:
    TempDir temp_{"gravelorn-disk"};
    std::filesystem::path root_;
    bool mounted_ = false;
    bool filled_ = false;   // the tmpfs holds a filler file
    bool limited_ = false;  // the file-size limit is set
    bool readOnly_ = false;
    rlimit oldLimit_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

}  // namespace testsupport
