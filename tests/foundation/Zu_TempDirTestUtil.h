// A scratch directory per test, removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class Zu_TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zu_test_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        m_dir = tmpl;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // The scratch directory joined with a relative name ('/' separated).
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // The same in the library's own form, '\' separated.
    std::string LibPath(const std::string& name) const
    {
        std::string p = Path(name);
        for (char& c : p) {
            if (c == '/')
                c = '\\';
        }
        return p;
    }
    void WriteBytes(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string ReadBytes(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void MakeDirs(const std::string& name) const { std::filesystem::create_directories(Path(name)); }

    std::string m_dir;
};
