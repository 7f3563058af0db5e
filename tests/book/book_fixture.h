#pragma once
// A fixture for the book's tests: a fresh directory that holds the book files
// and the error log, the book closed and the position stack emptied
// afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "book/book_files.h"
#include "book/pos_stack.h"
#include "game/command_line.h"
#include "tests/game/err_log.h"
#include "tests/support.h"
#include "tests/temp_files.h"

class BookTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_test_tables();
        dir = make_temp_dir("book");
        ASSERT_FALSE(dir.empty());
        saved_log_dir = log_dir;
        log_dir = dir.data();
    }
    void TearDown() override {
        close_files();
        while (pop_position() == 0) {
        }
        pos_stack_refuse_alloc = 0;
        log_dir = saved_log_dir;
        std::filesystem::remove_all(dir);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string bytes(const std::string& name) const { return read_file(path(name)); }
    void put(const std::string& name, const std::string& content) const {
        FILE* f = fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(content.data(), 1, content.size(), f), content.size());
        fclose(f);
    }
    template <size_t N>
    static std::string text(const unsigned char (&b)[N]) {
        return std::string(reinterpret_cast<const char*>(b), N);
    }
    // Opens the book with both files in the test's directory.
    int open_book() { return open_files(dir.c_str(), dir.c_str()); }
    // Pushes buffered writes to the files, so that their bytes can be read.
    static void flush_book() {
        if (idx_file) fflush(idx_file);
        if (dat_file) fflush(dat_file);
    }
    std::vector<std::string> traces() const { return logged_traces(dir); }
    void clear_log() const { std::filesystem::remove(path("err.1")); }

    std::string dir;
    char* saved_log_dir = nullptr;
};
