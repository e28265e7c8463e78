#pragma once
// A throw-away folder: the test runs inside it (it is the current folder while
// the object lives) and it is removed with everything in it after. Root() is
// "" when none could be made or entered. Any user may enter it, as a child of
// the test that runs as another user does.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

class TempFolder {
public:
    explicit TempFolder(const std::string& name = "plinoa") {
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        std::error_code ec;
        oldDir_ = std::filesystem::current_path(ec);
        if (mkdtemp(&pattern[0]) && chmod(pattern.c_str(), 0755) == 0 && chdir(pattern.c_str()) == 0) root_ = pattern;
    }
    ~TempFolder() {
        if (root_.empty()) return;
        std::error_code ec;
        std::filesystem::current_path(oldDir_, ec);
        std::filesystem::remove_all(root_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Root() const { return root_; }

    // Paths relative to the folder, whatever the current folder is now;
    // parents are made as needed.
    void MakeDir(const std::string& rel) {
        if (!root_.empty()) MakeDirs(root_ + "/" + rel);
    }
    void WriteFile(const std::string& rel, const std::string& bytes) {
        if (!root_.empty()) Write(root_ + "/" + rel, bytes);
    }
    bool Exists(const std::string& rel) const { return std::filesystem::exists(std::filesystem::path(root_) / rel); }
    std::string ReadFile(const std::string& rel) const {
        std::string out;
        FILE* f = fopen((std::filesystem::path(root_) / rel).c_str(), "rb");
        if (!f) return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        fclose(f);
        return out;
    }

    // A path as given (relative to the current folder, or absolute), its
    // parents made as needed: for tests that walk folders with chdir.
    static bool Write(const std::string& path, const std::string& bytes) {
        const std::filesystem::path p(path);
        std::error_code ec;
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return fclose(f) == 0 && ok;
    }
    static void MakeDirs(const std::string& path) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
    }

private:
    std::string root_;
    std::filesystem::path oldDir_;
};
