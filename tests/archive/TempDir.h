#pragma once
// A fresh folder that is the current folder for the life of the object.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/plinoa-archive-XXXXXX";
        path_ = mkdtemp(tmpl);
        char old[4096];
        old_ = getcwd(old, sizeof old);
        EXPECT_EQ(chdir(path_.c_str()), 0);
    }
    ~TempDir() {
        EXPECT_EQ(chdir(old_.c_str()), 0);
        std::string cmd = "rm -rf '" + path_ + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    const std::string& path() const { return path_; }

    // Host paths relative to the folder; parents are made as needed.
    static void Write(const std::string& host, const std::string& bytes) {
        for (size_t i = host.find('/'); i != std::string::npos; i = host.find('/', i + 1))
            mkdir(host.substr(0, i).c_str(), 0755);
        std::ofstream(host, std::ios::binary) << bytes;
    }
    static void MakeDir(const std::string& host) { Write(host + "/.keep", ""); }

private:
    std::string path_, old_;
};
