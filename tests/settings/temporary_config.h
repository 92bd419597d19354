// A configuration folder of its own for each test, so no test reads or changes the user's
// files, and WIN.INI seeded from a fixed locale and no printer unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/user/win_ini.h"

class TemporaryConfig : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path() / "quill-config-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ::setenv("QUILLSET_CONFIG_DIR", folder.c_str(), 1);
        platform::setProfileSeedLocale("de_DE");
        platform::setProfileSeedPrinter([] { return std::string(); });
    }
    void TearDown() override {
        platform::setProfileSeedLocale("");
        platform::setProfileSeedPrinter(nullptr);
        ::unsetenv("QUILLSET_CONFIG_DIR");
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    std::string file(const std::string& name) const { return folder + "/" + name; }
    bool exists(const std::string& name) const { return ::access(file(name).c_str(), F_OK) == 0; }
    std::string contents(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }
};
