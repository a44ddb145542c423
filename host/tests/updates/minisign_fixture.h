/*
 * Gives each test its own empty temporary folder, plus helpers that run the minisign command-line
 * tool there to make key pairs and signatures. SetUp deletes and then recreates the folder, and
 * TearDown deletes it. generateKey must run for a name before sign can use that name's .key file.
 * Each command goes through the shell with single-quoted paths and its output thrown away, and any
 * nonzero exit status fails the test with the command in the message.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Key pairs and signatures made by the minisign tool itself, in a temporary folder.
class MinisignTool : public testing::Test {
protected:
    void SetUp() override {
        // The folder name combines the run's random seed and the test's name, so tests in the same
        // run never share a folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("zephro-minisign-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left under the same name before recreating it, so each test starts with
        // an empty folder.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void write(const std::filesystem::path& file, const std::string& contents) {
        std::ofstream(file, std::ios::binary) << contents;
    }

    // A new key pair: `name`.pub and `name`.key.
    void generateKey(const std::string& name) const {
        // -W makes a key with no password, so the tool never stops to ask for one, and -f lets the
        // tool overwrite an existing pair of the same name.
        run("minisign -G -W -f -p " + quoted(path(name + ".pub")) + " -s " +
            quoted(path(name + ".key")));
    }

    // The text of `file`'s signature by key `name`, pre-hashed unless `legacy`.
    std::string sign(const std::filesystem::path& file, const std::string& name,
                     bool legacy = false) const {
        const auto signature = path("signature.minisig");
        // -l makes a legacy signature of the raw file, while the default signs a hash of it. -t
        // sets the trusted comment. Each call writes to the same signature.minisig, so call read
        // before the next sign.
        run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
            quoted(path(name + ".key")) + " -x " + quoted(signature) + " -t 'zephro 0.7.23' -m " +
            quoted(file));
        return read(signature);
    }

private:
    // The single quotes let paths with spaces reach the shell as one word.
    static std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

    static void run(const std::string& command) {
        // A nonzero exit status is recorded as a fatal failure, and the message names the command.
        ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;
    }

    std::filesystem::path dir_;
};
