/*
 * Test fixture base giving each test an empty folder under the system temporary directory, named
 * from the suite and test names, plus binary-mode helpers to write and read whole files in it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh temporary folder for each test, named after it and removed after it.
class ScratchFolderTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = std::filesystem::temp_directory_path() /
                   ("zephro-" + std::string(test->test_suite_name()) + "-" + test->name());
        // Clearing first removes whatever an interrupted earlier run left.
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
    }
    void TearDown() override { std::filesystem::remove_all(scratch_); }

    const std::filesystem::path& scratch() const { return scratch_; }

    static void write(const std::filesystem::path& file, const std::string& contents) {
        std::ofstream(file, std::ios::binary) << contents;
    }

    // A file that cannot be opened reads as an empty string.
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path scratch_;
};
